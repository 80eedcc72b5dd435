// _QNReqSubReqPart and _QNSubReqObject: the incompatible-object split of a
// request. The analysis groups the objects a request uses (result objects,
// sorts, conditions) into sets of mutually compatible objects and builds one
// copy of the request per group, combined by join (4) or synchronisation
// (5). Result objects compatible with everything are the common result
// objects that every copy shows. Neither class is saved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/collections.h"
#include "querymodel/request_parts.h"

class QNUniverse;
class QNUniverseItem;
class _QNRequest;

class _QNSubReqObject : public QNSubReqObject {
  QN_DECLARE_CLASS(_QNSubReqObject)

 public:
  _QNSubReqObject() = default;
  _QNSubReqObject(int32_t id, int32_t kind, int32_t flag) : id_(id), kind_(kind), flag_(flag) {}
  ~_QNSubReqObject() override = default;

  [[nodiscard]] int32_t GetObjectId() const override { return id_; }
  [[nodiscard]] int32_t GetKind() const override { return kind_; }
  [[nodiscard]] int32_t GetFlag() const override { return flag_; }
  void SetObjectId(int32_t id) override { id_ = id; }
  void SetKind(int32_t kind) override { kind_ = kind; }
  void SetFlag(int32_t flag) override { flag_ = flag; }

  [[nodiscard]] QNUniverseItem* GetItem() const { return item_; }
  void SetItem(QNUniverseItem* item) { item_ = item; }
  // Same thing: same id and same flag; the kind does not count.
  [[nodiscard]] bool SameAs(const _QNSubReqObject& other) const {
    return id_ == other.id_ && flag_ == other.flag_;
  }
  // Resolves through the dictionary: a predefined condition when the flag
  // is set (unless `asObject`), else an object.
  QNUniverseItem* Resolve(QNUniverse* universe, bool asObject);

 private:
  int32_t id_ = 0;
  int32_t kind_ = 0;
  int32_t flag_ = 0;
  QNUniverseItem* item_ = nullptr;
};

class _QNReqSubReqPart : public QNReqSubReqPart {
  QN_DECLARE_CLASS(_QNReqSubReqPart)

 public:
  _QNReqSubReqPart() = default;
  explicit _QNReqSubReqPart(_QNRequest* request);
  _QNReqSubReqPart(const _QNReqSubReqPart&) = delete;
  _QNReqSubReqPart& operator=(const _QNReqSubReqPart&) = delete;
  ~_QNReqSubReqPart() override;

  int Build() override;
  [[nodiscard]] QNRequest* GetSubRequest(int index) const override;
  [[nodiscard]] int GetSubRequestCount() const override { return static_cast<int>(subRequests_.size()); }

  [[nodiscard]] int GetObjectCount() const { return common_.Count(); }
  [[nodiscard]] int32_t GetObjectId(int index) const;

 private:
  using Group = std::vector<_QNSubReqObject*>;
  bool Compatible(_QNSubReqObject* a, _QNSubReqObject* b) const;
  void Place(_QNSubReqObject* entry, std::vector<_QNSubReqObject*>& placed);
  void Refine(const std::vector<_QNSubReqObject*>& placed);
  void BuildCopy(size_t groupIndex);

  _QNRequest* request_ = nullptr;
  QNUniverse* universe_ = nullptr;
  QNIntList common_;
  std::vector<std::unique_ptr<_QNRequest>> subRequests_;
  std::vector<Group> groups_;
};
