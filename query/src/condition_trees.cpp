// Conversions between a condition part's three forms: the working tree from
// the saved tree and back, the flat list from the working tree, and the
// working tree from the ids the conditions record.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "link_rule.h"
#include "query/condition_part.h"

namespace {
// Division rounding toward minus infinity.
int16_t FloorHalf(int value) { return static_cast<int16_t>(value >= 0 ? value / 2 : -((-value + 1) / 2)); }

bool IsUsableChild(const _QNReqConditionElement* child) {
  // A leaf whose condition is gone holds nothing to read off.
  return child && (!child->IsLeaf() || child->Condition());
}
}  // namespace

bool _QNReqConditionPart::BuildWorkingTree() {
  ClearItems();
  nextItemId_ = 3;
  if (elements_.size() < 2) return true;
  auto made = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
  made->SetId(1);
  made->SetLevel(-1);
  _QNReqConditionItem* top = StoreItem(std::move(made));
  _QNReqConditionElement* root = RootElement();
  if (!root) return false;
  // A root whose only child is an operator node (after a grouping of its
  // two children) reads as that node.
  _QNReqConditionElement* from = root;
  for (int guard = 0; guard < kQNMaxConditionDepth && from->GetChildCount() == 1; ++guard) {
    _QNReqConditionElement* only = from->Child(0);
    if (!only || only->IsLeaf()) break;
    from = only;
  }
  int usable = 0;
  _QNReqConditionElement* single = nullptr;
  for (int i = 0; i < from->GetChildCount(); ++i) {
    if (IsUsableChild(from->Child(i))) {
      ++usable;
      single = from->Child(i);
    }
  }
  if (usable == 0) return true;
  if (usable == 1 && single->IsLeaf()) {
    auto leaf = std::make_unique<_QNReqConditionItem>(this, single->Condition(), kQNNodeLeaf);
    leaf->SetId(2);
    leaf->SetParentId(1);
    top->AddChildId(2);
    StoreItem(std::move(leaf));
    return true;
  }
  auto first = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
  first->SetId(2);
  first->SetParentId(1);
  top->AddChildId(2);
  _QNReqConditionItem* item = StoreItem(std::move(first));
  item->SetOperatorState(from->GetOperator());
  item->SetLevel(from->GetOperator() == kQNLinkAnd ? 1 : 0);
  AddElementChildren(item, from, 0);
  return true;
}

int16_t _QNReqConditionPart::AddElementChildren(_QNReqConditionItem* parent, _QNReqConditionElement* element,
                                                int start) {
  // The nesting of same-state items to the right is built by walking down
  // the chain rather than by recursion, so that a long list of children
  // does not deepen the stack.
  int last = start - 1;
  int n = element->GetChildCount();
  int lastUsable = -1;
  for (int i = n - 1; i >= start; --i)
    if (IsUsableChild(element->Child(i))) {
      lastUsable = i;
      break;
    }
  _QNReqConditionItem* under = parent;
  for (int i = start; i < n; ++i) {
    _QNReqConditionElement* child = element->Child(i);
    if (!IsUsableChild(child)) continue;
    if (under->GetChildCount() > 0 && i != lastUsable) {
      auto chain = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
      chain->SetId(TakeNextItemId());
      chain->SetParentId(under->GetId());
      under->AddChildId(chain->GetId());
      chain->SetLevel(static_cast<int16_t>(under->GetLevel() + (under->GetOperatorState() != kQNLinkAnd ? 1 : 0)));
      chain->SetOperatorState(under->GetOperatorState());
      under = StoreItem(std::move(chain));
    }
    if (child->IsLeaf()) {
      auto leaf = std::make_unique<_QNReqConditionItem>(this, child->Condition(), kQNNodeLeaf);
      leaf->SetId(TakeNextItemId());
      leaf->SetParentId(under->GetId());
      under->AddChildId(leaf->GetId());
      StoreItem(std::move(leaf));
    } else {
      auto made = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
      made->SetId(TakeNextItemId());
      made->SetParentId(under->GetId());
      under->AddChildId(made->GetId());
      made->SetLevel(static_cast<int16_t>(under->GetLevel() + (child->GetOperator() != under->GetOperatorState() ? 1 : 0)));
      made->SetOperatorState(child->GetOperator());
      AddElementChildren(StoreItem(std::move(made)), child, 0);
    }
    last = i;
  }
  return static_cast<int16_t>(last);
}

bool _QNReqConditionPart::BuildElementsFromItems() {
  if (items_.empty()) return true;
  _QNReqConditionItem* rootItem = RootItem();
  if (!rootItem) return false;
  // Leaves keep the element id their condition carries, so that the nested
  // sub-requests keyed by it stay attached; operator nodes and conditions
  // without a usable id draw new ids above every kept one.
  std::set<QNNodeId> kept;
  QNNodeId highest = 1;
  for (const auto& [id, item] : items_) {
    _QNReqCondition* condition = item->IsLeaf() ? item->Condition() : nullptr;
    if (!condition) continue;
    QNNodeId elementId = condition->GetElementId();
    if (elementId >= 2 && kept.insert(elementId).second) highest = std::max(highest, elementId);
  }
  // The conditions stay: the working tree holds them.
  for (auto& [id, element] : elements_) element->DropCondition();
  elements_.clear();
  nextElementId_ = 1;
  _QNReqConditionElement* root = StoreElement(std::make_unique<_QNReqConditionElement>(this, kQNLinkAnd));
  nextElementId_ = static_cast<int16_t>(highest + 1);
  if (!rootItem->IsLeaf()) {
    root->SetOperator(rootItem->GetOperatorState());
    return AddItemChildren(rootItem, root, highest);
  }
  if (_QNReqCondition* condition = rootItem->Condition()) {
    auto leaf = std::make_unique<_QNReqConditionElement>(this);
    leaf->SetKind(kQNNodeLeaf);
    QNNodeId id = condition->GetElementId();
    leaf->SetId(kept.count(id) ? id : TakeNextElementId());
    leaf->SetParentId(root->GetId());
    leaf->SetCondition(condition);
    root->AddChildId(leaf->GetId());
    StoreElement(std::move(leaf));
  }
  return true;
}

bool _QNReqConditionPart::AddItemChildren(_QNReqConditionItem* item, _QNReqConditionElement* element,
                                          QNNodeId& highest) {
  if (!item || !element) return false;
  // Depth first in child order, with the frames on the heap: a long list of
  // conditions makes one working-tree level per condition.
  struct Frame {
    _QNReqConditionItem* item;
    _QNReqConditionElement* element;
    int next;
  };
  std::vector<Frame> frames{{item, element, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next >= frame.item->GetChildCount()) {
      frames.pop_back();
      continue;
    }
    _QNReqConditionItem* child = frame.item->Child(frame.next++);
    if (!child) return false;
    _QNReqConditionElement* parent = frame.element;
    std::unique_ptr<_QNReqConditionElement> node;
    if (child->IsLeaf()) {
      _QNReqCondition* condition = child->Condition();
      if (!condition) continue;
      node = std::make_unique<_QNReqConditionElement>(this);
      node->SetKind(kQNNodeLeaf);
      QNNodeId id = condition->GetElementId();
      // A kept id is used once: a second leaf with the same id draws a new one.
      bool keep = id >= 2 && id <= highest && !ElementAt(id);
      node->SetId(keep ? id : TakeNextElementId());
      node->SetParentId(parent->GetId());
      node->SetCondition(condition);
    } else {
      node = std::make_unique<_QNReqConditionElement>(this, child->GetOperatorState());
      node->SetParentId(parent->GetId());
      node->SetDepth(static_cast<int16_t>(parent->GetDepth() + 1));
    }
    parent->AddChildId(node->GetId());
    _QNReqConditionElement* stored = StoreElement(std::move(node));
    if (!child->IsLeaf()) frames.push_back({child, stored, 0});  // invalidates `frame`
  }
  return true;
}

void _QNReqConditionPart::BuildConditionsFromItems() {
  conditions_.clear();
  if (items_.empty()) return;
  _QNReqConditionItem* rootItem = RootItem();
  if (!rootItem) return;
  if (rootItem->IsLeaf()) {
    _QNReqCondition* condition = rootItem->Condition();
    if (!condition) return;
    AddCondition(static_cast<QNReqCondition*>(condition));
    condition->SetSecondaryId(1);
    condition->SetSecondaryParentId(0);
    condition->SetItemId(rootItem->GetId());
    condition->SetItemParentId(1);
    return;
  }
  if (!linkItemIds_) linkItemIds_ = std::make_unique<QNNodeIdList>();
  linkItemIds_->clear();
  AddItemConditions(0, rootItem);
  linkItemIds_->insert(linkItemIds_->begin(), 1);
  for (size_t k = 0; k < conditions_.size(); ++k) {
    _QNReqCondition* condition = conditions_[k];
    _QNReqConditionItem* link = k < linkItemIds_->size() ? ItemAt((*linkItemIds_)[k]) : nullptr;
    if (!link) continue;
    condition->SetLink(link->GetOperatorState());
    condition->SetSecondaryId(link->GetId());
    condition->SetSecondaryParentId(link->GetParentId());
    int level = k == 0 ? 0 : link->GetLevel() - (link->GetOperatorState() == kQNLinkAnd ? 1 : 0);
    condition->SetLevel(FloorHalf(level));
  }
  linkItemIds_->clear();
}

QNReqCondition* _QNReqConditionPart::AddItemConditions(int position, QNReqConditionItem* item) {
  auto* x = static_cast<_QNReqConditionItem*>(item);
  if (!x) return nullptr;
  if (!linkItemIds_) linkItemIds_ = std::make_unique<QNNodeIdList>();
  QNNodeIdList& ids = *linkItemIds_;
  // The in-order walk keeps its frames on the heap: a long chain of
  // operator items (one per condition) must not deepen the stack.
  struct Frame {
    _QNReqConditionItem* item;
    int position;        // where the next link id of this item's subtree goes
    int before;          // link ids held when the item was entered
    bool firstIsOperator;
    int next;            // the next child to visit
  };
  std::vector<Frame> frames;
  auto enter = [&](_QNReqConditionItem* op, int at) {
    int before = static_cast<int>(ids.size());
    at = std::clamp(at, 0, before);
    ids.insert(ids.begin() + at, op->GetId());
    _QNReqConditionItem* first = op->Child(0);
    frames.push_back({op, at, before, first && !first->IsLeaf(), 0});
  };
  enter(x, position);
  QNReqCondition* last = nullptr;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next >= frame.item->GetChildCount()) {
      frames.pop_back();
      if (!frames.empty()) {
        Frame& parent = frames.back();
        parent.position = parent.position - parent.before + static_cast<int>(ids.size());
      }
      continue;
    }
    _QNReqConditionItem* child = frame.item->Child(frame.next++);
    if (!child) continue;
    if (!child->IsLeaf()) {
      enter(child, frame.position);  // invalidates `frame`
      continue;
    }
    _QNReqCondition* condition = child->Condition();
    if (!condition) continue;
    AddCondition(static_cast<QNReqCondition*>(condition));
    condition->SetItemId(child->GetId());
    condition->SetItemParentId(child->GetParentId());
    last = condition;
    if (!frame.firstIsOperator) ++frame.position;
  }
  return last;
}

void _QNReqConditionPart::BuildItemsFromConditions() {
  ClearItems();
  if (conditions_.empty()) return;
  auto made = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
  made->SetId(1);
  made->SetLevel(-1);
  StoreItem(std::move(made));
  AddConditionItems(1);
  nextItemId_ = static_cast<int16_t>(items_.size() + 1);
}

void _QNReqConditionPart::AddConditionItems(QNNodeId parentId) {
  _QNReqConditionItem* parent = ItemAt(parentId);
  if (!parent) return;
  // Snapshot: the recursion below reads the same list.
  const QNReqConditionList conditions = conditions_;
  for (_QNReqCondition* condition : conditions) {
    if (condition->GetSecondaryParentId() == parentId && condition->GetSecondaryId() != 0) {
      // Each recorded id makes one item; a repeated or looping id is skipped.
      if (ItemAt(condition->GetSecondaryId())) continue;
      auto made = std::make_unique<_QNReqConditionItem>(this, kQNNodeOperator);
      made->SetId(condition->GetSecondaryId());
      made->SetParentId(parentId);
      _QNReqConditionItem* item = StoreItem(std::move(made));
      if (condition->GetLink() != kQNLinkNone) item->SetOperatorState(condition->GetLink());
      item->SetLevel(static_cast<int16_t>(2 * QNLinkLevel(condition->GetLevel()) +
                                          (item->GetOperatorState() == kQNLinkAnd ? 1 : 0)));
      parent->AddChildId(item->GetId());
      AddConditionItems(item->GetId());
    } else if (condition->GetItemParentId() == parentId && condition->GetItemId() != 0) {
      if (ItemAt(condition->GetItemId())) continue;
      auto leaf = std::make_unique<_QNReqConditionItem>(this, condition, kQNNodeLeaf);
      leaf->SetId(condition->GetItemId());
      leaf->SetParentId(parentId);
      parent->AddChildId(StoreItem(std::move(leaf))->GetId());
    }
  }
}
