// QNPane: one pane of a three-pane frame: an id (its drag owner), a title,
// a zone, the layout of its items (owned) and its client size. Clicks,
// double-clicks and menus arrive here from the view (qtview, or a test) in
// pane coordinates; the default handling selects the item hit and tells the
// pane container (its OnItemClick / OnItemDoubleClick). Derived panes
// override the events they handle themselves.
#pragma once

#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "panelbase/drag.h"
#include "panelbase/geometry.h"
#include "panelbase/layout.h"
#include "panelbase/painter.h"

class QNPaneContainer;

class QNPane {
 public:
  QNPane(int id, std::string_view title, int zone);
  virtual ~QNPane();
  QNPane(const QNPane&) = delete;
  QNPane& operator=(const QNPane&) = delete;

  [[nodiscard]] int Id() const { return id_; }
  [[nodiscard]] const QNString& Title() const { return title_; }
  [[nodiscard]] int Zone() const { return zone_; }

  // The container the pane is registered with (set by it).
  [[nodiscard]] QNPaneContainer* Container() const { return container_; }
  void SetContainer(QNPaneContainer* container) { container_ = container; }

  // The layout (owned); setting one attaches it to the pane.
  void SetLayout(std::unique_ptr<QNPanelLayout> layout);
  [[nodiscard]] QNPanelLayout* Layout() const { return layout_.get(); }

  // The client size the view gives the pane; a new size lays it out again.
  void SetClientSize(QNSize size);
  [[nodiscard]] QNSize ClientSize() const { return client_; }
  // Lays the items out from the client's top-left corner.
  void Arrange();

  // A painter for measuring with the panel's font selected: the pane
  // container's painter source's, else a fixed-metrics one.
  [[nodiscard]] std::unique_ptr<QNPainter> BeginMeasure() const;
  // The panel's font (the container's).
  [[nodiscard]] QNPanelFont Font() const;
  // Selects the font and draws the layout.
  virtual void Paint(QNPainter& painter);

  // The descriptor of item `index` (owner the pane id, zone, object, index).
  [[nodiscard]] QNDragDescriptor Describe(int index) const;
  // The descriptor of what lies under the point: an item (a sort mark when
  // the point is on one) or the pane itself (index -1).
  [[nodiscard]] virtual QNDragDescriptor DescribeAt(QNPoint point) const;

  // Events from the view, in pane coordinates. Each answers whether an
  // item was hit (OnContextMenu: whether a menu was handled).
  virtual bool OnClick(QNPoint point);
  virtual bool OnDoubleClick(QNPoint point);
  virtual bool OnContextMenu(QNPoint point);

  // The window-system widget that shows the pane, as an opaque handle (null
  // without one; set and cleared by the view). Items that edit in place ask
  // in pane coordinates and give it as the editor's owner, so the editor
  // opens over the pane whatever event started the edit.
  void SetWindowHandle(const void* handle) { windowHandle_ = handle; }
  [[nodiscard]] const void* WindowHandle() const { return windowHandle_; }

 private:
  int id_;
  QNString title_;
  int zone_;
  QNPaneContainer* container_ = nullptr;
  std::unique_ptr<QNPanelLayout> layout_;
  QNSize client_;
  const void* windowHandle_ = nullptr;
};
