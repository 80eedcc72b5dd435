// Writing the sample retail database to an SQLite file, and reading back the
// checksums that compare it with another copy.
//
// The file is written under a temporary name beside the target, in one
// transaction with one prepared INSERT per table, and renamed over the target
// only when every row is in: a failed build leaves an existing file intact.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "samples/retail.h"

// Builds the database at path (replacing the file there on success).
QNSuccess BuildRetailSqlite(std::string_view path, const RetailOptions& options,
                            std::string& error);

// Row count and checksum of every table of RetailTables(), from an SQLite file.
QNSuccess RetailSqliteChecksums(std::string_view path, std::vector<RetailTableChecksum>& out,
                                std::string& error);
