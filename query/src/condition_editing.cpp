// Editing of a request's condition trees: the saved-tree operations (add,
// remove, group, collapse, move), the working-tree operations that keep the
// flat list's links and levels in step, and the precedence linking that
// builds a working tree from links and levels alone.
#include <algorithm>
#include <memory>

#include "link_rule.h"
#include "precedence_linker.h"
#include "query/condition_part.h"

namespace {
// The working tree laid out in item order, for the precedence linker.
struct ItemLayout {
  using Node = _QNReqConditionItem;
  static constexpr bool kSkipMissing = true;
  const _QNReqConditionPart& part;
  [[nodiscard]] int Count() const { return static_cast<int>(part.GetItemOrder()->size()); }
  // Takes a position in item order, not an item id. The result is null outside the order.
  [[nodiscard]] Node* At(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    return part.ItemAt((*part.GetItemOrder())[static_cast<size_t>(position)]);
  }
  // The level serves as precedence. An And has an odd level and an Or an even one: at condition
  // level 0 they are 1 and 0, at level 1 they are 3 and 2. The top has -1, below them all.
  static int Precedence(const Node* node) { return node->GetLevel(); }
  static QNNodeId Id(const Node* node) { return node->GetId(); }
  static QNNodeId ParentId(const Node* node) { return node->GetParentId(); }
  // Writes the link on both sides, as parent id and as child id. AddChildId ignores an id already
  // listed, so linking a pair twice adds no duplicate.
  static void Link(Node* parent, Node* child) {
    child->SetParentId(parent->GetId());
    parent->AddChildId(child->GetId());
  }
};
}  // namespace

QNNodeId _QNReqConditionPart::TakeNextElementId() {
  // Skips ids in use: with the counter at 5 and elements 5 and 6 present, it returns 7 and leaves
  // 8. After 32767 the counter turns negative and restarts at 1, which keeps 0 free to mean no
  // element.
  while (nextElementId_ <= 0 || ElementAt(static_cast<QNNodeId>(nextElementId_)))
    nextElementId_ = static_cast<int16_t>(nextElementId_ <= 0 ? 1 : nextElementId_ + 1);
  return static_cast<QNNodeId>(nextElementId_++);
}

// Items are numbered independently of elements, so the same number can denote one of each.
QNNodeId _QNReqConditionPart::TakeNextItemId() {
  while (nextItemId_ <= 0 || ItemAt(static_cast<QNNodeId>(nextItemId_)))
    nextItemId_ = static_cast<int16_t>(nextItemId_ <= 0 ? 1 : nextItemId_ + 1);
  return static_cast<QNNodeId>(nextItemId_++);
}

// ---- saved tree: elements

QNReqConditionElement* _QNReqConditionElement::AddNewChild() { return InsertNewChild(GetChildCount()); }

QNReqConditionElement* _QNReqConditionElement::InsertNewChild(int position) {
  if (!part_) return nullptr;
  // Operator 0 makes a leaf, whose constructor takes an id and has the part create its condition.
  // The id is therefore known before the part stores the element.
  auto leaf = std::make_unique<_QNReqConditionElement>(part_, 0);
  leaf->SetParentId(id_);
  InsertChildIdAt(position, leaf->GetId());
  return part_->StoreElement(std::move(leaf));
}

bool _QNReqConditionElement::RemoveChild(QNNodeId childId, QNNodeIdList* deleted) {
  // The part owns both nodes and may delete this one: nothing of it is used
  // after the call.
  return part_ ? part_->RemoveElementChild(*this, childId, deleted) : false;
}

// Removes a child without leaving a needless operator behind. With exactly two children, the
// survivor replaces this node, or becomes the root if it is an operator. A root left with a single
// leaf keeps it, and a node with three or more children just loses one. The node may be gone on
// return.
bool _QNReqConditionPart::RemoveElementChild(_QNReqConditionElement& element, QNNodeId childId,
                                             QNNodeIdList* deleted) {
  _QNReqConditionElement* node = &element;
  QNNodeId parentId = node->GetId();
  if (node->GetChildIndex(childId) == kQNNoPosition) return false;
  QNNodeId other = 0;
  // The other child is set only when there are exactly two, so a nonzero value also marks the
  // cases in which the node can collapse.
  if (node->GetChildCount() == 2) other = node->GetChildId(0) == childId ? node->GetChildId(1) : node->GetChildId(0);
  _QNReqConditionElement* otherElement = other ? ElementAt(other) : nullptr;
  _QNReqConditionElement* parent = node->Parent();
  if (node->GetParentId() == 0 && otherElement && !otherElement->IsLeaf()) {
    // The root keeps no single operator child: that child becomes the root.
    otherElement->SetParentId(0);
    otherElement->PropagateDepth();
    // The surviving child already stands as root, so the old root must let go of its list before
    // it is destroyed. TakeElement is needed for that, because DeleteElement refuses an element
    // without a parent.
    node->ClearChildIds();
    DeleteElement(childId, deleted);
    TakeElement(parentId);  // the old root goes; its id is not reported as deleted
    return true;
  }
  if (node->GetParentId() != 0 && parent && node->GetChildCount() == 2) {
    // The other child takes this node's place in the parent.
    parent->InsertChildIdAt(parent->GetChildIndex(parentId), other);
    if (otherElement) otherElement->SetParentId(parent->GetId());
    // The survivor must leave this node's list first, or deleting the node would delete it as
    // well.
    node->RemoveChildId(other);
    parent->RemoveChildId(parentId);
    return DeleteElement(parentId, deleted);  // deletes the node and the removed child
  }
  node->RemoveChildId(childId);
  return DeleteElement(childId, deleted);
}

bool _QNReqConditionElement::DeleteChildren(QNNodeIdList* deleted) {
  if (!part_) return false;
  // DeleteElement does not touch the list of the parent, so this method empties it afterwards. The
  // element itself stays, without children.
  const QNNodeIdList children = children_;
  for (QNNodeId child : children) part_->DeleteElement(child, deleted);
  children_.clear();
  return true;
}

// Groups two neighbours under a new operator in their place: [A, B, C] at position 0 becomes [N,
// C] with N[A, B]. Both children are looked up before anything is created, so a failed call
// changes nothing.
QNReqConditionElement* _QNReqConditionElement::AddSubLevel(int position, int opposite) {
  if (!part_ || IsLeaf() || position < 0 || position + 1 >= GetChildCount()) return nullptr;
  QNNodeId a = children_[static_cast<size_t>(position)];
  QNNodeId b = children_[static_cast<size_t>(position + 1)];
  _QNReqConditionElement* first = part_->ElementAt(a);
  _QNReqConditionElement* second = part_->ElementAt(b);
  if (!first || !second) return nullptr;
  int32_t op = opposite ? part_->GetOppositeOperator(operator_) : operator_;
  // The new node has to be stored and given its parent before its children point to it, because
  // SetParentId finds the parent through the part and derives their depth from it.
  _QNReqConditionElement* node = part_->StoreElement(std::make_unique<_QNReqConditionElement>(part_, op));
  node->SetParentId(id_);
  node->AddChildId(a);
  first->SetParentId(node->GetId());
  node->AddChildId(b);
  second->SetParentId(node->GetId());
  InsertChildIdAt(position, node->GetId());
  RemoveChildId(a);
  RemoveChildId(b);
  return node;
}

// Dissolves this group into its parent, keeping the order: P[X, N[A, B], Y] becomes P[X, A, B, Y].
// The root has no parent to take its children and is refused.
bool _QNReqConditionElement::Collapse() {
  _QNReqConditionElement* parent = Parent();
  if (depth_ == 0 || parentId_ == 0 || !parent) return false;
  uint16_t at = parent->GetChildIndex(id_);
  if (at == kQNNoPosition) return false;
  int position = at;
  for (QNNodeId childId : children_) {
    _QNReqConditionElement* child = part_->ElementAt(childId);
    if (!child) continue;
    child->SetParentId(parent->GetId());
    parent->InsertChildIdAt(position++, childId);
  }
  // The children now belong to the parent, so they must be off this list before the node is
  // deleted along with whatever it still lists.
  children_.clear();
  return parent->RemoveChild(id_, nullptr);  // may delete this node and collapse the parent
}

// With an unchanged parent, the element swaps places with the child at the position: moving A to 2
// in [A, B, C] gives [C, B, A]. MoveElement would shift the others instead, giving [B, C, A].
bool _QNReqConditionElement::MoveTo(QNNodeId newParentId, int position, QNNodeIdList* deleted) {
  if (!part_) return false;
  if (newParentId != parentId_) return part_->MoveElement(id_, newParentId, position, deleted);
  _QNReqConditionElement* parent = Parent();
  if (!parent) return false;
  QNNodeId other = parent->GetChildId(position);
  if (position < 0 || position >= parent->GetChildCount()) return false;
  return parent->MoveChildId(id_, other);
}

// Deletes an element and all below it, reporting an id before those of its children. The root is
// refused. The parent's child list is not updated, which is left to the callers.
bool _QNReqConditionPart::DeleteElement(QNNodeId id, QNNodeIdList* deleted) {
  // An element being moved counts as deleted but is left alone, so that it survives the collapse
  // of its old parent.
  if (id == movingElement_ && id != 0) return true;
  _QNReqConditionElement* element = ElementAt(id);
  if (!element || element->GetParentId() == 0) return false;
  if (deleted) deleted->push_back(id);
  // The loop needs its own copy, because the element's list is cleared before the children are
  // deleted.
  const QNNodeIdList children = element->ChildIds();
  element->ClearChildIds();
  for (QNNodeId child : children) DeleteElement(child, deleted);
  // Out of the map before it is destroyed: a leaf's destructor deletes its
  // condition, which walks the element map.
  TakeElement(id);
  return true;
}

bool _QNReqConditionPart::MoveElement(QNNodeId id, QNNodeId newParentId, int position, QNNodeIdList* deleted) {
  _QNReqConditionElement* element = ElementAt(id);
  _QNReqConditionElement* parent = element ? element->Parent() : nullptr;
  _QNReqConditionElement* target = ElementAt(newParentId);
  // The root can't be moved, and only an operator can receive children.
  if (!element || !parent || !target || target->IsLeaf()) return false;
  // Under itself or one of its descendants the element would close a cycle.
  for (_QNReqConditionElement* up = target; up; up = up->Parent()) {
    if (up == element) return false;
    if (up->GetParentId() == 0) break;
  }
  if (parent == target) {
    // Within its parent: no collapse, only a new place.
    parent->RemoveChildId(id);
    // The position counts after the removal: moving A to 1 in [A, B, C] gives [B, A, C].
    parent->InsertChildIdAt(position, id);
    return true;
  }
  // Must be set before RemoveChild, which would otherwise delete the element and its subtree, and
  // reset on each way out, or later deletions would spare this element.
  movingElement_ = id;
  parent->RemoveChild(id, deleted);
  // RemoveChild can delete elements and reshape the tree, so the target is looked up again by id.
  target = ElementAt(newParentId);
  if (!target) {
    movingElement_ = 0;
    return false;
  }
  // The position applies to the target after any collapse. Moving E to position 1 of T[X, P[E, B]]
  // first leaves T[X, B], then gives T[X, E, B].
  target->InsertChildIdAt(position, id);
  element->SetParentId(newParentId);
  if (deleted) deleted->erase(std::remove(deleted->begin(), deleted->end(), id), deleted->end());
  movingElement_ = 0;
  return true;
}

QNReqConditionElement* _QNReqConditionPart::AddNewChild(QNNodeId elementId) {
  _QNReqConditionElement* element = ElementAt(elementId);
  return element && !element->IsLeaf() ? element->AddNewChild() : nullptr;
}

QNReqConditionElement* _QNReqConditionPart::AddSubLevel(QNNodeId elementId, int position, int opposite) {
  _QNReqConditionElement* element = ElementAt(elementId);
  return element ? element->AddSubLevel(position, opposite) : nullptr;
}

uint16_t _QNReqConditionPart::GetChildIndex(QNNodeId elementId, QNNodeId childId) const {
  _QNReqConditionElement* element = ElementAt(elementId);
  return element ? element->GetChildIndex(childId) : kQNNoPosition;
}

// ---- working tree: items

void _QNReqConditionPart::RaiseItemLevel(QNNodeId id) {
  _QNReqConditionItem* item = ItemAt(id);
  if (!item) return;
  // Raises only the level of the condition paired with this operator; the item's own level is not
  // touched.
  if (_QNReqCondition* condition = ConditionAt(FindConditionPosition(id, kQNNodeOperator)))
    condition->SetNextLevel();
  for (int i = 0; i < item->GetChildCount(); ++i) {
    _QNReqConditionItem* child = item->Child(i);
    // Goes down only into operators whose level is below this item's, since the others are nested
    // deeply enough already. Leaves have no level to raise.
    if (child && !child->IsLeaf() && child->GetLevel() < item->GetLevel()) RaiseItemLevel(child->GetId());
  }
}

// Puts a new operator X in the anchor's place, with the anchor as first child and a new leaf Y as
// second: P[A] becomes P[X[A, Y]]. An id of 0 makes an operator without a parent, holding only the
// new leaf. Returns X's id, or 0 if the anchor or its parent is missing.
QNNodeId _QNReqConditionPart::InsertItem(QNNodeId id) {
  _QNReqConditionItem* anchor = id ? ItemAt(id) : nullptr;
  if (id && !anchor) return 0;
  QNNodeId parentId = anchor ? anchor->GetParentId() : 0;
  _QNReqConditionItem* parent = parentId ? ItemAt(parentId) : nullptr;
  if (parentId && !parent) return 0;
  auto made = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
  _QNReqConditionItem* x = made.get();
  x->SetParentId(parentId);
  if (anchor) x->AddChildId(id);
  // The item that opens an empty working tree is its top, which is id 1.
  x->SetId(itemOrder_.empty() && !ItemAt(1) ? 1 : TakeNextItemId());
  int32_t state = 0;
  if (!parent) {
    x->SetLevel(-1);
  } else {
    bool parentIsTop = parent->GetOperatorState() == kQNLinkNone;
    // Directly below the top, the new operator is an And at level 1. Elsewhere it takes over the
    // state and level of its parent.
    state = parentIsTop ? kQNLinkAnd : parent->GetOperatorState();
    x->SetOperatorState(state);
    // Needed even after SetOperatorState, which returns early when the state is unchanged, as it
    // is for an item that already began as And.
    x->SetLevel(parentIsTop ? 1 : parent->GetLevel());
    parent->ReplaceChildId(id, x->GetId());
  }
  StoreItem(std::move(made));
  if (anchor) {
    // An operator anchor now lies one step deeper, so the conditions under it move up a level. A
    // leaf anchor's condition is instead paired with X if it was paired with the old parent.
    if (!anchor->IsLeaf() && anchor->GetLevel() < x->GetLevel()) {
      RaiseItemLevel(id);
    } else if (anchor->IsLeaf() && anchor->Condition() && anchor->Condition()->GetSecondaryId() == parentId) {
      anchor->Condition()->SetSecondaryId(x->GetId());
    }
    anchor->SetParentId(x->GetId());
  }
  auto leaf = std::make_unique<_QNReqConditionItem>(this, kQNNodeLeaf);
  _QNReqConditionItem* y = leaf.get();
  y->SetId(TakeNextItemId());
  y->SetParentId(x->GetId());
  x->AddChildId(y->GetId());
  if (_QNReqCondition* condition = y->Condition()) {
    // The condition records both its operator and its leaf, the same pairing that
    // BuildItemsFromLinks sets up.
    condition->SetSecondaryId(x->GetId());
    condition->SetItemId(y->GetId());
    int16_t level = 0;
    // Turns an item level back into a condition level: And at level 3 and Or at level 2 both give
    // 1.
    if (state == kQNLinkAnd) level = static_cast<int16_t>((x->GetLevel() - 1) / 2);
    else if (state == kQNLinkOr) level = static_cast<int16_t>(x->GetLevel() / 2);
    condition->SetLevel(level);
  }
  StoreItem(std::move(leaf));
  return x->GetId();
}

// Removes an item with all its conditions and closes the gap: in G[P[A, B]], removing A leaves
// G[B]. If the parent is the top, or there is no grandparent to take the other child, the whole
// part is emptied.
void _QNReqConditionPart::RemoveItem(QNNodeId id) {
  _QNReqConditionItem* item = ItemAt(id);
  if (!item) return;
  const int32_t kind = item->GetKind();
  item->DeleteSubtree();
  _QNReqConditionItem* parent = item->Parent();
  _QNReqConditionItem* grand = parent ? parent->Parent() : nullptr;
  if (!parent || parent->GetOperatorState() == kQNLinkNone || !grand) {
    RemoveAll();
    // An emptied part keeps a root element, so that it can take new conditions.
    nextItemId_ = 1;
    StoreElement(std::make_unique<_QNReqConditionElement>(this, kQNLinkAnd));
    return;
  }
  QNNodeId other = parent->GetChildId(0) == id ? parent->GetChildId(1) : parent->GetChildId(0);
  if (_QNReqConditionItem* otherItem = ItemAt(other)) otherItem->SetParentId(grand->GetId());
  // The other child takes the parent's place, so that the conditions keep their order.
  grand->ReplaceChildId(parent->GetId(), other);
  // The id is copied because the next statement destroys the parent, and its paired condition is
  // still searched by that id.
  QNNodeId parentId = parent->GetId();
  TakeItem(parentId);  // deletes the parent
  int destination = FindConditionPosition(parentId, kQNNodeOperator);
  std::unique_ptr<_QNReqConditionItem> removed = TakeItem(id);  // held until the links are merged
  int source = FindConditionPosition(id, kind);
  MergeConditionLink(destination, source, kQNConditionsSaved);
}

// ---- precedence linking

void _QNReqConditionPart::BuildItemsFromLinks() {
  ClearItems();
  for (size_t k = 0; k < conditions_.size(); ++k) {
    _QNReqCondition* condition = conditions_[k];
    auto op = std::make_unique<_QNReqConditionItem>(this, condition, kQNNodeOperator);
    const QNLinkRule rule = QNReadLink(*condition, k);
    op->InitOperator(rule.state, rule.precedence);
    // Condition k gets operator 2k+1 and leaf 2k+2, so the first pair is 1 and 2, and the second 3
    // and 4. The first operator thus has id 1, the id InsertItem gives to a top.
    op->SetId(static_cast<QNNodeId>(2 * k + 1));
    condition->SetSecondaryId(op->GetId());
    StoreItem(std::move(op));
    auto leaf = std::make_unique<_QNReqConditionItem>(this, condition, kQNNodeLeaf);
    leaf->SetId(static_cast<QNNodeId>(2 * k + 2));
    condition->SetItemId(leaf->GetId());
    StoreItem(std::move(leaf));
  }
  // Three conditions make six items, so the next free id is 7. Linking starts only now because it
  // needs all the items in place.
  nextItemId_ = static_cast<int16_t>(items_.size() + 1);
  QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).LinkAll();
}

// The position counts in item order and is not an item id, here and in the calls below.
void _QNReqConditionPart::LinkItem(int position) {
  QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).LinkParent(position);
}

void _QNReqConditionPart::LinkChildren(int position) {
  QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).LinkChildren(position);
}

QNReqConditionItem* _QNReqConditionPart::FindPreviousItem(int position, int precedence) const {
  return QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).FindPrevious(position, precedence);
}

QNReqConditionItem* _QNReqConditionPart::FindNextItem(int position, int precedence) const {
  return QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).FindNext(position, precedence);
}

QNReqConditionItem* _QNReqConditionPart::FindLeftChild(int position, int precedence) const {
  return QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).FindLeft(position, precedence);
}

QNReqConditionItem* _QNReqConditionPart::FindRightChild(int position, int precedence) const {
  return QNPrecedenceLinker<ItemLayout>(ItemLayout{*this}).FindRight(position, precedence);
}
