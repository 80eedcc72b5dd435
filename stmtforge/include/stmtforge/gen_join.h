// _QNGenJoin: one record of the generator's join graph, standing for every
// universe join between one unordered pair of tables.
#pragma once

#include <cstdint>

#include "groundlib/object.h"

class _QNGenJoin : public QNObject {
 public:
  _QNGenJoin(int32_t firstTable, int32_t secondTable, int32_t shortcut)
      : first_(firstTable), second_(secondTable), shortcut_(shortcut) {}

  [[nodiscard]] int32_t GetFirstTable() const { return first_; }
  [[nodiscard]] int32_t GetSecondTable() const { return second_; }
  [[nodiscard]] bool IsSelfJoin() const { return first_ == second_; }
  [[nodiscard]] bool Touches(int32_t table) const { return first_ == table || second_ == table; }
  // The table at the other end; meaningful only when Touches(table).
  [[nodiscard]] int32_t Other(int32_t table) const { return first_ == table ? second_ : first_; }
  [[nodiscard]] bool Joins(int32_t a, int32_t b) const {
    return (first_ == a && second_ == b) || (first_ == b && second_ == a);
  }

  // 1: the path search may not use the record.
  [[nodiscard]] int32_t IsExcluded() const { return excluded_; }
  void SetExcluded(int32_t excluded) { excluded_ = excluded; }
  // 1 only while every universe join of the pair is a shortcut: an ordinary
  // join between the same tables keeps the record usable for paths.
  [[nodiscard]] int32_t IsShortcut() const { return shortcut_; }
  void SetShortcut(int32_t shortcut) { shortcut_ = shortcut; }

 private:
  int32_t first_;
  int32_t second_;
  int32_t excluded_ = 0;
  int32_t shortcut_;
};
