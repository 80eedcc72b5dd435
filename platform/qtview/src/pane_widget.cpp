// A pane on the screen: painting, pointer events and drag and drop.
#include "pane_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "panelbase/pane.h"
#include "panelbase/pane_container.h"
#include "qt_painter.h"

namespace {

// The first field of encoded descriptors, so stray data of our MIME type is
// refused.
constexpr quint32 kDescriptorMagic = 0x514E4444;

// The container a pane widget's QDrag is running for (one at a time: a
// drag runs its own loop), null between drags.
QNPaneContainer* g_paneDrag = nullptr;

// The pane widget delivering an event (events nest: a menu or an editor
// runs its own loop inside a pane's event).
QNQtPaneWidget* g_delivering = nullptr;

QNPoint ToPane(const QPoint& p) { return {p.x(), p.y()}; }

QNDragKeys KeysOf(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier)};
}

}  // namespace

QByteArray QNEncodeDragDescriptor(const QNDragDescriptor& d) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << kDescriptorMagic << qint32(d.owner) << qint32(d.zone) << qint32(d.object) << qint32(d.index)
      << qint32(d.sortKind) << qint32(d.point.x) << qint32(d.point.y);
  return bytes;
}

std::optional<QNDragDescriptor> QNDecodeDragDescriptor(const QByteArray& bytes) {
  QDataStream in(bytes);
  quint32 magic = 0;
  qint32 owner = 0, zone = 0, object = 0, index = 0, sortKind = 0, x = 0, y = 0;
  in >> magic >> owner >> zone >> object >> index >> sortKind >> x >> y;
  if (in.status() != QDataStream::Ok || magic != kDescriptorMagic || !in.atEnd()) return std::nullopt;
  QNDragDescriptor d;
  d.owner = owner;
  d.zone = zone;
  d.object = object;
  d.index = index;
  d.sortKind = sortKind;
  d.point = {x, y};
  return d;
}

Qt::DropAction QNQtDropAction(int effect) {
  switch (effect) {
    case kQNDropMove:
      return Qt::MoveAction;
    case kQNDropCopy:
      return Qt::CopyAction;
    case kQNDropExchange:
      // Qt has no exchange: the link cursor stands for it.
      return Qt::LinkAction;
    default:
      return Qt::IgnoreAction;
  }
}

class QNQtPaneWidget::DeliveryScope {
 public:
  explicit DeliveryScope(QNQtPaneWidget* widget) : previous_(g_delivering) { g_delivering = widget; }
  ~DeliveryScope() { g_delivering = previous_; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

 private:
  QNQtPaneWidget* previous_;
};

QNQtPaneWidget* QNQtPaneWidget::Delivering() { return g_delivering; }

QNQtPaneWidget::QNQtPaneWidget(QNPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
  setObjectName(QString("qn_pane_%1").arg(pane.Id()));
  setAcceptDrops(true);
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(false);
  setMinimumSize(1, 1);
  pane_.SetWindowHandle(static_cast<const QWidget*>(this));
}

QNQtPaneWidget::~QNQtPaneWidget() {
  // The pane may outlive its widget (a panel window closed, another made).
  if (pane_.WindowHandle() == static_cast<const QWidget*>(this)) pane_.SetWindowHandle(nullptr);
}

QNPaneContainer* QNQtPaneWidget::Container() const { return pane_.Container(); }

void QNQtPaneWidget::AfterEvent() {
  update();
  if (after_) after_();
}

void QNQtPaneWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  QNQtPainter panel(&painter, palette());
  panel.FillColour({0, 0, width(), height()}, kQNColourWindow);
  pane_.Paint(panel);
}

void QNQtPaneWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  pane_.SetClientSize({width(), height()});
}

void QNQtPaneWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  pressAt_ = at;
  {
    DeliveryScope scope(this);
    pane_.OnClick(ToPane(at));
  }
  AfterEvent();
}

void QNQtPaneWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  const QPoint at = *pressAt_;
  pressAt_.reset();
  StartDrag(at);
}

void QNQtPaneWidget::mouseReleaseEvent(QMouseEvent* event) {
  pressAt_.reset();
  QWidget::mouseReleaseEvent(event);
}

void QNQtPaneWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_.reset();
  {
    DeliveryScope scope(this);
    pane_.OnDoubleClick(ToPane(event->position().toPoint()));
  }
  AfterEvent();
}

void QNQtPaneWidget::contextMenuEvent(QContextMenuEvent* event) {
  {
    DeliveryScope scope(this);
    pane_.OnContextMenu(ToPane(event->pos()));
  }
  event->accept();
  AfterEvent();
}

void QNQtPaneWidget::StartDrag(QPoint at) {
  QNPaneContainer* container = Container();
  if (!container) return;
  const QNDragDescriptor source = pane_.DescribeAt(ToPane(at));
  if (!container->BeginDrag(source)) return;
  auto* data = new QMimeData;
  data->setData(kQNDragMimeType, QNEncodeDragDescriptor(source));
  QDrag drag(this);  // takes the data
  drag.setMimeData(data);
  g_paneDrag = container;
  drag.exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
  g_paneDrag = nullptr;
  // Dropped outside any pane, or abandoned with Escape.
  if (container->Phase() == QNPaneContainer::DragPhase::Dragging) container->CancelDrag();
  AfterEvent();
}

bool QNQtPaneWidget::AcceptSource(const QMimeData* data) {
  QNPaneContainer* container = Container();
  if (!container || !data || !data->hasFormat(kQNDragMimeType)) return false;
  const std::optional<QNDragDescriptor> source = QNDecodeDragDescriptor(data->data(kQNDragMimeType));
  if (!source) return false;
  if (container->Phase() == QNPaneContainer::DragPhase::Dragging) {
    if (container->DragSource() == *source) return true;
    // Another drag while one of our panes drags: not ours to take.
    if (g_paneDrag == container) return false;
    // A drag from beside the panes that ended where no pane saw it end:
    // the new one replaces it.
    container->CancelDrag();
  }
  return container->BeginDrag(*source);
}

void QNQtPaneWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptSource(event->mimeData())) {
    event->ignore();
    return;
  }
  // Enter is a move too: the feedback starts here.
  dragMoveEvent(event);
}

void QNQtPaneWidget::dragMoveEvent(QDragMoveEvent* event) {
  QNPaneContainer* container = Container();
  if (!container || container->Phase() != QNPaneContainer::DragPhase::Dragging) {
    event->ignore();
    return;
  }
  const QNDragDescriptor target = pane_.DescribeAt(ToPane(event->position().toPoint()));
  lastEffect_ = container->DragOver(target, KeysOf(event->modifiers()));
  const Qt::DropAction action = QNQtDropAction(lastEffect_);
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void QNQtPaneWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  lastEffect_ = kQNDropNone;
  QWidget::dragLeaveEvent(event);
}

void QNQtPaneWidget::dropEvent(QDropEvent* event) {
  QNPaneContainer* container = Container();
  if (!container || container->Phase() != QNPaneContainer::DragPhase::Dragging) {
    event->ignore();
    return;
  }
  const QNDragDescriptor target = pane_.DescribeAt(ToPane(event->position().toPoint()));
  const QNDragKeys keys = KeysOf(event->modifiers());
  const int effect = container->DragOver(target, keys);
  // CompleteDrop ends the drag either way; it drops only what it accepts.
  DeliveryScope scope(this);
  if (!container->CompleteDrop(target, keys) || effect == kQNDropNone) {
    event->ignore();
  } else {
    event->setDropAction(QNQtDropAction(effect));
    event->accept();
  }
  lastEffect_ = kQNDropNone;
  AfterEvent();
}
