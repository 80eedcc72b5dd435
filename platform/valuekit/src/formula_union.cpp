// UNION(A, B, A/a, B/b, ...): the distinct rows of the paired columns of A
// and of B together, A's first, named after A's columns.
#include "table_eval.h"

QNSuccess QNVKUnion(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  QNVKPairedTables in;
  if (QNSuccess s = QNVKPairTables(eval, n, "UNION", in); s.IsFailure()) return s;
  out = QNVKShape(in.columnsA);
  // Distinct over the combined rows, so a row of B equal to one of A is dropped.
  const std::unique_ptr<QNLSTable> both = QNVKWorkTable(in.columnsA);
  for (size_t r = 0; r < in.a->RowCount(); ++r) both->AppendRowFrom(in.columnsA, r);
  for (size_t r = 0; r < in.conformedB->RowCount(); ++r) both->AppendRowFrom(in.columnsB, r);
  const QNVKColumns cboth = QNVKColumnsOf(*both);
  QNVKEmitRows(*out, cboth, QNVKDistinctRows(cboth, both->RowCount()));
  return QNSuccess::Ok();
}
