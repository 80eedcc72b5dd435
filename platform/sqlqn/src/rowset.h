// A result set held in memory: the catalogue answers of layers without a
// catalogue (SQLite) and the result sets of the scripted layer.
#pragma once

#include <string>
#include <vector>

#include "layer.h"

struct QNSqnCell {
  QNSqnValue::Kind kind = QNSqnValue::Kind::Null;
  int64_t i = 0;
  double d = 0;
  std::string bytes;

  static QNSqnCell Text(std::string t) { return {QNSqnValue::Kind::Text, 0, 0, std::move(t)}; }
  static QNSqnCell Int(int64_t v) { return {QNSqnValue::Kind::Int, v, 0, {}}; }
  static QNSqnCell Null() { return {}; }
  [[nodiscard]] QNSqnValue View() const { return QNSqnValue{kind, i, d, bytes}; }
};

struct QNSqnRowSet {
  std::vector<QNSqnColumnInfo> columns;
  std::vector<std::vector<QNSqnCell>> rows;
};

// The column layouts of ODBC's procedure catalogue result sets.
std::vector<QNSqnColumnInfo> QNSqnProcedureColumnsLayout();
std::vector<QNSqnColumnInfo> QNSqnProcedureParamsLayout();

// Writes rows [next, next + maxRows) of a row set into the bound buffers;
// answers false in truncated when every value fit.
void QNSqnWriteRows(const QNSqnRowSet& set, size_t& next, std::span<const QNSqnBound> bound,
                    int32_t maxRows, int32_t& rows, bool& truncated);
