// The tab bar's model: labels and selection in the control's state, images
// and data beside them.
#include "viewkit/tab_control.h"

// Models a tab bar with labels and selection in base_ and images and data in extras_, matched by
// index. The extras may be shorter than the label list: readers then answer -1 or 0, and writers
// resize first. Inserting and deleting also shift the selection so that it stays on the same tab,
// and an insert index of -1 appends.
int QNTabControl::InsertItem(int index, std::string_view text, int image, std::intptr_t data) {
  const int count = Count();
  if (index == -1) index = count;
  if (index < 0 || index > count || image < -1) return -1;
  base_.items.Insert(index, QNString(text));
  // Pads to the count from before the insert, so that begin() + index is a valid place even when
  // extras_ lagged behind.
  extras_.resize(static_cast<size_t>(count));
  extras_.insert(extras_.begin() + index, Extra{image, data});
  // With tab 2 selected, an insert at 1 moves the selection to 3; no selection (-1) stays as it
  // is.
  if (base_.selection >= index) ++base_.selection;
  return index;
}

bool QNTabControl::DeleteItem(int index) {
  if (!IsIndex(index)) return false;
  base_.items.RemoveAt(index);
  // The label is already gone, so one is added to get the old count: three labels left means four
  // extras before the erase.
  extras_.resize(static_cast<size_t>(Count()) + 1);
  extras_.erase(extras_.begin() + index);
  if (base_.selection == index) base_.selection = -1;
  else if (base_.selection > index) --base_.selection;
  return true;
}

void QNTabControl::DeleteAllItems() {
  base_.items.Clear();
  extras_.clear();
  base_.selection = -1;
}

QNString QNTabControl::ItemText(int index) const { return IsIndex(index) ? base_.items.At(index) : QNString(); }

bool QNTabControl::SetItemText(int index, std::string_view text) {
  if (!IsIndex(index)) return false;
  base_.items.At(index) = QNString(text);
  return true;
}

int QNTabControl::ItemImage(int index) const {
  if (!IsIndex(index) || static_cast<size_t>(index) >= extras_.size()) return -1;
  return extras_[static_cast<size_t>(index)].image;
}

bool QNTabControl::SetItemImage(int index, int image) {
  // Without a valid image list even -1 is refused.
  if (!IsIndex(index) || image < -1 || !images_ || !images_->IsValid()) return false;
  extras_.resize(static_cast<size_t>(Count()));
  extras_[static_cast<size_t>(index)].image = image;
  return true;
}

std::intptr_t QNTabControl::ItemData(int index) const {
  if (!IsIndex(index) || static_cast<size_t>(index) >= extras_.size()) return 0;
  return extras_[static_cast<size_t>(index)].data;
}

bool QNTabControl::SetItemData(int index, std::intptr_t data) {
  if (!IsIndex(index)) return false;
  extras_.resize(static_cast<size_t>(Count()));
  extras_[static_cast<size_t>(index)].data = data;
  return true;
}

int QNTabControl::FindData(std::intptr_t data) const {
  // The lowest index wins. A tab without an extra reads as data 0, so a search for 0 can find it.
  for (int i = 0; i < Count(); ++i)
    if (ItemData(i) == data) return i;
  return -1;
}

bool QNTabControl::SetCurSel(int index) {
  if (index != -1 && !IsIndex(index)) return false;
  base_.selection = index;
  return true;
}

// A stored selection that no longer names a tab reads as none.
int QNTabControl::CurSel() const { return IsIndex(base_.selection) ? base_.selection : -1; }
