// The offscreen kit on a panel's window: clicks on the parts of pane items
// and drops onto panes, delivered as the window system delivers them.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QtTest/QTest>
#include <memory>

#include "offscreen_internal.h"
#include "pane_widget.h"
#include "panel_window.h"
#include "sort_tool_button.h"
#include "panelbase/pane_container.h"
#include "panelbase/panel.h"

namespace {

QNQtPanelWindow* PanelWindowOf(const QPointer<QNQtDialogWindow>& window) {
  return qobject_cast<QNQtPanelWindow*>(window.data());
}

// The pane's widget when the window shows it, else null.
QNQtPaneWidget* ShownPane(const QPointer<QNQtDialogWindow>& window, int paneId) {
  QNQtPanelWindow* panel = PanelWindowOf(window);
  if (panel == nullptr) return nullptr;
  for (QNQtPaneWidget* pane : panel->PaneWidgets())
    if (pane->Pane().Id() == paneId) return pane->isVisible() ? pane : nullptr;
  return nullptr;
}

// Where a click on the place lands, in the pane widget's coordinates (a
// pane's own).
bool PointOnPane(QNQtPanelWindow& window, const QNPanePlace& place, QPoint& out) {
  QNPoint at;
  QNString error;
  if (window.Panel().PlacePoint(place, at, error) == nullptr) return false;
  out = QPoint(at.x, at.y);
  return true;
}

}  // namespace

bool QNOffscreenDialog::IsPaneShown(int paneId) const { return ShownPane(impl_->window, paneId) != nullptr; }

int QNOffscreenDialog::PaneItemCount(int paneId) const {
  const QNQtPaneWidget* pane = ShownPane(impl_->window, paneId);
  return pane != nullptr && pane->Pane().Layout() != nullptr ? pane->Pane().Layout()->Count() : 0;
}

bool QNOffscreenDialog::ClickPaneItem(int paneId, int item, int part, int operand) {
  QNQtPaneWidget* pane = ShownPane(impl_->window, paneId);
  QPoint at;
  if (pane == nullptr || !PointOnPane(*PanelWindowOf(impl_->window), QNPanePlace::Item(paneId, item, part, operand), at))
    return false;
  // Through the window system's queue, as the desktop delivers a click.
  QWidget* top = pane->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, pane->mapTo(top, at));
  QCoreApplication::processEvents();
  return true;
}

bool QNOffscreenDialog::DropOnPane(const QNPanePlace& from, int paneId, int item, bool ctrl, bool shift) {
  QNQtPaneWidget* pane = ShownPane(impl_->window, paneId);
  QNQtPanelWindow* window = PanelWindowOf(impl_->window);
  QPoint at;
  if (pane == nullptr || !PointOnPane(*window, QNPanePlace::Item(paneId, item), at)) return false;
  QNDragDescriptor source;
  QNString error;
  if (!window->Panel().DescribeDragPlace(from, true, source, error)) return false;
  std::unique_ptr<QMimeData> carried;
  if (from.kind == QNPanePlace::Kind::SortTool) {
    // The user drags from the tool bar's sort tool: without one, no drag.
    for (QNQtSortToolButton* tool : window->SortTools())
      if (tool->SortKind() == from.sortMark && tool->isVisible()) carried.reset(tool->MakeDragData());
    if (!carried) return false;
  } else {
    carried = std::make_unique<QMimeData>();
    carried->setData(kQNDragMimeType, QNEncodeDragDescriptor(source));
  }
  QMimeData& data = *carried;
  Qt::KeyboardModifiers modifiers;
  if (ctrl) modifiers |= Qt::ControlModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
  QApplication::sendEvent(pane, &enter);
  bool dropped = false;
  if (enter.isAccepted()) {
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pane, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pane, &drop);
    dropped = drop.isAccepted();
  }
  // The user lets go here: a drag the pane refused ends with it.
  if (QNPaneContainer* container = pane->Pane().Container())
    if (container->Phase() == QNPaneContainer::DragPhase::Dragging && container->DragSource() == source)
      container->CancelDrag();
  QCoreApplication::processEvents();
  return dropped;
}
