// Table formulas: projection, selections, sort and the four combinations,
// each in one pass over the rows with hash tables for distinct rows and joins.
#include "valuekit/tableformulas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {
using Cols = std::vector<const QNLSColumn*>;

struct Eval {
  QNVKTableSource& source;
  QNString error;
  std::vector<std::unique_ptr<QNLSTable>> temporaries;  // tables of nested formulas

  QNSuccess Fail(const QNString& why, uint16_t code = kQNVKEvalError) {
    if (error.IsEmpty()) error = why;
    return QNSuccess::Fail(code);
  }

  // A table argument: a name or a nested formula.
  const QNLSTable* Table(const QNVKNode& n, QNString& name) {
    if (n.kind == QNVKNode::Kind::Name) {
      name = n.text;
      const QNLSTable* t = source.FindTable(n.text.view());
      if (!t) (void)Fail("unknown table " + n.text, kQNVKUnknownTable);
      return t;
    }
    if (n.kind == QNVKNode::Kind::Call) {
      std::unique_ptr<QNLSTable> t;
      if (Run(n, t).IsFailure()) return nullptr;
      name = QNString();
      temporaries.push_back(std::move(t));
      return temporaries.back().get();
    }
    (void)Fail("table expected");
    return nullptr;
  }

  // A column argument of `t`: a path whose table part names t (or anything when t is nested).
  const QNLSColumn* Column(const QNVKNode& n, const QNLSTable& t, const QNString& tableName) {
    QNString col;
    if (n.kind == QNVKNode::Kind::Path) {
      if (!tableName.IsEmpty() && n.table != tableName) {
        (void)Fail("column " + n.table + "/" + n.column + " is not of table " + tableName);
        return nullptr;
      }
      col = n.column;
    } else if (n.kind == QNVKNode::Kind::Name) {
      col = n.text;
    } else {
      (void)Fail("column expected");
      return nullptr;
    }
    const int i = t.FindColumn(col.view());
    if (i < 0) {
      (void)Fail("unknown column " + col);
      return nullptr;
    }
    return t.Column(static_cast<size_t>(i));
  }

  static std::unique_ptr<QNLSTable> Shape(const Cols& cols) {
    auto out = std::make_unique<QNLSTable>();
    for (const QNLSColumn* c : cols) {
      QNString name = c->Name();
      for (int k = 2; out->FindColumn(name.view()) >= 0; ++k) name = c->Name() + QNString::Format("#%d", k);
      QNLSColumn* nc = nullptr;
      (void)out->AddColumn(name, c->Type(), &nc);
      nc->hidden = c->hidden;
    }
    return out;
  }

  static size_t RowHash(const Cols& cols, size_t row) {
    size_t h = 0xcbf29ce484222325ull;
    for (const QNLSColumn* c : cols) h = (h ^ c->HashCell(row)) * 0x100000001b3ull;
    return h;
  }
  static bool RowsEqual(const Cols& a, size_t ra, const Cols& b, size_t rb) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!a[i]->CellEquals(ra, *b[i], rb)) return false;
    return true;
  }

  // Distinct rows of `cols` (first occurrence kept, in order), with an
  // open-addressing table of (hash, row) so that no row allocates.
  static std::vector<uint32_t> Distinct(const Cols& cols, size_t rows) {
    size_t cap = 16;
    while (cap < rows * 2) cap <<= 1;
    std::vector<std::pair<size_t, uint32_t>> slots(cap, {0, UINT32_MAX});
    std::vector<uint32_t> keep;
    for (size_t r = 0; r < rows; ++r) {
      const size_t h = RowHash(cols, r);
      for (size_t i = h & (cap - 1);; i = (i + 1) & (cap - 1)) {
        auto& slot = slots[i];
        if (slot.second == UINT32_MAX) {
          slot = {h, static_cast<uint32_t>(r)};
          keep.push_back(static_cast<uint32_t>(r));
          break;
        }
        if (slot.first == h && RowsEqual(cols, slot.second, cols, r)) break;
      }
    }
    return keep;
  }

  static void Emit(QNLSTable& out, const Cols& cols, const std::vector<uint32_t>& rows) {
    for (size_t c = 0; c < out.ColumnCount(); ++c) out.Column(c)->Reserve(rows.size());
    for (uint32_t r : rows) out.AppendRowFrom(cols, r);
  }

  QNSuccess Projection(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.args.empty()) return Fail("PROJECTION needs a table");
    QNString tn;
    const QNLSTable* t = Table(*n.args[0], tn);
    if (!t) return QNSuccess::Fail(kQNVKEvalError);
    Cols cols;
    for (size_t i = 1; i < n.args.size(); ++i) {
      const QNVKNode& a = *n.args[i];
      if (a.kind == QNVKNode::Kind::String) {
        if (a.text == "NO_AGGREGATION" && i + 1 == n.args.size()) continue;
        return Fail("unknown PROJECTION option " + a.text);
      }
      const QNLSColumn* c = Column(a, *t, tn);
      if (!c) return QNSuccess::Fail(kQNVKEvalError);
      cols.push_back(c);
    }
    if (cols.empty())
      for (size_t c = 0; c < t->ColumnCount(); ++c) cols.push_back(t->Column(c));
    out = Shape(cols);
    Emit(*out, cols, Distinct(cols, t->RowCount()));
    return QNSuccess::Ok();
  }

  // Condition of SELECTION on one row.
  QNSuccess Condition(const QNVKNode& n, const QNLSTable& t, const QNString& tn, size_t row, bool& result) {
    if (n.kind != QNVKNode::Kind::Call) return Fail("condition expected");
    const QNString f = n.text.Upper();
    if (f == "NOT") {
      if (n.args.size() != 1) return Fail("NOT takes one condition");
      bool r = false;
      QNSuccess s = Condition(*n.args[0], t, tn, row, r);
      result = !r;
      return s;
    }
    if (f == "AND" || f == "OR") {
      if (n.args.empty()) return Fail(f + " needs conditions");
      const bool isAnd = f == "AND";
      result = isAnd;
      for (const auto& a : n.args) {
        bool r = false;
        QNSuccess s = Condition(*a, t, tn, row, r);
        if (s.IsFailure()) return s;
        if (isAnd) result = result && r;
        else result = result || r;
      }
      return QNSuccess::Ok();
    }
    if (f == "IS_EMPTY") {
      if (n.args.size() != 1) return Fail("IS_EMPTY takes one column");
      const QNVKNode& a = *n.args[0];
      if (a.kind == QNVKNode::Kind::Path && a.index == QNVKNode::Index::Expression)
        return Fail("IS_EMPTY takes the current cell of a column");
      const QNLSColumn* c = Column(a, t, tn);
      if (!c) return QNSuccess::Fail(kQNVKEvalError);
      result = !c->HasValue(row);
      return QNSuccess::Ok();
    }
    return Fail("unknown condition " + n.text);
  }

  QNSuccess Selection(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.args.size() != 2) return Fail("SELECTION takes a table and a condition");
    QNString tn;
    const QNLSTable* t = Table(*n.args[0], tn);
    if (!t) return QNSuccess::Fail(kQNVKEvalError);
    Cols all;
    for (size_t c = 0; c < t->ColumnCount(); ++c) all.push_back(t->Column(c));
    std::vector<uint32_t> keep;
    for (size_t r = 0; r < t->RowCount(); ++r) {
      bool ok = false;
      QNSuccess s = Condition(*n.args[1], *t, tn, r, ok);
      if (s.IsFailure()) return s;
      if (ok) keep.push_back(static_cast<uint32_t>(r));
    }
    out = Shape(all);
    Emit(*out, all, keep);
    return QNSuccess::Ok();
  }

  QNSuccess SelectionNotEmpty(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.args.size() != 2) return Fail("SELECTION_NOT_EMPTY takes a table and a column");
    QNString tn;
    const QNLSTable* t = Table(*n.args[0], tn);
    if (!t) return QNSuccess::Fail(kQNVKEvalError);
    const QNLSColumn* c = Column(*n.args[1], *t, tn);
    if (!c) return QNSuccess::Fail(kQNVKEvalError);
    Cols all;
    for (size_t i = 0; i < t->ColumnCount(); ++i) all.push_back(t->Column(i));
    std::vector<uint32_t> keep;
    for (size_t r = 0; r < t->RowCount(); ++r)
      if (c->HasValue(r)) keep.push_back(static_cast<uint32_t>(r));
    out = Shape(all);
    Emit(*out, all, keep);
    return QNSuccess::Ok();
  }

  QNSuccess Sort(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.args.empty() || n.args.size() % 2 == 0) return Fail("SORT takes a table and (order, column) pairs");
    QNString tn;
    const QNLSTable* t = Table(*n.args[0], tn);
    if (!t) return QNSuccess::Fail(kQNVKEvalError);
    std::vector<std::pair<const QNLSColumn*, bool>> keys;
    for (size_t i = 1; i + 1 < n.args.size(); i += 2) {
      const QNVKNode& o = *n.args[i];
      if (o.kind != QNVKNode::Kind::String || (o.text != "A" && o.text != "D"))
        return Fail("sort order 'A' or 'D' expected");
      const QNLSColumn* c = Column(*n.args[i + 1], *t, tn);
      if (!c) return QNSuccess::Fail(kQNVKEvalError);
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
    Cols all;
    for (size_t i = 0; i < t->ColumnCount(); ++i) all.push_back(t->Column(i));
    out = Shape(all);
    Emit(*out, all, order);
    return QNSuccess::Ok();
  }

  // Columns of B converted into the types of the paired columns of A, so
  // that hashing and equality agree across the two tables.
  static std::unique_ptr<QNLSTable> Conformed(const Cols& like, const Cols& from, size_t rows) {
    auto t = std::make_unique<QNLSTable>();
    for (size_t i = 0; i < like.size(); ++i) (void)t->AddColumn(QNString::Format("c%u", static_cast<unsigned>(i)), like[i]->Type());
    for (size_t c = 0; c < t->ColumnCount(); ++c) t->Column(c)->Reserve(rows);
    for (size_t r = 0; r < rows; ++r) t->AppendRowFrom(from, r);
    return t;
  }
  static Cols ColumnsOf(const QNLSTable& t) {
    Cols c;
    for (size_t i = 0; i < t.ColumnCount(); ++i) c.push_back(t.Column(i));
    return c;
  }

  QNSuccess PairedColumns(const QNVKNode& n, size_t first, const QNLSTable& a, const QNString& an,
                          const QNLSTable& b, const QNString& bn, Cols& ca, Cols& cb) {
    if ((n.args.size() - first) % 2 != 0) return Fail(n.text + " takes pairs of columns");
    for (size_t i = first; i < n.args.size(); i += 2) {
      const QNLSColumn* x = Column(*n.args[i], a, an);
      const QNLSColumn* y = x ? Column(*n.args[i + 1], b, bn) : nullptr;
      if (!y) return QNSuccess::Fail(kQNVKEvalError);
      ca.push_back(x);
      cb.push_back(y);
    }
    if (ca.empty()) {
      if (a.ColumnCount() != b.ColumnCount()) return Fail(n.text + " of tables with different column counts");
      ca = ColumnsOf(a);
      cb = ColumnsOf(b);
    }
    return QNSuccess::Ok();
  }

  QNSuccess Combination(const QNVKNode& n, const QNString& f, std::unique_ptr<QNLSTable>& out) {
    if (n.args.size() < 2) return Fail(f + " takes two tables");
    QNString an, bn;
    const QNLSTable* a = Table(*n.args[0], an);
    const QNLSTable* b = a ? Table(*n.args[1], bn) : nullptr;
    if (!b) return QNSuccess::Fail(kQNVKEvalError);
    Cols ca, cb;
    if (QNSuccess s = PairedColumns(n, 2, *a, an, *b, bn, ca, cb); s.IsFailure()) return s;
    const std::unique_ptr<QNLSTable> bt = Conformed(ca, cb, b->RowCount());
    const Cols cbt = ColumnsOf(*bt);
    out = Shape(ca);
    if (f == "UNION") {
      // All rows of A then of B, distinct over the combined rows.
      auto both = std::make_unique<QNLSTable>();
      for (const QNLSColumn* c : ca) (void)both->AddColumn(QNString::Format("c%u", static_cast<unsigned>(both->ColumnCount())), c->Type());
      for (size_t r = 0; r < a->RowCount(); ++r) both->AppendRowFrom(ca, r);
      for (size_t r = 0; r < bt->RowCount(); ++r) both->AppendRowFrom(cbt, r);
      const Cols cboth = ColumnsOf(*both);
      Emit(*out, cboth, Distinct(cboth, both->RowCount()));
      return QNSuccess::Ok();
    }
    std::unordered_multimap<size_t, uint32_t> inB;
    inB.reserve(bt->RowCount());
    for (size_t r = 0; r < bt->RowCount(); ++r) inB.emplace(RowHash(cbt, r), static_cast<uint32_t>(r));
    const bool keepFound = f == "INTERSECTION";
    std::vector<uint32_t> keep;
    for (uint32_t r : Distinct(ca, a->RowCount())) {
      auto [lo, hi] = inB.equal_range(RowHash(ca, r));
      bool found = false;
      for (auto it = lo; it != hi && !found; ++it) found = RowsEqual(ca, r, cbt, it->second);
      if (found == keepFound) keep.push_back(r);
    }
    Emit(*out, ca, keep);
    return QNSuccess::Ok();
  }

  QNSuccess Join(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.args.size() < 4) return Fail("JOIN takes two tables and two outer marks");
    QNString an, bn;
    const QNLSTable* a = Table(*n.args[0], an);
    const QNLSTable* b = a ? Table(*n.args[1], bn) : nullptr;
    if (!b) return QNSuccess::Fail(kQNVKEvalError);
    bool outer[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
      const QNVKNode& m = *n.args[2 + s];
      if (m.kind != QNVKNode::Kind::String || (m.text != "+" && m.text != "-"))
        return Fail("JOIN outer mark '+' or '-' expected");
      outer[s] = m.text == "+";
    }
    if ((n.args.size() - 4) % 3 != 0 || n.args.size() == 4) return Fail("JOIN takes (column, column, \"=\") triples");
    Cols ka, kb;
    for (size_t i = 4; i < n.args.size(); i += 3) {
      const QNLSColumn* x = Column(*n.args[i], *a, an);
      const QNLSColumn* y = x ? Column(*n.args[i + 1], *b, bn) : nullptr;
      if (!y) return QNSuccess::Fail(kQNVKEvalError);
      const QNVKNode& op = *n.args[i + 2];
      if (op.kind != QNVKNode::Kind::String || op.text != "=") return Fail("JOIN compares with \"=\" only");
      ka.push_back(x);
      kb.push_back(y);
    }
    const std::unique_ptr<QNLSTable> bk = Conformed(ka, kb, b->RowCount());
    const Cols ckb = ColumnsOf(*bk);
    // Output: every column of A, then the columns of B that are not join keys.
    Cols colsA = ColumnsOf(*a), restB;
    for (size_t i = 0; i < b->ColumnCount(); ++i)
      if (std::find(kb.begin(), kb.end(), b->Column(i)) == kb.end()) restB.push_back(b->Column(i));
    Cols shape = colsA;
    shape.insert(shape.end(), restB.begin(), restB.end());
    out = Shape(shape);
    auto hasEmptyKey = [](const Cols& k, size_t r) {
      return std::any_of(k.begin(), k.end(), [r](const QNLSColumn* c) { return !c->HasValue(r); });
    };
    std::unordered_multimap<size_t, uint32_t> index;
    index.reserve(b->RowCount());
    for (size_t r = 0; r < b->RowCount(); ++r)
      if (!hasEmptyKey(ckb, r)) index.emplace(RowHash(ckb, r), static_cast<uint32_t>(r));
    std::vector<char> matchedB(b->RowCount(), 0);
    const size_t nA = colsA.size();
    auto emit = [&](int64_t ra, int64_t rb) {
      for (size_t c = 0; c < out->ColumnCount(); ++c) {
        QNLSColumn& dst = *out->Column(c);
        if (c < nA) {
          if (ra >= 0) { dst.AppendFrom(*colsA[c], static_cast<size_t>(ra)); continue; }
          // A row of B alone: A's key columns take B's key values.
          const auto k = std::find(ka.begin(), ka.end(), colsA[c]);
          if (k != ka.end()) dst.AppendFrom(*kb[static_cast<size_t>(k - ka.begin())], static_cast<size_t>(rb));
          else dst.AppendState(kQNLSCellNull);
        } else if (rb >= 0) {
          dst.AppendFrom(*restB[c - nA], static_cast<size_t>(rb));
        } else {
          dst.AppendState(kQNLSCellNull);
        }
      }
    };
    size_t rows = 0;
    for (size_t ra = 0; ra < a->RowCount(); ++ra) {
      bool any = false;
      if (!hasEmptyKey(ka, ra)) {
        auto [lo, hi] = index.equal_range(RowHash(ka, ra));
        std::vector<uint32_t> hits;
        for (auto it = lo; it != hi; ++it)
          if (RowsEqual(ka, ra, ckb, it->second)) hits.push_back(it->second);
        std::sort(hits.begin(), hits.end());
        for (uint32_t rb : hits) {
          emit(static_cast<int64_t>(ra), rb);
          matchedB[rb] = 1;
          any = true;
          ++rows;
        }
      }
      if (!any && outer[0]) { emit(static_cast<int64_t>(ra), -1); ++rows; }
    }
    if (outer[1])
      for (size_t rb = 0; rb < b->RowCount(); ++rb)
        if (!matchedB[rb]) { emit(-1, static_cast<int64_t>(rb)); ++rows; }
    (void)rows;
    return out->SyncRowCount();
  }

  QNSuccess Run(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
    if (n.kind != QNVKNode::Kind::Call) return Fail("a table formula is a function call");
    const QNString f = n.text.Upper();
    if (f == "PROJECTION") return Projection(n, out);
    if (f == "SELECTION") return Selection(n, out);
    if (f == "SELECTION_NOT_EMPTY") return SelectionNotEmpty(n, out);
    if (f == "SORT") return Sort(n, out);
    if (f == "UNION" || f == "MINUS" || f == "INTERSECTION") return Combination(n, f, out);
    if (f == "JOIN") return Join(n, out);
    return Fail("unknown table function " + n.text);
  }
};
}  // namespace

QNSuccess QNVKEvaluateTable(const QNVKNode& formula, QNVKTableSource& source, std::unique_ptr<QNLSTable>& out,
                            QNString* error) {
  Eval e{source, {}, {}};
  std::unique_ptr<QNLSTable> t;
  QNSuccess s = e.Run(formula, t);
  if (s.IsFailure()) {
    out.reset();
    if (error) *error = e.error;
    return s;
  }
  out = std::move(t);
  return QNSuccess::Ok();
}

QNSuccess QNVKEvaluateTable(std::string_view formula, QNVKTableSource& source, std::unique_ptr<QNLSTable>& out,
                            QNString* error) {
  std::unique_ptr<QNVKNode> tree;
  if (QNSuccess s = QNVKParse(formula, tree, error); s.IsFailure()) {
    out.reset();
    return s;
  }
  return QNVKEvaluateTable(*tree, source, out, error);
}
