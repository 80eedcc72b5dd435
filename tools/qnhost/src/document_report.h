// What qnhost show prints of a data provider, in sections that other tools
// can read. Each section is one line
//     ## PROVIDER SECTION [RESULT] ROWS
// (fields separated by one space; PROVIDER is the storage name "#DP#n",
// RESULT the result name of a "result" section, ROWS the number of data
// rows that follow), then a header line of column names and ROWS rows in
// the chosen form (output_format.h):
//   | section    | columns                                                      |
//   |------------|--------------------------------------------------------------|
//   | limits     | max_rows universe_max_rows user_max_rows max_seconds         |
//   |            | duplicate_rows partial refreshed (one row)                   |
//   | history    | date time rows seconds (newest first, at most 5)             |
//   | columns    | position name table local_name number kind qualification     |
//   |            | object_id                                                    |
//   | dimensions | dimension name level column_id column (one row per level)    |
//   | result     | the result's own columns, its rows from the local database   |
// A query-technique provider (QNHostDataProvider::qpan, opened) adds, after
// those, four sections of its own:
//   | universe      | reference name (one row)                                |
//   | query         | request class object (the result objects, in order)     |
//   | sql           | statement (one row per statement, in tree order)        |
//   | query_columns | name kind qualification type_code table local_name      |
// A TSV row never begins with "## " followed by a known section unless a
// value does; readers go by ROWS, not by looking for the next section line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output_format.h"

class QNLDBOwner;
struct QNHostDataProvider;

struct QNHostReportOptions {
  QNHostFormat format = QNHostFormat::kTsv;
  bool rows = true;  // false: a result section lists its columns and counts its rows, without them
};

// False with the reason when a result is missing from the local database or
// the output refuses bytes; what was written stays written.
bool QNHostWriteDataProviderReport(std::FILE* out, const QNHostDataProvider& entry, QNLDBOwner& database,
                                   const QNHostReportOptions& options, std::string& error);

// The query-technique sections above; false when the output refuses bytes.
bool QNHostWriteQpanReport(std::FILE* out, const QNHostDataProvider& entry, const QNHostReportOptions& options,
                           std::string& error);
// The final result of a query-technique provider's last run (its last
// result table), a header line and its rows; false when the table is
// missing from the local database or the output refuses bytes. The header
// is `names` when given with one name per column, else the table's column
// names.
bool QNHostWriteFinalResult(std::FILE* out, const QNHostDataProvider& entry, QNLDBOwner& database, QNHostFormat format,
                            std::string& error, const std::vector<std::string>* names = nullptr);
