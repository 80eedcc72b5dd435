// SELECTION(T, cond): the rows of T where cond holds. A condition is
// NOT(x), AND(x, ...), OR(x, ...) or IS_EMPTY(T/c[]), evaluated per row.
#include "table_eval.h"

namespace {

// Filters a table by a condition tree that is walked again for each row. QNVKSelection resolves
// the table once, then calls Condition row by row; Condition recurses through NOT, AND and OR down
// to IS_EMPTY, which reads one cell. A failure ends the walk at once, and result counts only when
// the returned status is a success.
QNSuccess Condition(QNVKTableEval& eval, const QNVKNode& n, const QNLSTable& t, const QNString& tn, size_t row,
                    bool& result) {
  if (n.kind != QNVKNode::Kind::Call) return eval.Fail("condition expected");
  const QNString f = n.text.Upper();
  if (f == "NOT") {
    if (n.args.size() != 1) return eval.Fail("NOT takes one condition");
    bool r = false;
    QNSuccess s = Condition(eval, *n.args[0], t, tn, row, r);
    result = !r;
    return s;
  }
  if (f == "AND" || f == "OR") {
    if (n.args.empty()) return eval.Fail(f + " needs conditions");
    const bool isAnd = f == "AND";
    result = isAnd;
    // There is no short cut once the result is settled: each operand is still evaluated, so a
    // malformed one fails the formula even after a false in AND.
    for (const auto& a : n.args) {
      bool r = false;
      QNSuccess s = Condition(eval, *a, t, tn, row, r);
      if (s.IsFailure()) return s;
      if (isAnd) result = result && r;
      else result = result || r;
    }
    return QNSuccess::Ok();
  }
  if (f == "IS_EMPTY") {
    if (n.args.size() != 1) return eval.Fail("IS_EMPTY takes one column");
    const QNVKNode& a = *n.args[0];
    // T/c and T/c[] both pass; an index expression is refused here because eval.Column does not
    // look at the index.
    if (a.kind == QNVKNode::Kind::Path && a.index == QNVKNode::Index::Expression)
      return eval.Fail("IS_EMPTY takes the current cell of a column");
    const QNLSColumn* c = eval.Column(a, t, tn);
    if (!c) return eval.Failed();
    result = !c->HasValue(row);
    return QNSuccess::Ok();
  }
  return eval.Fail("unknown condition " + n.text);
}

}  // namespace

QNSuccess QNVKSelection(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.args.size() != 2) return eval.Fail("SELECTION takes a table and a condition");
  QNString tn;
  const QNLSTable* t = eval.Table(*n.args[0], tn);
  if (!t) return eval.Failed();
  const QNVKColumns all = QNVKColumnsOf(*t);
  std::vector<uint32_t> keep;
  for (size_t r = 0; r < t->RowCount(); ++r) {
    bool ok = false;
    QNSuccess s = Condition(eval, *n.args[1], *t, tn, r, ok);
    if (s.IsFailure()) return s;
    if (ok) keep.push_back(static_cast<uint32_t>(r));
  }
  out = QNVKShape(all);
  QNVKEmitRows(*out, all, keep);
  return QNSuccess::Ok();
}
