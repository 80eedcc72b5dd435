// Evaluation of the table formulas over in-memory tables:
//   PROJECTION(T, T/c, ... [, "NO_AGGREGATION"])   distinct rows of the columns
//   SELECTION(T, cond)       rows where cond holds; cond is NOT(x), AND(x, ...),
//                            OR(x, ...) or IS_EMPTY(T/c[])
//   SELECTION_NOT_EMPTY(T, c)  rows whose column c holds a value
//   SORT(T, 'A'|'D', T/c, ...)  rows ordered by the keys (stable)
//   UNION / MINUS / INTERSECTION(A, B, A/a, B/b, ...)  distinct rows of the
//                            paired columns, named after A's columns
//   JOIN(A, B, 'l', 'r', A/a, B/b, "=", ...)  rows of A and B whose paired
//                            columns are equal; "+" for a side keeps its rows
//                            without a match (its partner's columns null)
// A table argument is a table name or a nested table formula. Empty cells
// (null or not available) are equal to each other for distinct rows and
// never match in a join.
#pragma once

#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "localstore/table.h"
#include "valuekit/parser.h"

inline constexpr uint16_t kQNVKEvalError = 303;
inline constexpr uint16_t kQNVKUnknownTable = 304;

class QNVKTableSource {
 public:
  virtual ~QNVKTableSource() = default;
  // The table of that name, or null.
  virtual const QNLSTable* FindTable(std::string_view name) = 0;
};

QNSuccess QNVKEvaluateTable(std::string_view formula, QNVKTableSource& source, std::unique_ptr<QNLSTable>& out,
                            QNString* error = nullptr);
QNSuccess QNVKEvaluateTable(const QNVKNode& formula, QNVKTableSource& source, std::unique_ptr<QNLSTable>& out,
                            QNString* error = nullptr);
