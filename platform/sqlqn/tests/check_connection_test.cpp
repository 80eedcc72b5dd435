// The check of edited SQL on a universe's checking connection: the wrapped
// statement, the verdicts on SQLite, PostgreSQL and the scripted layer, and
// that the user's statement never returns or fetches a row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "sqlqn/check_connection.h"
#include "sqlqn/universe_connection.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "universe_json/file_universe.h"

namespace {

std::string SampleUniverseText() {
  const char* source = std::getenv("QN_TEST_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/../../../samples/retail.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample universe under a profile, its connect string (and login) from
// the environment as the sample reads them.
std::unique_ptr<QNFileUniverse> LoadSample(const char* profile) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = profile;
  EXPECT_TRUE(QNFileUniverse::FromText(SampleUniverseText(), options, u, error).IsSuccess()) << error.str();
  return u;
}

// The sample universe on the scripted layer, its script read from `connect`
// (an "inline:" script or a file, read at each connect); null when it does
// not load.
std::unique_ptr<QNFileUniverse> LoadScriptedSample(const std::string& connect) {
  std::string json = SampleUniverseText();
  const std::string from = "\"network_layer\": \"SQLite\"";
  const size_t at = json.find(from);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return nullptr;
  json.replace(at, from.size(), "\"network_layer\": \"Scripted\"");
  setenv("QN_RETAIL_CONNECT", connect.c_str(), 1);
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = "sqlite";
  EXPECT_TRUE(QNFileUniverse::FromText(json, options, universe, error).IsSuccess()) << error.str();
  unsetenv("QN_RETAIL_CONNECT");
  return universe;
}

// Runs statements on the universe's own connection (set-up and read-back).
class Direct {
 public:
  explicit Direct(const QNUniverse& universe) {
    EXPECT_TRUE(connection_.Open(*universe.GetParameters()).IsSuccess()) << connection_.LastError().str();
  }
  void Run(const std::string& sql) {
    QNSqnCursor* c = connection_.Cursor();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(connection_.Wait([&] { return c->ExecuteDirect(sql); }).IsSuccess())
        << sql << ": " << connection_.LastError().str();
    (void)c->Reset(0);
  }
  // The first column of the first row, as text.
  std::string Value(const std::string& sql) {
    QNSqnCursor* c = connection_.Cursor();
    if (c == nullptr || c->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure() ||
        connection_.Wait([&] { return c->ExecuteDirect(sql); }).IsFailure())
      return "error";
    int32_t rows = 0;
    std::string out = "no row";
    if (connection_.Wait([&] { return c->Fetch(rows); }).IsSuccess() && rows > 0) {
      char text[64] = {};
      int32_t length = 0;
      (void)c->GetData(1, kQNBindText, text, sizeof text, length);
      out = text;
    }
    (void)c->Reset(0);
    return out;
  }

 private:
  QNSqnUniverseConnection connection_;
};

TEST(EditedSqlCheck, WrapsTheStatementSoThatItReturnsNoRow) {
  struct Case {
    const char* sql;
    const char* wrapped;
  };
  const Case cases[] = {
      {"SELECT a FROM t", "SELECT * FROM (\r\nSELECT a FROM t\r\n) QN_CHECK WHERE 1 = 0"},
      {"SELECT a FROM t ;  \r\n;\t", "SELECT * FROM (\r\nSELECT a FROM t\r\n) QN_CHECK WHERE 1 = 0"},
      // A trailing comment ends at the line break, before the ")".
      {"SELECT a FROM t -- all of them", "SELECT * FROM (\r\nSELECT a FROM t -- all of them\r\n) QN_CHECK WHERE 1 = 0"},
      {"SELECT a FROM t\r\nWHERE a = 1 OR a = 2",
       "SELECT * FROM (\r\nSELECT a FROM t\r\nWHERE a = 1 OR a = 2\r\n) QN_CHECK WHERE 1 = 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(QNWrapStatementForCheck(c.sql), c.wrapped) << c.sql;
}

TEST(EditedSqlCheck, OnSqliteJudgesColumnsRefusalsAndDatabaseErrors) {
  const auto dir = QNTestTempDir("edited-sql-check");
  const std::string db = (dir / "check.sqlite").string();
  sqlite3* created = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &created), SQLITE_OK);
  sqlite3_close(created);
  setenv("QN_RETAIL_CONNECT", db.c_str(), 1);
  auto universe = LoadSample("sqlite");
  unsetenv("QN_RETAIL_CONNECT");
  ASSERT_NE(universe, nullptr);
  {
    Direct direct(*universe);
    direct.Run("CREATE TABLE t (a INTEGER, b TEXT)");
    direct.Run("INSERT INTO t VALUES (1, 'x'), (2, 'y')");
  }
  EXPECT_EQ(QNCheckEditedSql(*universe, "SELECT a, b FROM t", 2).verdict, QNEditedSqlVerdict::NoConnection);

  QNSqnCheckConnection check(*universe);
  universe->SetCheckConnection(&check);
  struct Case {
    const char* sql;
    int32_t expected;
    QNEditedSqlVerdict verdict;
  };
  const Case cases[] = {
      {"SELECT a, b FROM t", 2, QNEditedSqlVerdict::Valid},
      {"SELECT a, b FROM t;\r\n", 2, QNEditedSqlVerdict::Valid},
      {"SELECT a, b FROM t\r\nWHERE a = 1 OR 1 = 1 -- every row", 2, QNEditedSqlVerdict::Valid},
      {"WITH w AS (SELECT a FROM t) SELECT a FROM w", 1, QNEditedSqlVerdict::Valid},
      {"SELECT a FROM t", 2, QNEditedSqlVerdict::ColumnCountDiffers},
      {"SELECT a FROM no_such_table", 1, QNEditedSqlVerdict::DatabaseError},
      {"DELETE FROM t", 0, QNEditedSqlVerdict::Refused},
      {"SELECT a FROM t; DELETE FROM t", 1, QNEditedSqlVerdict::Refused},
  };
  for (const Case& c : cases) {
    const QNEditedSqlCheck result = QNCheckEditedSql(*universe, c.sql, c.expected);
    EXPECT_EQ(result.verdict, c.verdict) << c.sql << ": " << result.databaseError.str();
  }
  const QNEditedSqlCheck bad = QNCheckEditedSql(*universe, "SELECT a FROM no_such_table", 1);
  EXPECT_NE(bad.databaseError.str().find("no_such_table"), std::string::npos) << bad.databaseError.str();
  EXPECT_EQ(QNCheckEditedSql(*universe, "SELECT a, b FROM t", 1).columns, 2);
  universe->SetCheckConnection(nullptr);

  Direct after(*universe);
  EXPECT_EQ(after.Value("SELECT COUNT(*) FROM t"), "2");
}

TEST(EditedSqlCheck, AConnectionThatCannotOpenIsADatabaseErrorWithTheReason) {
  auto universe = LoadSample("sqlite");
  ASSERT_NE(universe, nullptr);
  setenv("QN_RETAIL_CONNECT", "/nonexistent-folder/none.sqlite", 1);
  auto missing = LoadSample("sqlite");
  unsetenv("QN_RETAIL_CONNECT");
  ASSERT_NE(missing, nullptr);
  QNSqnCheckConnection check(*missing);
  missing->SetCheckConnection(&check);
  const QNEditedSqlCheck result = QNCheckEditedSql(*missing, "SELECT 1", 1);
  EXPECT_EQ(result.verdict, QNEditedSqlVerdict::DatabaseError);
  EXPECT_NE(result.databaseError.str().find("cannot connect"), std::string::npos) << result.databaseError.str();
  missing->SetCheckConnection(nullptr);
}

// A fetch of the scripted statement loses the connection, so a second check
// would fail had the first fetched anything; the pattern makes the script
// accept only the wrapped statement. A connection lost in an execute is
// opened again (the script read anew) at the next check.
TEST(EditedSqlCheck, OnTheScriptedLayerNothingIsFetched) {
  const std::string block =
      "statement ) QN_CHECK WHERE 1 = 0\n"
      "columns A 4 10 0, B 12 20 0\n"
      "row 1 | x\n"
      "fetch lost\n";
  std::unique_ptr<QNFileUniverse> universe = LoadScriptedSample("inline:" + block + block);
  ASSERT_TRUE(universe);
  ASSERT_EQ(universe->GetParameters()->GetNetworkLayer(), "Scripted");

  QNSqnCheckConnection check(*universe);
  universe->SetCheckConnection(&check);
  for (int round = 0; round < 2; ++round) {
    const QNEditedSqlCheck result = QNCheckEditedSql(*universe, "SELECT A, B FROM T", 2);
    EXPECT_EQ(result.verdict, QNEditedSqlVerdict::Valid) << round << ": " << result.databaseError.str();
  }
  universe->SetCheckConnection(nullptr);
}

TEST(EditedSqlCheck, ALostConnectionIsOpenedAgainForTheNextCheck) {
  // The script is read at each connect: the second connect finds a database
  // that answers.
  const auto script = QNTestTempDir("edited-sql-lost") / "answers.txt";
  std::ofstream(script, std::ios::binary) << "statement QN_CHECK\nexecute lost\n";
  std::unique_ptr<QNFileUniverse> universe = LoadScriptedSample(script.string());
  ASSERT_TRUE(universe);
  QNSqnCheckConnection check(*universe);
  universe->SetCheckConnection(&check);
  EXPECT_EQ(QNCheckEditedSql(*universe, "SELECT A FROM T", 1).verdict, QNEditedSqlVerdict::DatabaseError);
  std::ofstream(script, std::ios::binary | std::ios::trunc) << "statement QN_CHECK\ncolumns A 4 10 0\n";
  const QNEditedSqlCheck again = QNCheckEditedSql(*universe, "SELECT A FROM T", 1);
  EXPECT_EQ(again.verdict, QNEditedSqlVerdict::Valid) << again.databaseError.str();
  universe->SetCheckConnection(nullptr);
}

// A volatile function that logs its calls: the check of a statement that
// calls it for every row, without a WHERE of its own and with an OR, never
// calls it.
TEST(EditedSqlCheck, OnPostgresTheStatementIsNeverRun) {
  const auto server = QNTestPgParameters();
  if (server.empty()) {
    if (QNTestServerRequired()) FAIL() << "QN_PG_CONNECT is not set";
    GTEST_SKIP() << "QN_PG_CONNECT is not set";
  }
  auto value = [&](const char* key, const char* fallback) {
    auto it = server.find(key);
    return it == server.end() ? std::string(fallback) : it->second;
  };
  const std::string connect = QNTestPgServer();
  setenv("QN_RETAIL_PG_CONNECT", connect.c_str(), 1);
  setenv("QN_RETAIL_PG_USER", value("user", "qn").c_str(), 1);
  setenv("QN_RETAIL_PG_PASSWORD", value("password", "").c_str(), 1);
  // The credentials are read when the connection opens.
  struct Unset {
    ~Unset() {
      unsetenv("QN_RETAIL_PG_USER");
      unsetenv("QN_RETAIL_PG_PASSWORD");
    }
  } unset;
  auto universe = LoadSample("postgresql");
  unsetenv("QN_RETAIL_PG_CONNECT");
  ASSERT_NE(universe, nullptr);

  Direct direct(*universe);
  direct.Run("DROP SCHEMA IF EXISTS qn_check_test CASCADE");
  direct.Run("CREATE SCHEMA qn_check_test");
  direct.Run("CREATE TABLE qn_check_test.t (a INTEGER, b TEXT)");
  direct.Run("INSERT INTO qn_check_test.t VALUES (1, 'x'), (2, 'y'), (3, 'z')");
  direct.Run("CREATE TABLE qn_check_test.calls (n INTEGER)");
  direct.Run(
      "CREATE FUNCTION qn_check_test.logged(v INTEGER) RETURNS INTEGER VOLATILE LANGUAGE plpgsql AS "
      "$$ BEGIN INSERT INTO qn_check_test.calls VALUES (v); RETURN v; END $$");
  ASSERT_EQ(direct.Value("SELECT COUNT(*) FROM (SELECT qn_check_test.logged(a) FROM qn_check_test.t) s"), "3");
  direct.Run("DELETE FROM qn_check_test.calls");

  QNSqnCheckConnection check(*universe);
  universe->SetCheckConnection(&check);
  const char* statements[] = {
      "SELECT qn_check_test.logged(a) AS v, b FROM qn_check_test.t",
      "SELECT qn_check_test.logged(a) AS v, b FROM qn_check_test.t\r\nWHERE a = 1 OR qn_check_test.logged(a) > 0;",
      "SELECT qn_check_test.logged(a) AS v, b FROM qn_check_test.t -- trailing note",
  };
  for (const char* sql : statements) {
    const QNEditedSqlCheck result = QNCheckEditedSql(*universe, sql, 2);
    EXPECT_EQ(result.verdict, QNEditedSqlVerdict::Valid) << sql << ": " << result.databaseError.str();
  }
  EXPECT_EQ(QNCheckEditedSql(*universe, "SELECT a FROM qn_check_test.t", 2).verdict,
            QNEditedSqlVerdict::ColumnCountDiffers);
  const QNEditedSqlCheck bad = QNCheckEditedSql(*universe, "SELECT nothing FROM qn_check_test.t", 1);
  EXPECT_EQ(bad.verdict, QNEditedSqlVerdict::DatabaseError);
  EXPECT_NE(bad.databaseError.str().find("nothing"), std::string::npos) << bad.databaseError.str();
  universe->SetCheckConnection(nullptr);

  EXPECT_EQ(direct.Value("SELECT COUNT(*) FROM qn_check_test.calls"), "0");
  direct.Run("DROP SCHEMA qn_check_test CASCADE");
}

}  // namespace
