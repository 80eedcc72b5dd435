// _QNReqTreeItem: a node of a query's request-combination tree: an operator
// node (the combine operator of one request, with its precedence) or a leaf
// holding its own copy of one request. Nodes live in their query's node map
// and refer to each other by id. Never saved.
#pragma once

#include <cstdint>
#include <memory>

#include "querymodel/tree_item.h"

class _QNQuery;
class _QNRequest;

class _QNReqTreeItem : public QNReqTreeItem {
  QN_DECLARE_CLASS(_QNReqTreeItem)

 public:
  _QNReqTreeItem() = default;
  // Operator node (flag 1) of the request, or a leaf (flag 0) with a copy of it.
  _QNReqTreeItem(_QNQuery* query, const _QNRequest& request, int operatorNode);
  _QNReqTreeItem(const _QNReqTreeItem&) = delete;
  _QNReqTreeItem& operator=(const _QNReqTreeItem&) = delete;
  ~_QNReqTreeItem() override;

  [[nodiscard]] QNNodeId GetId() const override { return id_; }
  [[nodiscard]] int32_t GetOperator() const override { return request_ ? 0 : operator_; }
  [[nodiscard]] QNRequest* GetRequest() const override;
  [[nodiscard]] QNRequest* GetRequest(int /*ignored*/) const override { return GetRequest(); }
  [[nodiscard]] int16_t GetPrecedence() const override { return precedence_; }
  [[nodiscard]] QNReqTreeItem* GetParent() const override;
  [[nodiscard]] QNReqTreeItem* GetChild(int index) const override;
  [[nodiscard]] QNNodeId GetParentId() const override { return parentId_; }
  [[nodiscard]] QNNodeId GetChildId(int index) const override;
  [[nodiscard]] int GetChildCount() const override { return static_cast<int>(children_.size()); }
  void SetParentId(QNNodeId id) override { parentId_ = id; }
  void SetId(QNNodeId id) override { id_ = id; }
  void SetOperator(int32_t op) override;
  void SetPrecedence(int16_t precedence) override { precedence_ = precedence; }
  void ReplaceChildId(QNNodeId oldId, QNNodeId newId) override;
  void AddChildId(QNNodeId id) override;
  void RemoveChildId(QNNodeId id) override;
  void Collapse() override;

  void SetRequest(std::unique_ptr<_QNRequest> request);
  void SetQuery(_QNQuery* query) { query_ = query; }
  // Sets the operator without the precedence and request updates of SetOperator.
  void SetOperatorRaw(int32_t op) { operator_ = op; }
  [[nodiscard]] const QNNodeIdList& ChildIds() const { return children_; }

 private:
  int32_t operator_ = 1;
  QNNodeId id_ = 0;
  QNNodeId parentId_ = 0;
  QNNodeIdList children_;
  int16_t precedence_ = 0;
  std::unique_ptr<_QNRequest> request_;  // a leaf's own copy
  _QNQuery* query_ = nullptr;
};
