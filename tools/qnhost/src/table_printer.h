// Printing a table of the local database in one of qnhost's text forms:
// numbers in the shortest form that reads back to the same double, dates
// and times in ISO 8601 (2024-02-29, 13:45:07, 2024-02-29T13:45:07), NULL
// (and a value the fetch could not keep) as the form's NULL, long values
// whole from where the data access kept them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fetch_road.h"
#include "output_format.h"

// The column names of a table without the "<result>." prefix the fetch
// engine gives them.
[[nodiscard]] std::vector<std::string> QNHostColumnNames(QNLDBTable& table);

// Writes the header (unless `header` is false) and every row.
void QNHostPrintTable(QNLDBTable& table, const std::vector<std::string>& names, bool header,
                      const QNHostFetchRoad& road, QNHostTableWriter& writer);

// The whole of the long value of a column (its full name) in a row (from
// 0); false when none is kept for the cell.
using QNHostLongValueReader = std::function<bool(const QNString& columnName, uint32_t row, std::string& out)>;
// The same, with the long values read from wherever the caller keeps them.
void QNHostPrintTable(QNLDBTable& table, const std::vector<std::string>& names, bool header,
                      const QNHostLongValueReader& longValues, QNHostTableWriter& writer);
