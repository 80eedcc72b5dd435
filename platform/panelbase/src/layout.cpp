// The base layout: owned items in pane order, hit test, scroll extent and
// counted redraws.
#include "panelbase/layout.h"

#include "panelbase/pane.h"

// Owns a pane's items in order and finds them by index, pointer or point. An index is just a
// position, so inserting, taking or moving an item can change the index of others. Changes end in
// Invalidate, which counts a redraw, or notes one as pending while redraws are suspended. Arrange
// in this base places nothing: it takes the extent from the rectangles the items already have.
int QNPanelLayout::Add(std::unique_ptr<QNPanelItem> item) { return Insert(-1, std::move(item)); }

// An index of -1 appends. A refused item is destroyed on return, since the caller has already
// given up ownership.
int QNPanelLayout::Insert(int index, std::unique_ptr<QNPanelItem> item) {
  if (!item) return -1;
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  item->SetLayout(this);
  QNPanelItem& added = *item;
  items_.insert(items_.begin() + index, std::move(item));
  // The hook runs once the item is stored and knows its layout. It needs the reference taken
  // earlier, because `item` is empty after the move.
  ItemCreated(added);
  Invalidate();
  return index;
}

std::unique_ptr<QNPanelItem> QNPanelLayout::Take(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  std::unique_ptr<QNPanelItem> item = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  item->SetLayout(nullptr);
  Invalidate();
  return item;
}

// `to` is the position in the finished list, counted after the removal: in A B C, Move(0, 2) gives
// B C A. -1 means the last place.
bool QNPanelLayout::Move(int from, int to) {
  if (from < 0 || from >= Count()) return false;
  if (to == -1) to = Count() - 1;
  if (to < 0 || to >= Count()) return false;
  std::unique_ptr<QNPanelItem> item = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
  Invalidate();
  return true;
}

bool QNPanelLayout::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= Count() || b >= Count()) return false;
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  Invalidate();
  return true;
}

void QNPanelLayout::Clear() {
  items_.clear();
  extent_ = {};
  Invalidate();
}

QNPanelItem* QNPanelLayout::Item(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

int QNPanelLayout::IndexOf(const QNPanelItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].get() == item) return i;
  return -1;
}

// Where items overlap, the lowest index wins.
int QNPanelLayout::HitTest(QNPoint point) const {
  for (int i = 0; i < Count(); ++i)
    if (QNRectContains(items_[static_cast<size_t>(i)]->Rect(), point)) return i;
  return -1;
}

void QNPanelLayout::Arrange(QNPoint /*origin*/) { extent_ = ItemsExtent(); }

QNRect QNPanelLayout::ItemsExtent() const {
  QNRect all;
  for (const auto& item : items_) all = QNRectUnion(all, item->Rect());
  // An empty union gets no margin, so a layout without items reports no extent to scroll.
  return QNRectIsEmpty(all) ? all : QNRectInflated(all, kExtentMargin);
}

void QNPanelLayout::Draw(QNPainter& painter) {
  for (const auto& item : items_) item->Draw(painter);
}

int QNPanelLayout::ClientWidth() const { return pane_ ? pane_->ClientSize().width : 0; }

void QNPanelLayout::Invalidate() {
  if (suspended_ > 0) {
    pending_ = true;
    return;
  }
  ++redraws_;
}

// Suspensions nest, and just the last resume acts. Three changes made while suspended add one to
// the redraw count, not three.
void QNPanelLayout::ResumeRedraw() {
  if (suspended_ == 0) return;
  if (--suspended_ == 0 && pending_) {
    pending_ = false;
    ++redraws_;
  }
}
