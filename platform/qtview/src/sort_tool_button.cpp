#include "sort_tool_button.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "pane_widget.h"
#include "panelbase/pane_container.h"

namespace {

// The glyphs the items draw for the marks the tools put on them.
constexpr const char* kOrderToolGlyph = "^";
constexpr const char* kSecondToolGlyph = "*";

}  // namespace

QNQtSortToolButton::QNQtSortToolButton(int sortKind, QNPaneContainer* container, QWidget* parent)
    : QToolButton(parent), sortKind_(sortKind), container_(container) {
  setObjectName(QString("qn_sort_tool_%1").arg(sortKind));
  setText(QString::fromLatin1(sortKind == kQNSortKindSecond ? kSecondToolGlyph : kOrderToolGlyph));
}

QMimeData* QNQtSortToolButton::MakeDragData() const {
  auto* data = new QMimeData;
  data->setData(kQNDragMimeType, QNEncodeDragDescriptor(QNPaneContainer::SortTool(sortKind_)));
  return data;
}

void QNQtSortToolButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
  event->accept();
}

void QNQtSortToolButton::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  pressAt_.reset();
  QDrag drag(this);  // takes the data
  drag.setMimeData(MakeDragData());
  drag.exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
  // Dropped outside the panes, or abandoned: the drag a pane began from the
  // tool ends here.
  if (container_ && container_->Phase() == QNPaneContainer::DragPhase::Dragging &&
      container_->DragSource() == QNPaneContainer::SortTool(sortKind_))
    container_->CancelDrag();
}

void QNQtSortToolButton::mouseReleaseEvent(QMouseEvent* event) {
  // A tool is only dragged: a press and release does nothing.
  pressAt_.reset();
  event->accept();
}
