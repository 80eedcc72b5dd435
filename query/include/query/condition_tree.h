// _QNReqConditionItem and _QNReqConditionElement: the nodes of a request's
// two condition trees. Elements form the saved tree: operator nodes (AND,
// OR) with any number of children and leaves that each own one condition.
// Items form the working tree: every operator item joins exactly two
// children and carries its precedence, and the flat condition list is read
// off it in order. Both kinds of node live in their condition part's maps and
// refer to each other by id; items never own their condition.
//
// Stream form of an element, inside the condition part's form:
//   | # | bytes | field                                                       |
//   |---|-------|-------------------------------------------------------------|
//   | 1 | 1     | leaf flag: 1 leaf, 0 operator node (read: 0 operator node)  |
//   | 2 | 1     | operator: AND 1, OR 2, else 0 (read: 1 AND, 2 OR, else 0)   |
//   | 3 | 2     | depth (signed)                                              |
//   | 4 | 2     | id                                                          |
//   | 5 | 2     | parent id                                                   |
//   | 6 | 2     | child count, then each child id (2 bytes)                   |
// A leaf's condition is not part of this form; the condition part attaches it
// by element id after reading.
#pragma once

#include <cstdint>

#include "groundlib/archive.h"
#include "querymodel/conditions.h"

class _QNReqConditionPart;

class _QNReqConditionItem : public QNReqConditionItem {
  QN_DECLARE_CLASS(_QNReqConditionItem)

 public:
  _QNReqConditionItem() = default;
  // Kind 2: an operator item (state 1 when the part has no item yet, else
  // AND); any other kind: a leaf with a new empty condition.
  _QNReqConditionItem(_QNReqConditionPart* part, int32_t kind);
  // Taking: kind 2 copies the condition's link and level; any other kind
  // makes a leaf holding the condition itself, re-owned to the part.
  _QNReqConditionItem(_QNReqConditionPart* part, _QNReqCondition* condition, int32_t kind);
  // Copying: as taking, but a leaf holds a new copy of the condition.
  _QNReqConditionItem(_QNReqConditionPart* part, const _QNReqCondition& condition, int32_t kind);
  _QNReqConditionItem(const _QNReqConditionItem&) = delete;
  _QNReqConditionItem& operator=(const _QNReqConditionItem&) = delete;
  ~_QNReqConditionItem() override = default;

  [[nodiscard]] int32_t GetKind() const override { return kind_; }
  [[nodiscard]] QNNodeId GetId() const override { return id_; }
  [[nodiscard]] int32_t GetConditionObjectId() const override;
  [[nodiscard]] int32_t GetOperatorState() const override { return kind_ == kQNNodeLeaf ? 0 : state_; }
  [[nodiscard]] QNReqCondition* GetCondition() const override;
  [[nodiscard]] QNReqCondition* GetCondition(int /*ignored*/) const override { return GetCondition(); }
  [[nodiscard]] int16_t GetLevel() const override { return level_; }
  [[nodiscard]] QNReqConditionItem* GetParent() const override;
  [[nodiscard]] QNReqConditionItem* GetChild(int index) const override;
  [[nodiscard]] QNNodeId GetParentId() const override { return parentId_; }
  [[nodiscard]] QNNodeId GetChildId(int index) const override;
  [[nodiscard]] int GetChildCount() const override { return static_cast<int>(children_.size()); }
  int32_t Classify(int recompute) override;
  void SetKind(int32_t kind) override { kind_ = kind; }
  void SetId(QNNodeId id) override { id_ = id; }
  void SetOperatorState(int32_t state) override;
  void SetCondition(QNReqCondition* condition) override;
  void SetLevel(int16_t level) override { level_ = level; }
  void SetParentId(QNNodeId id) override { parentId_ = id; }
  void ReplaceChildId(QNNodeId oldId, QNNodeId newId) override;
  void AddChildId(QNNodeId id) override;
  void RemoveChildId(QNNodeId id) override;
  void DeleteSubtree() override;

  [[nodiscard]] bool IsLeaf() const { return kind_ != kQNNodeOperator; }
  // Sets the state and level of an operator item that is being laid out,
  // without the moves of levels and links SetOperatorState makes.
  void InitOperator(int32_t state, int16_t level) {
    state_ = state;
    level_ = level;
  }
  [[nodiscard]] _QNReqCondition* Condition() const { return condition_; }
  [[nodiscard]] _QNReqConditionItem* Parent() const;
  [[nodiscard]] _QNReqConditionItem* Child(int index) const;
  [[nodiscard]] const QNNodeIdList& ChildIds() const { return children_; }

 private:
  _QNReqConditionPart* part_ = nullptr;
  _QNReqCondition* condition_ = nullptr;
  int32_t kind_ = 0;
  int32_t state_ = 0;
  QNNodeId id_ = 0;
  QNNodeId parentId_ = 0;
  int16_t level_ = 0;
  QNNodeIdList children_;
  uint8_t class_ = 0;
};

class _QNReqConditionElement : public QNReqConditionElement {
  QN_DECLARE_CLASS(_QNReqConditionElement)

 public:
  _QNReqConditionElement() = default;
  // An empty element of kind 0, filled by Read.
  explicit _QNReqConditionElement(_QNReqConditionPart* part) : part_(part) {}
  // Operator 0: a leaf with a new empty condition; else an operator node.
  // Takes the part's next element id.
  _QNReqConditionElement(_QNReqConditionPart* part, int32_t op);
  // A copy of `source` for `part`; a leaf gets its own copy of the condition.
  _QNReqConditionElement(_QNReqConditionPart* part, const _QNReqConditionElement& source);
  _QNReqConditionElement(const _QNReqConditionElement&) = delete;
  _QNReqConditionElement& operator=(const _QNReqConditionElement&) = delete;
  // Deletes the element's condition.
  ~_QNReqConditionElement() override;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] int32_t GetKind() const override { return kind_; }
  [[nodiscard]] QNNodeId GetId() const override { return id_; }
  [[nodiscard]] int32_t GetOperator() const override { return kind_ == kQNNodeLeaf ? 0 : operator_; }
  [[nodiscard]] QNReqCondition* GetCondition() const override;
  [[nodiscard]] int16_t GetDepth() const override { return depth_; }
  [[nodiscard]] QNReqConditionElement* GetParent() const override;
  [[nodiscard]] QNReqConditionElement* GetChild(int index) const override;
  [[nodiscard]] QNNodeId GetParentId() const override { return parentId_; }
  [[nodiscard]] QNNodeId GetChildId(int index) const override;
  [[nodiscard]] int GetChildCount() const override { return static_cast<int>(children_.size()); }
  void SetKind(int32_t kind) override { kind_ = kind; }
  void SetId(QNNodeId id) override { id_ = id; }
  void SetOperator(int32_t op) override { operator_ = op; }
  void SetCondition(QNReqCondition* condition) override;
  void SetDepth(int16_t depth) override { depth_ = depth; }
  void SetParentId(QNNodeId id) override;
  [[nodiscard]] bool Validate() const override { return true; }
  QNReqConditionElement* AddNewChild() override;
  bool RemoveChild(QNNodeId childId, QNNodeIdList* deleted) override;
  bool DeleteChildren(QNNodeIdList* deleted) override;
  bool MoveChildId(QNNodeId a, QNNodeId b) override;

  [[nodiscard]] int GetNbChildren() const { return GetChildCount(); }
  [[nodiscard]] uint16_t GetChildIndex(QNNodeId childId) const;
  void AddChildId(QNNodeId id) { children_.push_back(id); }
  void InsertChildIdAt(int position, QNNodeId id);
  bool RemoveChildId(QNNodeId id);
  void ClearChildIds() { children_.clear(); }
  void IncrementDepth() { ++depth_; }
  [[nodiscard]] QNReqConditionElement* GetSibling() const;
  void PropagateDepth();
  QNReqConditionElement* InsertNewChild(int position);
  QNReqConditionElement* AddSubLevel(int position, int opposite);
  bool Collapse();
  bool MoveTo(QNNodeId newParentId, int position, QNNodeIdList* deleted);

  [[nodiscard]] bool IsLeaf() const { return kind_ == kQNNodeLeaf; }
  [[nodiscard]] _QNReqCondition* Condition() const { return condition_; }
  // Lets go of the condition without deleting it (the working tree still holds it).
  void DropCondition() { condition_ = nullptr; }
  [[nodiscard]] _QNReqConditionElement* Parent() const;
  [[nodiscard]] _QNReqConditionElement* Child(int index) const;
  [[nodiscard]] const QNNodeIdList& ChildIds() const { return children_; }

 private:
  _QNReqConditionPart* part_ = nullptr;
  _QNReqCondition* condition_ = nullptr;
  int32_t kind_ = 0;
  int32_t operator_ = 0;
  QNNodeId id_ = 0;
  QNNodeId parentId_ = 0;
  int16_t depth_ = 0;
  QNNodeIdList children_;
};

QNArchive& operator>>(QNArchive& ar, _QNReqConditionItem*& out);
QNArchive& operator>>(QNArchive& ar, _QNReqConditionElement*& out);
