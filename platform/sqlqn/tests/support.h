// Test support for the middleware: a session over one layer, the polling
// loop every caller of the middleware runs, temporary SQLite files, and the
// ODBC configuration written into the build tree for the PostgreSQL and
// SQLite drivers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sqlqn/sqlqn.h"

// Calls op until it stops answering "still running"; polls counts the
// "still running" answers.
template <typename Op>
QNSuccess QNTestPoll(Op op, int* polls = nullptr, int limit = 100000) {
  QNSuccess s = op();
  int n = 0;
  while (s.IsFailure() && s.Code() == kQNSqnRunning && n < limit) {
    ++n;
    s = op();
  }
  if (polls) *polls = n;
  return s;
}

// A service with one network, connection and cursor; closes them in order.
struct QNTestSession {
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnCursor* cursor = nullptr;

  // Opens and connects; answers Connect's status (the objects exist also on failure).
  QNSuccess Open(std::string_view layer, std::string_view connect, std::string_view login = {});
  ~QNTestSession();
  // All pending errors of the cursor (or the connection), as "native state message" lines.
  std::string CursorErrors();
  std::string ConnectionErrors();
  // Runs a statement on the cursor and polls it to the end.
  QNSuccess Run(std::string_view sql);
};

std::filesystem::path QNTestTempDir(std::string_view name);
// A fresh SQLite file holding what the SQL text creates.
std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql);

// The PostgreSQL test server: false (and a reason) when it cannot be reached.
// Tests skip then, unless CI=true, where they fail.
struct QNTestPg {
  std::string dsn;    // ODBC connect string for the test DSN
  std::string login;  // user/password from QN_PG_CONNECT
};
bool QNTestPgAvailable(QNTestPg& pg, std::string& why);
// Writes odbcinst.ini and odbc.ini into the build tree and points unixODBC at them.
void QNTestOdbcConfigure(const std::filesystem::path& sqliteFile = {});

#define QN_REQUIRE_PG(pg)                                                      \
  QNTestPg pg;                                                                 \
  do {                                                                         \
    std::string why_;                                                          \
    if (!QNTestPgAvailable(pg, why_)) {                                        \
      const char* ci_ = std::getenv("CI");                                     \
      if (ci_ && std::string(ci_) == "true") FAIL() << why_;                  \
      GTEST_SKIP() << why_;                                                    \
    }                                                                          \
  } while (0)
