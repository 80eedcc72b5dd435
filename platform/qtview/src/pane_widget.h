// QNQtPaneWidget: one pane of a panel (panelbase/pane.h) as a widget. It
// paints the pane through a QNQtPainter, gives it its client size, passes
// clicks, double-clicks and context menus to the pane in pane coordinates,
// and runs drags between panes: a press and a move past the start distance
// begin a drag of what lies under the press (QNPaneContainer::BeginDrag),
// carried by a QDrag as the descriptor in our own MIME type; over a pane
// the container's drop effect is the feedback, with Ctrl the copy and Shift
// the exchange modifier, and a drop runs CompleteDrop. A drag the user
// abandons cancels the container's drag. A drag from beside the panes (the
// tree) carries only its descriptor: the pane it enters begins the
// container's drag from it.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <optional>

#include "panelbase/drag.h"

class QMimeData;
class QNPane;
class QNPaneContainer;

// The MIME type of a drag descriptor.
inline constexpr const char* kQNDragMimeType = "application/x-qn-panel-drag";

// A descriptor as MIME data and back; nullopt for bytes that are no
// descriptor.
[[nodiscard]] QByteArray QNEncodeDragDescriptor(const QNDragDescriptor& descriptor);
[[nodiscard]] std::optional<QNDragDescriptor> QNDecodeDragDescriptor(const QByteArray& bytes);

// The drop action that shows a drop effect (none for kQNDropNone).
[[nodiscard]] Qt::DropAction QNQtDropAction(int effect);

class QNQtPaneWidget : public QWidget {
  Q_OBJECT

 public:
  // The pane must outlive the widget.
  explicit QNQtPaneWidget(QNPane& pane, QWidget* parent = nullptr);
  // Leaves the pane without a window handle.
  ~QNQtPaneWidget() override;

  [[nodiscard]] QNPane& Pane() const { return pane_; }
  // Called after each event the pane got (the panel's window refreshes its
  // commands and repaints).
  void SetAfterEvent(std::function<void()> after) { after_ = std::move(after); }
  // The pane widget whose event is being delivered now, null between
  // events: an in-place edit a pane asks for (in pane coordinates, with no
  // owner) opens over it.
  [[nodiscard]] static QNQtPaneWidget* Delivering();

  // The feedback of the last drag move over this pane.
  [[nodiscard]] int LastDropEffect() const { return lastEffect_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  [[nodiscard]] QNPaneContainer* Container() const;
  // The source the container drags: the running one, or the one the data
  // carries (a drag from a view beside the panes), begun now.
  [[nodiscard]] bool AcceptSource(const QMimeData* data);
  void StartDrag(QPoint at);
  void AfterEvent();
  // Marks the widget as delivering for the scope of one pane event.
  class DeliveryScope;

  QNPane& pane_;
  std::function<void()> after_;
  std::optional<QPoint> pressAt_;
  int lastEffect_ = kQNDropNone;
};
