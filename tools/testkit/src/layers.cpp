// The middleware's layers as test parameters, and where each one connects.
#include "testkit/layers.h"

#include <filesystem>
#include <fstream>

#include "sqlqn/sqlqn.h"
#include "testkit/postgres.h"
#include "testkit/sql_poll.h"
#include "testkit/temp_dir.h"

namespace {

// The library the build tree's odbcinst.ini names "QNSQLite3".
constexpr const char* kSqliteOdbcLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Connects on the layer and runs the statements: empty when all of them
// worked, else the errors. With no statements it only asks whether a
// connection opens.
std::string ConnectAndRun(const char* layer, const std::string& connect, const std::string& login,
                          const std::vector<std::string>& statements = {}) {
  // Both pointers start null so that the cleanup at the end closes just what was really opened,
  // whichever step failed.
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSuccess s = service.OpenNetwork(layer, network);
  // Each step runs only after the one before it succeeded, so `s` ends up holding the first
  // failure.
  if (s.IsSuccess()) s = service.OpenConnection(connection, connect, network);
  if (s.IsSuccess()) {
    if (!login.empty()) connection->SetLogin(login);
    s = connection->Connect();
  }
  std::string why;
  // When the network itself did not open, `connection` is still null; QNTestSqnErrors accepts that
  // and adds no text.
  if (s.IsFailure()) why = std::string("the ") + layer + " layer cannot connect: " + QNTestSqnErrors(connection);
  // `why` is also the stop flag: after a failed connect no statement runs, and the first failing
  // statement ends the loop. The errors are read here because the connection that holds them is
  // closed below.
  for (size_t i = 0; why.empty() && i < statements.size(); ++i)
    if (connection->ExecuteDirect(statements[i], 1).IsFailure())
      why = statements[i].substr(0, 80) + ": " + QNTestSqnErrors(connection);
  // Closing cannot change the answer, which is about the statements.
  if (connection) {
    if (connection->IsConnected()) (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
  }
  // The network goes last, since the connection was opened on it.
  if (network) (void)service.CloseNetwork(network);
  return why;
}

}  // namespace

const std::vector<QNTestLayer>& QNTestLayers() {
  // Built on the first call, so the list is ready even for suites that register their parameters
  // before main runs.
  static const std::vector<QNTestLayer> layers = {
      {"SQLite", "SQLite", QNTestDatabase::Sqlite, false},
      {"OdbcPostgres", "ODBC", QNTestDatabase::Postgres, true},
      {"OdbcSqlite", "ODBC", QNTestDatabase::Sqlite, true},
      {"PostgreSQL", "PostgreSQL", QNTestDatabase::Postgres, false},
  };
  return layers;
}

// The label is used because two entries share the layer "ODBC", and test names within a suite must
// differ.
std::string QNTestLayerName(const ::testing::TestParamInfo<QNTestLayer>& info) { return info.param.label; }

std::string QNTestPgConninfo() {
  std::string s;
  // Words missing from QN_PG_CONNECT stay missing, leaving libpq's own defaults to apply: "host=db
  // user=u" gives "host='db' ".
  for (const auto& [key, value] : QNTestPgParameters())
    if (key != "user" && key != "password") s += key + "='" + value + "' ";
  return s;
}

std::string QNTestPgConninfoWithCredentials() {
  std::string s;
  for (const auto& [key, value] : QNTestPgParameters()) s += key + "='" + value + "' ";
  return s;
}

bool QNTestLayerTarget(const QNTestLayer& layer, const std::string& name, QNTestTarget& target, std::string& why,
                       bool& required) {
  target = {};
  // Stays false on the SQLite paths, so a missing SQLite ODBC driver skips the test even in CI.
  required = false;
  if (layer.database == QNTestDatabase::Sqlite) {
    // An empty file is an empty database, which the SQLite layer opens (it
    // never creates one).
    std::string folder = "layer-" + name + "-" + layer.label;
    // "Reads/1" on OdbcSqlite becomes "layer-Reads-1-OdbcSqlite", one folder instead of two nested
    // ones.
    for (char& c : folder)
      if (c == '/') c = '-';  // a parametrized test's name holds its parameter after a slash
    target.file = (QNTestTempDir(folder) / "test.db").string();
    std::ofstream(target.file).flush();
    if (!layer.odbc) {
      target.connect = target.withCredentials = target.file;
      return true;
    }
    if (!std::filesystem::exists(kSqliteOdbcLibrary)) {
      why = std::string("the SQLite ODBC driver is not installed (") + kSqliteOdbcLibrary + ")";
      return false;
    }
    // Must come before the connection is made: it writes the odbcinst.ini that defines QNSQLite3.
    // The connect string names the database itself, so no file is passed.
    QNTestOdbcConfigure();
    target.connect = target.withCredentials = "Driver=QNSQLite3;Database=" + target.file;
    return true;
  }
  // Set before the checks so that every failure below carries it.
  required = QNTestServerRequired();
  const auto kv = QNTestPgParameters();
  if (kv.empty()) {
    why = "QN_PG_CONNECT is not set";
    return false;
  }
  if (layer.odbc) {
    QNTestPg pg;
    // This already opens a trial connection and fills `why`, so no second probe follows.
    if (!QNTestPgAvailable(pg, why)) return false;
    target.connect = pg.dsn;
    target.login = pg.Login();
    target.withCredentials = pg.ConnectWithCredentials();
    return true;
  }
  // Serves only to let Login() join user and password; its dsn stays empty.
  QNTestPg pg;
  pg.user = kv.count("user") ? kv.at("user") : "";
  pg.password = kv.count("password") ? kv.at("password") : "";
  target.connect = QNTestPgConninfo();
  target.login = pg.Login();
  target.withCredentials = QNTestPgConninfoWithCredentials();
  // Without statements this is a pure connection probe.
  why = ConnectAndRun(layer.layer, target.connect, target.login);
  return why.empty();
}

::testing::AssertionResult QNTestSqlExecute(const std::string& layer, const std::string& connect,
                                            const std::vector<std::string>& statements, const std::string& login) {
  const std::string why = ConnectAndRun(layer.c_str(), connect, login, statements);
  if (why.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

bool QNTestLayerExec(const QNTestLayer& layer, const QNTestTarget& target, const std::vector<std::string>& statements,
                     std::string& error) {
  // All statements share one connection that is closed on return, so temporary tables made here do
  // not reach the test's own connection.
  error = ConnectAndRun(layer.layer, target.connect, target.login, statements);
  return error.empty();
}
