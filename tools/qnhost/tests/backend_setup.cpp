// The database of a qnhost test (backend_setup.h).
#include "backend_setup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "testkit/layers.h"
#include "testkit/postgres.h"

namespace qnhost_tests {

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? std::string("SQLite") : std::string("PostgreSQL");
}

void BackendTest::PrepareBackend(const std::filesystem::path& dir, const std::string& name, std::string& connection) {
  const std::string prefix = "QN_HOST_" + Upper(name) + "_";
  if (GetParam() == Backend::Sqlite) {
    layer = "SQLite";
    connect = (dir / "items.sqlite").string();
    WriteFile(connect, "");  // an empty file is an empty database
    connection = R"({"name": ")" + name + R"(", "rdbms": "SQLite", "network_layer": "SQLite", "connect": ")" +
                 connect + R"("})";
  } else {
    QN_REQUIRE_PG(pg);
    layer = "PostgreSQL";
    const std::string server = QNTestPgServer();
    connect = server + " user=" + pg.user + " password=" + pg.password;
    password = pg.password;
    // The universe names the user and the variable of the password; the
    // middleware's own login variables are removed below, so only the
    // universe's login can reach the server.
    const std::string passwordVariable = prefix + "PASSWORD";
    environment[passwordVariable] = pg.password;
    connection = R"({"name": ")" + name + R"(", "rdbms": "PostgreSQL", "network_layer": "PostgreSQL", "connect": ")" +
                 server + R"(", "user": ")" + pg.user + R"(", "password_env": ")" + passwordVariable + R"("})";
  }
  environment["QN_SQN_USER"] = std::nullopt;
  environment["QN_SQN_PASSWORD"] = std::nullopt;
  environment["QN_UNIVERSE_PROFILE"] = std::nullopt;
  // Tests run side by side on one server, also from other build trees:
  // each process has its own table, dropped when the test ends.
  table = prefix + std::to_string(static_cast<long>(getpid()));
}

void BackendTest::TearDown() {
  if (!table.empty()) (void)QNTestSqlExecute(layer, connect, {"DROP TABLE IF EXISTS " + table});
}

}  // namespace qnhost_tests
