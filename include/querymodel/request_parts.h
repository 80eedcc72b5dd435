// The query-model interfaces of a request's result objects and sorts
// (QNReqObject, QNReqResultPart, QNReqSort, QNReqSortPart) and of the
// incompatible-object split (QNSubReqObject, QNReqSubReqPart).
//
// Each entry names a universe object by its 4-byte id, resolved through the
// universe dictionary. Lookups of positions out of range answer null, 0 or
// kQNNoPosition; operations that can be refused answer null or QNSuccess.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "querymodel/codes.h"
#include "querymodel/fwd.h"

// Declares the abstract entries and lists through which a request's SELECT columns, sorts and
// split requests are read and edited. A caller gets a part from QNRequest, adds or inserts entries
// by id or by class and object name, then works on the entry pointers handed back. Result objects
// and sorts sit in separate lists linked by object id, not by position. QNRequest is only
// forward-declared because request.h includes this header.
class QNRequest;

class QNReqObject : public QNObject {
 public:
  QNReqObject() = default;
  ~QNReqObject() override = default;
  // The object's own name (form 1); 0 when unresolved.
  virtual int GetObjectName(QNString& out) const = 0;
  // The object's name in the given form when the marker is 0 and the object
  // is resolved; answers `out` in every case.
  virtual QNString* GetObjectName(QNString& out, int32_t form) const = 0;
  [[nodiscard]] virtual int32_t GetObjectId() const = 0;
  virtual int GetObjectDescription(QNString& out, int32_t flag) const = 0;
  // Read-only here: the direction is set on the sort side, through QNReqSort::SetOrder or
  // QNReqSortPart::ChangeOrder.
  [[nodiscard]] virtual int32_t GetSortOrder() const = 0;
  [[nodiscard]] virtual int32_t GetSortRank() const = 0;
  [[nodiscard]] virtual int32_t IsVisible() const = 0;
  [[nodiscard]] virtual int32_t GetObjectKind() const = 0;
  [[nodiscard]] virtual int32_t GetDataType() const = 0;
  [[nodiscard]] virtual int32_t GetQualification() const = 0;
  [[nodiscard]] virtual int32_t IsAggregate() const = 0;
  [[nodiscard]] virtual int32_t GetMarker() const = 0;
  virtual void SetObjectId(int32_t id, int32_t marker) = 0;
  // The views are only sure to be valid during the call and need not end in a zero byte, so an
  // implementation that keeps the names must copy them.
  virtual void SetObject(std::string_view className, std::string_view objectName) = 0;
};

class QNReqResultPart : public QNObject {
 public:
  QNReqResultPart() = default;
  ~QNReqResultPart() override = default;
  [[nodiscard]] virtual int GetObjectCount() const = 0;
  // Unsigned, while QNReqSortPart::GetPosition is signed: the same 16 bits 0xFFFF read as 65535
  // here and as -1 there, so compare each result in its own type.
  [[nodiscard]] virtual uint16_t GetPosition(int32_t objectId) const = 0;
  virtual QNReqObject* AddObject(std::string_view className, std::string_view objectName,
                                 int32_t flag) = 0;
  virtual QNReqObject* AddObject(int32_t objectId, int32_t marker) = 0;
  [[nodiscard]] virtual QNReqObject* GetObject(int index) const = 0;
  [[nodiscard]] virtual int32_t GetObjectId(int index) const = 0;
  virtual void DeleteObject(int index) = 0;
  virtual QNReqObject* InsertObject(std::string_view className, std::string_view objectName,
                                    int position, int32_t flag) = 0;
  // The position stands between the id and the marker. All three are integers, so swapped
  // arguments compile without an error.
  virtual QNReqObject* InsertObject(int32_t objectId, int position, int32_t marker) = 0;
  // Reports no outcome, unlike SwapObjects; a caller that must know checks both positions against
  // GetObjectCount first.
  virtual void MoveObject(int from, int to) = 0;
  // Failure when either position is outside the list.
  virtual QNSuccess SwapObjects(int i, int j) = 0;
  virtual void RemoveAll() = 0;
};

class QNReqSort : public QNObject {
 public:
  QNReqSort() = default;
  ~QNReqSort() override = default;
  [[nodiscard]] virtual int32_t GetObjectId() const = 0;
  [[nodiscard]] virtual int32_t GetOrder() const = 0;  // 1 ascending, 2 descending
  virtual void SetObject(std::string_view className, std::string_view objectName, int32_t flag) = 0;
  virtual void SetObject(int32_t objectId, int32_t flag) = 0;
  virtual void SetOrder(int32_t order) = 0;
  virtual QNString* GetObjectName(QNString& out, int32_t form) const = 0;
  virtual int GetObjectName(QNString& out) const = 0;
};

class QNReqSortPart : public QNObject {
 public:
  QNReqSortPart() = default;
  ~QNReqSortPart() override = default;
  [[nodiscard]] virtual int GetSortCount() const = 0;
  [[nodiscard]] virtual QNReqSort* GetSort(int index) const = 0;
  [[nodiscard]] virtual int32_t GetObjectId(int index) const = 0;
  // Takes no object, so the caller names one through SetObject on the returned sort, after testing
  // it for null.
  virtual QNReqSort* AddSort() = 0;
  virtual QNReqSort* AddSort(std::string_view className, std::string_view objectName, int32_t flag) = 0;
  virtual QNReqSort* AddSort(int32_t objectId, int32_t flag) = 0;
  virtual QNReqSort* InsertSort(int32_t objectId, int position, int32_t flag) = 0;
  virtual QNReqSort* InsertSort(std::string_view className, std::string_view objectName, int position,
                                int32_t flag) = 0;
  // Takes no target order; to force one, call SetOrder on the sort from GetSort, for example with
  // 2 for descending.
  virtual void ChangeOrder(int index) = 0;
  virtual void DeleteSort(int index) = 0;
  // Takes an object id where DeleteSort takes a position; both are plain integers, so only the
  // method name tells them apart.
  virtual void DeleteSortById(int32_t objectId) = 0;
  virtual void MoveSort(int from, int to) = 0;
  [[nodiscard]] virtual int32_t GetSortRank(int32_t objectId) const = 0;
  [[nodiscard]] virtual int16_t GetPosition(int32_t objectId, int n) const = 0;
  virtual void RemoveAll() = 0;
};

class QNSubReqObject : public QNObject {
 public:
  QNSubReqObject() = default;
  ~QNSubReqObject() override = default;
  [[nodiscard]] virtual int32_t GetObjectId() const = 0;
  [[nodiscard]] virtual int32_t GetKind() const = 0;
  [[nodiscard]] virtual int32_t GetFlag() const = 0;
  virtual void SetObjectId(int32_t id) = 0;
  virtual void SetKind(int32_t kind) = 0;
  virtual void SetFlag(int32_t flag) = 0;
};

// The requests listed here come from the incompatible-object split, and are not the sub-query
// operands that QNRequest answers under the same method names.
class QNReqSubReqPart : public QNObject {
 public:
  QNReqSubReqPart() = default;
  ~QNReqSubReqPart() override = default;
  virtual int Build() = 0;
  [[nodiscard]] virtual QNRequest* GetSubRequest(int index) const = 0;
  [[nodiscard]] virtual int GetSubRequestCount() const = 0;
};
