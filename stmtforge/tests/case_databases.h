// The databases the generator's cases run on: the sample retail database in
// SQLite (built once per process in a folder of its own) and in PostgreSQL
// (one schema shared by every process, loaded when its checksums differ
// from the SQLite copy), and a runner that fetches a statement's rows
// through the middleware.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sqlqn/sqlqn.h"

namespace stmtforge_cases {

// The sample database in SQLite; Path() is empty when it could not be built.
class SqliteDatabase {
 public:
  static SqliteDatabase& Get();
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] const std::string& Error() const { return error_; }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

 private:
  SqliteDatabase();
  ~SqliteDatabase();
  std::string folder_;
  std::string path_;
  std::string error_;
};

// The same rows in PostgreSQL (QN_PG_CONNECT), reached through the
// middleware's ODBC layer and psqlODBC with the schema on the search path.
// Connect() is empty when the server is not there or the load failed.
class PostgresDatabase {
 public:
  static PostgresDatabase& Get();
  [[nodiscard]] const std::string& Connect() const { return odbc_; }
  [[nodiscard]] const std::string& Error() const { return error_; }
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

 private:
  PostgresDatabase();
  std::string odbc_;
  std::string error_;
};

// One connection and cursor on a network layer; Rows answers a statement's
// rows as "a|b|c" texts ("NULL" for a null), sorted so that row order does
// not matter.
class RowRunner {
 public:
  RowRunner(std::string_view layer, const std::string& connect);
  ~RowRunner();
  RowRunner(const RowRunner&) = delete;
  RowRunner& operator=(const RowRunner&) = delete;
  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] const std::string& Error() const { return error_; }
  // False, with the middleware's messages in error, when the statement fails.
  bool Rows(const std::string& sql, std::vector<std::string>& rows, std::string& error);

 private:
  QNSqnService service_;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connection_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
  bool ok_ = false;
  std::string error_;
};

}  // namespace stmtforge_cases
