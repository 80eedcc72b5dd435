// QNConditionLayout: the items of the conditions pane placed by the saved
// tree (a leaf per row, connectors between their children's rows, indented
// by depth), the brackets of the inner nodes, the items made for elements,
// and the removal of an item with its part of the tree.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "qpan/condition_pane.h"
#include "qpan/query_panel.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "querymodel/codes.h"

namespace {

// Horizontal steps of the layout: a condition item at depth 0 or 1 moves by
// the connector width and this much per level, deeper ones (and every
// connector) by the connector width and kDeepStep, less kDeepBack.
constexpr int kShallowStep = 3;
constexpr int kDeepStep = 11;
constexpr int kDeepBack = 8;
// Brackets stand this far left of their connectors and this far inside the
// node's first and last leaves; their ticks are this long.
constexpr int kBracketOffset = 3;
constexpr int kBracketInset = 3;
constexpr int kBracketTick = 8;

_QNReqConditionElement* Concrete(QNReqConditionElement* element) {
  return dynamic_cast<_QNReqConditionElement*>(element);
}

}  // namespace

QNConditionLayout::QNConditionLayout(QNQueryPanel* panel, QNConditionPane* pane) : panel_(panel), pane_(pane) {}

QNConditionPaneItem* QNConditionLayout::ConditionItem(int index) const {
  return dynamic_cast<QNConditionPaneItem*>(Item(index));
}

int QNConditionLayout::IndexOfElement(QNNodeId id) const {
  for (int i = 0; i < Count(); ++i) {
    const QNConditionPaneItem* item = ConditionItem(i);
    if (item && item->GetElement() && item->GetElement()->GetId() == id) return i;
  }
  return -1;
}

QNConditionPaneItem* QNConditionLayout::ItemOfElement(QNNodeId id) const { return ConditionItem(IndexOfElement(id)); }

// ---- placing

void QNConditionLayout::Arrange(QNPoint origin) {
  if (!pane_ || !pane_->PaneSet() || !panel_) return;
  _QNReqConditionPart* part = panel_->GetConditionPart();
  _QNReqConditionElement* root = part ? part->RootElement() : nullptr;
  if (!root || root->GetChildCount() == 0) {
    // An empty tree leaves nothing to place; what is left to scroll is
    // whatever items remain.
    brackets_.clear();
    SetScrollExtent(ItemsExtent());
    return;
  }
  if (ClientWidth() < kMinClientWidth) return;
  const int left = origin.x + kMargin;
  const int top = origin.y + kMargin;
  brackets_.clear();
  const QNConditionLayoutMetrics& metrics = panel_->GetLayoutMetrics();
  connectorWidth_ = metrics.connectorWidth;
  rowHeight_ = metrics.rowHeight;

  // One pass over the items indexes them by element, so that the walk
  // below finds each element's items at once: a tree of a thousand
  // conditions is laid out after every item made.
  std::unordered_map<QNNodeId, std::vector<QNConditionPaneItem*>> itemsOf;
  itemsOf.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i)
    if (QNConditionPaneItem* item = ConditionItem(i); item && item->GetElement())
      itemsOf[item->GetElement()->GetId()].push_back(item);
  const auto firstItemOf = [&](QNNodeId id) -> QNConditionPaneItem* {
    auto found = itemsOf.find(id);
    return found == itemsOf.end() ? nullptr : found->second.front();
  };
  // The first and last leaf below an element (itself for a leaf).
  const auto outerLeaf = [&](const _QNReqConditionElement* element, bool first) -> QNConditionPaneItem* {
    for (int depth = 0; element && element->GetChildCount() > 0 && depth <= kQNMaxConditionDepth; ++depth)
      element = element->Child(first ? 0 : element->GetChildCount() - 1);
    return element ? firstItemOf(element->GetId()) : nullptr;
  };

  // The cursor reaches every element once; the bound keeps a damaged tree
  // from walking forever.
  const size_t bound = part->GetElementMap()->size() + 1;
  int row = 0;
  size_t steps = 0;
  for (_QNReqConditionElement* element = Concrete(panel_->FirstLeaf(root)); element && steps <= bound;
       element = Concrete(panel_->NextLeaf()), ++steps) {
    const int depth = panel_->GetCursorDepth();
    if (element->IsLeaf()) {
      QNConditionPaneItem* item = firstItemOf(element->GetId());
      if (!item) continue;
      const int x = depth < 2 ? left + (connectorWidth_ + kShallowStep) * depth
                              : left + (connectorWidth_ + kDeepStep) * depth - kDeepBack;
      item->MoveTo({x, top + rowHeight_ * row});
      item->SetRow(row++);
      continue;
    }
    if (element->GetChildCount() < 2) continue;
    auto connectors = itemsOf.find(element->GetId());
    if (connectors == itemsOf.end()) continue;
    const int x = left + (connectorWidth_ + kDeepStep) * depth;
    int k = 0;
    for (QNConditionPaneItem* connector : connectors->second) {
      // Between the last leaf of child k and the first leaf of child k + 1.
      const QNConditionPaneItem* after =
          k + 1 < element->GetChildCount() ? outerLeaf(element->Child(k + 1), true) : nullptr;
      ++k;
      if (!after) continue;
      connector->MoveTo({x, top + rowHeight_ * after->GetRow() - rowHeight_ / 2});
      connector->SetRow(after->GetRow() - 1);
    }
    if (element->GetParentId() == 0) continue;
    const QNConditionPaneItem* first = outerLeaf(element, true);
    const QNConditionPaneItem* last = outerLeaf(element, false);
    if (first && last)
      brackets_.push_back({{x - kBracketOffset, first->Rect().top + kBracketInset},
                           {x - kBracketOffset, last->Rect().bottom - kBracketInset}});
  }
  SetScrollExtent(ItemsExtent());
  Invalidate();
}

void QNConditionLayout::Clear() {
  // The controller lets go of its current item before the item goes.
  if (panel_ && panel_->GetCurrentItem() && IndexOf(panel_->GetCurrentItem()) >= 0) panel_->EndEdit();
  brackets_.clear();
  QNPanelLayout::Clear();
}

void QNConditionLayout::Draw(QNPainter& painter) {
  QNPanelLayout::Draw(painter);
  for (const QNConditionBracket& b : brackets_) {
    painter.DrawLine({b.top.x + kBracketTick, b.top.y}, b.top);
    painter.DrawLine(b.top, {b.top.x, b.bottom.y});
    painter.DrawLine({b.bottom.x + kBracketTick, b.bottom.y}, b.bottom);
  }
}

// ---- making items

namespace {
// Conditions and connectors are dragged onto each other and onto the tree,
// so every item is made draggable.
std::unique_ptr<QNConditionPaneItem> MakeItem(QNConditionLayout* layout, const QNQueryPanel* panel,
                                              _QNReqConditionElement* element) {
  if (!element || !panel) return nullptr;
  const QNConditionLayoutMetrics& m = panel->GetLayoutMetrics();
  std::unique_ptr<QNConditionPaneItem> item;
  if (element->GetKind() == kQNNodeLeaf)
    item = std::make_unique<QNConditionPaneItem>(layout, element, m.indent, m.secondRowHeight);
  else if (element->GetKind() == kQNNodeOperator)
    item = std::make_unique<QNConditionPaneItem>(layout, element, m.connectorWidth, m.rowHeight);
  if (item) item->SetFeature(kQNItemDraggable, true);
  return item;
}
}  // namespace

QNConditionPaneItem* QNConditionLayout::CreateItem(_QNReqConditionElement* element) {
  std::unique_ptr<QNConditionPaneItem> made = MakeItem(this, panel_, element);
  if (!made) return nullptr;
  QNConditionPaneItem* item = made.get();
  if (Add(std::move(made)) < 0) return nullptr;
  if (item->IsConnectorItem()) item->Refresh();
  return item;
}

QNConditionPaneItem* QNConditionLayout::CreateConditionItems(_QNReqConditionElement* connector,
                                                            _QNReqConditionElement* leaf) {
  if (!leaf || leaf->GetKind() != kQNNodeLeaf) return nullptr;
  if (connector && connector->GetKind() != kQNNodeOperator) return nullptr;
  std::unique_ptr<QNConditionPaneItem> condition = MakeItem(this, panel_, leaf);
  std::unique_ptr<QNConditionPaneItem> joining = connector ? MakeItem(this, panel_, connector) : nullptr;
  if (!condition || (connector && !joining)) return nullptr;
  QNConditionPaneItem* answer = condition.get();
  (void)Add(std::move(condition));
  if (joining) {
    QNConditionPaneItem* added = joining.get();
    (void)Add(std::move(joining));
    added->SetSelected(false);
    added->Refresh();
  }
  return answer;
}

// ---- removing

bool QNConditionLayout::RemoveItem(int index, QNConditionPaneItem* item) {
  if (!panel_ || !item) return false;
  _QNReqConditionPart* part = panel_->GetConditionPart();
  _QNReqConditionElement* root = part ? part->RootElement() : nullptr;
  _QNReqConditionElement* element = item->GetElement();
  if (!root || !element) return false;
  if (Item(index) != item) index = IndexOf(item);
  if (index < 0) return false;

  // Every item's element id, read now: the deletions below destroy
  // elements, and an item must never be asked for a destroyed one.
  std::vector<QNNodeId> shownIds(static_cast<size_t>(Count()), 0);
  for (int i = 0; i < Count(); ++i)
    if (const QNConditionPaneItem* shown = ConditionItem(i); shown && shown->GetElement())
      shownIds[static_cast<size_t>(i)] = shown->GetElement()->GetId();

  QNNodeIdList deleted;
  std::unordered_set<const QNPanelItem*> going{item};
  _QNReqConditionElement* parent = element->Parent();
  if (element->IsLeaf()) {
    if (!parent) return false;
    // The parent's first connector goes with one of its children (the
    // parent itself may go too; its ids are then among the deleted).
    if (parent->GetChildCount() > 1)
      if (QNConditionPaneItem* connector = ItemOfElement(parent->GetId())) going.insert(connector);
    (void)parent->RemoveChild(element->GetId(), &deleted);
  } else if (element == root) {
    if (root->GetChildCount() < 3) {
      (void)root->DeleteChildren(&deleted);
    } else {
      const QNConditionPaneItem* right = item->GetItemAfterConnector();
      const QNNodeId child = right && right->GetElement() ? right->GetElement()->GetId()
                                                         : root->GetChildId(item->GetConnectorIndex() + 1);
      (void)root->RemoveChild(child, &deleted);
    }
  } else if (element->GetChildCount() < 3) {
    if (!parent) return false;
    (void)parent->RemoveChild(element->GetId(), &deleted);
  } else {
    const int k = item->GetConnectorIndex();
    if (k < 0) return false;
    (void)element->RemoveChild(element->GetChildId(k + 1), &deleted);
  }

  // Out go the items named above, every item of a deleted element and any
  // item whose element the tree no longer holds (a root replaced by its only
  // operator child is not reported as deleted).
  const std::unordered_set<QNNodeId> deletedIds(deleted.begin(), deleted.end());
  for (int i = 0; i < static_cast<int>(shownIds.size()); ++i) {
    const QNNodeId id = shownIds[static_cast<size_t>(i)];
    const QNConditionPaneItem* shown = ConditionItem(i);
    if (deletedIds.count(id) != 0 || part->ElementAt(id) == nullptr ||
        (shown && part->ElementAt(id) != shown->GetElement()))
      going.insert(shown);
  }
  // A node keeps one connector per gap between its children: a root left
  // with one leaf child keeps none.
  std::unordered_map<QNNodeId, int> connectors;
  for (int i = 0; i < Count(); ++i) {
    const QNConditionPaneItem* shown = ConditionItem(i);
    if (!shown || going.count(shown) != 0) continue;
    const QNNodeId id = shownIds[static_cast<size_t>(i)];
    const _QNReqConditionElement* node = part->ElementAt(id);
    if (node && !node->IsLeaf() && ++connectors[id] > node->GetChildCount() - 1) going.insert(shown);
  }
  RemoveItems(going);

  if (pane_) pane_->Arrange();
  _QNReqConditionElement* rootNow = part->RootElement();
  if (!rootNow || rootNow->GetChildCount() == 0) connectorWidth_ = 0;
  // Last: the sub-requests keyed by the removed elements go with their
  // tabs, which may rebuild this pane.
  if (!deleted.empty()) (void)panel_->DeleteOrphanSubRequests(deleted);
  return true;
}

void QNConditionLayout::RemoveItems(const std::unordered_set<const QNPanelItem*>& going) {
  // The current condition item and the selection must not outlive their
  // items; a selected item that stays keeps its selection at its new index.
  if (panel_ && panel_->GetCurrentItem() && going.count(panel_->GetCurrentItem()) != 0) panel_->EndEdit();
  QNPaneContainer* container = pane_ ? pane_->Container() : nullptr;
  QNPanelItem* selected = container && container->SelectedPane() == pane_ ? container->SelectedItem() : nullptr;
  if (selected && going.count(selected) != 0) {
    container->Deselect();
    selected = nullptr;
  }
  SuspendRedraw();
  for (int i = Count() - 1; i >= 0; --i)
    if (going.count(Item(i)) != 0) (void)Take(i);
  ResumeRedraw();
  if (selected && pane_) {
    container->Deselect();
    (void)container->SelectItem(*pane_, IndexOf(selected));
  }
}
