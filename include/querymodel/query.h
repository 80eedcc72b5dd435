// QNQuery: the query-model interface of a whole query: an ordered list of
// requests chained by combine operators, the request-combination tree built
// from that chain, the scope of analysis with its drill settings and
// hierarchies, and the (object, value) filter pairs.
//
// Index lookups out of range answer null or 0; allocation failures, and
// adding a request to a query that holds kQNMaxQueryRequests, answer null
// (kQNNoPosition for the position-returning AddRequest).
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "querymodel/codes.h"
#include "querymodel/fwd.h"
#include "querymodel/request.h"
#include "querymodel/tree_item.h"

class QNUniverse;

class QNQuery : public QNObject {
 public:
  QNQuery() = default;
  ~QNQuery() override = default;
  virtual int32_t SetSequence(int32_t sequence) = 0;
  [[nodiscard]] virtual int32_t GetSequence() const = 0;
  [[nodiscard]] virtual int GetCheckFlag() const = 0;
  virtual int SetCheckFlag(int flag) = 0;
  virtual QNRequest* AddRequest() = 0;
  virtual uint16_t AddRequest(const QNRequest& request) = 0;
  virtual QNRequest* InsertRequestCopy(int position, const QNRequest& request) = 0;
  virtual QNRequest* InsertRequest(int position) = 0;
  [[nodiscard]] virtual QNRequest* GetRequest(int index) const = 0;
  [[nodiscard]] virtual uint32_t GetVersion() const = 0;
  [[nodiscard]] virtual int GetRequestCount() const = 0;
  virtual void DeleteRequest(int index) = 0;
  [[nodiscard]] virtual const QNString* GetName() const = 0;
  [[nodiscard]] virtual QNUniverse* GetUniverse() const = 0;
  virtual void SetUniverse(QNUniverse* universe) = 0;
  virtual void SetVersion(uint32_t version) = 0;
  virtual int InitRequestTree() = 0;
  virtual void AddHierarchy(int32_t hierarchyId) = 0;
  virtual void DeleteHierarchy(int32_t hierarchyId) = 0;
  virtual void RecomputeScope() = 0;
  [[nodiscard]] virtual int32_t GetHierarchy(int index) const = 0;
  [[nodiscard]] virtual int GetHierarchyNumber() const = 0;
  virtual QNIntList* GetScopeObjects() = 0;
  [[nodiscard]] virtual uint16_t GetDrillDepth() const = 0;
  [[nodiscard]] virtual int IsCustomScope() const = 0;
  virtual int IsCompatibleObject(int32_t objectId) = 0;
  virtual void RemoveScopeObject(int32_t objectId) = 0;
  [[nodiscard]] virtual int32_t GetRequestCounter() const = 0;
  [[nodiscard]] virtual int HasObjectWithProperty() const = 0;
  [[nodiscard]] virtual QNReqTreeItem* GetTreeItem(QNNodeId id) const = 0;
  virtual void RemoveTreeItem(QNNodeId id) = 0;
  [[nodiscard]] virtual const QNReqTreeItemMap* GetTreeItemMap() const = 0;
  [[nodiscard]] virtual const QNNodeIdList* GetTreeItemIds() const = 0;
  virtual QNReqTreeItem* GetRootRequest() = 0;
  virtual void MergeRequestLink(int destination, int source) = 0;
  [[nodiscard]] virtual int FindRequestByNodeId(QNNodeId id, int operatorNode) const = 0;
  [[nodiscard]] virtual int FindTreeItemPosition(QNNodeId id) const = 0;
  virtual void LinkTreeItem(int position) = 0;
  virtual void RelinkTreeNeighbours(int position) = 0;
  virtual void RaiseTreeItem(QNNodeId id) = 0;
  [[nodiscard]] virtual QNReqTreeItem* FindPreviousTreeItem(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqTreeItem* FindNextTreeItem(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqTreeItem* FindLeftTreeParent(int position, int precedence) const = 0;
  [[nodiscard]] virtual QNReqTreeItem* FindRightTreeParent(int position, int precedence) const = 0;
  virtual void AddFilterObject(int32_t objectId) = 0;
  virtual void AddFilterValue(const QNString& value) = 0;
  // 0 when the index is not below the count.
  [[nodiscard]] virtual int32_t GetFilterObject(int index) const = 0;
  virtual QNString* GetFilterValue(int index, QNString& out) const = 0;
  [[nodiscard]] virtual int GetFilterValueCount() const = 0;
  virtual void ReleaseFilters() = 0;
};
