// SORT(T, 'A'|'D', T/c, ...): the rows of T ordered by the keys, ascending
// or descending each; a stable sort, so equal keys keep T's order.
#include <algorithm>
#include <numeric>

#include "table_eval.h"

QNSuccess QNVKSort(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.args.empty() || n.args.size() % 2 == 0) return eval.Fail("SORT takes a table and (order, column) pairs");
  QNString tn;
  const QNLSTable* t = eval.Table(*n.args[0], tn);
  if (!t) return eval.Failed();
  std::vector<std::pair<const QNLSColumn*, bool>> keys;  // (column, descending)
  for (size_t i = 1; i + 1 < n.args.size(); i += 2) {
    const QNVKNode& o = *n.args[i];
    if (o.kind != QNVKNode::Kind::String || (o.text != "A" && o.text != "D"))
      return eval.Fail("sort order 'A' or 'D' expected");
    const QNLSColumn* c = eval.Column(*n.args[i + 1], *t, tn);
    if (!c) return eval.Failed();
    keys.emplace_back(c, o.text == "D");
  }
  std::vector<uint32_t> order(t->RowCount());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (const auto& [c, desc] : keys) {
      const int r = c->CompareCells(a, *c, b);
      if (r != 0) return desc ? r > 0 : r < 0;
    }
    return false;
  });
  const QNVKColumns all = QNVKColumnsOf(*t);
  out = QNVKShape(all);
  QNVKEmitRows(*out, all, order);
  return QNSuccess::Ok();
}
