// QNIntSet: a set of 32-bit ids (a map used as a set), visited in ascending
// order; and the archive forms of id sets and integer arrays.
//
// Archive forms (little-endian):
//   | value           | layout                                              |
//   |-----------------|-----------------------------------------------------|
//   | QNIntSet        | count (long), then each id (long), ascending, once  |
//   | QNArray<int32>  | count (long), then each item (long), in order       |
//   | QNArray<int16>  | count (long), then each item (short), in order      |
// Readers refuse a count the stream cannot hold and, for a set, a repeated or
// unordered id (kQNArchiveBadValue); on failure the target is unchanged.
//
// Integer arrays, id lists and text-to-id maps are groundlib's QNArray,
// QNIntList and QNStringMap<int32_t> (QNTextIdMap below).
#pragma once

#include <cstdint>
#include <set>

#include "groundlib/archive.h"
#include "groundlib/collections.h"

using QNTextIdMap = QNStringMap<int32_t>;

class QNIntSet {
 public:
  QNIntSet() = default;
  QNIntSet(std::initializer_list<int32_t> ids) : ids_(ids) {}

  // True when the id was not there yet.
  bool Add(int32_t id) { return ids_.insert(id).second; }
  bool Remove(int32_t id) { return ids_.erase(id) != 0; }
  [[nodiscard]] bool Contains(int32_t id) const { return ids_.count(id) != 0; }
  [[nodiscard]] int Count() const { return static_cast<int>(ids_.size()); }
  [[nodiscard]] bool IsEmpty() const { return ids_.empty(); }
  void Clear() { ids_.clear(); }
  // Adds every id of `other`.
  void AddAll(const QNIntSet& other) { ids_.insert(other.ids_.begin(), other.ids_.end()); }
  // The ids in ascending order.
  [[nodiscard]] QNIntArray ToArray() const;

  auto begin() const { return ids_.begin(); }
  auto end() const { return ids_.end(); }
  bool operator==(const QNIntSet&) const = default;

  void Write(QNArchive& ar) const;
  bool Read(QNArchive& ar);

 private:
  std::set<int32_t> ids_;
};

void QNWriteIntArray(QNArchive& ar, const QNArray<int32_t>& items);
void QNWriteShortArray(QNArchive& ar, const QNArray<int16_t>& items);
bool QNReadIntArray(QNArchive& ar, QNArray<int32_t>& out);
bool QNReadShortArray(QNArchive& ar, QNArray<int16_t>& out);
