// Loading the sample retail database into PostgreSQL through psql, and
// reading back the checksums that compare it with the SQLite copy.
//
// The rows go to psql's standard input as one script: in one transaction the
// schema is dropped and created again, the tables are created with the same
// DDL as in SQLite, each table is filled by COPY ... FROM STDIN in text
// format, the indexes are created; a failure rolls everything back and leaves
// the previous schema intact. psql runs from an argument vector, never
// through a shell; the password of the connection reaches it in its
// environment (PGPASSWORD), never on its command line where other users of
// the machine could read it.
//
// COPY text format written here (one line per row):
//
// | part        | bytes                                                      |
// |-------------|------------------------------------------------------------|
// | field       | value text; fields separated by one TAB (0x09)             |
// | end of row  | LF (0x0A)                                                  |
// | NULL        | the two bytes "\N"                                         |
// | integer     | decimal digits, "-" first when negative                    |
// | money       | whole cents as "<units>.<two digits>"                      |
// | date        | "YYYY-MM-DD"                                               |
// | text        | UTF-8; "\" TAB LF CR written as "\\" "\t" "\n" "\r"        |
// | end of data | the line "\." after the last row of a table                |
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "samples/retail.h"

// The connection of the server the tests use: QN_PG_CONNECT, a libpq
// connection string ("host=... port=... dbname=... user=... password=...").
// Empty when the variable is not set.
[[nodiscard]] std::string RetailPostgresConnectionFromEnvironment();

// True when schema is a plain lower-case SQL identifier ([a-z_][a-z0-9_]*,
// at most 63 bytes): the only names the loader puts into its script.
[[nodiscard]] bool IsRetailSchemaName(std::string_view schema);

// Loads the database into schema (replacing it) on the server of connection.
QNSuccess LoadRetailPostgres(std::string_view connection, std::string_view schema,
                             const RetailOptions& options, std::string& error);

// Row count and checksum of every table of RetailTables() in schema.
QNSuccess RetailPostgresChecksums(std::string_view connection, std::string_view schema,
                                  std::vector<RetailTableChecksum>& out, std::string& error);

// Runs one query in schema and answers psql's unaligned, tuples-only output
// (fields separated by "|", one line per row). For tests and the checksums.
QNSuccess RetailPostgresQuery(std::string_view connection, std::string_view schema,
                              std::string_view sql, std::string& output, std::string& error);
