// The owning object array: ownership, deep copy and its archive form.
#include "utilkit/obarray.h"

#include <algorithm>

// Keeps objects in a vector of owning pointers and copies, stores and loads them through their own
// virtual methods. Append and Insert drop null items and Detach closes the gap it makes, so Clone
// and Write can dereference each slot unchecked. Clone and Read build their result aside, so a
// failure halfway leaves this array untouched.
QN_IMPLEMENT_CLASS(QNObArray, QNObject::classQNObject)

QNObject* QNObArray::At(int i) const {
  return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

void QNObArray::Append(std::unique_ptr<QNObject> item) {
  if (item) items_.push_back(std::move(item));
}

void QNObArray::Insert(int i, std::unique_ptr<QNObject> item) {
  if (!item) return;
  // An index out of range is moved to the nearest end: -5 inserts at the front, a too large one
  // appends.
  i = std::clamp(i, 0, Count());
  items_.insert(items_.begin() + i, std::move(item));
}

bool QNObArray::RemoveAt(int i) {
  if (i < 0 || i >= Count()) return false;
  items_.erase(items_.begin() + i);
  return true;
}

std::unique_ptr<QNObject> QNObArray::Detach(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  // Ownership leaves the slot before it is erased; erasing first would destroy the object.
  std::unique_ptr<QNObject> item = std::move(items_[static_cast<size_t>(i)]);
  items_.erase(items_.begin() + i);
  return item;
}

int QNObArray::IndexOf(const QNObject* item) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].get() == item) return i;
  return -1;
}

QNObject* QNObArray::Clone() const {
  // The virtual CreateEmpty picks the class of the copy, so a derived array clones to its own
  // type.
  std::unique_ptr<QNObArray> copy(CreateEmpty());
  if (!copy) return nullptr;
  for (const auto& item : items_) {
    std::unique_ptr<QNObject> c(item->Clone());
    // Returning here frees the partial copy and the items cloned so far.
    if (!c) return nullptr;
    copy->items_.push_back(std::move(c));
  }
  return copy.release();
}

QNSuccess QNObArray::Write(QNArchive& ar) const {
  ar.WriteLong(Count());
  for (const auto& item : items_) {
    QNSuccess s = QNWriteObject(ar, *item);
    if (s.IsFailure()) return s;
  }
  return ar.Status();
}

QNSuccess QNObArray::Read(QNArchive& ar) {
  uint32_t n = 0;
  // An item takes at least its class name's length field.
  if (!ar.ReadCount(n, 4)) return ar.Status();
  std::vector<std::unique_ptr<QNObject>> items;
  for (uint32_t i = 0; i < n; ++i) {
    std::unique_ptr<QNObject> item;
    QNSuccess s = QNReadObject(ar, ItemClass(), item);
    // A read that succeeds without yielding an object is also a failure, which keeps null out of
    // the array.
    if (s.IsFailure() || !item) return s.IsFailure() ? s : QNSuccess::Fail(kQNArchiveUnknownClass);
    items.push_back(std::move(item));
  }
  items_ = std::move(items);
  return ar.Status();
}
