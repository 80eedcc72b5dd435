// QNPanelLayout: the items of one pane, in pane order, owned by the layout,
// placed by Arrange and drawn by Draw. The base layout leaves items where
// they are and only computes the scroll extent; item lists
// (panelbase/item_list.h) flow their items, and panes with layouts of their
// own (a tree of conditions) derive and replace Arrange.
//
// Redraws are counted rather than painted: every change asks the pane to
// repaint (Invalidate), which a view turns into a repaint; while redraw is
// suspended the requests are held and one is made when it resumes.
#pragma once

#include <memory>
#include <vector>

#include "panelbase/geometry.h"
#include "panelbase/item.h"
#include "panelbase/painter.h"

class QNPane;

class QNPanelLayout {
 public:
  // Blank space around the items in the scroll extent.
  static constexpr int kExtentMargin = 4;

  QNPanelLayout() = default;
  virtual ~QNPanelLayout() = default;
  QNPanelLayout(const QNPanelLayout&) = delete;
  QNPanelLayout& operator=(const QNPanelLayout&) = delete;

  [[nodiscard]] QNPane* Pane() const { return pane_; }
  void SetPane(QNPane* pane) { pane_ = pane; }

  // Items: Add appends and answers the index; Insert before `index` (-1 or
  // the count appends; null or an index outside answers -1).
  int Add(std::unique_ptr<QNPanelItem> item);
  int Insert(int index, std::unique_ptr<QNPanelItem> item);
  // Removes and answers the item (null for an index outside).
  std::unique_ptr<QNPanelItem> Take(int index);
  bool Remove(int index) { return Take(index) != nullptr; }
  // Moves item `from` to position `to` (-1: the end).
  bool Move(int from, int to);
  bool Swap(int a, int b);
  virtual void Clear();
  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] QNPanelItem* Item(int index) const;
  [[nodiscard]] int IndexOf(const QNPanelItem* item) const;

  // The item under the point (pane coordinates), -1 for none.
  [[nodiscard]] virtual int HitTest(QNPoint point) const;

  // Places the items from `origin` (the pane's client top-left) and sets
  // the scroll extent; the base keeps the items' places.
  virtual void Arrange(QNPoint origin);
  // The rectangle scrolling must reach: every item, widened by the margin
  // (empty without items).
  [[nodiscard]] const QNRect& ScrollExtent() const { return extent_; }
  void SetScrollExtent(const QNRect& extent) { extent_ = extent; }
  // The union of the items' rectangles widened by the margin.
  [[nodiscard]] QNRect ItemsExtent() const;

  // Draws every item in pane order.
  virtual void Draw(QNPainter& painter);

  // The width the layout may fill (the pane's client width; 0 unattached).
  [[nodiscard]] int ClientWidth() const;

  // Redraw requests.
  void Invalidate();
  void SuspendRedraw() { ++suspended_; }
  void ResumeRedraw();
  [[nodiscard]] bool IsRedrawSuspended() const { return suspended_ > 0; }
  [[nodiscard]] int RedrawCount() const { return redraws_; }

 protected:
  // Called for every item added (after the layout took it).
  virtual void ItemCreated(QNPanelItem& /*item*/) {}

 private:
  QNPane* pane_ = nullptr;
  std::vector<std::unique_ptr<QNPanelItem>> items_;
  QNRect extent_;
  int suspended_ = 0;
  bool pending_ = false;
  int redraws_ = 0;
};
