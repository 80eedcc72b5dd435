// JOIN(A, B, 'l', 'r', A/a, B/b, "=", ...): the rows of A and B whose paired
// columns are equal. "+" for a side keeps its rows without a match, the other
// side's columns null; a row of B alone gives A's key columns B's key values.
// A row with an empty key cell never matches. Output: every column of A, then
// the columns of B that are not join keys; rows in A's order, each A row's
// matches in B's order, then B's unmatched rows.
#include <algorithm>
#include <unordered_map>

#include "table_eval.h"

namespace {

constexpr size_t kTablesAndMarks = 4;  // A, B and the two outer marks
constexpr size_t kKeyTriple = 3;       // column of A, column of B, "="
constexpr int64_t kNoRow = -1;

bool HasEmptyKey(const QNVKColumns& keys, size_t row) {
  return std::any_of(keys.begin(), keys.end(), [row](const QNLSColumn* c) { return !c->HasValue(row); });
}

}  // namespace

QNSuccess QNVKJoin(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.args.size() < kTablesAndMarks) return eval.Fail("JOIN takes two tables and two outer marks");
  QNString an, bn;
  const QNLSTable* a = eval.Table(*n.args[0], an);
  const QNLSTable* b = a ? eval.Table(*n.args[1], bn) : nullptr;
  if (!b) return eval.Failed();
  bool outer[2] = {false, false};
  for (size_t s = 0; s < 2; ++s) {
    const QNVKNode& m = *n.args[2 + s];
    if (m.kind != QNVKNode::Kind::String || (m.text != "+" && m.text != "-"))
      return eval.Fail("JOIN outer mark '+' or '-' expected");
    outer[s] = m.text == "+";
  }
  if ((n.args.size() - kTablesAndMarks) % kKeyTriple != 0 || n.args.size() == kTablesAndMarks)
    return eval.Fail("JOIN takes (column, column, \"=\") triples");
  QNVKColumns ka, kb;
  for (size_t i = kTablesAndMarks; i < n.args.size(); i += kKeyTriple) {
    const QNLSColumn* x = eval.Column(*n.args[i], *a, an);
    const QNLSColumn* y = x ? eval.Column(*n.args[i + 1], *b, bn) : nullptr;
    if (!y) return eval.Failed();
    const QNVKNode& op = *n.args[i + 2];
    if (op.kind != QNVKNode::Kind::String || op.text != "=") return eval.Fail("JOIN compares with \"=\" only");
    ka.push_back(x);
    kb.push_back(y);
  }
  // B's keys in the types of A's, so that hashing and equality agree.
  const std::unique_ptr<QNLSTable> bk = QNVKConformed(ka, kb, b->RowCount());
  const QNVKColumns ckb = QNVKColumnsOf(*bk);
  const QNVKColumns colsA = QNVKColumnsOf(*a);
  QNVKColumns restB;
  for (size_t i = 0; i < b->ColumnCount(); ++i)
    if (std::find(kb.begin(), kb.end(), b->Column(i)) == kb.end()) restB.push_back(b->Column(i));
  QNVKColumns shape = colsA;
  shape.insert(shape.end(), restB.begin(), restB.end());
  out = QNVKShape(shape);

  std::unordered_multimap<size_t, uint32_t> index;
  index.reserve(b->RowCount());
  for (size_t r = 0; r < b->RowCount(); ++r)
    if (!HasEmptyKey(ckb, r)) index.emplace(QNVKRowHash(ckb, r), static_cast<uint32_t>(r));
  std::vector<char> matchedB(b->RowCount(), 0);
  const size_t nA = colsA.size();
  auto emit = [&](int64_t ra, int64_t rb) {
    for (size_t c = 0; c < out->ColumnCount(); ++c) {
      QNLSColumn& dst = *out->Column(c);
      if (c < nA) {
        if (ra != kNoRow) { dst.AppendFrom(*colsA[c], static_cast<size_t>(ra)); continue; }
        const auto k = std::find(ka.begin(), ka.end(), colsA[c]);
        if (k != ka.end()) dst.AppendFrom(*kb[static_cast<size_t>(k - ka.begin())], static_cast<size_t>(rb));
        else dst.AppendState(kQNLSCellNull);
      } else if (rb != kNoRow) {
        dst.AppendFrom(*restB[c - nA], static_cast<size_t>(rb));
      } else {
        dst.AppendState(kQNLSCellNull);
      }
    }
  };
  for (size_t ra = 0; ra < a->RowCount(); ++ra) {
    bool any = false;
    if (!HasEmptyKey(ka, ra)) {
      auto [lo, hi] = index.equal_range(QNVKRowHash(ka, ra));
      std::vector<uint32_t> hits;
      for (auto it = lo; it != hi; ++it)
        if (QNVKRowsEqual(ka, ra, ckb, it->second)) hits.push_back(it->second);
      std::sort(hits.begin(), hits.end());
      for (uint32_t rb : hits) {
        emit(static_cast<int64_t>(ra), rb);
        matchedB[rb] = 1;
        any = true;
      }
    }
    if (!any && outer[0]) emit(static_cast<int64_t>(ra), kNoRow);
  }
  if (outer[1])
    for (size_t rb = 0; rb < b->RowCount(); ++rb)
      if (!matchedB[rb]) emit(kNoRow, static_cast<int64_t>(rb));
  // The columns were filled one by one; the table takes their common row count.
  return out->SyncRowCount();
}
