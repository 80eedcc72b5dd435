// The table formula evaluator: dispatches a call node on its function name to
// the formula of that kind (formula_*.cpp) and reads the arguments the
// formulas share. Each formula makes one pass over its rows, with hash tables
// for distinct rows and joins.
#include "valuekit/tableformulas.h"

#include "table_eval.h"

// Evaluates a parsed table formula by recursion. QNVKEvaluateTable makes one QNVKTableEval per
// call and hands the root to Run, which picks the formula; that formula asks Table and Column for
// its arguments, and Table goes back to Run for a nested call. They share the failure record: the
// first Fail fixes message and code, and later ones change nothing.
QNSuccess QNVKTableEval::Fail(const QNString& why, uint16_t code) {
  if (!failed_) {
    failed_ = true;
    error_ = why;
    code_ = code;
  }
  return Failed();
}

const QNLSTable* QNVKTableEval::Table(const QNVKNode& n, QNString& name) {
  if (n.kind == QNVKNode::Kind::Name) {
    name = n.text;
    const QNLSTable* t = source_.FindTable(n.text.view());
    if (!t) Note("unknown table " + n.text, kQNVKUnknownTable);
    return t;
  }
  if (n.kind == QNVKNode::Kind::Call) {
    std::unique_ptr<QNLSTable> t;
    if (Run(n, t).IsFailure()) return nullptr;
    // The empty name tells Column to accept any table part, since a nested result has no name of
    // its own.
    name = QNString();
    temporaries_.push_back(std::move(t));
    // Each table is owned through its own unique_ptr, so this pointer stays valid when
    // temporaries_ grows.
    return temporaries_.back().get();
  }
  Note("table expected");
  return nullptr;
}

const QNLSColumn* QNVKTableEval::Column(const QNVKNode& n, const QNLSTable& t, const QNString& tableName) {
  QNString col;
  if (n.kind == QNVKNode::Kind::Path) {
    if (!tableName.IsEmpty() && n.table != tableName) {
      Note("column " + n.table + "/" + n.column + " is not of table " + tableName);
      return nullptr;
    }
    col = n.column;
  } else if (n.kind == QNVKNode::Kind::Name) {
    col = n.text;
  } else {
    Note("column expected");
    return nullptr;
  }
  const int i = t.FindColumn(col.view());
  if (i < 0) {
    Note("unknown column " + col);
    return nullptr;
  }
  return t.Column(static_cast<size_t>(i));
}

// MINUS(A, B, A/a, B/b) has four arguments: (4 - 2) % 2 is 0, and the single pair is read from
// indexes 2 and 3. B is not evaluated when A failed.
QNSuccess QNVKPairTables(QNVKTableEval& eval, const QNVKNode& n, const QNString& f, QNVKPairedTables& out) {
  constexpr size_t kFirstPair = 2;
  if (n.args.size() < kFirstPair) return eval.Fail(f + " takes two tables");
  QNString an, bn;
  const QNLSTable* a = eval.Table(*n.args[0], an);
  const QNLSTable* b = a ? eval.Table(*n.args[1], bn) : nullptr;
  if (!b) return eval.Failed();
  if ((n.args.size() - kFirstPair) % 2 != 0) return eval.Fail(n.text + " takes pairs of columns");
  QNVKColumns ca, cb;
  for (size_t i = kFirstPair; i < n.args.size(); i += 2) {
    const QNLSColumn* x = eval.Column(*n.args[i], *a, an);
    const QNLSColumn* y = x ? eval.Column(*n.args[i + 1], *b, bn) : nullptr;
    if (!y) return eval.Failed();
    ca.push_back(x);
    cb.push_back(y);
  }
  // Without pairs the columns are matched by position, not by name, which is why both tables need
  // the same number of columns.
  if (ca.empty()) {
    if (a->ColumnCount() != b->ColumnCount()) return eval.Fail(n.text + " of tables with different column counts");
    ca = QNVKColumnsOf(*a);
    cb = QNVKColumnsOf(*b);
  }
  out.a = a;
  out.conformedB = QNVKConformed(ca, cb, b->RowCount());
  // These pointers lead into conformedB, so the two must be kept together; columnsA still points
  // into A itself.
  out.columnsB = QNVKColumnsOf(*out.conformedB);
  out.columnsA = std::move(ca);
  return QNSuccess::Ok();
}

// Function names match in any letter case. MINUS and INTERSECTION share one function, which gets f
// for its messages and differs by keepFound.
QNSuccess QNVKTableEval::Run(const QNVKNode& n, std::unique_ptr<QNLSTable>& out) {
  if (n.kind != QNVKNode::Kind::Call) return Fail("a table formula is a function call");
  const QNString f = n.text.Upper();
  if (f == "PROJECTION") return QNVKProjection(*this, n, out);
  if (f == "SELECTION") return QNVKSelection(*this, n, out);
  if (f == "SELECTION_NOT_EMPTY") return QNVKSelectionNotEmpty(*this, n, out);
  if (f == "SORT") return QNVKSort(*this, n, out);
  if (f == "UNION") return QNVKUnion(*this, n, out);
  if (f == "MINUS") return QNVKMinusOrIntersection(*this, n, f, false, out);
  if (f == "INTERSECTION") return QNVKMinusOrIntersection(*this, n, f, true, out);
  if (f == "JOIN") return QNVKJoin(*this, n, out);
  return Fail("unknown table function " + n.text);
}

// Builds into a local table, so out changes only at the end: it takes the result on success and is
// emptied on failure, even if it held a table before.
QNSuccess QNVKEvaluateTable(const QNVKNode& formula, QNVKTableSource& source, std::unique_ptr<QNLSTable>& out,
                            QNString* error) {
  QNVKTableEval eval(source);
  std::unique_ptr<QNLSTable> t;
  QNSuccess s = eval.Run(formula, t);
  if (s.IsFailure()) {
    out.reset();
    if (error) *error = eval.Error();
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
