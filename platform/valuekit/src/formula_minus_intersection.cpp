// MINUS(A, B, A/a, B/b, ...) and INTERSECTION(...): the distinct rows of A's
// paired columns that B does not hold, or does hold; named after A's columns.
#include <unordered_map>

#include "table_eval.h"

QNSuccess QNVKMinusOrIntersection(QNVKTableEval& eval, const QNVKNode& n, const QNString& f, bool keepFound,
                                  std::unique_ptr<QNLSTable>& out) {
  QNVKPairedTables in;
  if (QNSuccess s = QNVKPairTables(eval, n, f, in); s.IsFailure()) return s;
  out = QNVKShape(in.columnsA);
  const QNLSTable& b = *in.conformedB;
  std::unordered_multimap<size_t, uint32_t> inB;
  inB.reserve(b.RowCount());
  for (size_t r = 0; r < b.RowCount(); ++r) inB.emplace(QNVKRowHash(in.columnsB, r), static_cast<uint32_t>(r));
  std::vector<uint32_t> keep;
  for (uint32_t r : QNVKDistinctRows(in.columnsA, in.a->RowCount())) {
    auto [lo, hi] = inB.equal_range(QNVKRowHash(in.columnsA, r));
    bool found = false;
    for (auto it = lo; it != hi && !found; ++it) found = QNVKRowsEqual(in.columnsA, r, in.columnsB, it->second);
    if (found == keepFound) keep.push_back(r);
  }
  QNVKEmitRows(*out, in.columnsA, keep);
  return QNSuccess::Ok();
}
