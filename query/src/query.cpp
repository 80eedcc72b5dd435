// Queries: construction and copy, the request list with its ids and
// combine operators, the filter pairs and the "Query" stream operators.
#include "query/query.h"

#include <algorithm>

#include "class_reader.h"
#include "query/condition.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/tree_item.h"
#include "universe/universe.h"

// Keeps a query's requests in order, with their ids in a parallel list at the same positions, and
// applies add, insert and remove to both lists alike. Ids and sequence numbers come from two
// rising counters, so a removal does not free a number. Adding, inserting, deleting or assigning
// marks the combination tree stale rather than relinking it here. Filters are a second pair of
// lists matched by position: an object is added first, then its value, and a pair can be read back
// as an equality condition.
QN_IMPLEMENT_CLASS(_QNQuery, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNQuery*& out) { return QNReadByClassRecord(ar, out); }

// The operators answer the stream, as their callers chain them; the status
// is Read's and Write's, for callers that need it.
QNByteStream& operator>>(QNByteStream& stream, _QNQuery& query) {
  QNArchive ar(stream, QNArchive::Direction::Load, 6);
  (void)query.Read(ar);
  return stream;
}

QNByteStream& operator<<(QNByteStream& stream, const _QNQuery& query) {
  QNArchive ar(stream, QNArchive::Direction::Store, 6);
  (void)query.Write(ar);  // a failed write leaves the stream without the form
  return stream;
}

_QNQuery::_QNQuery() = default;

_QNQuery::_QNQuery(const QNString& name, QNUniverse* universe) : universe_(universe), name_(name) {
  // Without a universe the dictionary, hierarchy provider and mode keep their default values.
  if (!universe) return;
  dictionary_ = universe->GetDictionary();
  hierarchyProvider_ = universe->GetHierarchyProvider();
  if (hierarchyProvider_) hierarchyMode_ = hierarchyProvider_->GetMode();
}

// Assignment does the copying and leaves sequence_ alone, so it is set here.
_QNQuery::_QNQuery(const _QNQuery& other) : QNQuery() {
  *this = other;
  sequence_ = 0;
}

_QNQuery::~_QNQuery() {
  requests_.Clear();
  ClearTree();
}

_QNQuery& _QNQuery::operator=(const _QNQuery& source) {
  // Self-assignment has to stop here, since the clearing below would empty the source before it is
  // read.
  if (this == &source) return *this;
  // The assigned query replaces this one's requests and lists; only the
  // source's tree is not copied, so this one's old tree goes too.
  ClearTree();
  requests_.Clear();
  requestIds_.Clear();
  usedHierarchies_.Clear();
  drillable_.Clear();
  scope_.Clear();
  secondaryScope_.Clear();
  filterObjects_.Clear();
  filterValues_.Clear();
  version_ = source.version_;
  dictionary_ = source.dictionary_;
  universe_ = source.universe_;
  hierarchyProvider_ = source.hierarchyProvider_;
  name_ = source.name_;
  // Taken over before the loop, so the requests added below draw ids above the source's counter:
  // with a counter of 5, the first copy gets 6.
  idCounter_ = source.idCounter_;
  reservedNumber_ = source.reservedNumber_;
  drillDepth_ = source.drillDepth_;
  drillOption_ = source.drillOption_;
  customScope_ = source.customScope_;
  hierarchyMode_ = source.hierarchyMode_;
  checkFlag_ = source.checkFlag_;
  // Counts from zero while AddRequest runs; the source's value is put back after the loop.
  requestCounter_ = 0;
  for (const _QNRequest* request : source.requests_) {
    auto* copy = static_cast<_QNRequest*>(AddRequest());
    if (!copy) continue;
    // Assignment copies the source's sequence number; the position's id and
    // owner stay this query's.
    *copy = *request;
    copy->SetQuery(this);
  }
  for (int32_t id : source.scope_) scope_.Append(id);
  for (int32_t id : source.secondaryScope_) secondaryScope_.Append(id);
  for (int32_t id : source.filterObjects_) filterObjects_.Append(id);
  for (const QNString& value : source.filterValues_) filterValues_.Append(value);
  // The copied requests carry the source's sequence numbers, so numbering goes on from the
  // source's counter. If it made 5 requests and kept 3, the next one here gets 6, not 4.
  requestCounter_ = source.requestCounter_;
  treeStale_ = true;
  return *this;
}

// Makes a request owned by the caller and in neither list yet; the caller must store it and its id
// at the same position. A full query returns null before either counter moves.
std::unique_ptr<_QNRequest> _QNQuery::NewRequest() {
  if (IsFull()) return nullptr;
  auto request = std::make_unique<_QNRequest>(this);
  request->SetId(static_cast<QNNodeId>(++idCounter_));
  request->SetIndex(++requestCounter_);
  return request;
}

QNRequest* _QNQuery::AddRequest() {
  std::unique_ptr<_QNRequest> request = NewRequest();
  if (!request) return nullptr;
  // Emptiness is tested before the append, while it still tells whether this request will be the
  // first.
  request->SetCombineOperator(requests_.IsEmpty() ? kQNCombineFirst : kQNCombineUnion);
  requestIds_.Append(request->GetId());
  treeStale_ = true;
  return requests_.Append(std::move(request));
}

// Appends a copy under a new id and returns its zero-based position, or kQNNoPosition when the
// query is full. A later request keeps its combine operator unless that is the first or
// sub-request one, which becomes a union.
uint16_t _QNQuery::AddRequest(const QNRequest& request) {
  if (IsFull()) return kQNNoPosition;
  auto copy = std::make_unique<_QNRequest>(static_cast<const _QNRequest&>(request));
  copy->SetQuery(this);
  copy->SetId(static_cast<QNNodeId>(++idCounter_));
  copy->SetIndex(++requestCounter_);
  int32_t op = copy->GetCombineOperator();
  // Only the first request combines as the first one.
  if (requests_.IsEmpty())
    op = kQNCombineFirst;
  else if (op == kQNCombineSubRequest || op == kQNCombineFirst)
    op = kQNCombineUnion;
  copy->SetCombineOperator(op);
  requestIds_.Append(copy->GetId());
  requests_.Append(std::move(copy));
  treeStale_ = true;
  return static_cast<uint16_t>(requests_.Count() - 1);
}

QNRequest* _QNQuery::InsertRequest(int position) {
  std::unique_ptr<_QNRequest> request = NewRequest();
  if (!request) return nullptr;
  request->SetCombineOperator(requests_.IsEmpty() ? kQNCombineFirst : kQNCombineUnion);
  // Out-of-range positions move to the nearest end: with 3 requests, 9 becomes 3 and appends. Both
  // lists then use the clamped value, which keeps them paired.
  position = std::clamp(position, 0, requests_.Count());
  requestIds_.Insert(position, request->GetId());
  treeStale_ = true;
  return requests_.Insert(position, std::move(request));
}

QNRequest* _QNQuery::InsertRequestCopy(int position, const QNRequest& request) {
  if (IsFull()) return nullptr;
  auto copy = std::make_unique<_QNRequest>(static_cast<const _QNRequest&>(request));
  copy->SetQuery(this);
  // Read before the insertion, because afterwards the list is never empty and a former first
  // request could not be told from none.
  bool hadRequests = !requests_.IsEmpty();
  position = std::clamp(position, 0, requests_.Count());
  if (position == 0) {
    copy->SetLevel(0);
    copy->SetCombineOperator(kQNCombineFirst);
  } else {
    copy->SetCombineOperator(kQNCombineUnion);
  }
  // The copy takes an id like every request, so that ids and requests stay paired.
  copy->SetId(static_cast<QNNodeId>(++idCounter_));
  copy->SetIndex(++requestCounter_);
  requestIds_.Insert(position, copy->GetId());
  _QNRequest* inserted = requests_.Insert(position, std::move(copy));
  if (hadRequests && position == 0) {
    // The former first request now stands at 1 and must join by union. With A and B held,
    // inserting at 0 gives copy, A, B, and A changes both in the request and in its tree node, if
    // it has one.
    _QNRequest* oldFirst = requests_.At(1);
    oldFirst->SetCombineOperator(kQNCombineUnion);
    if (_QNReqTreeItem* node = TreeItemAt(oldFirst->GetOperatorNodeId())) node->SetOperator(kQNCombineUnion);
  }
  treeStale_ = true;
  return inserted;
}

QNRequest* _QNQuery::GetRequest(int index) const { return requests_.At(index); }

void _QNQuery::RemoveRequestAt(int index) {
  // A position without a request returns before either list changes, so the two cannot get out of
  // step.
  if (!requests_.At(index)) return;
  requestIds_.RemoveAt(index);
  requests_.Erase(index);
  // The new first request combines as the first one.
  if (index == 0 && !requests_.IsEmpty()) requests_.At(0)->SetCombineOperator(kQNCombineFirst);
}

// Adds to RemoveRequestAt the marking of the tree as stale, which that method leaves to its
// caller.
void _QNQuery::DeleteRequest(int index) {
  if (!requests_.At(index)) return;
  RemoveRequestAt(index);
  treeStale_ = true;
}

// Returns 1 at the first result object that has kQNPropertyVersions, otherwise 0; ids that resolve
// to no object are passed over.
int _QNQuery::HasObjectWithProperty() const {
  for (_QNRequest* request : requests_) {
    _QNReqResultPart* results = request->ResultPart();
    for (int i = 0; i < results->GetObjectCount(); ++i) {
      QNUniverseItem* object = request->GetObject(results->GetObjectId(i));
      if (object && object->HasProperty(kQNPropertyVersions)) return 1;
    }
  }
  return 0;
}

int _QNQuery::SyncConditions() {
  for (_QNRequest* request : requests_) request->SyncConditions();
  return 1;
}

// ---- filter pairs

void _QNQuery::AddFilterObject(int32_t objectId) {
  int at = filterObjects_.IndexOf(objectId);
  if (at >= 0) {
    // A known object is not added twice; its slot is remembered so that the next value replaces
    // the old one. With objects 7, 9 and values a, b, adding 7 and then c gives c, b.
    pendingFilterSlot_ = at;
    return;
  }
  filterObjects_.Append(objectId);
  pendingFilterSlot_ = -1;
}

void _QNQuery::AddFilterValue(const QNString& value) {
  // The slot can lie past the values when an object was repeated before its first value came. The
  // value is then appended: object 7 added twice, then a, puts a at position 0, beside 7.
  if (pendingFilterSlot_ >= 0 && pendingFilterSlot_ < filterValues_.Count()) {
    filterValues_.At(pendingFilterSlot_) = value;
    pendingFilterSlot_ = -1;
    return;
  }
  pendingFilterSlot_ = -1;
  filterValues_.Append(value);
}

int32_t _QNQuery::GetFilterObject(int index) const {
  return index >= 0 && index < filterObjects_.Count() ? filterObjects_.At(index) : 0;
}

QNString* _QNQuery::GetFilterValue(int index, QNString& out) const {
  if (index < 0 || index >= filterValues_.Count()) return nullptr;
  out = filterValues_.At(index);
  return &out;
}

void _QNQuery::ReleaseFilters() {
  filterObjects_.Clear();
  filterValues_.Clear();
  // A remembered slot refers to the lists just emptied, so it is dropped with them.
  pendingFilterSlot_ = -1;
}

// The object's position picks the value. Null means the object is unknown or has no value yet, and
// out is then unchanged.
QNString* _QNQuery::FindFilterValue(int32_t objectId, QNString& out) const {
  int at = filterObjects_.IndexOf(objectId);
  return at < 0 ? nullptr : GetFilterValue(at, out);
}

// Builds a new condition, owned by the caller, that compares the object with its value for
// equality. An index lacking either half of the pair gives null.
std::unique_ptr<QNReqCondition> _QNQuery::GetFilterCondition(int index) const {
  QNString value;
  if (index < 0 || index >= filterObjects_.Count() || !GetFilterValue(index, value)) return nullptr;
  auto condition = std::make_unique<_QNReqCondition>(requests_.At(0));
  condition->SetObjectId(filterObjects_.At(index), 0);
  condition->SetOperator(kQNOpEqual);
  // SetOperator keeps operands already there; a fresh condition has none.
  if (condition->GetOperandCount() == 0 && condition->AddOperand(kQNOperandConstant) < 0) return nullptr;
  _QNReqConditionOperand* operand = condition->OperandAt(0);
  operand->SetType(kQNOperandConstant);
  // Clearing first leaves the filter value as the operand's only one.
  operand->RemoveAllValues();
  operand->AddValue(value);
  return condition;
}
