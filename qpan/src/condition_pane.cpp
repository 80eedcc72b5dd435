// QNConditionPane: the pane window of the conditions (id 102): its layout,
// the operations the controller builds it with, and the events it handles
// itself: a click on no item, the context menu, and clicks that arrive while
// a value is edited in place.
#include "qpan/condition_pane.h"

#include <algorithm>
#include <memory>

#include "qpan/condition_pane_texts.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "query/condition_tree.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

static_assert(QNConditionPane::kId == kQNConditionPaneId, "the conditions pane's id is its drag owner");

QNConditionPane::QNConditionPane(QNQueryPaneSet* paneSet, QNQueryPanel* panel)
    : QNPane(kQNConditionPaneId, QNResourceString(kQNTextConditionPaneTitle).view(), kQNConditionPaneZone),
      paneSet_(paneSet),
      panel_(panel) {
  SetLayout(std::make_unique<QNConditionLayout>(panel, this));
}

QNConditionLayout* QNConditionPane::ConditionLayout() const { return static_cast<QNConditionLayout*>(Layout()); }

void QNConditionPane::Clear() { ConditionLayout()->Clear(); }

QNConditionPaneItem* QNConditionPane::CreateItem(_QNReqConditionElement* element) {
  return ConditionLayout()->CreateItem(element);
}

QNConditionPaneItem* QNConditionPane::CreateConditionItems(_QNReqConditionElement* connector,
                                                          _QNReqConditionElement* leaf) {
  return ConditionLayout()->CreateConditionItems(connector, leaf);
}

bool QNConditionPane::RemoveItem(int index, QNConditionPaneItem* item) {
  return ConditionLayout()->RemoveItem(index, item);
}

QNDragDescriptor QNConditionPane::DescribeAt(QNPoint point) const {
  const QNConditionPaneItem* current = panel_ ? panel_->GetCurrentItem() : nullptr;
  if (!current || !current->IsEditing()) return QNPane::DescribeAt(point);
  // A click beside the value being edited belongs to the step machine (it
  // ends the edit); the pane itself sees no item under the point.
  const int index = Layout()->HitTest(point);
  if (index >= 0 && Container()) {
    QNDragDescriptor hit = Describe(index);
    hit.point = point;
    Container()->OnItemClick(point, hit);
  }
  QNDragDescriptor none = Describe(-1);
  none.point = point;
  return none;
}

bool QNConditionPane::OnClick(QNPoint point) {
  if (QNPane::OnClick(point)) return true;
  QNPaneContainer* container = Container();
  if (!panel_ || !container || container->SelectedPane() != this) return false;
  auto* selected = dynamic_cast<QNConditionPaneItem*>(container->SelectedItem());
  if (!selected) return false;
  if (selected->IsConditionItem() && !selected->IsPredefinedCondition()) {
    panel_->EndEdit();
  } else {
    container->Deselect();
    Layout()->Invalidate();
  }
  (void)panel_->SetEditorMode(kQNEditorModeObjects, 0);
  return false;
}

QNPopupMenu QNConditionPane::BuildContextMenu(QNPoint point) const {
  QNPopupMenu menu;
  menu.title = Title();
  menu.x = point.x;
  menu.y = point.y;
  menu.Add(kDeleteCommand, QNResourceString(kQNTextConditionDelete).view(), false);
  menu.AddSeparator();
  menu.Add(kGroupCommand, QNResourceString(kQNTextConditionGroup).view(), false);
  menu.Add(kCollapseCommand, QNResourceString(kQNTextConditionUngroup).view(), false);
  const QNConditionPaneItem* item = ConditionLayout()->ConditionItem(Layout()->HitTest(point));
  if (!item || !item->GetElement()) return menu;
  if (item->IsConditionItem()) {
    menu.Find(kDeleteCommand)->enabled = true;
  } else if (item->IsConnectorItem()) {
    const _QNReqConditionElement* node = item->GetElement();
    menu.Find(kDeleteCommand)->enabled = true;
    menu.Find(kGroupCommand)->enabled = node->GetChildCount() > 2;
    menu.Find(kCollapseCommand)->enabled = node->GetParentId() != 0;
  }
  return menu;
}

bool QNConditionPane::OnContextMenu(QNPoint point) {
  if (!panel_ || !panel_->CanEditQuery()) return QNPane::OnContextMenu(point);
  const QNPopupMenu menu = BuildContextMenu(point);
  const int command = QNUI::PopupMenu(menu);
  if (command == 0 || !menu.CanChoose(command)) {
    (void)QNPane::OnContextMenu(point);
    return true;
  }
  const int index = Layout()->HitTest(point);
  const QNConditionPaneItem* item = ConditionLayout()->ConditionItem(index);
  if (!item) return true;
  if (command == kDeleteCommand) {
    (void)panel_->DeleteCondition(index);
    (void)panel_->SetEditorMode(kQNEditorModeObjects, 0);
    return true;
  }
  // Grouping and ungrouping are the regrouping drop of a connector: onto
  // the item to its right it groups the two children beside it, onto its
  // parent's connector (to its left) it ungroups its node.
  QNDragDescriptor source = Describe(index);
  const QNConditionPaneItem* target =
      command == kGroupCommand ? item->GetItemAfterConnector() : item->GetParentItem();
  const int targetIndex = target ? Layout()->IndexOf(target) : -1;
  if (targetIndex < 0) return true;
  QNDragDescriptor onto = Describe(targetIndex);
  onto.point.x = command == kGroupCommand ? std::max(onto.point.x, source.point.x + 1)
                                          : std::min(onto.point.x, source.point.x);
  (void)panel_->RegroupConditions(source, onto);
  return true;
}
