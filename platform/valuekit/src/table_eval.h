// The private contract of the table formulas. tableformulas.cpp holds the
// evaluator: it dispatches on the function name and reads the arguments every
// formula shares (tables, columns, paired columns); each formula kind is one
// formula_*.cpp built from the row helpers of table_rows.cpp.
//
// Errors: a formula answers QNSuccess::Fail(kQNVKEvalError or
// kQNVKUnknownTable); the evaluator keeps the first failure, message and
// code, and that is what the caller sees, also from a nested formula. A nested formula's table lives as long as the evaluator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "localstore/table.h"
#include "valuekit/parser.h"
#include "valuekit/tableformulas.h"

using QNVKColumns = std::vector<const QNLSColumn*>;

class QNVKTableEval {
 public:
  explicit QNVKTableEval(QNVKTableSource& source) : source_(source) {}

  // Evaluates one formula node into a new table.
  QNSuccess Run(const QNVKNode& n, std::unique_ptr<QNLSTable>& out);

  // Records the first failure's message and code, and answers that failure.
  QNSuccess Fail(const QNString& why, uint16_t code = kQNVKEvalError);
  // The failure recorded already, for a caller whose Table or Column answered null.
  [[nodiscard]] QNSuccess Failed() const { return QNSuccess::Fail(code_); }

  // A table argument: a name, or a nested formula evaluated here. `name` gets
  // the table's name, empty for a nested one. Null after a failure.
  const QNLSTable* Table(const QNVKNode& n, QNString& name);
  // A column argument of `t`: a path whose table part names t (any table part
  // when t is nested), or a bare column name. Null after a failure.
  const QNLSColumn* Column(const QNVKNode& n, const QNLSTable& t, const QNString& tableName);

  [[nodiscard]] const QNString& Error() const { return error_; }

 private:
  // Records the message of a failure answered by a null pointer.
  void Note(const QNString& why, uint16_t code = kQNVKEvalError) { (void)Fail(why, code); }

  QNVKTableSource& source_;
  QNString error_;
  uint16_t code_ = kQNVKEvalError;
  bool failed_ = false;
  std::vector<std::unique_ptr<QNLSTable>> temporaries_;  // tables of nested formulas
};

// The inputs of UNION, MINUS and INTERSECTION: the paired columns of A, and
// B's paired columns converted into the types of A's so that hashing and
// equality agree across the two tables.
struct QNVKPairedTables {
  const QNLSTable* a = nullptr;
  QNVKColumns columnsA;
  std::unique_ptr<QNLSTable> conformedB;
  QNVKColumns columnsB;  // the columns of conformedB
};
// Reads f(A, B[, A/a, B/b, ...]); without pairs, every column of A and B in order.
QNSuccess QNVKPairTables(QNVKTableEval& eval, const QNVKNode& n, const QNString& f, QNVKPairedTables& out);

// One function per formula kind; `n` is the call node, its arguments unchecked.
QNSuccess QNVKProjection(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);
QNSuccess QNVKSelection(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);
QNSuccess QNVKSelectionNotEmpty(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);
QNSuccess QNVKSort(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);
QNSuccess QNVKUnion(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);
// MINUS (keepFound false) and INTERSECTION (keepFound true): the distinct rows
// of A, kept by whether B holds them.
QNSuccess QNVKMinusOrIntersection(QNVKTableEval& eval, const QNVKNode& n, const QNString& f, bool keepFound,
                                  std::unique_ptr<QNLSTable>& out);
QNSuccess QNVKJoin(QNVKTableEval& eval, const QNVKNode& n, std::unique_ptr<QNLSTable>& out);

// Row helpers (table_rows.cpp).

// An empty table with one column per source column, same type and hidden
// flag; a repeated name gets "#2", "#3", ...
std::unique_ptr<QNLSTable> QNVKShape(const QNVKColumns& cols);
// An empty table of columns "c0", "c1", ... typed like `cols`.
std::unique_ptr<QNLSTable> QNVKWorkTable(const QNVKColumns& cols);
// Rows [0, rows) of `from` converted into the types of `like`, in a work table.
std::unique_ptr<QNLSTable> QNVKConformed(const QNVKColumns& like, const QNVKColumns& from, size_t rows);
QNVKColumns QNVKColumnsOf(const QNLSTable& t);

[[nodiscard]] size_t QNVKRowHash(const QNVKColumns& cols, size_t row);
[[nodiscard]] bool QNVKRowsEqual(const QNVKColumns& a, size_t ra, const QNVKColumns& b, size_t rb);
// The distinct rows of `cols` (first occurrence kept, in order).
std::vector<uint32_t> QNVKDistinctRows(const QNVKColumns& cols, size_t rows);
// Appends the given rows of `cols` to `out` (one source column per column of out).
void QNVKEmitRows(QNLSTable& out, const QNVKColumns& cols, const std::vector<uint32_t>& rows);
