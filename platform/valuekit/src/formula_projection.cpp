// PROJECTION(T, T/c, ... [, "NO_AGGREGATION"]): the distinct rows of the
// given columns, or of every column when none is given.
#include "table_eval.h"

QNSuccess QNVKProjection(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.args.empty()) return eval.Fail("PROJECTION needs a table");
  QNString tn;
  const QNLSTable* t = eval.Table(*n.args[0], tn);
  if (!t) return eval.Failed();
  QNVKColumns cols;
  for (size_t i = 1; i < n.args.size(); ++i) {
    const QNVKNode& a = *n.args[i];
    if (a.kind == QNVKNode::Kind::String) {
      // The option is accepted last only; rows are distinct either way.
      if (a.text == "NO_AGGREGATION" && i + 1 == n.args.size()) continue;
      return eval.Fail("unknown PROJECTION option " + a.text);
    }
    const QNLSColumn* c = eval.Column(a, *t, tn);
    if (!c) return eval.Failed();
    cols.push_back(c);
  }
  if (cols.empty()) cols = QNVKColumnsOf(*t);
  out = QNVKShape(cols);
  QNVKEmitRows(*out, cols, QNVKDistinctRows(cols, t->RowCount()));
  return QNSuccess::Ok();
}
