// _QNRequest: one request of a query: one SELECT with its result objects,
// sorts and condition tree (parts created on first use), the operator that
// combines it with the request before it, and its nested sub-requests.
//
// Stream form, inside the "Query" stream; [v>n]: only when the version given
// to the request is above n:
//   | # | bytes | field                                                     |
//   |---|-------|-----------------------------------------------------------|
//   | 1 | s s s | name, universe name, comment (4-byte length and bytes)    |
//   | 2 | 2, 2  | duplicates allowed (0/1), reserved flag (0/1)             |
//   | 3 | 4, 4  | reserved number 1, reserved number 2                      |
//   | 4 | 2     | reserved code, mapped 0..10 -> 1 2 3 4 5 6 7 8 0 9 10      |
//   | 5 | ...   | result part, sort part, condition part                    |
//   | 6 | 2     | sub-request id                                            |
//   | 7 | 4, 4  | sub-request counter, sequence number [v>3]                |
//   | 8 | 2     | nested sub-request count, then each in this same form     |
//   | 9 | 2     | combine operator [v>2]                                    |
// A reserved code read back maps 1..8 -> 0..7, 9 -> 9, 10 -> 10, anything
// else -> 8. Nested sub-requests are read with the version of the request
// that holds them.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "groundlib/collections.h"
#include "query/owned_list.h"
#include "querymodel/request.h"

class _QNQuery;
class _QNReqConditionPart;
class _QNReqResultPart;
class _QNReqSortPart;
class _QNReqSubReqPart;
class _QNSubReqObject;

// Nesting of sub-requests a stream may hold; each level is read recursively.
inline constexpr int kQNMaxSubRequestDepth = 64;

class _QNRequest : public QNRequest {
  QN_DECLARE_CLASS(_QNRequest)

 public:
  _QNRequest();
  _QNRequest(const QNString& name, QNUniverse* universe);
  explicit _QNRequest(_QNQuery* query);
  // A copy as assignment makes it, without collected objects and with the
  // sequence number and the sub-request counter 0.
  _QNRequest(const _QNRequest& other);
  // Replaces each part the source has by a copy made for this request and
  // appends copies of the source's nested sub-requests; the comment, the id,
  // the node ids and the parent stay this request's.
  _QNRequest& operator=(const _QNRequest& source);
  ~_QNRequest() override;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] const QNString* GetName() const override { return &name_; }
  [[nodiscard]] uint32_t GetVersion() const override { return version_; }
  void SetExtraOption(int value) override;
  [[nodiscard]] QNQuery* GetQuery() const override;
  [[nodiscard]] QNUniverse* GetUniverse() const override { return universe_; }
  [[nodiscard]] QNUniverseDictionary* GetDictionary() const override { return dictionary_; }
  [[nodiscard]] QNUniverseItem* GetObject(int32_t objectId) const override;
  int GetObjectName(int32_t objectId, QNString& out, int32_t form) const override;
  int GetObjectName(int32_t objectId, QNString& out) const override;
  QNReqConditionPart* GetConditionPart() override;
  QNReqSortPart* GetSortPart() override;
  QNReqResultPart* GetResultPart() override;
  QNReqSubReqPart* GetSubReqPart() override;
  [[nodiscard]] int32_t GetCombineOperator() const override { return combineOperator_; }
  [[nodiscard]] int16_t GetLevel() const override { return level_; }
  [[nodiscard]] const QNString* GetComment() const override { return &comment_; }
  [[nodiscard]] int32_t GetDuplicatesAllowed() const override { return duplicatesAllowed_; }
  [[nodiscard]] QNNodeId GetOperatorNodeId() const override { return operatorNodeId_; }
  [[nodiscard]] int GetSubRequestCount() const override { return subRequests_.Count(); }
  [[nodiscard]] QNRequest* GetSubRequest(int index) const override { return subRequests_.At(index); }
  [[nodiscard]] QNNodeId GetSubRequestId() const override { return subRequestId_; }
  QNRequest* AddSubRequest(QNNodeId key) override;
  int DeleteSubRequest(int index) override;
  int DeleteSubRequestByKey(QNNodeId key) override;
  [[nodiscard]] QNRequest* GetParentRequest() const override { return parent_; }
  int AddScopeObjects(int flag) override;
  [[nodiscard]] QNRequest* FindSubRequest(QNNodeId key) const override;
  void SetIndex(int32_t index) override { sequence_ = index; }
  void SetName(const QNString& name) override { name_ = name; }
  void SetVersion(uint32_t version) override { version_ = version; }
  void SetComment(const QNString& comment) override { comment_ = comment; }
  void SetDuplicatesAllowed(int32_t allowed) override { duplicatesAllowed_ = allowed ? 1 : 0; }
  void SetCombineOperator(int32_t op) override { combineOperator_ = op; }
  void SetLevel(int16_t level) override { level_ = level; }
  void SetOperatorNodeId(QNNodeId id) override { operatorNodeId_ = id; }
  void SetLeafNodeId(QNNodeId id) override { leafNodeId_ = id; }
  QNSuccess SaveSubRequests(QNArchive& ar) const override;
  QNSuccess RestoreSubRequests(QNArchive& ar) override;
  void CopyResultFlags(QNReqResultPart* source) override;
  [[nodiscard]] int32_t GetSubRequestCounter() const override { return subRequestCounter_; }
  [[nodiscard]] int32_t GetIndex() const override { return sequence_; }

  // ---- plain members
  [[nodiscard]] bool IsSubRequest() const { return subRequestId_ != 0; }
  // The request's label path: its sequence number, after its parent's path
  // and a "." for a nested sub-request ("1.2"). A sub-query operand holds
  // the path of its sub-request as its value.
  [[nodiscard]] QNString LabelPath() const;
  void SetSubRequestId(QNNodeId id) { subRequestId_ = id; }
  void SetParentRequest(_QNRequest* parent) { parent_ = parent; }
  void SetUniverse(QNUniverse* universe);
  QNReqSortPart* SetSortPart(const QNReqSortPart& sorts);
  void SetResultObjects(const QNIntList& objectIds);
  int SyncConditions();
  int IsCompatibleObject(int32_t objectId);
  void SetId(QNNodeId id) { id_ = id; }
  [[nodiscard]] QNNodeId GetId() const { return id_; }
  [[nodiscard]] QNNodeId GetLeafNodeId() const { return leafNodeId_; }
  void CollectObjects(int flag);
  void ClearObjects();
  // Makes the query the owner of this request and of its nested sub-requests.
  void SetQuery(_QNQuery* query);
  [[nodiscard]] _QNQuery* GetOwningQuery() const { return query_; }
  [[nodiscard]] _QNRequest* SubRequestAt(int index) const { return subRequests_.At(index); }
  _QNReqConditionPart* ConditionPart();
  _QNReqResultPart* ResultPart();
  _QNReqSortPart* SortPart();
  [[nodiscard]] int32_t GetReservedCode() const { return reservedCode_; }
  void SetReservedCode(int32_t code) { reservedCode_ = code; }

 private:
  QNSuccess ReadAtDepth(QNArchive& ar, int depth);
  QNSuccess RestoreSubRequestsAtDepth(QNArchive& ar, int depth);
  // A new nested sub-request of this request, not yet in its list.
  [[nodiscard]] std::unique_ptr<_QNRequest> NewSubRequest(QNNodeId key);

  _QNQuery* query_ = nullptr;
  QNString name_;
  QNString universeName_;
  QNUniverse* universe_ = nullptr;
  uint32_t version_ = kQNQueryVersion;
  QNUniverseDictionary* dictionary_ = nullptr;
  std::unique_ptr<_QNReqConditionPart> conditionPart_;
  std::unique_ptr<_QNReqResultPart> resultPart_;
  std::unique_ptr<_QNReqSortPart> sortPart_;
  std::unique_ptr<_QNReqSubReqPart> subReqPart_;
  QNString comment_;
  int32_t duplicatesAllowed_ = 1;
  int32_t reservedFlag_ = 1;
  int32_t reservedNumber1_ = 0;
  int32_t reservedNumber2_ = 0;
  int32_t reservedCode_ = 0;
  int16_t level_ = 0;
  int32_t combineOperator_ = 0;
  QNNodeId id_ = 0;
  QNNodeId operatorNodeId_ = 0;
  QNNodeId leafNodeId_ = 0;
  // Absent until the scope analysis first collects.
  std::unique_ptr<QNOwnedList<_QNSubReqObject>> collected_;
  QNOwnedList<_QNRequest> subRequests_;
  _QNRequest* parent_ = nullptr;
  QNNodeId subRequestId_ = 0;
  int32_t sequence_ = 0;
  int32_t subRequestCounter_ = 0;
};

QNArchive& operator>>(QNArchive& ar, _QNRequest*& out);
// Read and write a request on its own stream (archive mode 6).
QNByteStream& operator>>(QNByteStream& stream, _QNRequest& request);
QNByteStream& operator<<(QNByteStream& stream, const _QNRequest& request);
