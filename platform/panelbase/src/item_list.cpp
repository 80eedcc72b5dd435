// The item list: items flowed in rows, sized to their labels, with marks.
#include "panelbase/item_list.h"

#include "panelbase/pane.h"
#include "panelbase/pane_container.h"
#include "panelbase/recording_painter.h"

// Flows items left to right in rows, each as wide as its label needs, and keeps their sort ranks
// in step with the container. Changing a mark or the wrap flag just asks for a redraw; positions
// change when Arrange runs, which pulls the ranks, fits and moves the items in index order, then
// sets the scroll extent. ItemCreated stamps the drag and sort flags given here on an item as it
// enters the list.
QNItemList::QNItemList(bool sortMarks, bool vertical, bool dragItems)
    : sortMarks_(sortMarks), vertical_(vertical), dragItems_(dragItems) {}

void QNItemList::SetWrap(bool on) {
  if (wrap_ == on) return;
  wrap_ = on;
  Invalidate();
}

bool QNItemList::SetSortMark(int index, int mark) {
  QNPanelItem* item = Item(index);
  if (!sortMarks_ || !item || !item->SetSortMark(mark)) return false;
  Invalidate();
  return true;
}

bool QNItemList::SetSecondSortMark(int index, bool on) {
  QNPanelItem* item = Item(index);
  if (!sortMarks_ || !item) return false;
  item->SetSecondSortMark(on);
  Invalidate();
  return true;
}

// The container looks a rank up by pane position and item index, so ranks go stale when either
// changes. Without marks or a container each item gets -1.
void QNItemList::RefreshSortRanks() {
  QNPane* pane = Pane();
  QNPaneContainer* container = pane ? pane->Container() : nullptr;
  const int paneIndex = container ? container->IndexOf(pane) : -1;
  for (int i = 0; i < Count(); ++i) {
    const int rank = sortMarks_ && container ? container->GetSortRank(paneIndex, i, 0) : -1;
    Item(i)->SetSortRank(rank);
  }
}

void QNItemList::ItemCreated(QNPanelItem& item) {
  item.SetFeature(kQNItemDraggable, dragItems_);
  item.SetFeature(kQNItemTakesSort, sortMarks_);
}

void QNItemList::Arrange(QNPoint origin) {
  RefreshSortRanks();
  // A list outside a pane has no measuring painter and uses the recorder's fixed metrics instead.
  std::unique_ptr<QNPainter> measuring = Pane() ? Pane()->BeginMeasure() : nullptr;
  QNRecordingPainter fixed;
  const QNPainter& painter = measuring ? *measuring : fixed;
  const int left = origin.x + kExtentMargin;
  const int limit = origin.x + ClientWidth() - kExtentMargin;
  // A pane the view has not sized yet has no width to wrap at.
  const bool wrapping = wrap_ && ClientWidth() > 0;
  int x = left;
  int y = origin.y + kExtentMargin;
  int rowHeight = 0;
  for (int i = 0; i < Count(); ++i) {
    QNPanelItem& item = *Item(i);
    item.FitToLabel(painter);
    const int width = item.Rect().Width();
    // The x > left test stops an item wider than the row from leaving an empty row above it. With
    // left 4 and limit 96, an item 60 wide at x 40 would end at 100 and wraps; one 200 wide at x 4
    // stays.
    const bool newRow = x > left && (vertical_ || (wrapping && x + width > limit));
    if (newRow) {
      x = left;
      y += rowHeight + kItemGap;
      rowHeight = 0;
    }
    item.MoveTo({x, y});
    x += width + kItemGap;
    rowHeight = std::max(rowHeight, item.Rect().Height());
  }
  SetScrollExtent(ItemsExtent());
  Invalidate();
}
