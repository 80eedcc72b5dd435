// Saved-tree elements: construction and copy, child ids, depth propagation
// and the element's stream form. The editing operations on elements are in
// condition_editing.cpp.
#include "query/condition_tree.h"

#include <algorithm>
#include <memory>

#include "class_reader.h"
#include "query/condition_part.h"

// Represents a node of the saved tree, either a leaf that refers to a condition or an operator
// with an ordered list of children. Nodes know each other by id and find each other through the
// part, so lookups give null without one. A link has two sides, the child's parent id and the
// parent's child list; the setters here change one side, and the editing code must keep both in
// step. Depth is passed down from operator to operator whenever an operator gets a new parent.
QN_IMPLEMENT_CLASS(_QNReqConditionElement, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqConditionElement*& out) { return QNReadByClassRecord(ar, out); }

_QNReqConditionElement::_QNReqConditionElement(_QNReqConditionPart* part, int32_t op) : part_(part) {
  // The id is taken at once, but lookups find the element only after the part has stored it.
  id_ = part ? part->TakeNextElementId() : 0;
  if (op == 0) {
    kind_ = kQNNodeLeaf;
    condition_ = part ? part->NewCondition() : nullptr;
    if (condition_) condition_->SetElementId(id_);
  } else {
    kind_ = kQNNodeOperator;
    operator_ = op;
  }
}

// Keeps the source's ids, parent and children, so these links hold only in a part that receives
// the rest of the tree under the same ids.
_QNReqConditionElement::_QNReqConditionElement(_QNReqConditionPart* part, const _QNReqConditionElement& source)
    : part_(part),
      kind_(source.kind_),
      operator_(source.operator_),
      id_(source.id_),
      parentId_(source.parentId_),
      depth_(source.depth_),
      children_(source.children_) {
  // The copy of the condition is the part's; without a part there is no
  // owner, and the leaf holds none.
  if (part && source.IsLeaf() && source.condition_) {
    condition_ = part->AdoptCondition(std::make_unique<_QNReqCondition>(*source.condition_));
    condition_->SetElementId(id_);
  }
}

_QNReqConditionElement::~_QNReqConditionElement() {
  // The pointer is cleared before the condition is destroyed, so that a walk over the elements
  // can't meet it here. A condition the part doesn't own is left alone.
  _QNReqCondition* condition = condition_;
  condition_ = nullptr;
  if (condition && part_ && part_->OwnsCondition(condition)) part_->DestroyCondition(condition);
}

QNReqCondition* _QNReqConditionElement::GetCondition() const { return IsLeaf() ? condition_ : nullptr; }

// The condition takes this element's id, which is also the key of its sub-request. The condition
// held before is not deleted.
void _QNReqConditionElement::SetCondition(QNReqCondition* condition) {
  condition_ = static_cast<_QNReqCondition*>(condition);
  if (condition_) condition_->SetElementId(id_);
}

_QNReqConditionElement* _QNReqConditionElement::Parent() const {
  return part_ && parentId_ ? part_->ElementAt(parentId_) : nullptr;
}

_QNReqConditionElement* _QNReqConditionElement::Child(int index) const {
  return part_ ? part_->ElementAt(GetChildId(index)) : nullptr;
}

QNReqConditionElement* _QNReqConditionElement::GetParent() const { return Parent(); }

QNReqConditionElement* _QNReqConditionElement::GetChild(int index) const { return Child(index); }

QNNodeId _QNReqConditionElement::GetChildId(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : 0;
}

void _QNReqConditionElement::SetParentId(QNNodeId id) {
  parentId_ = id;
  // Only operators carry a maintained depth. Below a parent of depth 2 an operator gets 3 and the
  // operators under it 4. The parent must already be stored in the part, or the depth stays as it
  // was.
  if (kind_ != kQNNodeOperator || id == 0) return;
  if (_QNReqConditionElement* parent = Parent()) {
    depth_ = static_cast<int16_t>(parent->depth_ + 1);
    PropagateDepth();
  }
}

void _QNReqConditionElement::PropagateDepth() {
  for (int i = 0; i < GetChildCount(); ++i) {
    _QNReqConditionElement* child = Child(i);
    if (!child || child->IsLeaf()) continue;
    // Set before the recursion, since the child passes its own depth on.
    child->depth_ = static_cast<int16_t>(depth_ + 1);
    child->PropagateDepth();
  }
}

uint16_t _QNReqConditionElement::GetChildIndex(QNNodeId childId) const {
  auto it = std::find(children_.begin(), children_.end(), childId);
  return it == children_.end() ? kQNNoPosition : static_cast<uint16_t>(it - children_.begin());
}

void _QNReqConditionElement::InsertChildIdAt(int position, QNNodeId id) {
  // An out-of-range position is moved to the nearest end: with three children, -1 inserts at 0 and
  // 9 appends. Duplicates are not checked.
  position = std::clamp(position, 0, GetChildCount());
  children_.insert(children_.begin() + position, id);
}

bool _QNReqConditionElement::RemoveChildId(QNNodeId id) {
  auto it = std::find(children_.begin(), children_.end(), id);
  if (it == children_.end()) return false;
  children_.erase(it);
  return true;
}

QNReqConditionElement* _QNReqConditionElement::GetSibling() const {
  _QNReqConditionElement* parent = Parent();
  if (!parent || parent->GetChildCount() < 2) return nullptr;
  uint16_t at = parent->GetChildIndex(id_);
  if (at == kQNNoPosition) return nullptr;
  // Picks the next child, or the previous one for the last: in [A, B, C] the sibling of A is B,
  // and that of C is also B.
  int other = at + 1 < parent->GetChildCount() ? at + 1 : at - 1;
  return parent->Child(other);
}

// Swaps two ids in one pass, with one change per entry, so a swapped entry isn't swapped back.
// Both ids should be in the list; if only one is, it is replaced by the other.
bool _QNReqConditionElement::MoveChildId(QNNodeId a, QNNodeId b) {
  if (a == b) return true;
  for (QNNodeId& id : children_) {
    if (id == a)
      id = b;
    else if (id == b)
      id = a;
  }
  return true;
}

// The condition of a leaf is not part of this form, only the node and its links.
QNSuccess _QNReqConditionElement::Write(QNArchive& ar) const {
  ar.WriteByte(kind_ == kQNNodeLeaf ? 1 : 0);
  ar.WriteByte(operator_ == kQNLinkAnd ? 1 : operator_ == kQNLinkOr ? 2 : 0);
  ar.WriteShort(depth_);
  ar.WriteShort(static_cast<int16_t>(id_));
  ar.WriteShort(static_cast<int16_t>(parentId_));
  ar.WriteShort(static_cast<int16_t>(children_.size()));
  for (QNNodeId child : children_) ar.WriteShort(static_cast<int16_t>(child));
  return ar.Status();
}

// Depth and links are taken as stored, without being recomputed. A leaf that has been read still
// needs its condition through SetCondition.
QNSuccess _QNReqConditionElement::Read(QNArchive& ar) {
  uint8_t leaf = 0, op = 0;
  int16_t depth = 0, id = 0, parent = 0;
  ar.ReadByte(leaf);
  ar.ReadByte(op);
  ar.ReadShort(depth);
  ar.ReadShort(id);
  ar.ReadShort(parent);
  kind_ = leaf ? kQNNodeLeaf : kQNNodeOperator;
  operator_ = op == 1 ? kQNLinkAnd : op == 2 ? kQNLinkOr : 0;
  depth_ = depth;
  id_ = static_cast<QNNodeId>(id);
  parentId_ = static_cast<QNNodeId>(parent);
  uint16_t n = 0;
  // If the count fails, the old child list is kept although the other fields are already replaced.
  if (!ar.ReadShortCount(n, 2)) return ar.Status();
  children_.clear();
  children_.reserve(n);
  for (uint16_t k = 0; k < n; ++k) {
    int16_t child = 0;
    // Children read before a failure stay in the list, so the status decides whether the element
    // is usable.
    if (!ar.ReadShort(child)) break;
    children_.push_back(static_cast<QNNodeId>(child));
  }
  return ar.Status();
}
