// QNReqTreeItem: the query-model interface of a node of a query's
// request-combination tree: an operator node (UNION, MINUS, INTERSECTION,
// join, synchronisation, or the root) or a leaf holding a copy of a request.
// Nodes refer to each other by id through their query's node map.
#pragma once

#include <cstdint>

#include "groundlib/object.h"
#include "querymodel/fwd.h"

class QNReqTreeItem : public QNObject {
 public:
  QNReqTreeItem() = default;
  ~QNReqTreeItem() override = default;
  [[nodiscard]] virtual QNNodeId GetId() const = 0;
  [[nodiscard]] virtual int32_t GetOperator() const = 0;
  [[nodiscard]] virtual QNRequest* GetRequest() const = 0;
  [[nodiscard]] virtual QNRequest* GetRequest(int ignored) const = 0;
  [[nodiscard]] virtual int16_t GetPrecedence() const = 0;
  [[nodiscard]] virtual QNReqTreeItem* GetParent() const = 0;
  [[nodiscard]] virtual QNReqTreeItem* GetChild(int index) const = 0;
  [[nodiscard]] virtual QNNodeId GetParentId() const = 0;
  [[nodiscard]] virtual QNNodeId GetChildId(int index) const = 0;
  [[nodiscard]] virtual int GetChildCount() const = 0;
  virtual void SetParentId(QNNodeId id) = 0;
  virtual void SetId(QNNodeId id) = 0;
  virtual void SetOperator(int32_t op) = 0;
  virtual void SetPrecedence(int16_t precedence) = 0;
  virtual void ReplaceChildId(QNNodeId oldId, QNNodeId newId) = 0;
  virtual void AddChildId(QNNodeId id) = 0;
  virtual void RemoveChildId(QNNodeId id) = 0;
  virtual void Collapse() = 0;
};
