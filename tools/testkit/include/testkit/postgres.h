// The PostgreSQL test server and the ODBC configuration tests reach it by.
//
// QN_PG_CONNECT names the server as a libpq connection string
// ("host=... port=... dbname=... user=... password=..."). The ODBC data
// sources "qn_pg" (psqlODBC, fetching packet by packet so that a fetch
// really goes to the server) and "qn_sqlite" (the SQLite ODBC driver) are
// written into the build tree and unixODBC is pointed at them, so that no
// system-wide configuration is read or changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

// The key=value words of QN_PG_CONNECT; empty when it is not set.
std::map<std::string, std::string> QNTestPgParameters();
// The server QN_PG_CONNECT names, as a libpq connection string without the
// credentials: "host=... port=... dbname=..." (localhost, 5432 and qn_test
// for a word it leaves out, as for the ODBC data source).
std::string QNTestPgServer();

// Writes odbcinst.ini and odbc.ini into a scratch folder of the build tree
// and points unixODBC at them; "qn_sqlite" opens sqliteFile.
void QNTestOdbcConfigure(const std::filesystem::path& sqliteFile = {});

struct QNTestPg {
  std::string dsn;       // ODBC connect string of the test data source, without credentials
  std::string user;      // from QN_PG_CONNECT
  std::string password;  // from QN_PG_CONNECT
  // The middleware's login form: "user/password" (or "user").
  [[nodiscard]] std::string Login() const;
  // The data source with its credentials in the connect string.
  [[nodiscard]] std::string ConnectWithCredentials() const;
};

// Configures ODBC and opens one connection to the server: false (and the
// reason) when QN_PG_CONNECT is not set or the server cannot be reached.
bool QNTestPgAvailable(QNTestPg& pg, std::string& why);

// True on the continuous-integration machines, where a test that needs the
// server fails without it instead of being skipped.
[[nodiscard]] inline bool QNTestServerRequired() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Declares `pg` and makes it usable, or skips the test (fails it in CI).
#define QN_REQUIRE_PG(pg)                              \
  QNTestPg pg;                                         \
  do {                                                 \
    std::string why_;                                  \
    if (!QNTestPgAvailable(pg, why_)) {                \
      if (QNTestServerRequired()) FAIL() << why_;      \
      GTEST_SKIP() << why_;                            \
    }                                                  \
  } while (0)
