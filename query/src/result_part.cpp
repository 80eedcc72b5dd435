// The result objects of a request: resolution through the dictionary, list
// editing and the result part's stream form.
#include "query/result_part.h"

#include "class_reader.h"
#include "query/sort_part.h"
#include "querymodel/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

// Holds the ordered list of objects a request returns, each entry pairing an object id with the
// item that id finds in the request's dictionary. Additions by name are turned into ids and meet
// in one check that the dictionary knows the id, while loading drops entries whose id no longer
// resolves and tells the request so. The sort order is not kept in an entry: it is looked up by
// object id in the request's sort part, so a deletion here also removes the matching sort there.
QN_IMPLEMENT_CLASS(_QNReqObject, QNObject::classQNObject)
QN_IMPLEMENT_CLASS(_QNReqResultPart, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqObject*& out) { return QNReadByClassRecord(ar, out); }
QNArchive& operator>>(QNArchive& ar, _QNReqResultPart*& out) { return QNReadByClassRecord(ar, out); }

// ---- _QNReqObject

_QNReqObject::_QNReqObject(QNRequest* request, int32_t marker)
    : dictionary_(request ? request->GetDictionary() : nullptr), request_(request), marker_(marker) {}

void _QNReqObject::SetRequest(QNRequest* request) {
  request_ = request;
  if (request) dictionary_ = request->GetDictionary();
}

// An id that finds nothing is reset to 0, which the part's Read relies on to recognise entries to
// drop. The id is lost by this, so resolving again later against a fuller dictionary cannot bring
// the object back.
void _QNReqObject::Resolve() {
  object_ = dictionary_ && objectId_ ? dictionary_->GetObject(objectId_) : nullptr;
  if (!object_) {
    objectId_ = 0;
    return;
  }
  aggregate_ = object_->IsAggregate() ? 1 : 0;
  qualification_ = object_->GetQualification();
}

void _QNReqObject::SetObjectId(int32_t id, int32_t marker) {
  objectId_ = id;
  marker_ = marker;
  if (marker == 0) Resolve();
}

void _QNReqObject::SetObject(std::string_view className, std::string_view objectName) {
  if (marker_ != 0 || !dictionary_) return;
  SetObjectId(dictionary_->FindObjectId(className, objectName), 0);
}

int _QNReqObject::GetObjectName(QNString& out) const {
  if (!object_) return 0;
  out = object_->GetName(1);
  return 1;
}

// Returns &out even when nothing was written, so a caller that must notice a missing name needs
// the one-argument form, which answers 0.
QNString* _QNReqObject::GetObjectName(QNString& out, int32_t form) const {
  if (marker_ == 0 && object_) out = object_->GetName(form);
  return &out;
}

int _QNReqObject::GetObjectDescription(QNString& out, int32_t /*flag*/) const {
  if (!object_) return 0;
  out = object_->GetDescription();
  return 1;
}

QNReqSort* _QNReqObject::GetSort() const {
  QNReqSortPart* sorts = request_ ? request_->GetSortPart() : nullptr;
  if (!sorts) return nullptr;
  int16_t at = sorts->GetPosition(objectId_, sorts->GetSortCount());
  return at < 0 ? nullptr : sorts->GetSort(at);
}

int32_t _QNReqObject::GetSortOrder() const {
  QNReqSort* sort = GetSort();
  return sort ? sort->GetOrder() : 0;
}

int32_t _QNReqObject::GetSortRank() const {
  QNReqSortPart* sorts = request_ ? request_->GetSortPart() : nullptr;
  return sorts ? sorts->GetSortRank(objectId_) : 0;
}

// AddSort hands back the sort already held for this object id, so a second call changes that
// sort's order instead of adding another.
QNReqSort* _QNReqObject::SetSortOrder(int32_t order) {
  QNReqSortPart* sorts = request_ ? request_->GetSortPart() : nullptr;
  QNReqSort* sort = sorts ? sorts->AddSort(objectId_, 0) : nullptr;
  if (sort) sort->SetOrder(order);
  return sort;
}

int32_t _QNReqObject::GetObjectKind() const { return object_ ? object_->GetType() : 0; }

int32_t _QNReqObject::GetDataType() const { return object_ ? object_->GetDataType() : 2; }

// Marker 2 is stored as 1 and any other marker as 0, so a marker of 1 reads back as 0.
QNSuccess _QNReqObject::Write(QNArchive& ar) const {
  ar.WriteLong(objectId_);
  ar.WriteByte(marker_ == 2 ? 1 : 0);
  ar.WriteByte(visible_ ? 1 : 0);
  ar.WriteByte(secondSortFlag_ ? 1 : 0);
  return ar.Status();
}

QNSuccess _QNReqObject::Read(QNArchive& ar) {
  int32_t id = 0;
  uint8_t marker = 0, visible = 0, sortFlag = 0;
  ar.ReadLong(id);
  // Resolved with marker 0 whatever the stream says, because a nonzero marker would skip the
  // lookup; the stored marker is put back further down.
  SetObjectId(id, 0);
  ar.ReadByte(marker);
  ar.ReadByte(visible);
  ar.ReadByte(sortFlag);
  marker_ = marker ? 2 : 0;
  visible_ = visible ? 1 : 0;
  secondSortFlag_ = sortFlag ? 1 : 0;
  return ar.Status();
}

// ---- _QNReqResultPart

_QNReqResultPart::_QNReqResultPart(QNRequest* request)
    : request_(request), dictionary_(request ? request->GetDictionary() : nullptr) {}

_QNReqResultPart::~_QNReqResultPart() = default;

_QNReqResultPart& _QNReqResultPart::operator=(const _QNReqResultPart& source) {
  if (this == &source) return *this;
  dictionary_ = source.dictionary_;
  for (const _QNReqObject* object : source.objects_) {
    auto copy = std::make_unique<_QNReqObject>(*object);
    copy->SetRequest(request_);
    objects_.Append(std::move(copy));
  }
  return *this;
}

// The owner is set before the assignment, since assignment points each copied entry at the
// receiving part's request, not at the source's. The new part is empty, so the copied entries
// become its whole list.
std::unique_ptr<_QNReqResultPart> _QNReqResultPart::CloneFor(QNRequest* owner) const {
  auto copy = std::make_unique<_QNReqResultPart>(owner);
  *copy = *this;
  return copy;
}

uint16_t _QNReqResultPart::GetPosition(int32_t objectId) const {
  for (int i = 0; i < objects_.Count(); ++i)
    if (objects_.At(i)->GetObjectId() == objectId) return static_cast<uint16_t>(i);
  return kQNNoPosition;
}

int32_t _QNReqResultPart::GetObjectId(int index) const {
  const _QNReqObject* object = objects_.At(index);
  return object ? object->GetObjectId() : 0;
}

// The add and insert calls get their entry here. The dictionary is asked first even for a nonzero
// marker, for which SetObjectId does no lookup of its own. Null means that nothing is added; an id
// already in the list is not refused.
std::unique_ptr<_QNReqObject> _QNReqResultPart::MakeObject(int32_t objectId, int32_t marker) const {
  if (objectId == 0 || !dictionary_ || !dictionary_->GetObject(objectId)) return nullptr;
  auto object = std::make_unique<_QNReqObject>(request_, marker);
  object->SetObjectId(objectId, marker);
  return object;
}

QNReqObject* _QNReqResultPart::AddObject(std::string_view className, std::string_view objectName,
                                         int32_t flag) {
  if (flag || !dictionary_) return nullptr;
  return AddObject(dictionary_->FindObjectId(className, objectName), 0);
}

QNReqObject* _QNReqResultPart::AddObject(int32_t objectId, int32_t marker) {
  std::unique_ptr<_QNReqObject> object = MakeObject(objectId, marker);
  return object ? objects_.Append(std::move(object)) : nullptr;
}

QNReqObject* _QNReqResultPart::InsertObject(std::string_view className, std::string_view objectName,
                                            int position, int32_t flag) {
  if (flag || !dictionary_) return nullptr;
  return InsertObject(dictionary_->FindObjectId(className, objectName), position, 0);
}

QNReqObject* _QNReqResultPart::InsertObject(int32_t objectId, int position, int32_t marker) {
  std::unique_ptr<_QNReqObject> object = MakeObject(objectId, marker);
  return object ? objects_.Insert(position, std::move(object)) : nullptr;
}

void _QNReqResultPart::DeleteObject(int index) {
  // The entry is taken out rather than erased in place, so that its id can still be read to drop
  // the sort on the same object.
  std::unique_ptr<_QNReqObject> object = objects_.Take(index);
  if (!object) return;
  if (QNReqSortPart* sorts = request_ ? request_->GetSortPart() : nullptr)
    sorts->DeleteSortById(object->GetObjectId());
}

void _QNReqResultPart::MoveObject(int from, int to) {
  if (!objects_.At(from) || from == to) return;
  // The object ends just before the entry that stood at `to` (at the end
  // when `to` is out of range).
  std::unique_ptr<_QNReqObject> object = objects_.Take(from);
  // The list is one shorter after the Take, hence the + 1. In A B C D, moving 0 to 2 inserts A at
  // index 1 and gives B A C D, because C slid down by one; moving 3 to 1 needs no correction and
  // gives A D B C.
  if (to >= 0 && to < objects_.Count() + 1)
    objects_.Insert(to < from ? to : to - 1, std::move(object));
  else
    objects_.Append(std::move(object));
}

QNSuccess _QNReqResultPart::SwapObjects(int i, int j) {
  return objects_.SwapItems(i, j) ? QNSuccess::Ok() : QNSuccess::Fail();
}

int _QNReqResultPart::GetObjectName(QNString& out, int32_t form, int index) const {
  const _QNReqObject* object = objects_.At(index);
  if (!object) return 0;
  object->GetObjectName(out, form);
  return 1;
}

void _QNReqResultPart::RemoveHiddenObjects() {
  // Walks by index without advancing past a removal, so that two adjacent
  // hidden objects are both removed.
  for (int i = 0; i < objects_.Count();) {
    if (objects_.At(i)->IsVisible()) {
      ++i;
      continue;
    }
    DeleteObject(i);
  }
}

QNSuccess _QNReqResultPart::Write(QNArchive& ar) const {
  ar.WriteLong(objects_.Count());
  for (const _QNReqObject* object : objects_)
    if (object->Write(ar).IsFailure()) return ar.Status();
  return ar.Status();
}

QNSuccess _QNReqResultPart::Read(QNArchive& ar) {
  uint32_t n = 0;
  // 7 is the size of one stored entry: a four-byte id and three one-byte flags.
  if (!ar.ReadCount(n, 7)) return ar.Status();
  for (uint32_t k = 0; k < n; ++k) {
    auto object = std::make_unique<_QNReqObject>(request_, 0);
    if (object->Read(ar).IsFailure()) break;
    // The whole entry has been consumed by now, so skipping it leaves the stream at the next one.
    // With 100, 102 and 103 stored and 102 unknown, the list becomes 100, 103.
    if (object->GetObjectId() == 0) {
      if (request_) request_->SetExtraOption(1);
      continue;
    }
    object->Resolve();
    objects_.Append(std::move(object));
  }
  return ar.Status();
}
