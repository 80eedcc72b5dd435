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

_QNReqConditionPart* _QNReqConditionPart::MakeSplitCopy(_QNReqConditionPart* source) const {
  auto* copy = new _QNReqConditionPart(source->request_);
  *copy = *source;
  copy->BuildItemsFromConditions();
  copy->BuildElementsFromItems();
  return copy;
}

bool _QNReqConditionPart::SplitAtMixedOr(_QNReqConditionPart* source, _QNReqConditionItem* item) {
  if (!source || !item) return false;
  if (item->GetChildCount() != 2) return false;
  _QNReqConditionPart* copies[2] = {MakeSplitCopy(source), MakeSplitCopy(source)};
  auto discard = [&copies](int from) {
    for (int k = from; k < 2; ++k) delete copies[k];
    return false;
  };
  _QNReqConditionItem* root = copies[0]->RootItem();
  if (!root) return discard(0);
  QNNodeId first = 0, second = 0;
  if (root->GetOperatorState() == kQNLinkOr) {
    first = root->GetChildId(0);
    second = root->GetChildId(1);
  } else {
    FindMixedOr(root, first, second);
  }
  if (!first || !second) return discard(0);
  copies[0]->RemoveItem(first);
  copies[0]->BuildElementsFromItems();
  copies[1]->RemoveItem(second);
  copies[1]->BuildElementsFromItems();
  for (int k = 0; k < 2; ++k) {
    _QNReqConditionPart* copy = copies[k];
    _QNReqConditionItem* copyRoot = copy->RootItem();
    if (!copyRoot) return discard(k);
    if (!HasMixedOr(copyRoot)) {
      FileSplitPart(copy, copyRoot->Classify(1));
    } else {
      // The copy is only the source of the next split; its own copies carry the results.
      bool ok = SplitAtMixedOr(copy, copyRoot);
      delete copy;
      if (!ok) return discard(k + 1);
    }
  }
  return true;
}

void _QNReqConditionPart::FileSplitConditions(_QNReqConditionPart* copy, QNReqConditionList& into) {
  for (_QNReqCondition* condition : copy->conditions_) {
    copy->owned_.erase(condition);  // passes to this part's split list
    condition->SetRequest(request_);
    into.push_back(condition);
  }
  copy->conditions_.clear();
}

void _QNReqConditionPart::FileSplitPart(_QNReqConditionPart* copy, int32_t cls) {
  if (cls == kQNClassPlain || cls == kQNClassAggregate) {
    FileSplitConditions(copy, cls == kQNClassPlain ? splitWhere_ : splitHaving_);
    delete copy;
    return;
  }
  copy->BuildItemsFromLinks();
  copy->BuildElementsFromItems();
  splitParts_.push_back(copy);
}
