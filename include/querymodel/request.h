// QNRequest: the query-model interface of one request of a query: one
// SELECT with its result objects, sorts and condition tree, the operator that
// combines it with the request before it, and the nested requests its
// conditions use as sub-query operands.
//
// Parts are created on first use; a getter answers null only when a part
// cannot be made. Index lookups out of range answer null.
#pragma once

#include <cstdint>

#include "groundlib/archive.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "querymodel/conditions.h"
#include "querymodel/fwd.h"
#include "querymodel/request_parts.h"

class QNUniverse;
class QNUniverseDictionary;
class QNUniverseItem;

class QNRequest : public QNObject {
 public:
  QNRequest() = default;
  ~QNRequest() override = default;
  [[nodiscard]] virtual const QNString* GetName() const = 0;
  [[nodiscard]] virtual uint32_t GetVersion() const = 0;
  virtual void SetExtraOption(int value) = 0;
  [[nodiscard]] virtual QNQuery* GetQuery() const = 0;
  [[nodiscard]] virtual QNUniverse* GetUniverse() const = 0;
  [[nodiscard]] virtual QNUniverseDictionary* GetDictionary() const = 0;
  [[nodiscard]] virtual QNUniverseItem* GetObject(int32_t objectId) const = 0;
  // The object's name in the given form into `out`; 0 when the universe has
  // no object of that id.
  virtual int GetObjectName(int32_t objectId, QNString& out, int32_t form) const = 0;
  virtual int GetObjectName(int32_t objectId, QNString& out) const = 0;
  virtual QNReqConditionPart* GetConditionPart() = 0;
  virtual QNReqSortPart* GetSortPart() = 0;
  virtual QNReqResultPart* GetResultPart() = 0;
  virtual QNReqSubReqPart* GetSubReqPart() = 0;
  [[nodiscard]] virtual int32_t GetCombineOperator() const = 0;
  [[nodiscard]] virtual int16_t GetLevel() const = 0;
  [[nodiscard]] virtual const QNString* GetComment() const = 0;
  [[nodiscard]] virtual int32_t GetDuplicatesAllowed() const = 0;
  [[nodiscard]] virtual QNNodeId GetOperatorNodeId() const = 0;
  [[nodiscard]] virtual int GetSubRequestCount() const = 0;
  [[nodiscard]] virtual QNRequest* GetSubRequest(int index) const = 0;
  [[nodiscard]] virtual QNNodeId GetSubRequestId() const = 0;
  virtual QNRequest* AddSubRequest(QNNodeId key) = 0;
  virtual int DeleteSubRequest(int index) = 0;
  virtual int DeleteSubRequestByKey(QNNodeId key) = 0;
  [[nodiscard]] virtual QNRequest* GetParentRequest() const = 0;
  virtual int AddScopeObjects(int flag) = 0;
  [[nodiscard]] virtual QNRequest* FindSubRequest(QNNodeId key) const = 0;
  virtual void SetIndex(int32_t index) = 0;
  virtual void SetName(const QNString& name) = 0;
  virtual void SetVersion(uint32_t version) = 0;
  virtual void SetComment(const QNString& comment) = 0;
  virtual void SetDuplicatesAllowed(int32_t allowed) = 0;
  virtual void SetCombineOperator(int32_t op) = 0;
  virtual void SetLevel(int16_t level) = 0;
  virtual void SetOperatorNodeId(QNNodeId id) = 0;
  virtual void SetLeafNodeId(QNNodeId id) = 0;
  virtual QNSuccess SaveSubRequests(QNArchive& ar) const = 0;
  virtual QNSuccess RestoreSubRequests(QNArchive& ar) = 0;
  virtual void CopyResultFlags(QNReqResultPart* source) = 0;
  [[nodiscard]] virtual int32_t GetSubRequestCounter() const = 0;
  [[nodiscard]] virtual int32_t GetIndex() const = 0;
};
