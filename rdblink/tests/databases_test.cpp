// Runs of the RDBMS data access against real databases: the sample retail
// database in SQLite through the "SQLite" layer and PostgreSQL through
// ODBC, with several statements, a prompt, a long text, a BIGINT, a
// NUMERIC(30,10), dates and timestamps; a connection lost under a running
// data access, over ODBC and over the native PostgreSQL layer; and the long values kept in "BLOB" streams.
#include <gtest/gtest.h>

#include <filesystem>

#include "access_fixture.h"
#include "samples/retail_sqlite.h"
#include "sqlqn/sqlqn.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

const std::string kLongText = [] {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

// The table beside the sample's, with the types the sample does not use.
std::vector<std::string> ExtraTableCommands(bool postgres) {
  return {
      "DROP TABLE IF EXISTS QN_EXTRA",
      std::string("CREATE TABLE QN_EXTRA (ID INTEGER, NOTE ") + (postgres ? "TEXT" : "TEXT") +
          ", BIG BIGINT, AMOUNT NUMERIC(30,10), DAY DATE, STAMP TIMESTAMP)",
      "INSERT INTO QN_EXTRA VALUES (1, '" + kLongText + "', 9007199254740993, " +
          (postgres ? "12345678901234567890.0123456789" : "12345.5") + ", '2024-02-29', '2024-02-29 13:45:07')",
      "INSERT INTO QN_EXTRA VALUES (2, 'short', -5, 0.25, '1999-12-31', '2000-01-01 00:00:00')",
      "INSERT INTO QN_EXTRA VALUES (3, NULL, NULL, NULL, NULL, NULL)",
  };
}

const char* kQuerySql =
    "SELECT STORE_ID, STORE_NAME FROM STORES WHERE STORE_ID = @variable('Store')\n"
    "SELECT ID, NOTE, BIG, AMOUNT, DAY, STAMP FROM QN_EXTRA ORDER BY ID";

class RdbDatabaseTest : public RdbAccessTest {
 protected:
  void RunQueryTechniqueSql(const std::string& layer, const std::string& connect, const char* amount,
                            const char* quarter) {
    Make(layer, connect, "select 1");
    for (const std::string& command : ExtraTableCommands(layer == "ODBC"))
      ASSERT_TRUE(access->ExecuteCommand(QNString(command)).IsSuccess()) << command;
    (void)access->SetSQL(kQuerySql);
    access->SetSplitMode(1);
    QNVKVariables variables;
    ASSERT_TRUE(variables.ListPrompts(QNString("@variable('Store')")).IsSuccess());
    ASSERT_TRUE(variables.SetAnswer("Store", {QNString("2")}).IsSuccess());
    access->SetVariables(&variables);
    QNBatchMode::Set(false);
    ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
    ASSERT_EQ(access->GetResultCount(), 2u);
    const auto stores = Rows("DA#1");
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0][0], "2");
    const auto extra = Rows("DA#2");
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(extra[0][0], "1");
    EXPECT_EQ(extra[0][1], kLongText);
    EXPECT_EQ(extra[0][2], "9007199254740993");  // beyond a double's exact integers
    EXPECT_EQ(extra[0][3], amount);
    EXPECT_EQ(extra[1][1], "short");
    EXPECT_EQ(extra[1][2], "-5");
    EXPECT_EQ(extra[1][3], quarter);
    EXPECT_EQ(extra[0][4], CellOf("2024-02-29"));
    EXPECT_NE(extra[0][5].find("2024-02-29"), std::string::npos) << extra[0][5];
    EXPECT_NE(extra[0][5].find("13:45:07"), std::string::npos) << extra[0][5];
    EXPECT_EQ(extra[1][4], "1999-12-31");
    for (size_t c = 1; c < extra[2].size(); ++c) EXPECT_EQ(extra[2][c], "<null>") << c;
    // The long text is kept whole in the stream of its own row.
    CheckBlob("DA#2.NOTE#1", kLongText, kQNSqlLongVarChar);
    CheckBlob("DA#2.NOTE#2", "short", kQNSqlLongVarChar);
    std::shared_ptr<QNStorage> none;
    EXPECT_TRUE(document->Root()->OpenStorage("DA#2.NOTE#3", none).IsFailure());
  }

  // How the local database shows a date cell (its own text form).
  std::string CellOf(const char*) { return dateText; }

  void CheckBlob(const std::string& name, const std::string& value, int32_t type) {
    SCOPED_TRACE(name);
    std::shared_ptr<QNStorage> holder;
    ASSERT_TRUE(document->Root()->OpenStorage(name, holder).IsSuccess());
    std::shared_ptr<QNStream> blob;
    ASSERT_TRUE(holder->OpenStream("BLOB", blob).IsSuccess());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(blob->ReadAll(bytes).IsSuccess());
    QNMemoryStream in(std::move(bytes));
    QNArchive ar(in, QNArchive::Direction::Load);
    int32_t length = 0, storedType = 0;
    std::vector<uint8_t> block;
    ASSERT_TRUE(ar.ReadLong(length) && ar.ReadLong(storedType) && ar.ReadBlock(block));
    EXPECT_EQ(length, static_cast<int32_t>(value.size()));
    EXPECT_EQ(storedType, type);
    EXPECT_EQ(std::string(block.begin(), block.end()), value);
  }

  void ExpectLostConnectionRetried(const QNTestPg& pg, const std::string& layer, const std::string& connect,
                                   const std::string& extraText, const std::string& applicationName);

  std::string dateText;
};

std::string SampleDatabase() {
  const std::filesystem::path file = QNTestTempDir("rdblink-sample") / "retail.db";
  RetailOptions options;
  options.size = {.citiesPerRegion = 1, .customers = 40, .stores = 3, .associatesPerStore = 1, .products = 10,
                  .orderLines = 60};
  std::string error;
  EXPECT_TRUE(BuildRetailSqlite(file.string(), options, error).IsSuccess()) << error;
  return file.string();
}

TEST_F(RdbDatabaseTest, SampleDatabaseInSqlite) {
  dateText = "2024-02-29";
  RunQueryTechniqueSql("SQLite", SampleDatabase(), "12345.5", "0.25");
}

TEST_F(RdbDatabaseTest, QueryTechniqueSqlOnPostgresql) {
  QN_REQUIRE_PG(pg);
  Make("ODBC", pg.ConnectWithCredentials(), "select 1");
  for (const char* command : {"DROP TABLE IF EXISTS STORES", "CREATE TABLE STORES (STORE_ID INTEGER, STORE_NAME VARCHAR(60))",
                              "INSERT INTO STORES VALUES (1, 'North'), (2, 'South'), (3, 'East')"})
    ASSERT_TRUE(access->ExecuteCommand(QNString(command)).IsSuccess()) << command;
  dateText = "2024-02-29";
  // NUMERIC(30,10) keeps its digits and its scale as text.
  RunQueryTechniqueSql("ODBC", pg.ConnectWithCredentials(), "12345678901234567890.0123456789", "0.2500000000");
}

// The libpq connect string of the test server, credentials included.
std::string NativeConnect() {
  std::string s;
  for (const auto& [key, value] : QNTestPgParameters()) s += key + "='" + value + "' ";
  return s;
}

// Opens a connection on `layer`, ends its server process from outside (the
// connection is found by its application name, set through `extraText`) and
// runs a prompted query: it is run once more on a new connection.
void RdbDatabaseTest::ExpectLostConnectionRetried(const QNTestPg& pg, const std::string& layer,
                                                  const std::string& connect, const std::string& extraText,
                                                  const std::string& applicationName) {
  // A table of its own, as tests may run side by side on the same server.
  const std::string table = "QN_LOST_" + applicationName;
  // The retry runs the text answered on the first try: the prompt is not put to the user again.
  Make(layer, connect, "SELECT ID FROM " + table + " WHERE ID >= @variable('From') ORDER BY ID");
  for (const std::string& command : {"DROP TABLE IF EXISTS " + table, "CREATE TABLE " + table + " (ID INTEGER)",
                                     "INSERT INTO " + table + " VALUES (1), (2), (3)"})
    ASSERT_TRUE(access->ExecuteCommand(QNString(command)).IsSuccess()) << command;
  QNSQLConnection c;
  ASSERT_TRUE(access->GetConnection(c).IsSuccess());
  c.extraText = extraText;
  ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  // Opened and left open, then its server process is ended from outside.
  ASSERT_TRUE(access->RunStatements(QNString("SELECT 1"), 0, 0).IsSuccess());
  ASSERT_TRUE(access->HasMiddlewareObjects());
  {
    QNSqnService service;
    QNSqnNetwork* network = nullptr;
    QNSqnConnection* killer = nullptr;
    ASSERT_TRUE(service.OpenNetwork("ODBC", network).IsSuccess());
    ASSERT_TRUE(service.OpenConnection(killer, pg.ConnectWithCredentials(), network).IsSuccess());
    ASSERT_TRUE(killer->Connect().IsSuccess());
    ASSERT_TRUE(killer
                    ->ExecuteDirect("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE application_name = '" + applicationName + "'",
                                    0)
                    .IsSuccess());
    (void)killer->Disconnect();
  }
  QNVKVariables variables;
  ASSERT_TRUE(variables.ListPrompts(QNString("@variable('From')")).IsSuccess());
  ASSERT_TRUE(variables.SetAnswer("From", {QNString("2")}).IsSuccess());
  access->SetVariables(&variables);
  QNBatchMode::Set(false);
  QNUIScript script;  // the first failure shows nothing
  QNUIScriptScope scope(script);
  const QNSuccess s = access->Execute(100, 0);
  EXPECT_TRUE(s.IsSuccess()) << s.Code();
  EXPECT_EQ(access->Reconnects(), 1);
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"2"}, {"3"}}));
  EXPECT_TRUE(access->PromptsAnswered());
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(RdbDatabaseTest, LostConnectionIsRetriedOnANewConnection) {
  QN_REQUIRE_PG(pg);
  ExpectLostConnectionRetried(pg, "ODBC", pg.ConnectWithCredentials(),
                              "pqopt={application_name=qn_rdblink_lost}", "qn_rdblink_lost");
}

TEST_F(RdbDatabaseTest, LostConnectionIsRetriedOnTheNativeLayer) {
  QN_REQUIRE_PG(pg);
  ExpectLostConnectionRetried(pg, "PostgreSQL", NativeConnect(), "application_name=qn_rdblink_lost_native",
                              "qn_rdblink_lost_native");
}

}  // namespace
