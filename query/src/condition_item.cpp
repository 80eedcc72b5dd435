// Working-tree items: construction from conditions, child ids, the operator
// state change that moves levels and links, subtree deletion and the
// aggregate classification used by the split.
#include "query/condition_tree.h"

#include <algorithm>
#include <memory>

#include "class_reader.h"
#include "query/condition_part.h"
#include "querymodel/request.h"
#include "universe/universe_item.h"

// Represents a node of the working tree, in which an operator carries a link state and a level and
// a leaf refers to a condition. An item level combines nesting and link: twice the condition's
// level, plus one for And, and -1 for the top. When an operator's state changes, the new link and
// level are written back to its paired condition, so the flat list agrees with the tree. Parents
// and children are ids resolved through the part.
QN_IMPLEMENT_CLASS(_QNReqConditionItem, QNObject::classQNObject)

QNArchive& operator>>(QNArchive& ar, _QNReqConditionItem*& out) { return QNReadByClassRecord(ar, out); }

_QNReqConditionItem::_QNReqConditionItem(_QNReqConditionPart* part, int32_t kind) : part_(part) {
  if (kind == kQNNodeOperator) {
    kind_ = kQNNodeOperator;
    // The first operator in an empty part becomes the top, without a link; later ones start as
    // And. Unlike an element, an item gets no id here, so the caller sets it.
    state_ = part && part->HasItems() ? kQNLinkAnd : kQNLinkNone;
    return;
  }
  kind_ = kQNNodeLeaf;
  condition_ = part ? part->NewCondition() : nullptr;
}

_QNReqConditionItem::_QNReqConditionItem(_QNReqConditionPart* part, _QNReqCondition* condition, int32_t kind)
    : part_(part) {
  // Must be read before the leaf branch adopts its condition, which could otherwise count itself
  // as already saved.
  bool noSaved = !part || part->GetConditionCount(kQNConditionsSaved) == 0;
  if (kind == kQNNodeOperator) {
    kind_ = kQNNodeOperator;
    state_ = noSaved || !condition ? kQNLinkNone : condition->GetLink();
    // At condition level 1, an And gets 3 and an Or gets 2, so And binds tighter within a level.
    level_ = static_cast<int16_t>(condition ? 2 * condition->GetLevel() + (state_ == kQNLinkAnd ? 1 : 0) : 0);
  } else {
    kind_ = kQNNodeLeaf;
    condition_ = condition;
    if (condition && part) {
      part->AdoptCondition(condition);
      // The first saved condition has nothing before it to link to, so its own link is cleared.
      if (noSaved) condition->SetLink(kQNLinkNone);
    }
  }
  if (state_ == kQNLinkNone && kind_ == kQNNodeOperator) level_ = -1;
}

namespace {
// The condition a copying item is built from: an operator item only reads
// the source; a leaf takes a copy, which the part owns (without a part there
// is no owner, and the leaf holds none).
_QNReqCondition* ConditionForCopy(_QNReqConditionPart* part, const _QNReqCondition& condition, int32_t kind) {
  // The const_cast holds because the operator branch of the constructor only reads the link and
  // level. That branch must not start to modify its condition.
  if (kind == kQNNodeOperator) return const_cast<_QNReqCondition*>(&condition);
  return part ? part->AdoptCondition(std::make_unique<_QNReqCondition>(condition)) : nullptr;
}
}  // namespace

_QNReqConditionItem::_QNReqConditionItem(_QNReqConditionPart* part, const _QNReqCondition& condition,
                                         int32_t kind)
    : _QNReqConditionItem(part, ConditionForCopy(part, condition, kind), kind) {}

int32_t _QNReqConditionItem::GetConditionObjectId() const { return condition_ ? condition_->GetObjectId() : 0; }

QNReqCondition* _QNReqConditionItem::GetCondition() const { return IsLeaf() ? condition_ : nullptr; }

void _QNReqConditionItem::SetCondition(QNReqCondition* condition) {
  // Unlike the element's setter, this one writes no id into the condition; callers set the item id
  // themselves.
  condition_ = static_cast<_QNReqCondition*>(condition);
}

_QNReqConditionItem* _QNReqConditionItem::Parent() const { return part_ ? part_->ItemAt(parentId_) : nullptr; }

_QNReqConditionItem* _QNReqConditionItem::Child(int index) const {
  return part_ ? part_->ItemAt(GetChildId(index)) : nullptr;
}

QNReqConditionItem* _QNReqConditionItem::GetParent() const { return Parent(); }

QNReqConditionItem* _QNReqConditionItem::GetChild(int index) const { return Child(index); }

QNNodeId _QNReqConditionItem::GetChildId(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : 0;
}

// Replaces in place, so the order of the conditions is kept. A missing old id changes nothing.
void _QNReqConditionItem::ReplaceChildId(QNNodeId oldId, QNNodeId newId) {
  auto it = std::find(children_.begin(), children_.end(), oldId);
  if (it != children_.end()) *it = newId;
}

void _QNReqConditionItem::AddChildId(QNNodeId id) {
  if (std::find(children_.begin(), children_.end(), id) == children_.end()) children_.push_back(id);
}

void _QNReqConditionItem::RemoveChildId(QNNodeId id) {
  auto it = std::find(children_.begin(), children_.end(), id);
  if (it != children_.end()) children_.erase(it);
}

void _QNReqConditionItem::SetOperatorState(int32_t state) {
  if (state == state_) return;
  state_ = state;
  if (_QNReqConditionItem* parent = Parent()) {
    // Same state as the parent means same level, and below the top And gets 1 and Or 0. Otherwise
    // the level is one above the parent's: an Or under an And at level 1 gets 2, so its condition
    // gets level 1.
    if (state == parent->state_)
      level_ = parent->level_;
    else if (parent->state_ == kQNLinkNone)
      level_ = state == kQNLinkAnd ? 1 : 0;
    else
      level_ = static_cast<int16_t>(parent->level_ + 1);
  }
  if (!part_) return;
  // This also raises the item's own condition, but SetLevel below replaces that value, so the
  // raise lasts only for the operators beneath.
  part_->RaiseItemLevel(id_);
  int at = part_->FindConditionPosition(id_, kQNNodeOperator);
  if (_QNReqCondition* condition = part_->ConditionAt(at)) {
    // The link goes first, because SetLevel forces level 0 on a condition without one.
    condition->SetLink(state);
    int16_t level = 0;
    if (state == kQNLinkAnd) level = static_cast<int16_t>((level_ - 1) / 2);
    else if (state == kQNLinkOr) level = static_cast<int16_t>(level_ / 2);
    condition->SetLevel(level);
  }
}

// Deletes everything below the item together with the saved conditions, deepest first. The item
// itself stays in the part for the caller to remove.
void _QNReqConditionItem::DeleteSubtree() {
  if (!part_) return;
  const QNNodeIdList children = children_;
  for (QNNodeId childId : children) {
    _QNReqConditionItem* child = part_->ItemAt(childId);
    if (!child) continue;
    if (!child->IsLeaf()) child->DeleteSubtree();
    // Out of the part first, so that deleting its condition does not visit it.
    std::unique_ptr<_QNReqConditionItem> gone = part_->TakeItem(childId);
    if (!gone) continue;  // a malformed tree listed it below itself, and it is gone
    // The kind tells whether to search for the condition by its leaf or by its operator.
    int at = part_->FindConditionPosition(childId, gone->kind_);
    if (at >= 0) part_->DeleteCondition(at, kQNConditionsSaved);
  }
}

// Returns the cached class unless recompute is 1, which is passed on to the children. Pass 1 after
// a change below this item.
int32_t _QNReqConditionItem::Classify(int recompute) {
  if (recompute != 1 && class_ != 0) return class_;
  int32_t result = 0;
  if (IsLeaf()) {
    // A leaf is plain unless its object is an aggregate. Predefined conditions and objects that
    // can't be found count as plain.
    result = kQNClassPlain;
    if (condition_ && !condition_->IsPredefinedCondition()) {
      QNUniverseItem* object = condition_->GetObject();
      if (object && object->IsAggregate()) result = kQNClassAggregate;
    }
  } else {
    for (int i = 0; i < GetChildCount(); ++i)
      if (_QNReqConditionItem* child = Child(i)) result |= child->Classify(recompute);
    // The classes of the children are combined bit by bit, which relies on plain and aggregate
    // being separate bits. Children that agree keep their class; a combination of both gives
    // mixed, and so does an operator without children.
    if (result != kQNClassAggregate && result != kQNClassPlain) result = kQNClassMixed;
  }
  class_ = static_cast<uint8_t>(result);
  return result;
}
