// Operands of a condition: values, object references, the GROUP BY and
// correlation lists of aggregate sub-queries, and the operand's stream form.
#include "query/condition.h"

#include "class_reader.h"
#include "querymodel/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

// Keeps an operand's values as strings whatever they stand for; type_ decides whether a string is
// shown as it is or taken as the number of a universe object. Name lookups go through the
// request's dictionary, and the sub-request is reached through the owning condition. Write and
// Read must keep the same field order and the same early ends, since the stream carries no field
// marks.
QN_IMPLEMENT_CLASS(_QNReqConditionOperand, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqConditionOperand*& out) { return QNReadByClassRecord(ar, out); }

// condition_ is not in this list, so a copy does not take over the source's link to its owning
// condition.
_QNReqConditionOperand::_QNReqConditionOperand(const _QNReqConditionOperand& other)
    : QNReqConditionOperand(),
      request_(other.request_),
      type_(other.type_),
      values_(other.values_),
      groupBy_(other.groupBy_),
      groupByUsed_(other.groupByUsed_),
      correlated_(other.correlated_),
      correlationUsed_(other.correlationUsed_),
      quantifier_(other.quantifier_) {}

void _QNReqConditionOperand::GetValues(QNStringList& out) const {
  out.Clear();
  for (const QNString& value : values_) out.Append(value);
}

void _QNReqConditionOperand::GetValue(QNString& out, int index) const {
  out = index >= 0 && index < values_.Count() ? values_.At(index) : QNString();
}

// A bad index leaves out as the caller passed it, whereas GetValue empties it. For object types
// the value is an id, and an id that cannot be resolved gives an empty name.
void _QNReqConditionOperand::GetDisplayValue(QNString& out, int index) const {
  if (index < 0 || index >= values_.Count()) return;
  if (IsAggregateSubQuery() || type_ == kQNOperandObject || type_ == kQNOperandObject2) {
    out.Empty();
    QNUniverseDictionary* dictionary = request_ ? request_->GetDictionary() : nullptr;
    QNUniverseItem* object = dictionary ? dictionary->GetObject(GetValueObjectId(index)) : nullptr;
    if (object) out = object->GetName(1);
    return;
  }
  out = values_.At(index);
}

void _QNReqConditionOperand::SetType(int32_t type) {
  // Old values would be misread under another type, so they go; setting the same type again keeps
  // them.
  if (type != type_) values_.Clear();
  type_ = type;
}

int _QNReqConditionOperand::AddValue(const QNString& value) {
  values_.Append(value);
  return values_.Count() - 1;
}

// 0 means no object: it is the answer for a bad index and for text that does not convert to a
// number.
int32_t _QNReqConditionOperand::GetValueObjectId(int index) const {
  if (index < 0 || index >= values_.Count()) return 0;
  int32_t id = 0;
  return values_.At(index).ToInt(id) ? id : 0;
}

bool _QNReqConditionOperand::IsAggregateSubQuery() const {
  // Relies on the aggregate types being numbered without a gap between these two constants.
  return type_ >= kQNOperandAggregateSum && type_ <= kQNOperandAggregateNone;
}

void _QNReqConditionOperand::SetGroupByObjects(const QNIntList* ids) {
  // Null leaves the old list alone; an empty list clears it.
  if (!ids) return;
  groupBy_.Clear();
  for (int32_t id : *ids) groupBy_.Append(id);
}

void _QNReqConditionOperand::SetCorrelationObjects(const QNIntList* ids) {
  if (!ids) return;
  correlated_.Clear();
  for (int32_t id : *ids) correlated_.Append(id);
}

QNRequest* _QNReqConditionOperand::GetSubRequest() const {
  return condition_ ? condition_->GetSubRequest() : nullptr;
}

namespace {
void WriteIds(QNArchive& ar, const QNIntList& ids) {
  ar.WriteLong(ids.Count());
  for (int32_t id : ids) ar.WriteLong(id);
}

// Keeps only the ids the request's universe still knows (all of them for an
// operand read without a request, which has no universe to ask).
void ReadIds(QNArchive& ar, QNRequest* request, QNIntList& ids) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, 4)) return;
  for (uint32_t k = 0; k < n; ++k) {
    int32_t id = 0;
    if (!ar.ReadLong(id)) return;
    if (!request || request->GetObject(id)) ids.Append(id);
  }
}
}  // namespace

QNSuccess _QNReqConditionOperand::Write(QNArchive& ar) const {
  ar.WriteByte(type_ >= 1 && type_ <= 16 ? static_cast<uint8_t>(type_) : 0);
  ar.WriteLong(values_.Count());
  // An operand without values ends here, and Read stops at the same point when the count is 0.
  if (values_.IsEmpty()) return ar.Status();
  for (const QNString& value : values_) ar.WriteString(value);
  WriteIds(ar, groupBy_);
  WriteIds(ar, correlated_);
  ar.WriteByte(groupByUsed_ ? 1 : 0);
  ar.WriteByte(correlationUsed_ ? 1 : 0);
  return ar.Status();
}

QNSuccess _QNReqConditionOperand::Read(QNArchive& ar) {
  uint8_t type = 0;
  ar.ReadByte(type);
  type_ = type >= 1 && type <= 16 ? type : 0;
  // The quantifier is not part of the stream, so it starts again at 0.
  quantifier_ = 0;
  uint32_t n = 0;
  if (!ar.ReadCount(n, 4) || n == 0) return ar.Status();
  for (uint32_t k = 0; k < n; ++k) {
    QNString value;
    if (!ar.ReadString(value)) return ar.Status();
    values_.Append(std::move(value));
  }
  // Streams of requests up to version 4 end after the values; reading on would eat the bytes of
  // whatever follows.
  if (request_ && request_->GetVersion() <= 4) return ar.Status();
  ReadIds(ar, request_, groupBy_);
  ReadIds(ar, request_, correlated_);
  uint8_t groupByUsed = 0, correlationUsed = 0;
  ar.ReadByte(groupByUsed);
  ar.ReadByte(correlationUsed);
  groupByUsed_ = groupByUsed ? 1 : 0;
  correlationUsed_ = correlationUsed ? 1 : 0;
  return ar.Status();
}

