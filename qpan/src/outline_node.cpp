// QNOutlineNode: the tree operations. Children are held as owning pointers;
// a node leaving its parent is released from them, never deleted. Depth,
// outline numbers and destruction work without recursion, so a deep tree
// cannot exhaust the stack.
#include "qpan/outline_node.h"

#include <algorithm>
#include <string>

QNOutlineNode::QNOutlineNode(QNOutlineNode* parent) { SetParent(parent); }

QNOutlineNode::~QNOutlineNode() {
  // The subtree is taken apart level by level before any node of it is
  // deleted, so that a deep tree is not destroyed by recursion and no node
  // finds a parent to leave while an array is walked.
  std::vector<std::unique_ptr<QNOutlineNode>> doomed = std::move(children_);
  children_.clear();
  while (!doomed.empty()) {
    std::unique_ptr<QNOutlineNode> node = std::move(doomed.back());
    doomed.pop_back();
    node->parent_ = nullptr;
    for (std::unique_ptr<QNOutlineNode>& child : node->children_) doomed.push_back(std::move(child));
    node->children_.clear();
  }
  LeaveParent();
}

void QNOutlineNode::LeaveParent() {
  if (parent_ == nullptr) return;
  std::vector<std::unique_ptr<QNOutlineNode>>& siblings = parent_->children_;
  for (size_t i = siblings.size(); i-- > 0;) {
    if (siblings[i].get() == this) {
      static_cast<void>(siblings[i].release());
      siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  parent_ = nullptr;
}

bool QNOutlineNode::IsAncestorOf(const QNOutlineNode* node) const {
  for (const QNOutlineNode* n = node; n != nullptr; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

QNOutlineNode* QNOutlineNode::SetParent(QNOutlineNode* parent) {
  if (parent == nullptr) {
    LeaveParent();
    return nullptr;
  }
  return parent->AddChild(this) ? parent : parent_;
}

bool QNOutlineNode::AddChild(QNOutlineNode* child) { return InsertChild(GetChildCount(), child); }

bool QNOutlineNode::WouldMakeCycle(const QNOutlineNode* child) const {
  // A node without children can only be its own ancestor, which keeps
  // building a deep tree leaf by leaf linear.
  return child == this || (!child->children_.empty() && child->IsAncestorOf(this));
}

bool QNOutlineNode::InsertChild(int position, QNOutlineNode* child) {
  if (child == nullptr || WouldMakeCycle(child)) return false;
  child->LeaveParent();
  const int at = std::clamp(position, 0, GetChildCount());
  children_.emplace(children_.begin() + at, child);
  child->parent_ = this;
  return true;
}

bool QNOutlineNode::RemoveChild(QNOutlineNode* child) {
  if (child == nullptr || child->parent_ != this) return false;
  child->LeaveParent();
  return true;
}

bool QNOutlineNode::RemoveChildAt(int index) { return RemoveChild(GetChild(index)); }

QNOutlineNode* QNOutlineNode::ReplaceChildAt(int index, QNOutlineNode* child) {
  QNOutlineNode* old = GetChild(index);
  if (old == nullptr || child == nullptr || old == child || WouldMakeCycle(child)) return nullptr;
  // The place is kept empty while the child leaves its former parent, which
  // may be this node: its leaving can shift the place, so it is found again.
  static_cast<void>(children_[static_cast<size_t>(index)].release());
  old->parent_ = nullptr;
  child->LeaveParent();
  auto place = std::find(children_.begin(), children_.end(), nullptr);
  place->reset(child);
  child->parent_ = this;
  return old;
}

QNOutlineNode* QNOutlineNode::GetChild(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

int QNOutlineNode::GetDepth() const {
  int depth = 0;
  for (const QNOutlineNode* n = parent_; n != nullptr; n = n->parent_) ++depth;
  return depth;
}

int QNOutlineNode::GetIndexInParent() const {
  if (parent_ == nullptr) return -1;
  for (int i = 0; i < parent_->GetChildCount(); ++i) {
    if (parent_->children_[static_cast<size_t>(i)].get() == this) return i;
  }
  return -1;
}

void QNOutlineNode::GetOutlineNumber(QNString& out) const {
  std::vector<int> positions;
  for (const QNOutlineNode* n = this; n->parent_ != nullptr; n = n->parent_) {
    const int index = n->GetIndexInParent();
    if (index < 0) break;  // not where its parent field says: the numbering stops here
    positions.push_back(index + 1);
  }
  std::string number;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    number += '.';
    number += std::to_string(*it);
  }
  out = QNString(number);
}
