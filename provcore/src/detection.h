// Hierarchy detection: finds drill paths among a data provider's dimension
// columns from the data itself and adds them to its user dimensions. A
// column B is a parent of a column A when the distinct (A, B) pairs differ
// from the distinct A values by less than 10 percent, and B has more than
// one value. Chains of parents become user dimensions, coarsest level first.
//
// The distinct counts are computed by the local database through the
// temporary variable "__countDistinct" (third spec value 0: freed when
// released, never saved). Counts are taken over each candidate's own table,
// and pairs only between candidates of one table. Column ids: a column that
// comes from a universe object keeps that object's id; every other column
// gets -(position + 1), so that the dimensions refer to each column by an id
// of its own. A path whose columns an existing dimension already lists, in
// the same order, adds nothing.
//
// The path search is bounded (kQNDPMaxPathSteps), so that a contrived mark
// pattern cannot make it run without end.
//
// Error channel: QNSuccess; a refused name carries valuekit's kQNVKBadName,
// the local database's failures their own codes, a search stopped at its
// bound kQNDPPathSearchBounded (the dimensions found until then are kept).
#pragma once

#include <cstdint>
#include <vector>

#include "fieldset/userdim.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/interfaces.h"
#include "provcore/column_list.h"

inline constexpr const char kQNDPCountDistinctName[] = "__countDistinct";
inline constexpr const char kQNDPCountDistinctAttribute[] = "projection";
// A candidate is a parent when the relative difference is below this percentage.
inline constexpr uint64_t kQNDPParentPercent = 10;
inline constexpr uint32_t kQNDPMaxPathSteps = 1u << 16;
inline constexpr uint16_t kQNDPPathSearchBounded = 2400;

// The distinct values of table/first (and second, when not null) as the
// local database counts them.
QNSuccess QNDPCountDistinct(QNLDBOwner& owner, const QNString& table, const QNString& first, const QNString* second,
                            uint32_t& count);

// Whether a candidate of `parentCount` distinct values, forming `pairCount`
// distinct pairs with a candidate of `childCount` values, is its parent:
// |pairs - child| * 100 / max(pairs, child) below 10 percent (64-bit, so that
// large counts cannot wrap), and the parent has not exactly one value.
[[nodiscard]] bool QNDPIsParent(uint32_t childCount, uint32_t pairCount, uint32_t parentCount);

// The counts of n candidates: the diagonal the distinct values of each, the
// entry (i, j) the distinct pairs, known only for candidates of one table.
class QNDPCountTable {
 public:
  explicit QNDPCountTable(size_t n) : n_(n), counts_(n * n, 0), known_(n * n, 0) {}
  [[nodiscard]] size_t Size() const { return n_; }
  void Set(size_t i, size_t j, uint32_t count) {
    counts_[i * n_ + j] = counts_[j * n_ + i] = count;
    known_[i * n_ + j] = known_[j * n_ + i] = 1;
  }
  [[nodiscard]] uint32_t Get(size_t i, size_t j) const { return counts_[i * n_ + j]; }
  [[nodiscard]] bool Known(size_t i, size_t j) const { return known_[i * n_ + j] != 0; }

 private:
  size_t n_;
  std::vector<uint32_t> counts_;
  std::vector<uint8_t> known_;
};

// The drill paths the counts give, each from its finest candidate to its
// coarsest (candidate indexes). Candidates are ordered by
// QNCompareCountEntries (provcore/dataprovider_impl.h). `bounded` is set when the search stopped
// at kQNDPMaxPathSteps.
[[nodiscard]] std::vector<std::vector<size_t>> QNDPFindHierarchyPaths(const QNDPCountTable& counts, bool& bounded);

// Detects the hierarchies of the columns and adds them to `dimensions`.
// The columns' universe object ids are set only once every count was taken;
// a refused name or a failed count changes nothing.
QNSuccess QNDPDetectHierarchies(QNLDBOwner& owner, QNDPColumnList& columns, QNUserDimensionAccessor& dimensions);
