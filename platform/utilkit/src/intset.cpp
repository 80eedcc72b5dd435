// Archive forms of id sets and integer arrays.
#include "utilkit/intset.h"

// Stores a set or an array as a 32-bit count followed by its elements, and loads it into a local
// container that replaces the target only after the last element was read. A failed load therefore
// leaves the caller's contents as they were. Arrays keep their order and duplicates, while a set's
// elements must arrive strictly ascending.
QNIntArray QNIntSet::ToArray() const {
  QNIntArray out;
  for (int32_t id : ids_) out.Append(id);
  return out;
}

void QNIntSet::Write(QNArchive& ar) const {
  ar.WriteLong(static_cast<int32_t>(ids_.size()));
  for (int32_t id : ids_) ar.WriteLong(id);
}

bool QNIntSet::Read(QNArchive& ar) {
  uint32_t n = 0;
  // An id takes 4 bytes, so a count that the remaining stream cannot hold is refused before the
  // loop starts.
  if (!ar.ReadCount(n, 4)) return false;
  std::set<int32_t> ids;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    if (!ar.ReadLong(id)) return false;
    // The writer stores each id once, ascending: anything else is corrupt.
    if (!ids.empty() && id <= *ids.rbegin()) {
      ar.SetError(kQNArchiveBadValue);
      return false;
    }
    // The id is larger than all before it, so the end hint spares a tree search.
    ids.insert(ids.end(), id);
  }
  ids_ = std::move(ids);
  return true;
}

void QNWriteIntArray(QNArchive& ar, const QNArray<int32_t>& items) {
  ar.WriteLong(items.Count());
  for (int32_t v : items) ar.WriteLong(v);
}

void QNWriteShortArray(QNArchive& ar, const QNArray<int16_t>& items) {
  ar.WriteLong(items.Count());
  for (int16_t v : items) ar.WriteShort(v);
}

bool QNReadIntArray(QNArchive& ar, QNArray<int32_t>& out) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, 4)) return false;
  QNArray<int32_t> items;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t v = 0;
    if (!ar.ReadLong(v)) return false;
    items.Append(v);
  }
  out = std::move(items);
  return true;
}

bool QNReadShortArray(QNArchive& ar, QNArray<int16_t>& out) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, 2)) return false;
  QNArray<int16_t> items;
  for (uint32_t i = 0; i < n; ++i) {
    int16_t v = 0;
    if (!ar.ReadShort(v)) return false;
    items.Append(v);
  }
  out = std::move(items);
  return true;
}
