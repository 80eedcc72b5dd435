// In-memory result sets and the procedure catalogue layouts.
#include "rowset.h"

#include "cells.h"

namespace {
// Supplies fixed column layouts for two catalogue result sets and copies rows held in memory into
// a caller's bound buffers, one packet per call. The position in the set belongs to the caller, so
// nothing is remembered here between calls.
QNSqnColumnInfo Col(const char* name, int16_t type, int32_t size) {
  return QNSqnColumnInfo{name, type, size, 0, 1};
}
}  // namespace

std::vector<QNSqnColumnInfo> QNSqnProcedureColumnsLayout() {
  return {Col("PROCEDURE_CAT", kQNSqlVarChar, 128), Col("PROCEDURE_SCHEM", kQNSqlVarChar, 128),
          Col("PROCEDURE_NAME", kQNSqlVarChar, 128), Col("NUM_INPUT_PARAMS", kQNSqlInteger, 10),
          Col("NUM_OUTPUT_PARAMS", kQNSqlInteger, 10), Col("NUM_RESULT_SETS", kQNSqlInteger, 10),
          Col("REMARKS", kQNSqlVarChar, 254), Col("PROCEDURE_TYPE", kQNSqlSmallInt, 5)};
}

std::vector<QNSqnColumnInfo> QNSqnProcedureParamsLayout() {
  return {Col("PROCEDURE_CAT", kQNSqlVarChar, 128), Col("PROCEDURE_SCHEM", kQNSqlVarChar, 128),
          Col("PROCEDURE_NAME", kQNSqlVarChar, 128), Col("COLUMN_NAME", kQNSqlVarChar, 128),
          Col("COLUMN_TYPE", kQNSqlSmallInt, 5),     Col("DATA_TYPE", kQNSqlSmallInt, 5),
          Col("TYPE_NAME", kQNSqlVarChar, 128),      Col("COLUMN_SIZE", kQNSqlInteger, 10),
          Col("BUFFER_LENGTH", kQNSqlInteger, 10),   Col("DECIMAL_DIGITS", kQNSqlSmallInt, 5),
          Col("NUM_PREC_RADIX", kQNSqlSmallInt, 5),  Col("NULLABLE", kQNSqlSmallInt, 5),
          Col("REMARKS", kQNSqlVarChar, 254)};
}

// Resumes at next and moves it past each row written: a set of 5 rows read with maxRows 2 gives
// rows = 2, 2, 1 and then 0 once the set is used up.
void QNSqnWriteRows(const QNSqnRowSet& set, size_t& next, std::span<const QNSqnBound> bound,
                    int32_t maxRows, int32_t& rows, bool& truncated) {
  rows = 0;
  truncated = false;
  while (rows < maxRows && next < set.rows.size()) {
    const auto& row = set.rows[next];
    // The shorter of the bindings and the row sets the width. A value that does not fit marks the
    // whole packet as truncated, but copying goes on.
    for (size_t c = 0; c < bound.size() && c < row.size(); ++c)
      if (bound[c].IsBound() && !QNSqnWriteCell(bound[c], rows, row[c].View())) truncated = true;
    ++next;
    ++rows;
  }
}
