// Conditions: operator arity and SetOperator's operand adjustment, links and
// levels, nested sub-request access, and the condition's stream form.
#include "query/condition.h"

#include <memory>

#include "class_reader.h"
#include "querymodel/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

// Keeps one query condition: an object, an operator, a link and level, and the operands it owns.
// Operand access goes through OperandAt, whose null result for a bad index lets callers fail
// quietly. SetOperator is where operator and operands meet, because the arity of the new operator
// decides which operands are dropped or added. The element id doubles as the key of a nested
// sub-request in the request. Write and Read must visit the fields in the same order, with
// operators and links translated to stored bytes on the way out and back.
QN_IMPLEMENT_CLASS(_QNReqCondition, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqCondition*& out) { return QNReadByClassRecord(ar, out); }

namespace {
// Stored byte of operator codes 1..17, index = code.
constexpr uint8_t kStoredOperator[18] = {0, 1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 11, 12, 13, 17, 16, 14};
// The smallest form of an operand: its type byte and its value count.
constexpr size_t kMinOperandBytes = 5;
}  // namespace

// A code outside 1..17 is stored as 0, which QNOperatorFromStored turns back into 0. Code 8 is
// stored as 15, and code 9 as 8, so a code must not be written to the stream directly.
uint8_t QNStoredOperator(int32_t code) {
  return code >= 1 && code <= 17 ? kStoredOperator[code] : 0;
}

// Searches the table backwards, from value to index: stored 15 is found at index 8. The entries
// for 1..17 are distinct, so a valid code survives the round trip, and an unknown byte such as 18
// gives 0.
int32_t QNOperatorFromStored(uint8_t stored) {
  for (int32_t code = 1; code <= 17; ++code)
    if (kStoredOperator[code] == stored && stored != 0) return code;
  return 0;
}

// The And link takes the fallback value 0. Elements store their operator differently, with And as
// 1, so the two codings can't be exchanged.
uint8_t QNStoredLink(int32_t link) {
  if (link == kQNLinkNone) return 1;
  if (link == kQNLinkOr) return 2;
  return 0;
}

// A byte other than 1 or 2 reads as And, so the result is a valid link whatever the stream holds.
int32_t QNLinkFromStored(uint8_t stored) {
  if (stored == 1) return kQNLinkNone;
  if (stored == 2) return kQNLinkOr;
  return kQNLinkAnd;
}

_QNReqCondition::_QNReqCondition(QNRequest* request)
    : request_(request), dictionary_(request ? request->GetDictionary() : nullptr) {}

// Operands are copied deeply, because the condition owns them, and each copy is pointed at the new
// condition. The element, item and parent ids are carried over unchanged, so a copy placed
// elsewhere in a tree needs them set again.
_QNReqCondition::_QNReqCondition(const _QNReqCondition& other)
    : QNReqCondition(),
      request_(other.request_),
      dictionary_(other.dictionary_),
      kind_(other.kind_),
      objectId_(other.objectId_),
      operator_(other.operator_),
      reservedNumber_(other.reservedNumber_),
      reservedShort_(0),
      secondaryId_(other.secondaryId_),
      itemId_(other.itemId_),
      secondaryParentId_(other.secondaryParentId_),
      itemParentId_(other.itemParentId_),
      elementId_(other.elementId_),
      link_(other.link_),
      reservedNumber2_(other.reservedNumber2_),
      level_(other.level_),
      reservedFlag_(other.reservedFlag_) {
  operands_.reserve(other.operands_.size());
  for (const auto& operand : other.operands_) {
    auto copy = std::make_unique<_QNReqConditionOperand>(*operand);
    copy->SetCondition(this);
    operands_.push_back(std::move(copy));
  }
}

void _QNReqCondition::Clear() {
  request_ = nullptr;
  dictionary_ = nullptr;
  objectId_ = 0;
  reservedNumber_ = reservedNumber2_ = 0;
  secondaryId_ = itemId_ = secondaryParentId_ = itemParentId_ = elementId_ = 0;
  level_ = 0;
  kind_ = 0;
  // Equal takes one operand, but none remain after this call. SetOperator fills the gap later
  // because it counts the operands really held.
  operator_ = kQNOpEqual;
  link_ = kQNLinkAnd;
  operands_.clear();
}

// The dictionary is cached from the request, so both change together here, and the operands are
// told because they hold the request too.
void _QNReqCondition::SetRequest(QNRequest* request) {
  request_ = request;
  dictionary_ = request ? request->GetDictionary() : nullptr;
  for (const auto& operand : operands_) operand->SetRequest(request);
}

_QNReqConditionOperand* _QNReqCondition::OperandAt(int index) const {
  return index >= 0 && index < GetOperandCount() ? operands_[static_cast<size_t>(index)].get() : nullptr;
}

QNUniverseItem* _QNReqCondition::GetObject() const {
  // An object id is looked up among the objects only for kind 0; with kind 1 the same field holds
  // the id of a predefined condition.
  if (kind_ != 0 || !dictionary_) return nullptr;
  return dictionary_->GetObject(objectId_);
}

// An id of 0 stands for the condition's own object. A flag of 2 selects name form 2, and other
// flags fall back to form 1. The result is 0 when there is no id, no request or dictionary to ask,
// or no such condition.
int _QNReqCondition::GetObjectName(QNString& out, int32_t id, int32_t flag) const {
  if (id == 0) id = objectId_;
  if (id == 0) return 0;
  int32_t form = flag == 2 ? 2 : 1;
  if (kind_ == 0) return request_ ? request_->GetObjectName(id, out, form) : 0;
  if (kind_ == 1) {
    QNUniverseItem* condition = dictionary_ ? dictionary_->GetCondition(id) : nullptr;
    if (!condition) return 0;
    out = condition->GetName(form);
    return 1;
  }
  return 0;
}

int _QNReqCondition::GetObjectName(QNString& out) const {
  if (kind_ == 0) return request_ ? request_->GetObjectName(objectId_, out) : 0;
  if (kind_ == 1) {
    QNUniverseItem* condition = dictionary_ ? dictionary_->GetCondition(objectId_) : nullptr;
    if (!condition) return 0;
    out = condition->GetName(1);
    return 1;
  }
  return 0;
}

int32_t _QNReqCondition::GetOperandType(int index) const {
  const _QNReqConditionOperand* operand = OperandAt(index);
  return operand ? operand->GetType() : 0;
}

int _QNReqCondition::GetOperandValues(QNStringList& out, int index) const {
  const _QNReqConditionOperand* operand = OperandAt(index);
  if (!operand) return 0;
  operand->GetValues(out);
  return 1;
}

// Sub-requests are keyed by element id, so the condition must have received its id from its
// element before this call.
void _QNReqCondition::CreateSubRequest() {
  if (request_) request_->AddSubRequest(elementId_);
}

void _QNReqCondition::DeleteSubRequest() {
  if (request_) request_->DeleteSubRequestByKey(elementId_);
}

// The type of the first operand decides: with an operand of another type the result is null, even
// if the request still holds a sub-request under this element id.
QNRequest* _QNReqCondition::GetSubRequest() const {
  int32_t type = GetOperandType(0);
  if (!request_ || (type != kQNOperandSubQueryAll && type != kQNOperandSubQueryAny && type != kQNOperandSubQuery))
    return nullptr;
  return request_->FindSubRequest(elementId_);
}

// The count is in operands, not values. A list operator has one operand that may hold many values,
// which is what isList reports, while Between has two operands.
void _QNReqCondition::GetOperatorArity(int32_t code, uint16_t& count, int& isList) const {
  isList = 0;
  switch (code) {
    case kQNOpBetween:
    case kQNOpNotBetween:
      count = 2;
      break;
    case kQNOpInList:
    case kQNOpNotInList:
    case kQNOpEachValue:
      count = 1;
      isList = 1;
      break;
    case kQNOpEqual: case kQNOpDiff: case kQNOpStrictSup: case kQNOpSup: case kQNOpStrictInf:
    case kQNOpInf: case kQNOpMatch: case kQNOpNotMatch: case kQNOpExcept:
      count = 1;
      break;
    default:  // NULL, NOT_NULL, no operator and invalid codes
      count = 0;
      break;
  }
}

bool _QNReqCondition::DeleteOperand(int index) {
  if (!OperandAt(index)) return false;
  operands_.erase(operands_.begin() + index);
  return true;
}

// Deletes from the back, so the remaining indexes stay valid. With three operands and index 1, one
// operand is left. An index equal to the count returns false and changes nothing.
bool _QNReqCondition::DeleteOperandsFrom(int index) {
  if (!OperandAt(index)) return false;
  while (GetOperandCount() > index) DeleteOperand(GetOperandCount() - 1);
  return true;
}

// Acts only on the change from a list operator to a single-value one: going from InList to Equal,
// the values 10, 20, 30 become 10.
void _QNReqCondition::TruncateValues(int oldIsList, int newIsList) {
  if (oldIsList == newIsList || newIsList) return;
  _QNReqConditionOperand* first = OperandAt(0);
  if (!first || first->GetValueCount() <= 1) return;
  QNString keep;
  // The first value must be copied out before RemoveAllValues discards it.
  first->GetValue(keep, 0);
  first->RemoveAllValues();
  first->AddValue(keep);
}

void _QNReqCondition::SetObject(std::string_view className, std::string_view objectName, int32_t kind,
                                int32_t /*flag*/) {
  if (!dictionary_ || (kind != 0 && kind != 1)) return;
  int32_t id = kind == 0 ? dictionary_->FindObjectId(className, objectName)
                         : dictionary_->FindConditionId(className, objectName);
  SetObjectId(id, kind);
}

void _QNReqCondition::SetOperator(int32_t code) {
  uint16_t oldCount = 0, newCount = 0;
  int oldList = 0, newList = 0;
  // The old arity has to be read while operator_ still holds the old code, so the assignment comes
  // last.
  GetOperatorArity(operator_, oldCount, oldList);
  GetOperatorArity(code, newCount, newList);
  // From Equal to Between, 1 becomes 2 and an empty constant is added. From InList to Equal the
  // counts match and only the values are cut.
  if (newCount >= oldCount) {
    TruncateValues(oldList, newList);
    // Operands may already exceed the old arity; only the missing ones are added.
    while (GetOperandCount() < newCount) {
      int at = AddOperand(kQNOperandConstant);
      if (at < 0) return;
      OperandAt(at)->AddValue(QNString());
    }
  } else {
    // Between to Equal keeps operand 0. Values need no cutting here: a list operator has arity 1,
    // so a smaller arity means its operand goes altogether.
    DeleteOperandsFrom(newCount);
  }
  operator_ = code;
}

void _QNReqCondition::SetOperandType(int32_t type, int index) {
  if (_QNReqConditionOperand* operand = OperandAt(index)) operand->SetType(type);
}

int _QNReqCondition::AddOperand(int32_t type) {
  auto operand = std::make_unique<_QNReqConditionOperand>(request_);
  operand->SetType(type);
  operand->SetCondition(this);
  operands_.push_back(std::move(operand));
  return GetOperandCount() - 1;
}

// Inserts before the operand at the index: setting X at 0 in [A, B] gives [X, A, B]. An empty
// condition accepts no index. On false the caller still owns the operand; on true the condition
// does.
bool _QNReqCondition::SetOperand(QNReqConditionOperand* operand, int index) {
  if (!operand || index < 0 || index >= GetOperandCount()) return false;
  // The condition takes the operand over (the interface hands it in by pointer).
  std::unique_ptr<_QNReqConditionOperand> own(static_cast<_QNReqConditionOperand*>(operand));
  own->SetCondition(this);
  own->SetRequest(request_);
  operands_.insert(operands_.begin() + index, std::move(own));
  return true;
}

bool _QNReqCondition::SetOperandValues(const QNStringList& values, int index) {
  _QNReqConditionOperand* operand = OperandAt(index);
  if (!operand) return false;
  operand->SetValues(values);
  return true;
}

void _QNReqCondition::SetNextLevel() {
  ++level_;
  if (link_ == kQNLinkNone) level_ = 0;
}

// The result depends on the current link, so the link must be set before the level. A condition
// without a link stays at level 0.
void _QNReqCondition::SetLevel(int16_t level) {
  level_ = link_ == kQNLinkNone ? 0 : level;
}

// Swaps And and Or. A condition with no link keeps none, and the level is left alone.
int32_t _QNReqCondition::ChangeLink() {
  if (link_ == kQNLinkAnd)
    link_ = kQNLinkOr;
  else if (link_ == kQNLinkOr)
    link_ = kQNLinkAnd;
  return link_;
}

QNSuccess _QNReqCondition::Write(QNArchive& ar) const {
  ar.WriteLong(objectId_);
  ar.WriteByte(static_cast<uint8_t>(kind_));
  ar.WriteShort(level_);
  ar.WriteByte(reservedFlag_ ? 1 : 0);
  ar.WriteByte(QNStoredOperator(operator_));
  ar.WriteByte(QNStoredLink(link_));
  ar.WriteShort(static_cast<int16_t>(secondaryId_));
  ar.WriteShort(static_cast<int16_t>(itemId_));
  ar.WriteShort(static_cast<int16_t>(secondaryParentId_));
  ar.WriteShort(static_cast<int16_t>(itemParentId_));
  ar.WriteShort(static_cast<int16_t>(elementId_));
  ar.WriteLong(GetOperandCount());
  // Stops at the first operand that fails, leaving the stream incomplete, so the returned status
  // must be checked.
  for (const auto& operand : operands_)
    if (operand->Write(ar).IsFailure()) return ar.Status();
  return ar.Status();
}

// Expects a condition without operands, since those read are appended to the ones held. The
// request is not part of the stream: operands receive the current one, and a later SetRequest
// reaches them.
QNSuccess _QNReqCondition::Read(QNArchive& ar) {
  uint8_t kind = 0, flag = 0, op = 0, link = 0;
  int16_t level = 0, secondary = 0, item = 0, secondaryParent = 0, itemParent = 0, element = 0;
  ar.ReadLong(objectId_);
  ar.ReadByte(kind);
  ar.ReadShort(level);
  ar.ReadByte(flag);
  ar.ReadByte(op);
  ar.ReadByte(link);
  ar.ReadShort(secondary);
  ar.ReadShort(item);
  ar.ReadShort(secondaryParent);
  ar.ReadShort(itemParent);
  ar.ReadShort(element);
  kind_ = kind;
  level_ = level;
  reservedFlag_ = flag ? 1 : 0;
  operator_ = QNOperatorFromStored(op);
  link_ = QNLinkFromStored(link);
  secondaryId_ = static_cast<QNNodeId>(secondary);
  itemId_ = static_cast<QNNodeId>(item);
  secondaryParentId_ = static_cast<QNNodeId>(secondaryParent);
  itemParentId_ = static_cast<QNNodeId>(itemParent);
  elementId_ = static_cast<QNNodeId>(element);
  uint32_t n = 0;
  // When the count can't be read, the fields above have already been assigned but no operand is
  // added.
  if (!ar.ReadCount(n, kMinOperandBytes)) return ar.Status();
  for (uint32_t k = 0; k < n; ++k) {
    auto operand = std::make_unique<_QNReqConditionOperand>(request_);
    operand->SetCondition(this);
    // An operand that fails to read is discarded, while those before it stay, and the archive
    // status carries the failure.
    if (operand->Read(ar).IsFailure()) break;
    operands_.push_back(std::move(operand));
  }
  return ar.Status();
}
