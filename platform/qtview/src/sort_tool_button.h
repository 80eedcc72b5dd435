// QNQtSortToolButton: one of the panel window's two sort tools, a tool
// button that is dragged onto the panes rather than pressed. A drag from it
// carries the sort tool's descriptor (QNPaneContainer::SortTool) in the
// panes' MIME type; the pane it enters begins the container's drag from it,
// so the container's drop effect is the feedback and its Drop applies the
// sort. It shows the glyph the items show for its mark.
#pragma once

#include <QPoint>
#include <QToolButton>
#include <optional>

class QMimeData;
class QNPaneContainer;

class QNQtSortToolButton : public QToolButton {
 public:
  // `sortKind` is kQNSortKindOrder or kQNSortKindSecond; the container
  // (may be null) is the one whose drag a drop that no pane took is
  // cancelled on.
  QNQtSortToolButton(int sortKind, QNPaneContainer* container, QWidget* parent = nullptr);

  [[nodiscard]] int SortKind() const { return sortKind_; }
  // The data a drag from the tool carries (the caller owns it).
  [[nodiscard]] QMimeData* MakeDragData() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int sortKind_;
  QNPaneContainer* container_;
  std::optional<QPoint> pressAt_;
};
