// Requests: construction and copy, parts on demand, nested sub-requests and
// the result flags the split copies take from the analysed request.
#include "query/request.h"

#include <string>

#include "class_reader.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "query/subreq_part.h"
#include "universe/universe.h"
#include "whole_form.h"

// Holds one request of a query: its result, sort and condition parts, each created on first use,
// and its nested sub-requests. The request owns its parts and sub-requests, while query, universe
// and dictionary are plain pointers that must outlive their use here. Copying clones the parts for
// the new request and recurses into the sub-requests. The internal part getters create what is
// missing, so they do not return null, but GetSubReqPart can fail. The stream operators at the end
// wrap Read and Write and drop their status.
QN_IMPLEMENT_CLASS(_QNRequest, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNRequest*& out) { return QNReadByClassRecord(ar, out); }

_QNRequest::_QNRequest() = default;

// Accepts a null universe, which leaves the dictionary null; object lookups then find nothing.
_QNRequest::_QNRequest(const QNString& name, QNUniverse* universe) : name_(name), universe_(universe) {
  if (universe) {
    dictionary_ = universe->GetDictionary();
    if (QNUniverseOptions* options = universe->GetOptions()) universeName_ = options->GetUniverseName();
  }
  SortPart();
  ResultPart();
  ConditionPart();
}

_QNRequest::_QNRequest(_QNQuery* query)
    : _QNRequest(query ? *query->GetName() : QNString(), query ? query->GetUniverse() : nullptr) {
  // Set after the delegated constructor has built the parts, so a part's constructor cannot reach
  // the query through the request. The query's own list of requests is not changed here.
  query_ = query;
}

// Copies by assignment and then restarts the numbering, so the next sub-request added to the copy
// gets sequence 1. The parent and the tree node ids are not carried over, as assignment leaves
// them out.
_QNRequest::_QNRequest(const _QNRequest& other) : QNRequest() {
  *this = other;
  collected_.reset();
  sequence_ = 0;
  subRequestCounter_ = 0;
}

// Parts first, in the order they were always released; nested sub-requests last.
_QNRequest::~_QNRequest() {
  subReqPart_.reset();
  resultPart_.reset();
  conditionPart_.reset();
  sortPart_.reset();
  collected_.reset();
  subRequests_.Clear();
}

// A part missing in the source leaves this request's own part in place. The parent link is not
// copied either, so a request keeps its position when assigned to.
_QNRequest& _QNRequest::operator=(const _QNRequest& source) {
  if (this == &source) return *this;
  universe_ = source.universe_;
  version_ = source.version_;
  duplicatesAllowed_ = source.duplicatesAllowed_;
  reservedFlag_ = source.reservedFlag_;
  reservedNumber1_ = source.reservedNumber1_;
  query_ = source.query_;
  universeName_ = source.universeName_;
  dictionary_ = source.dictionary_;
  name_ = source.name_;
  sequence_ = source.sequence_;
  subRequestCounter_ = source.subRequestCounter_;
  reservedNumber2_ = 0;
  reservedCode_ = 0;
  // Each part the source has is cloned for this request (which now has the
  // source's dictionary) and then swapped in, so that an old part is released
  // only once its replacement exists. Result and sort go first, so that the
  // new condition part finds them.
  if (source.resultPart_) {
    std::unique_ptr<_QNReqResultPart> copy = source.resultPart_->CloneFor(this);
    resultPart_.swap(copy);
  }
  if (source.sortPart_) {
    std::unique_ptr<_QNReqSortPart> copy = source.sortPart_->CloneFor(this);
    sortPart_.swap(copy);
  }
  if (source.conditionPart_) {
    std::unique_ptr<_QNReqConditionPart> copy = source.conditionPart_->CloneFor(this);
    conditionPart_.swap(copy);
  }
  level_ = source.level_;
  subRequestId_ = source.subRequestId_;
  combineOperator_ = source.combineOperator_;
  // This part is built from the request's state, so it is dropped here and built again by the next
  // GetSubReqPart.
  subReqPart_.reset();
  for (const _QNRequest* sub : source.subRequests_) {
    // The key 0 is temporary: the assignment that follows brings in the sub-request's own key,
    // operator and sequence, and copies its nested sub-requests in turn.
    std::unique_ptr<_QNRequest> copy = NewSubRequest(0);
    *copy = *sub;
    copy->parent_ = this;
    subRequests_.Append(std::move(copy));
  }
  return *this;
}

// Passed down the whole nesting, so that sub-requests do not keep pointing at the previous query.
void _QNRequest::SetQuery(_QNQuery* query) {
  query_ = query;
  for (_QNRequest* sub : subRequests_) sub->SetQuery(query);
}

void _QNRequest::SetExtraOption(int value) {
  if (query_) query_->SetCheckFlag(value);
}

QNQuery* _QNRequest::GetQuery() const { return query_; }

QNUniverseItem* _QNRequest::GetObject(int32_t objectId) const {
  return dictionary_ ? dictionary_->GetObject(objectId) : nullptr;
}

// Returns 0 and leaves out unchanged when the object is unknown or there is no dictionary.
int _QNRequest::GetObjectName(int32_t objectId, QNString& out, int32_t form) const {
  QNUniverseItem* object = GetObject(objectId);
  if (!object) return 0;
  out = object->GetName(form);
  return 1;
}

int _QNRequest::GetObjectName(int32_t objectId, QNString& out) const { return GetObjectName(objectId, out, 1); }

_QNReqConditionPart* _QNRequest::ConditionPart() {
  if (!conditionPart_) conditionPart_ = std::make_unique<_QNReqConditionPart>(this);
  return conditionPart_.get();
}

_QNReqResultPart* _QNRequest::ResultPart() {
  if (!resultPart_) resultPart_ = std::make_unique<_QNReqResultPart>(this);
  return resultPart_.get();
}

_QNReqSortPart* _QNRequest::SortPart() {
  if (!sortPart_) sortPart_ = std::make_unique<_QNReqSortPart>(this);
  return sortPart_.get();
}

QNReqConditionPart* _QNRequest::GetConditionPart() { return ConditionPart(); }
QNReqSortPart* _QNRequest::GetSortPart() { return SortPart(); }
QNReqResultPart* _QNRequest::GetResultPart() { return ResultPart(); }

QNReqSubReqPart* _QNRequest::GetSubReqPart() {
  if (subReqPart_) return subReqPart_.get();
  auto part = std::make_unique<_QNReqSubReqPart>(this);
  // Kept only if the build succeeds; after a failure the caller gets null and the next call tries
  // again.
  if (!part->Build()) return nullptr;
  subReqPart_ = std::move(part);
  return subReqPart_.get();
}

// Prepares a sub-request without adding it to the list; the caller takes ownership. It takes its
// name and universe from the query if there is one, otherwise from this request.
std::unique_ptr<_QNRequest> _QNRequest::NewSubRequest(QNNodeId key) {
  auto sub = query_ ? std::make_unique<_QNRequest>(query_) : std::make_unique<_QNRequest>(name_, universe_);
  sub->parent_ = this;
  sub->combineOperator_ = kQNCombineSubRequest;
  sub->subRequestId_ = key;
  // Numbers start at 1 and deleting a sub-request does not lower the counter, so a number is not
  // handed out again.
  sub->sequence_ = ++subRequestCounter_;
  return sub;
}

// The list owns the new sub-request; the returned pointer is valid until that entry is deleted.
QNRequest* _QNRequest::AddSubRequest(QNNodeId key) { return subRequests_.Append(NewSubRequest(key)); }

int _QNRequest::DeleteSubRequest(int index) { return subRequests_.Erase(index) ? 1 : 0; }

// Removes only the first sub-request with this key and returns 0 if none has it.
int _QNRequest::DeleteSubRequestByKey(QNNodeId key) {
  for (int i = 0; i < subRequests_.Count(); ++i)
    if (subRequests_.At(i)->subRequestId_ == key) return DeleteSubRequest(i);
  return 0;
}

QNString _QNRequest::LabelPath() const {
  std::string path;
  int depth = 0;
  // Bounded by the deepest nesting a stored query may hold.
  for (const QNRequest* at = this; at != nullptr && depth <= kQNMaxSubRequestDepth; at = at->GetParentRequest(), ++depth) {
    const std::string number = std::to_string(at->GetIndex());
    // Built from the innermost request outwards, each ancestor going in front: index 2 under a
    // parent with index 1 gives "1.2".
    path = path.empty() ? number : number + "." + path;
  }
  return QNString(path);
}

QNRequest* _QNRequest::FindSubRequest(QNNodeId key) const {
  for (_QNRequest* sub : subRequests_)
    if (sub->subRequestId_ == key) return sub;
  return nullptr;
}

// Matches objects by id, not by position, as the two results may be ordered differently. An object
// absent from the source becomes hidden, and a null source hides them all.
void _QNRequest::CopyResultFlags(QNReqResultPart* source) {
  _QNReqResultPart* own = ResultPart();
  for (int i = 0; i < own->GetObjectCount(); ++i) {
    _QNReqObject* object = own->ObjectAt(i);
    uint16_t at = source ? source->GetPosition(object->GetObjectId()) : kQNNoPosition;
    QNReqObject* match = at == kQNNoPosition ? nullptr : source->GetObject(at);
    object->SetVisible(match ? match->IsVisible() : 0);
  }
}

// Keeps the dictionary in step with the universe. The stored universe name and the nested
// sub-requests are not touched.
void _QNRequest::SetUniverse(QNUniverse* universe) {
  universe_ = universe;
  dictionary_ = universe ? universe->GetDictionary() : nullptr;
}

QNReqSortPart* _QNRequest::SetSortPart(const QNReqSortPart& sorts) {
  _QNReqSortPart* own = SortPart();
  // The own part is emptied before the copy, so the argument must not be this request's own sort
  // part.
  own->RemoveAll();
  *own = static_cast<const _QNReqSortPart&>(sorts);
  return own;
}

void _QNRequest::SetResultObjects(const QNIntList& objectIds) {
  _QNReqResultPart* own = ResultPart();
  own->RemoveAll();
  for (int32_t id : objectIds) own->AddObject(id, 0);
}

// Does not create a condition part: returns 0 when there is none, since there are then no items to
// build from.
int _QNRequest::SyncConditions() {
  if (!conditionPart_) return 0;
  conditionPart_->BuildConditionsFromItems();
  return 1;
}

// As the query's operators: they answer the stream, the status is Read's
// and Write's.
QNByteStream& operator>>(QNByteStream& stream, _QNRequest& request) {
  QNArchive ar(stream, QNArchive::Direction::Load, 6);
  (void)request.Read(ar);
  return stream;
}

QNByteStream& operator<<(QNByteStream& stream, const _QNRequest& request) {
  QNArchive ar(stream, QNArchive::Direction::Store, 6);
  // In one piece, as the query writes: a failed write leaves the stream without the form.
  (void)QNWriteWholeForm(ar, [&request](QNArchive& fields) { return request.Write(fields); });
  return stream;
}
