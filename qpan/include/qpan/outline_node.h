// QNOutlineNode: a node of an ordered tree (a parent, ordered children and a
// free integer value) with its depth, its position and its dotted outline
// number. The query panel keeps its tree of requests and sub-requests in it.
//
// Ownership: a parent owns its children. A node handed to a parent (the
// constructor with a parent, SetParent, AddChild, InsertChild, ReplaceChildAt)
// must have been made with new; from then on its parent deletes it. A node
// that leaves its parent (Detach, SetParent(nullptr), RemoveChild,
// RemoveChildAt, or the node ReplaceChildAt pushes out) belongs to the caller
// again. Destroying a node destroys its subtree and takes it out of its
// parent.
//
// Every operation keeps the tree a tree: one that would make a node its own
// ancestor (itself or one of its descendants as its parent) is refused and
// changes nothing. Operations on a missing child answer -1, null, false or
// an empty text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"

class QNOutlineNode : public QNObject {
 public:
  QNOutlineNode() = default;
  // A node with no children and value 0, appended to `parent` when given.
  explicit QNOutlineNode(QNOutlineNode* parent);
  ~QNOutlineNode() override;
  QNOutlineNode(const QNOutlineNode&) = delete;
  QNOutlineNode& operator=(const QNOutlineNode&) = delete;

  // Moves this node to the end of `parent`'s children (out of its former
  // parent's); null detaches it. Answers the node's parent after the call:
  // `parent`, or the unchanged one when the move is refused.
  QNOutlineNode* SetParent(QNOutlineNode* parent);
  void Detach() { SetParent(nullptr); }

  // Each moves `child` out of its former parent first; false when refused
  // (null child, or the child is this node or one of its ancestors).
  bool AddChild(QNOutlineNode* child);
  // The position is clamped to the ends, counted once the child has left
  // its former place.
  bool InsertChild(int position, QNOutlineNode* child);
  // The child leaves this node and belongs to the caller; false when it is
  // not a child of this node.
  bool RemoveChild(QNOutlineNode* child);
  bool RemoveChildAt(int index);
  // `child` takes the place of the child at `index`, the other children
  // keeping their order. Answers the node pushed out, which now belongs to
  // the caller; null when refused (index out of range, null child, a cycle)
  // or when `child` already held that place.
  QNOutlineNode* ReplaceChildAt(int index, QNOutlineNode* child);

  [[nodiscard]] QNOutlineNode* GetChild(int index) const;
  [[nodiscard]] int GetChildCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] int GetLastChildIndex() const { return GetChildCount() - 1; }
  [[nodiscard]] QNOutlineNode* GetParent() const { return parent_; }

  // Answers the value set.
  int32_t SetValue(int32_t value) { return value_ = value; }
  [[nodiscard]] int32_t GetValue() const { return value_; }

  // 0 for a node without parent.
  [[nodiscard]] int GetDepth() const;
  // -1 without parent.
  [[nodiscard]] int GetIndexInParent() const;
  // Empty for a node without parent; otherwise the parent's number, a full
  // stop and the 1-based position: a root's third child is ".3", that
  // child's first child ".3.1".
  void GetOutlineNumber(QNString& out) const;

  // Whether this node is `node` or lies above it.
  [[nodiscard]] bool IsAncestorOf(const QNOutlineNode* node) const;

 private:
  // Takes the node out of its parent's children (searching from the last)
  // and hands its ownership back; the node keeps no parent.
  void LeaveParent();
  // Whether attaching `child` below this node would make it its own ancestor.
  [[nodiscard]] bool WouldMakeCycle(const QNOutlineNode* child) const;

  QNOutlineNode* parent_ = nullptr;
  int32_t value_ = 0;
  std::vector<std::unique_ptr<QNOutlineNode>> children_;
};
