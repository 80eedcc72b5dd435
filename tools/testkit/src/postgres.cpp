// The PostgreSQL test server and the build tree's ODBC configuration.
#include "testkit/postgres.h"

#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include "sqlqn/sqlqn.h"
#include "testkit/sql_poll.h"
#include "testkit/temp_dir.h"

namespace {

constexpr const char* kPgDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

std::string ValueOr(const std::map<std::string, std::string>& kv, const char* key, const char* fallback) {
  const auto it = kv.find(key);
  return it == kv.end() ? std::string(fallback) : it->second;
}

}  // namespace

std::map<std::string, std::string> QNTestPgParameters() {
  std::map<std::string, std::string> kv;
  const char* c = std::getenv("QN_PG_CONNECT");
  std::istringstream words(c ? c : "");
  std::string word;
  while (words >> word)
    if (const auto eq = word.find('='); eq != std::string::npos) kv[word.substr(0, eq)] = word.substr(eq + 1);
  return kv;
}

std::string QNTestPgServer() {
  const auto pg = QNTestPgParameters();
  return "host=" + ValueOr(pg, "host", "localhost") + " port=" + ValueOr(pg, "port", "5432") +
         " dbname=" + ValueOr(pg, "dbname", "qn_test");
}

void QNTestOdbcConfigure(const std::filesystem::path& sqliteFile) {
  const std::filesystem::path dir = QNTestTempDir("odbc");
  const auto pg = QNTestPgParameters();
  std::ofstream(dir / "odbcinst.ini") << "[QNPostgreSQL]\nDriver=" << kPgDriver << "\n\n"
                                      << "[QNSQLite3]\nDriver=" << kSqliteDriver << "\n";
  // A small Fetch with UseDeclareFetch makes a fetch go to the server
  // packet by packet, so that a connection lost mid-fetch is seen.
  std::ofstream(dir / "odbc.ini") << "[qn_pg]\nDriver=QNPostgreSQL\nServername=" << ValueOr(pg, "host", "localhost")
                                  << "\nPort=" << ValueOr(pg, "port", "5432")
                                  << "\nDatabase=" << ValueOr(pg, "dbname", "qn_test")
                                  << "\nUseDeclareFetch=1\nFetch=16\n\n"
                                  << "[qn_sqlite]\nDriver=QNSQLite3\nDatabase=" << sqliteFile.string() << "\n";
  // Set before any driver is loaded: the configuration library a driver
  // brings keeps the folder it first finds.
  setenv("ODBCSYSINI", dir.c_str(), 1);
  setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
  // The driver manager unloads a driver with its last connection; kept
  // loaded, the leak checker can still name the driver's own leaks (which
  // the suppressions cover) at exit.
  for (const char* driver : {kPgDriver, kSqliteDriver}) dlopen(driver, RTLD_NOW | RTLD_NODELETE);
}

std::string QNTestPg::Login() const { return password.empty() ? user : user + "/" + password; }

std::string QNTestPg::ConnectWithCredentials() const { return dsn + ";UID=" + user + ";PWD=" + password; }

bool QNTestPgAvailable(QNTestPg& pg, std::string& why) {
  const auto kv = QNTestPgParameters();
  if (kv.empty()) {
    why = "QN_PG_CONNECT is not set";
    return false;
  }
  QNTestOdbcConfigure();
  pg.dsn = "DSN=qn_pg";
  pg.user = ValueOr(kv, "user", "");
  pg.password = ValueOr(kv, "password", "");

  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSuccess s = service.OpenNetwork("ODBC", network);
  if (s.IsSuccess()) s = service.OpenConnection(connection, pg.dsn, network);
  if (s.IsSuccess()) {
    if (!pg.user.empty()) connection->SetLogin(pg.Login());
    s = connection->Connect();
  }
  if (s.IsFailure()) why = "PostgreSQL is not reachable: " + QNTestSqnErrors(connection);
  // Closing cannot change the answer: the probe only asks whether a connection opens.
  if (connection) {
    if (connection->IsConnected()) (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
  }
  if (network) (void)service.CloseNetwork(network);
  return s.IsSuccess();
}
