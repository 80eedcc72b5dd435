// SELECTION_NOT_EMPTY(T, c): the rows of T whose column c holds a value
// (neither null nor unavailable).
#include "table_eval.h"

QNSuccess QNVKSelectionNotEmpty(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.args.size() != 2) return eval.Fail("SELECTION_NOT_EMPTY takes a table and a column");
  QNString tn;
  const QNLSTable* t = eval.Table(*n.args[0], tn);
  if (!t) return eval.Failed();
  const QNLSColumn* c = eval.Column(*n.args[1], *t, tn);
  if (!c) return eval.Failed();
  const QNVKColumns all = QNVKColumnsOf(*t);
  std::vector<uint32_t> keep;
  for (size_t r = 0; r < t->RowCount(); ++r)
    if (c->HasValue(r)) keep.push_back(static_cast<uint32_t>(r));
  out = QNVKShape(all);
  QNVKEmitRows(*out, all, keep);
  return QNSuccess::Ok();
}
