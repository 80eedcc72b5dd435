// _QNReqResultPart and _QNReqObject: the ordered result objects of a
// request. Each result object names a universe object by id and caches the
// object's aggregate test and qualification when it resolves.
//
// Stream form of the result part, inside the request's form (little-endian):
//   | field            | bytes | meaning                                      |
//   |------------------|-------|----------------------------------------------|
//   | count            | 4     | number of result objects                     |
//   | per object: id   | 4     | universe object id                           |
//   |   marker         | 1     | 1 when the marker is 2, else 0               |
//   |   visible        | 1     | 1 or 0 (read: non-zero is 1)                 |
//   |   second sort    | 1     | 1 or 0 (read: non-zero is 1)                 |
// Objects the universe no longer has are dropped when read and the query's
// check flag is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "groundlib/archive.h"
#include "groundlib/collections.h"
#include "query/owned_list.h"
#include "querymodel/request_parts.h"

class QNRequest;
class QNUniverseDictionary;
class QNUniverseItem;

class _QNReqObject : public QNReqObject {
  QN_DECLARE_CLASS(_QNReqObject)

 public:
  _QNReqObject() = default;
  _QNReqObject(QNRequest* request, int32_t marker);
  _QNReqObject(const _QNReqObject& other) = default;
  _QNReqObject& operator=(const _QNReqObject&) = delete;
  ~_QNReqObject() override = default;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  int GetObjectName(QNString& out) const override;
  QNString* GetObjectName(QNString& out, int32_t form) const override;
  [[nodiscard]] int32_t GetObjectId() const override { return objectId_; }
  int GetObjectDescription(QNString& out, int32_t flag) const override;
  [[nodiscard]] int32_t GetSortOrder() const override;
  [[nodiscard]] int32_t GetSortRank() const override;
  [[nodiscard]] int32_t IsVisible() const override { return visible_; }
  [[nodiscard]] int32_t GetObjectKind() const override;
  [[nodiscard]] int32_t GetDataType() const override;
  [[nodiscard]] int32_t GetQualification() const override { return marker_ ? 0 : qualification_; }
  [[nodiscard]] int32_t IsAggregate() const override { return marker_ ? 0 : aggregate_; }
  [[nodiscard]] int32_t GetMarker() const override { return marker_; }
  void SetObjectId(int32_t id, int32_t marker) override;
  void SetObject(std::string_view className, std::string_view objectName) override;

  [[nodiscard]] QNReqSort* GetSort() const;
  QNReqSort* SetSortOrder(int32_t order);
  void SetVisible(int32_t visible) { visible_ = visible ? 1 : 0; }
  int SetSortFlag(int32_t flag) { secondSortFlag_ = flag ? 1 : 0; return 1; }
  [[nodiscard]] int32_t GetSortFlag() const { return secondSortFlag_; }
  void SetMarker(int32_t marker) { marker_ = marker; }
  void SetRequest(QNRequest* request);
  [[nodiscard]] QNUniverseItem* GetItem() const { return object_; }
  // Resolves the id through the dictionary and caches the object's
  // properties; the id becomes 0 when the dictionary does not know it.
  void Resolve();

 private:
  QNUniverseDictionary* dictionary_ = nullptr;
  QNRequest* request_ = nullptr;
  int32_t objectId_ = 0;
  QNUniverseItem* object_ = nullptr;
  int32_t aggregate_ = 0;
  int32_t qualification_ = 0;
  int32_t marker_ = 0;
  int32_t visible_ = 1;
  int32_t secondSortFlag_ = 0;
};

class _QNReqResultPart : public QNReqResultPart {
  QN_DECLARE_CLASS(_QNReqResultPart)

 public:
  _QNReqResultPart() = default;
  explicit _QNReqResultPart(QNRequest* request);
  _QNReqResultPart(const _QNReqResultPart&) = delete;
  // Appends copies of the source's objects, re-owned to this part's request.
  _QNReqResultPart& operator=(const _QNReqResultPart& source);
  ~_QNReqResultPart() override;
  // A new part of `owner` holding copies of this part's objects.
  [[nodiscard]] std::unique_ptr<_QNReqResultPart> CloneFor(QNRequest* owner) const;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] int GetObjectCount() const override { return objects_.Count(); }
  [[nodiscard]] uint16_t GetPosition(int32_t objectId) const override;
  QNReqObject* AddObject(std::string_view className, std::string_view objectName, int32_t flag) override;
  QNReqObject* AddObject(int32_t objectId, int32_t marker) override;
  [[nodiscard]] QNReqObject* GetObject(int index) const override { return objects_.At(index); }
  [[nodiscard]] int32_t GetObjectId(int index) const override;
  void DeleteObject(int index) override;
  QNReqObject* InsertObject(std::string_view className, std::string_view objectName, int position,
                            int32_t flag) override;
  QNReqObject* InsertObject(int32_t objectId, int position, int32_t marker) override;
  void MoveObject(int from, int to) override;
  QNSuccess SwapObjects(int i, int j) override;
  void RemoveAll() override { objects_.Clear(); }

  [[nodiscard]] QNRequest* GetRequest() const { return request_; }
  int GetObjectName(QNString& out, int32_t form, int index) const;
  // Deletes every result object whose visible flag is 0, with its sort.
  void RemoveHiddenObjects();
  [[nodiscard]] _QNReqObject* ObjectAt(int index) const { return objects_.At(index); }

 private:
  [[nodiscard]] std::unique_ptr<_QNReqObject> MakeObject(int32_t objectId, int32_t marker) const;

  QNRequest* request_ = nullptr;
  QNUniverseDictionary* dictionary_ = nullptr;
  QNOwnedList<_QNReqObject> objects_;
};

QNArchive& operator>>(QNArchive& ar, _QNReqObject*& out);
QNArchive& operator>>(QNArchive& ar, _QNReqResultPart*& out);
