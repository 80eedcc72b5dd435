// The list, combo, edit, progress and picture models, and image lists.
#include "viewkit/controls.h"

#include <algorithm>

#include "viewkit/image_list.h"

// Holds the values behind item, edit, progress and picture controls and keeps them within their
// limits. Items, selection and text live in the control state shared with the dialog, while item
// data and the multiple-selection flags live in the model. Inserting, deleting or clearing items
// changes the shared state first and then calls a hook, where the list adjusts its flags and the
// combo its text. Both side arrays may be shorter than the item list; entries beyond their end
// read as 0 or unselected.
QNImageList::QNImageList(int32_t bitmapId, int32_t imageWidth)
    : bitmapId_(bitmapId),
      imageWidth_(imageWidth),
      valid_(bitmapId >= 1 && bitmapId <= kQNLargestBitmapId && imageWidth > 0) {}

// ---- items ----

int QNItemsControl::AddString(std::string_view text) { return InsertString(-1, text); }

int QNItemsControl::InsertString(int index, std::string_view text) {
  if (index < 0) index = Count();
  if (index > Count()) return -1;
  base_.items.Insert(index, QNString(text));
  // With 5 items and 2 data entries, inserting at 1 shifts the second entry, while inserting at 4
  // leaves the array alone because that item reads as 0 anyway.
  if (static_cast<size_t>(index) <= data_.size()) data_.insert(data_.begin() + index, 0);
  // Keeps the same item selected: with item 2 selected, an insert at 2 moves the selection to 3.
  // No selection (-1) is below every index and stays.
  if (base_.selection >= index) ++base_.selection;
  ItemInserted(index);
  return index;
}

bool QNItemsControl::DeleteString(int index) {
  if (index < 0 || index >= Count()) return false;
  base_.items.RemoveAt(index);
  if (static_cast<size_t>(index) < data_.size()) data_.erase(data_.begin() + index);
  if (base_.selection == index) base_.selection = -1;
  else if (base_.selection > index) --base_.selection;
  ItemDeleted(index);
  return true;
}

void QNItemsControl::ResetContent() {
  base_.items.Clear();
  base_.selection = -1;
  data_.clear();
  ItemsCleared();
}

QNString QNItemsControl::ItemText(int index) const {
  return index >= 0 && index < Count() ? base_.items.At(index) : QNString();
}

int QNItemsControl::FindExact(std::string_view text) const { return base_.items.IndexOfNoCase(text); }

bool QNItemsControl::SetCurSel(int index) {
  if (index < -1 || index >= Count()) return false;
  base_.selection = index;
  return true;
}

int QNItemsControl::CurSel() const {
  // Items set directly through the dialog state may have left the selection
  // behind; it never points past them.
  return base_.selection < Count() ? base_.selection : -1;
}

std::intptr_t QNItemsControl::ItemData(int index) const {
  if (index < 0 || index >= Count() || static_cast<size_t>(index) >= data_.size()) return 0;
  return data_[static_cast<size_t>(index)];
}

bool QNItemsControl::SetItemData(int index, std::intptr_t data) {
  if (index < 0 || index >= Count()) return false;
  if (data_.size() < static_cast<size_t>(Count())) data_.resize(static_cast<size_t>(Count()), 0);
  data_[static_cast<size_t>(index)] = data;
  return true;
}

int QNItemsControl::FindData(std::intptr_t data) const {
  // Items without stored data compare as 0, so a search for 0 finds the first of them.
  for (int i = 0; i < Count(); ++i)
    if (ItemData(i) == data) return i;
  return -1;
}

// ---- list box ----

void QNListControl::SetMultipleSelection(bool on) {
  // The mode must change before SetSel runs, because SetSel branches on it. Turning multiple
  // selection on carries the current item over as the first selected one.
  multiple_ = on;
  selected_.clear();
  if (on && CurSel() >= 0) SetSel(CurSel(), true);
}

bool QNListControl::SetSel(int index, bool on) {
  // With single selection, switching an item off succeeds only if it is the current one.
  if (!multiple_) return on ? SetCurSel(index) : (CurSel() == index && SetCurSel(-1));
  if (index < 0 || index >= Count()) return false;
  if (selected_.size() < static_cast<size_t>(Count())) selected_.resize(static_cast<size_t>(Count()), false);
  selected_[static_cast<size_t>(index)] = on;
  // Switching an item off leaves the caret where it was.
  if (on) base_.selection = index;
  return true;
}

bool QNListControl::IsSelected(int index) const {
  if (index < 0 || index >= Count()) return false;
  if (!multiple_) return CurSel() == index;
  return static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

QNIntArray QNListControl::SelectedItems() const {
  QNIntArray out;
  for (int i = 0; i < Count(); ++i)
    if (IsSelected(i)) out.Append(i);
  return out;
}

bool QNListControl::SetCurSel(int index) {
  if (!QNItemsControl::SetCurSel(index)) return false;
  // With multiple selection the caret moves and the selected set stays; -1
  // empties it.
  if (multiple_ && index < 0) selected_.clear();
  return true;
}

void QNListControl::ItemInserted(int index) {
  if (static_cast<size_t>(index) <= selected_.size())
    selected_.insert(selected_.begin() + index, false);
}

void QNListControl::ItemDeleted(int index) {
  if (static_cast<size_t>(index) < selected_.size()) selected_.erase(selected_.begin() + index);
}

// ---- combo box ----

bool QNComboControl::SetCurSel(int index) {
  if (!QNItemsControl::SetCurSel(index)) return false;
  base_.text = index >= 0 ? ItemText(index) : QNString();
  return true;
}

bool QNComboControl::SetText(std::string_view text) {
  const int match = FindExact(text);
  // A fixed combo takes only the text of an item, and shows the item's own spelling because the
  // match ignores case: "red" selects and shows "Red".
  if (!editable_) return match >= 0 && SetCurSel(match);
  // An editable combo keeps the text as typed, even when it matches an item in another case.
  base_.text = QNString(text);
  base_.selection = match;
  return true;
}

void QNComboControl::ItemDeleted(int /*index*/) {
  // The selection is already adjusted when this hook runs, so a negative one means no item is left
  // to back the text. An editable combo keeps what was typed.
  if (!editable_ && CurSel() < 0) base_.text = QNString();
}

void QNComboControl::ItemsCleared() {
  if (!editable_) base_.text = QNString();
}

// ---- edit ----

namespace {

// The byte length of the first `characters` UTF-8 characters of text.
size_t PrefixOfCharacters(std::string_view text, int characters) {
  // Each round takes one byte and then its continuation bytes (10xxxxxx), so a cut never splits a
  // valid character. Two characters of "aéb" answer 3 bytes.
  size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

void QNEditControl::SetText(std::string_view text) {
  if (limit_ > 0) text = text.substr(0, PrefixOfCharacters(text, limit_));
  base_.text = QNString(text);
}

void QNEditControl::SetLimit(int characters) {
  // 0 means no limit, and negative values become 0. A new limit also cuts the text already there.
  limit_ = std::max(characters, 0);
  if (limit_ > 0) SetText(base_.text.view());
}

// ---- progress ----

void QNProgressControl::SetRange(int32_t minimum, int32_t maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = std::clamp(position_, minimum_, maximum_);
}

void QNProgressControl::SetPosition(int32_t position) { position_ = std::clamp(position, minimum_, maximum_); }

void QNProgressControl::Offset(int32_t delta) {
  // Added in 64 bits, so a large delta stops at the end of the range instead of overflowing.
  const int64_t moved = static_cast<int64_t>(position_) + delta;
  position_ = static_cast<int32_t>(std::clamp<int64_t>(moved, minimum_, maximum_));
}

int QNProgressControl::Permille() const {
  constexpr int64_t kWhole = 1000;
  const int64_t span = static_cast<int64_t>(maximum_) - minimum_;
  // An empty range answers 0 rather than dividing by zero. For range 0..200 and position 50 the
  // result is 50 * 1000 / 200 = 250.
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(position_) - minimum_) * kWhole / span);
}

// ---- picture ----

bool QNPictureControl::SetPicture(int32_t pictureId) {
  if (pictureId < 0 || pictureId > kQNLargestBitmapId) return false;
  // A picture and an image from a list exclude each other: setting one clears the other, and a
  // refused call changes neither.
  pictureId_ = pictureId;
  imageBitmap_ = 0;
  imageWidth_ = 0;
  imageIndex_ = -1;
  return true;
}

bool QNPictureControl::SetImage(const QNImageList& images, int index) {
  if (!images.IsValid() || index < 0) return false;
  pictureId_ = 0;
  imageBitmap_ = images.BitmapId();
  imageWidth_ = images.ImageWidth();
  imageIndex_ = index;
  return true;
}
