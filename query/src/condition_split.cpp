// The aggregate split of a condition part: when an OR joins conditions that
// belong in WHERE with conditions that belong in HAVING, the part is split
// into copies that each keep one side of the OR, until no copy mixes the
// two kinds under an OR; the results are filed in the part the split ran on.
#include "query/condition_part.h"

bool _QNReqConditionPart::HasMixedOr(_QNReqConditionItem* item) {
  if (!item || item->IsLeaf()) return false;
  if (item->GetOperatorState() == kQNLinkOr && (item->Classify(1) & kQNClassMixed)) return true;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    _QNReqConditionItem* child = item->Child(i);
    if (child && !child->IsLeaf() && HasMixedOr(child)) return true;
  }
  return false;
}

void _QNReqConditionPart::FindMixedOr(_QNReqConditionItem* item, QNNodeId& first, QNNodeId& second) {
  for (int i = 0; i < item->GetChildCount(); ++i) {
    _QNReqConditionItem* child = item->Child(i);
    if (!child || child->IsLeaf()) continue;
    if (child->GetOperatorState() == kQNLinkOr && child->Classify(1) == kQNClassMixed) {
      first = child->GetChildId(0);
      second = child->GetChildId(1);
      return;
    }
    FindMixedOr(child, first, second);
  }
}

bool _QNReqConditionPart::IsSplitNeeded() {
  _QNReqConditionItem* root = RootItem();
  return root && HasMixedOr(root);
}

bool _QNReqConditionPart::RepartitionTree() {
  _QNReqConditionItem* root = RootItem();
  if (!root || !HasMixedOr(root)) return false;
  return SplitAtMixedOr(this, root);
}

std::unique_ptr<_QNReqConditionPart> _QNReqConditionPart::MakeSplitCopy(const _QNReqConditionPart& source) {
  auto copy = std::make_unique<_QNReqConditionPart>(source.request_);
  *copy = source;
  copy->BuildItemsFromConditions();
  copy->BuildElementsFromItems();
  return copy;
}

bool _QNReqConditionPart::SplitAtMixedOr(_QNReqConditionPart* source, _QNReqConditionItem* item) {
  if (!source || !item) return false;
  if (item->GetChildCount() != 2) return false;
  // Copies not yet filed are freed when the split gives up.
  std::unique_ptr<_QNReqConditionPart> copies[2] = {MakeSplitCopy(*source), MakeSplitCopy(*source)};
  _QNReqConditionItem* root = copies[0]->RootItem();
  if (!root) return false;
  QNNodeId first = 0, second = 0;
  if (root->GetOperatorState() == kQNLinkOr) {
    first = root->GetChildId(0);
    second = root->GetChildId(1);
  } else {
    FindMixedOr(root, first, second);
  }
  if (!first || !second) return false;
  copies[0]->RemoveItem(first);
  copies[0]->BuildElementsFromItems();
  copies[1]->RemoveItem(second);
  copies[1]->BuildElementsFromItems();
  for (std::unique_ptr<_QNReqConditionPart>& copy : copies) {
    _QNReqConditionItem* copyRoot = copy->RootItem();
    if (!copyRoot) return false;
    if (!HasMixedOr(copyRoot)) {
      FileSplitPart(std::move(copy), copyRoot->Classify(1));
    } else {
      // The copy is only the source of the next split; its own copies carry the results.
      bool ok = SplitAtMixedOr(copy.get(), copyRoot);
      copy.reset();
      if (!ok) return false;
    }
  }
  return true;
}

void _QNReqConditionPart::FileSplitConditions(_QNReqConditionPart* copy, QNOwnedList<_QNReqCondition>& into) {
  // The copy's conditions pass to this part's split list; the copy's nodes
  // still point at them, and the copy lets go of them when it is destroyed.
  for (_QNReqCondition* condition : copy->conditions_) {
    std::unique_ptr<_QNReqCondition> filed = copy->ReleaseCondition(condition);
    if (!filed) continue;
    filed->SetRequest(request_);
    into.Append(std::move(filed));
  }
  copy->conditions_.clear();
}

void _QNReqConditionPart::FileSplitPart(std::unique_ptr<_QNReqConditionPart> copy, int32_t cls) {
  if (cls == kQNClassPlain || cls == kQNClassAggregate) {
    FileSplitConditions(copy.get(), cls == kQNClassPlain ? splitWhere_ : splitHaving_);
    return;
  }
  copy->BuildItemsFromLinks();
  copy->BuildElementsFromItems();
  splitParts_.push_back(std::move(copy));
}
