// The sample universe's PostgreSQL connections, opened for real through the
// middleware: the connection definitions of the "postgresql" (native layer)
// and "postgresql-odbc" profiles, the
// user and password taken from the settings, and the search path of the
// schema the samples load. Needs the server of QN_PG_CONNECT (a libpq
// connection string): skipped without it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings_dir.h"
#include "settingslib/settings.h"
#include "sqlqn/sqlqn.h"
#include "testkit/postgres.h"
#include "testkit/sql_poll.h"
#include "universe_json/file_universe.h"

namespace {

TEST(UniverseConnectionPostgres, RetailProfileConnectsWithCredentialsFromTheSettings) {
  const auto server = QNTestPgParameters();
  if (server.empty()) GTEST_SKIP() << "QN_PG_CONNECT is not set";
  auto value = [&](const char* key, const char* fallback) {
    auto it = server.find(key);
    return it == server.end() ? std::string(fallback) : it->second;
  };
  // The driver stays loaded after its last connection, so that the leak
  // checker can still name the driver's own allocations at exit.
  dlopen("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", RTLD_NOW | RTLD_NODELETE);

  TemporarySettingsDir settings("retail-pg");
  QNRegisterySection section("Universes\\retail\\postgresql");
  ASSERT_TRUE(section.SetString("User", value("user", "qn")).IsSuccess());
  ASSERT_TRUE(section.SetString("Password", value("password", "")).IsSuccess());
  unsetenv("QN_RETAIL_PG_USER");
  unsetenv("QN_RETAIL_PG_PASSWORD");
  // The server of the tests, in the form of each profile's connect string.
  struct Profile {
    const char* name;
    const char* networkLayer;
    const char* connectEnv;
    std::string connect;
  };
  const Profile profiles[] = {
      {"postgresql", "PostgreSQL", "QN_RETAIL_PG_CONNECT",
       "host=" + value("host", "localhost") + " port=" + value("port", "5432") +
           " dbname=" + value("dbname", "qn_test")},
      {"postgresql-odbc", "ODBC", "QN_RETAIL_PG_ODBC_CONNECT",
       "Driver={PostgreSQL Unicode};Server=" + value("host", "localhost") + ";Port=" + value("port", "5432") +
           ";Database=" + value("dbname", "qn_test") + ";"},
  };
  for (const Profile& profile : profiles) {
    SCOPED_TRACE(profile.name);
    const std::string& connect = profile.connect;
    setenv(profile.connectEnv, connect.c_str(), 1);

    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    QNUniverseLoadOptions options;
    options.profile = profile.name;
    const char* source = std::getenv("QN_TEST_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/../../../samples/retail.json";
    const QNSuccess loaded = QNFileUniverse::FromFile(path, options, u, error);
    unsetenv(profile.connectEnv);
    ASSERT_TRUE(loaded.IsSuccess()) << error.str();
    QNParameters* p = u->GetParameters();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetConnectString(), connect);
    EXPECT_EQ(p->GetNetworkLayer(), profile.networkLayer);

    QNSqnService service;
    QNSqnNetwork* network = nullptr;
    QNSqnConnection* connection = nullptr;
    QNSqnCursor* cursor = nullptr;
    ASSERT_TRUE(service.OpenNetwork(p->GetNetworkLayer(), network).IsSuccess());
    ASSERT_TRUE(service.OpenConnection(connection, p->GetConnectString(), network).IsSuccess());
    ASSERT_TRUE(connection->SetExtraOptions(p->GetExtraText()).IsSuccess());
    connection->SetLogin(p->GetUserName().str() + "/" + p->GetPassword().str());
    ASSERT_TRUE(connection->Connect().IsSuccess()) << QNTestSqnErrors(connection);
    ASSERT_TRUE(service.OpenCursor(cursor, connection).IsSuccess());
    ASSERT_TRUE(cursor->Start().IsSuccess());
    ASSERT_TRUE(QNTestPoll([&] { return cursor->ExecuteDirect("SELECT current_user, current_setting('search_path')"); })
                    .IsSuccess())
        << QNTestSqnErrors(cursor);
    int32_t rows = 0;
    ASSERT_TRUE(QNTestPoll([&] { return cursor->Fetch(rows); }).IsSuccess()) << QNTestSqnErrors(cursor);
    ASSERT_GE(rows, 1);
    char text[128] = {};
    int32_t length = 0;
    ASSERT_FALSE(cursor->GetData(1, kQNBindText, text, sizeof text, length).IsFailure()) << QNTestSqnErrors(cursor);
    EXPECT_EQ(std::string(text), value("user", "qn"));
    ASSERT_FALSE(cursor->GetData(2, kQNBindText, text, sizeof text, length).IsFailure()) << QNTestSqnErrors(cursor);
    EXPECT_EQ(std::string(text), "retail");

    (void)cursor->Close();
    EXPECT_TRUE(service.CloseCursor(cursor).IsSuccess());
    EXPECT_TRUE(connection->Disconnect().IsSuccess());
    EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
    EXPECT_TRUE(service.CloseNetwork(network).IsSuccess());
  }
}

}  // namespace
