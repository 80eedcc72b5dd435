// _QNReqSortPart and _QNReqSort: the ordered sort keys of a request, each
// on one universe object, ascending (1) or descending (2).
//
// Stream form of the sort part, inside the request's form (little-endian):
//   | field           | bytes | meaning                                        |
//   |-----------------|-------|------------------------------------------------|
//   | count           | 4     | number of sorts                                |
//   | per sort: id    | 4     | universe object id                             |
//   |   order         | 1     | 1 ascending, 0 descending (read: non-zero is 1) |
// Sorts on objects the universe no longer has are dropped when read and the
// query's check flag is set.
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

class _QNReqSort : public QNReqSort {
  QN_DECLARE_CLASS(_QNReqSort)

 public:
  _QNReqSort() = default;
  explicit _QNReqSort(QNRequest* request);
  _QNReqSort(const _QNReqSort& other) = default;
  _QNReqSort& operator=(const _QNReqSort&) = delete;
  ~_QNReqSort() override = default;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] int32_t GetObjectId() const override { return objectId_; }
  [[nodiscard]] int32_t GetOrder() const override { return order_; }
  void SetObject(std::string_view className, std::string_view objectName, int32_t flag) override;
  void SetObject(int32_t objectId, int32_t flag) override;
  void SetOrder(int32_t order) override { order_ = order; }
  QNString* GetObjectName(QNString& out, int32_t form) const override;
  int GetObjectName(QNString& out) const override;

  int32_t ChangeOrder();
  [[nodiscard]] int32_t IsAggregate();
  void SetRequest(QNRequest* request);
  [[nodiscard]] int32_t GetState() const { return state_; }
  // Resolves the id again; the id becomes 0 when the dictionary does not know it.
  void Resolve();

 private:
  QNUniverseDictionary* dictionary_ = nullptr;
  QNRequest* request_ = nullptr;
  int32_t order_ = 1;
  int32_t objectId_ = 0;
  QNUniverseItem* object_ = nullptr;
  int32_t state_ = 0;
};

class _QNReqSortPart : public QNReqSortPart {
  QN_DECLARE_CLASS(_QNReqSortPart)

 public:
  _QNReqSortPart() = default;
  explicit _QNReqSortPart(QNRequest* request);
  _QNReqSortPart(const _QNReqSortPart&) = delete;
  // Appends copies of the source's sorts, re-owned to this part's request.
  _QNReqSortPart& operator=(const _QNReqSortPart& source);
  ~_QNReqSortPart() override;
  // A new part of `owner` holding copies of this part's sorts.
  [[nodiscard]] std::unique_ptr<_QNReqSortPart> CloneFor(QNRequest* owner) const;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] int GetSortCount() const override { return sorts_.Count(); }
  [[nodiscard]] QNReqSort* GetSort(int index) const override { return sorts_.At(index); }
  [[nodiscard]] int32_t GetObjectId(int index) const override;
  QNReqSort* AddSort() override;
  QNReqSort* AddSort(std::string_view className, std::string_view objectName, int32_t flag) override;
  QNReqSort* AddSort(int32_t objectId, int32_t flag) override;
  QNReqSort* InsertSort(int32_t objectId, int position, int32_t flag) override;
  QNReqSort* InsertSort(std::string_view className, std::string_view objectName, int position,
                        int32_t flag) override;
  void ChangeOrder(int index) override;
  void DeleteSort(int index) override;
  void DeleteSortById(int32_t objectId) override;
  void MoveSort(int from, int to) override;
  [[nodiscard]] int32_t GetSortRank(int32_t objectId) const override;
  [[nodiscard]] int16_t GetPosition(int32_t objectId, int n) const override;
  void RemoveAll() override { sorts_.Clear(); }

  [[nodiscard]] QNRequest* GetRequest() const { return request_; }
  // Takes sort i out of the list and hands it to the caller.
  std::unique_ptr<_QNReqSort> DetachSort(int index) { return sorts_.Take(index); }
  [[nodiscard]] int GetInsertionCursor() const { return cursor_; }
  [[nodiscard]] _QNReqSort* SortAt(int index) const { return sorts_.At(index); }

 private:
  [[nodiscard]] int IndexOfObject(int32_t objectId) const;

  QNRequest* request_ = nullptr;
  QNUniverseDictionary* dictionary_ = nullptr;
  QNOwnedList<_QNReqSort> sorts_;
  int cursor_ = 0;
};

QNArchive& operator>>(QNArchive& ar, _QNReqSort*& out);
QNArchive& operator>>(QNArchive& ar, _QNReqSortPart*& out);
