// The sorts of a request: resolution, list editing, ranks and the sort
// part's stream form.
#include "query/sort_part.h"

#include <algorithm>

#include "class_reader.h"
#include "querymodel/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

// Keeps a request's sorts as an ordered list in which adding or inserting by id allows one sort
// per object. A sort resolves its id through the dictionary, and a failed lookup leaves id 0, by
// which loading recognises a sort to drop. The place in the list decides the rank, the first sort
// ranking highest. cursor_ follows the last insertion or the last deletion by index.
QN_IMPLEMENT_CLASS(_QNReqSort, QNObject::classQNObject)
QN_IMPLEMENT_CLASS(_QNReqSortPart, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqSort*& out) { return QNReadByClassRecord(ar, out); }
QNArchive& operator>>(QNArchive& ar, _QNReqSortPart*& out) { return QNReadByClassRecord(ar, out); }

// ---- _QNReqSort

_QNReqSort::_QNReqSort(QNRequest* request)
    : dictionary_(request ? request->GetDictionary() : nullptr), request_(request) {}

void _QNReqSort::SetRequest(QNRequest* request) {
  request_ = request;
  if (request) dictionary_ = request->GetDictionary();
}

void _QNReqSort::Resolve() {
  object_ = dictionary_ && objectId_ ? dictionary_->GetObject(objectId_) : nullptr;
  if (!object_) objectId_ = 0;
}

// Flagged, the id is kept as given and state 2 records that it was not looked up. Unflagged, an id
// unknown to the dictionary becomes 0.
void _QNReqSort::SetObject(int32_t objectId, int32_t flag) {
  objectId_ = objectId;
  if (flag) {
    state_ = 2;
    return;
  }
  Resolve();
  state_ = 0;
}

// Set by names: the sort ends kept without resolving (state 2), so that its
// aggregate test answers 0; flagged, only the state is reset.
void _QNReqSort::SetObject(std::string_view className, std::string_view objectName, int32_t flag) {
  if (flag) {
    state_ = 0;
    return;
  }
  if (!dictionary_) return;
  SetObject(dictionary_->FindObjectId(className, objectName), 0);
  state_ = 2;
}

QNString* _QNReqSort::GetObjectName(QNString& out, int32_t form) const {
  if (!object_) return nullptr;
  out = object_->GetName(form);
  return &out;
}

int _QNReqSort::GetObjectName(QNString& out) const {
  if (!object_) return 0;
  out = object_->GetName(1);
  return 1;
}

int32_t _QNReqSort::ChangeOrder() {
  // An order that is neither 1 nor 2 turns into 1.
  order_ = order_ == 1 ? 2 : 1;
  return order_;
}

// Not const, because it may resolve on first need, which can also reset the id to 0.
int32_t _QNReqSort::IsAggregate() {
  if (state_ != 0) return 0;
  if (!object_) Resolve();
  return object_ && object_->IsAggregate() ? 1 : 0;
}

QNSuccess _QNReqSort::Write(QNArchive& ar) const {
  ar.WriteLong(objectId_);
  // Whether the order is 1 is all that is stored, so any other order reads back as 2. state_ is
  // not stored, and a loaded sort is in state 0.
  ar.WriteByte(order_ == 1 ? 1 : 0);
  return ar.Status();
}

QNSuccess _QNReqSort::Read(QNArchive& ar) {
  int32_t id = 0;
  uint8_t ascending = 0;
  ar.ReadLong(id);
  SetObject(id, 0);
  ar.ReadByte(ascending);
  order_ = ascending ? 1 : 2;
  return ar.Status();
}

// ---- _QNReqSortPart

_QNReqSortPart::_QNReqSortPart(QNRequest* request)
    : request_(request), dictionary_(request ? request->GetDictionary() : nullptr) {}

_QNReqSortPart::~_QNReqSortPart() = default;

_QNReqSortPart& _QNReqSortPart::operator=(const _QNReqSortPart& source) {
  if (this == &source) return *this;
  dictionary_ = source.dictionary_;
  for (const _QNReqSort* sort : source.sorts_) {
    auto copy = std::make_unique<_QNReqSort>(*sort);
    copy->SetRequest(request_);
    sorts_.Append(std::move(copy));
  }
  return *this;
}

std::unique_ptr<_QNReqSortPart> _QNReqSortPart::CloneFor(QNRequest* owner) const {
  auto copy = std::make_unique<_QNReqSortPart>(owner);
  *copy = *this;
  return copy;
}

int _QNReqSortPart::IndexOfObject(int32_t objectId) const {
  for (int i = 0; i < sorts_.Count(); ++i)
    if (sorts_.At(i)->GetObjectId() == objectId) return i;
  return -1;
}

int32_t _QNReqSortPart::GetObjectId(int index) const {
  const _QNReqSort* sort = sorts_.At(index);
  return sort ? sort->GetObjectId() : 0;
}

QNReqSort* _QNReqSortPart::AddSort() { return sorts_.Append(std::make_unique<_QNReqSort>(request_)); }

QNReqSort* _QNReqSortPart::AddSort(std::string_view className, std::string_view objectName, int32_t flag) {
  if (flag || !dictionary_) return nullptr;
  return AddSort(dictionary_->FindObjectId(className, objectName), 0);
}

// A sort already held for the object is returned as it is, with the flag ignored, which lets
// callers use this as find-or-add.
QNReqSort* _QNReqSortPart::AddSort(int32_t objectId, int32_t flag) {
  int at = IndexOfObject(objectId);
  if (at >= 0) return sorts_.At(at);
  auto sort = std::make_unique<_QNReqSort>(request_);
  sort->SetObject(objectId, flag);
  return sorts_.Append(std::move(sort));
}

QNReqSort* _QNReqSortPart::InsertSort(int32_t objectId, int position, int32_t flag) {
  // Unlike AddSort, this refuses an object that already has a sort and returns null, so the
  // existing sort keeps its place.
  if (IndexOfObject(objectId) >= 0) return nullptr;
  auto sort = std::make_unique<_QNReqSort>(request_);
  sort->SetObject(objectId, flag);
  // Clamped first so that cursor_ holds the real place: with 3 sorts, position 9 becomes 3 and -2
  // becomes 0.
  position = std::clamp(position, 0, sorts_.Count());
  cursor_ = position;
  return sorts_.Insert(position, std::move(sort));
}

QNReqSort* _QNReqSortPart::InsertSort(std::string_view className, std::string_view objectName, int position,
                                      int32_t flag) {
  if (flag || !dictionary_) return nullptr;
  return InsertSort(dictionary_->FindObjectId(className, objectName), position, 0);
}

void _QNReqSortPart::ChangeOrder(int index) {
  if (_QNReqSort* sort = sorts_.At(index)) sort->ChangeOrder();
}

void _QNReqSortPart::DeleteSort(int index) {
  if (!sorts_.Erase(index)) return;
  // The cursor steps to the sort before the deleted one: deleting index 3 leaves 2, deleting 0
  // leaves 0.
  cursor_ = index == 0 ? 0 : index - 1;
}

void _QNReqSortPart::DeleteSortById(int32_t objectId) {
  int at = IndexOfObject(objectId);
  if (at >= 0) sorts_.Erase(at);
}

void _QNReqSortPart::MoveSort(int from, int to) {
  // The range test needs the count from before the Take. Here `to` is the index at which the sort
  // ends: in A B C D, moving 0 to 2 gives B C A D, where the result part's MoveObject would give B
  // A C D.
  int countBefore = sorts_.Count();
  std::unique_ptr<_QNReqSort> sort = sorts_.Take(from);
  if (!sort) return;
  if (to >= 0 && to < countBefore)
    sorts_.Insert(to, std::move(sort));
  else
    sorts_.Append(std::move(sort));
}

// Ranks count down along the list: of three sorts the first has rank 3 and the last rank 1, which
// leaves 0 to mean not sorted.
int32_t _QNReqSortPart::GetSortRank(int32_t objectId) const {
  int at = IndexOfObject(objectId);
  return at < 0 ? 0 : sorts_.Count() - at;
}

int16_t _QNReqSortPart::GetPosition(int32_t objectId, int n) const {
  for (int i = 0; i < n && i < sorts_.Count(); ++i)
    if (sorts_.At(i)->GetObjectId() == objectId) return static_cast<int16_t>(i);
  return -1;
}

QNSuccess _QNReqSortPart::Write(QNArchive& ar) const {
  ar.WriteLong(sorts_.Count());
  for (const _QNReqSort* sort : sorts_)
    if (sort->Write(ar).IsFailure()) return ar.Status();
  return ar.Status();
}

QNSuccess _QNReqSortPart::Read(QNArchive& ar) {
  uint32_t n = 0;
  // 5 is the size of one stored sort: a four-byte id and the order byte.
  if (!ar.ReadCount(n, 5)) return ar.Status();
  for (uint32_t k = 0; k < n; ++k) {
    auto sort = std::make_unique<_QNReqSort>(request_);
    // A failed read ends the loop but keeps the sorts appended before it; the caller learns of the
    // failure from the returned status.
    if (sort->Read(ar).IsFailure()) break;
    sort->Resolve();
    if (sort->GetObjectId() == 0) {
      if (request_) request_->SetExtraOption(1);
      continue;
    }
    sorts_.Append(std::move(sort));
  }
  return ar.Status();
}
