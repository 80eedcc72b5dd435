// qnhost run and qnhost query as a user meets them: the program is started
// with a universe and a query over a small SQLite database, and its
// standard output, standard error and exit code are compared with what is
// expected (formats, limits, prompts answered and unanswered, the injection
// text of a prompt, failures). Against PostgreSQL, a run whose server
// process is ended mid-fetch fails with the server's message and prints no
// rows.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_process.h"
#include "sqlqn/sqlqn.h"
#include "testkit/layers.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "testkit/wait.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::HostRun;
using qnhost_tests::WriteFile;

// Runs qnhost with the arguments; its output goes to files (no terminal).
HostRun Host(std::vector<std::string> args) {
  args.insert(args.begin(), QNHOST_PATH);
  return qnhost_tests::Start(args);
}

// A universe of one table, ITEMS, on the given connection.
std::string Universe(const std::string& connection, const std::string& limits) {
  return R"({"format": "qn-universe", "version": 1, "name": "items",)" + limits + R"(
  "connection": )" + connection + R"(,
  "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "=", "DIFF": "<>", "STRICT_SUP": ">", "SUP": ">=",
    "STRICT_INF": "<", "INF": "<=", "BETWEEN": "BETWEEN", "IN_LIST": "IN", "NOT_IN_LIST": "NOT IN",
    "NULL": "IS NULL", "NOT_NULL": "IS NOT NULL", "MATCH": "LIKE", "NOT_MATCH": "NOT LIKE",
    "UNION": "UNION", "INTERSECT": "INTERSECT", "MINUS": "EXCEPT", "OUTERJOINS_GENERATION": "INGRES"}}},
  "tables": [{"id": 1, "name": "ITEMS"}],
  "classes": [{"id": 10, "name": "Items"}],
  "objects": [
    {"id": 11, "name": "Id", "class": 10, "select": "@T(ITEMS).ID", "type": "number"},
    {"id": 12, "name": "Name", "class": 10, "select": "@T(ITEMS).NAME"},
    {"id": 13, "name": "Price", "class": 10, "select": "@T(ITEMS).PRICE", "type": "number"},
    {"id": 14, "name": "Note", "class": 10, "select": "@T(ITEMS).NOTE"}
  ]})";
}

std::string Query(const std::string& conditions) {
  return R"({"requests": [{"results": [{"class": "Items", "object": "Id"}, {"class": "Items", "object": "Name"},
    {"class": "Items", "object": "Price"}, {"class": "Items", "object": "Note"}],
    "conditions": [)" + conditions + R"(],
    "sorts": [{"class": "Items", "object": "Id"}]}]})";
}

constexpr const char* kNamePrompt =
    R"({"class": "Items", "object": "Name", "operator": "EQUAL", "operand": "prompt", "values": ["Which name?"]})";

class QNHostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = QNTestTempDir("qnhost-run");
    database = (dir / "items.sqlite").string();
    // An empty file is an empty database; the layer opens, never creates.
    WriteFile(database, "");
    WriteFile(dir / "empty.sqlite", "");
    ASSERT_TRUE(QNTestSqlExecute("SQLite", database,
                        {"CREATE TABLE ITEMS (ID INTEGER, NAME VARCHAR(40), PRICE DOUBLE, NOTE VARCHAR(40))",
                         "INSERT INTO ITEMS VALUES (1, 'Alpha', 0.1, 'tab\there')",
                         "INSERT INTO ITEMS VALUES (2, 'Beta', 2.5, 'say \"hi\", twice')",
                         "INSERT INTO ITEMS VALUES (3, 'O''Brien', 1e21, NULL)",
                         "INSERT INTO ITEMS VALUES (4, 'Delta', -7, 'back\\slash')",
                         // SQLite keeps a text longer than its column's declared size.
                         "CREATE TABLE LONGS (S VARCHAR(4))", "INSERT INTO LONGS VALUES (printf('%.300c', 'x'))",
                         // Long values past the first packet, one of them in the middle of a packet.
                         "CREATE TABLE MANY (ID INTEGER, S VARCHAR(4))",
                         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2500) "
                         "INSERT INTO MANY SELECT x, CASE WHEN x IN (1500, 1501, 2400) THEN printf('%.300c', 'x') "
                         "ELSE 'v' || x END FROM n"}));
    const std::string sqlite = R"({"name": "items", "network_layer": "SQLite", "connect": ")" + database + R"("})";
    WriteFile(dir / "items.json", Universe(sqlite, ""));
    WriteFile(dir / "limited.json", Universe(sqlite, R"( "limits": {"rows": 2},)"));
    WriteFile(dir / "missing.json",
              Universe(R"({"name": "items", "network_layer": "SQLite", "connect": ")" + (dir / "empty.sqlite").string() +
                           R"("})",
                       ""));
    WriteFile(dir / "all.json", Query(""));
    WriteFile(dir / "prompt.json", Query(kNamePrompt));
    WriteFile(dir / "answers.json", R"({"Which name?": ["O'Brien"]})");
    WriteFile(dir / "bad-answers.json", R"({"Which name?": "Beta"})");
  }

  fs::path dir;
  std::string database;
};

TEST_F(QNHostRunTest, RunsPrintWhatTheyShould) {
  const std::string all = (dir / "all.json").string(), prompt = (dir / "prompt.json").string();
  const std::string items = (dir / "items.json").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* out;           // the whole standard output
    const char* errFragment;   // "" when standard error must be empty
    int code;
  };
  const std::string tsvAll =
      "Id\tName\tPrice\tNote\n1\tAlpha\t0.1\ttab\\there\n2\tBeta\t2.5\tsay \"hi\", twice\n"
      "3\tO'Brien\t1e+21\t\\N\n4\tDelta\t-7\tback\\\\slash\n";
  const std::string csvAll =
      "Id,Name,Price,Note\r\n1,Alpha,0.1,tab\there\r\n2,Beta,2.5,\"say \"\"hi\"\", twice\"\r\n"
      "3,O'Brien,1e+21,\r\n4,Delta,-7,back\\slash\r\n";
  const std::string longLine = std::string(300, 'x') + "\n";
  const std::string longWithHeader = "S\n" + longLine;
  std::string many = "ID\tS\n";
  for (int id = 1; id <= 2500; ++id)
    many += std::to_string(id) + "\t" +
            (id == 1500 || id == 1501 || id == 2400 ? std::string(300, 'x') : "v" + std::to_string(id)) + "\n";
  const Case cases[] = {
      {"tsv by default", {"run", items, all}, tsvAll.c_str(), "", 0},
      {"csv", {"run", items, all, "--format", "csv"}, csvAll.c_str(), "", 0},
      {"no header", {"run", items, all, "--format=csv", "--no-header"}, csvAll.c_str() + 20, "", 0},
      {"max rows", {"run", items, all, "--max-rows", "2"},
       "Id\tName\tPrice\tNote\n1\tAlpha\t0.1\ttab\\there\n2\tBeta\t2.5\tsay \"hi\", twice\n",
       "the result is partial: the fetch stopped at its limit (2 rows per statement)", 0},
      {"max rows beyond the data", {"run", items, all, "--max-rows", "10"}, tsvAll.c_str(), "", 0},
      {"the universe's row limit", {"run", (dir / "limited.json").string(), all, "--no-header"},
       "1\tAlpha\t0.1\ttab\\there\n2\tBeta\t2.5\tsay \"hi\", twice\n", "(2 rows per statement)", 0},
      {"the smaller limit holds", {"run", (dir / "limited.json").string(), all, "--no-header", "--max-rows", "1"},
       "1\tAlpha\t0.1\ttab\\there\n", "(1 rows per statement)", 0},
      {"prompt answered", {"run", items, prompt, "--answer", "Which name?=Beta"},
       "Id\tName\tPrice\tNote\n2\tBeta\t2.5\tsay \"hi\", twice\n", "", 0},
      {"prompt answered with a quote, from a file", {"run", items, prompt, "--answers", (dir / "answers.json").string()},
       "Id\tName\tPrice\tNote\n3\tO'Brien\t1e+21\t\\N\n", "", 0},
      {"the command line overrides the file",
       {"run", items, prompt, "--answers", (dir / "answers.json").string(), "--answer", "Which name?=Alpha"},
       "Id\tName\tPrice\tNote\n1\tAlpha\t0.1\ttab\\there\n", "", 0},
      {"the injection text is a value", {"run", items, prompt, "--answer", "Which name?=x') OR 1=1 --"},
       "Id\tName\tPrice\tNote\n", "", 0},
      {"several values", {"run", items, prompt, "--answer", "Which name?=Alpha,Beta"}, "",
       "qnhost run: ", 1},
      {"prompt unanswered", {"run", items, prompt}, "",
       "the prompt \"Which name?\" has no answer (give --answer 'Which name?=VALUE'", 1},
      {"an answer nobody asked for", {"run", items, all, "--answer", "Year=2024", "--max-rows", "1", "--no-header"},
       "1\tAlpha\t0.1\ttab\\there\n", "the query has no prompt \"Year\"", 0},
      {"a malformed answers file", {"run", items, prompt, "--answers", (dir / "bad-answers.json").string()}, "",
       "\"Which name?\": expected an array of values", 2},
      {"a malformed answer", {"run", items, prompt, "--answer", "Beta"}, "", "--answer takes QUESTION=VALUE", 2},
      {"a bad format", {"run", items, all, "--format", "xml"}, "", "--format takes tsv or csv", 2},
      {"a database without the table", {"run", (dir / "missing.json").string(), all}, "", "no such table: ITEMS", 1},
      {"query in csv", {"query", "SQLite", database, "SELECT ID, NOTE FROM ITEMS WHERE ID IN (2, 3)", "--format", "csv"},
       "ID,NOTE\r\n2,\"say \"\"hi\"\", twice\"\r\n3,\r\n", "", 0},
      {"query in tsv without header", {"query", "SQLite", database, "SELECT PRICE, NOTE FROM ITEMS", "--no-header"},
       "0.1\ttab\\there\n2.5\tsay \"hi\", twice\n1e+21\t\\N\n-7\tback\\\\slash\n", "", 0},
      {"query with a bad format", {"query", "SQLite", database, "SELECT 1", "--format", "yaml"}, "",
       "--format takes tsv or csv", 2},
      // Columns of a declared size are read in packets. SQLite keeps longer
      // values: a SELECT meeting one runs again and reads the rows from there
      // one by one, each printed once and whole.
      {"query of a value longer than its declared size", {"query", "SQLite", database, "SELECT S FROM LONGS"},
       longWithHeader.c_str(), "", 0},
      {"query of long values in later packets", {"query", "SQLite", database, "SELECT ID, S FROM MANY"}, many.c_str(),
       "", 0},
      // A statement that may write does not run twice: the value is refused
      // rather than printed in part.
      {"query led by WITH of a value longer than its declared size",
       {"query", "SQLite", database, "WITH L AS (SELECT S FROM LONGS) SELECT S FROM L"}, "S\n",
       "a value of column \"S\" is longer than 255 bytes", 1},
      {"query of a column without a length prints it whole",
       {"query", "SQLite", database, "SELECT CAST(S AS TEXT) AS T FROM LONGS", "--no-header"},
       longLine.c_str(), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun r = Host(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (*c.errFragment == '\0')
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.errFragment), std::string::npos) << r.err;
    // Progress goes to a terminal only; standard error here is a file.
    EXPECT_EQ(r.err.find("rows/s"), std::string::npos) << r.err;
  }
}

// SQLite keeps values of any storage class in a column of any declared
// type. Number and date columns are bound narrower than texts; every value
// is still printed as its storage class gives it, and one too long for its
// cell (past the first packet, in the middle of one) makes the statement run
// again and print the rest whole.
TEST_F(QNHostRunTest, MixedColumnsOfSqlitePrintEachValueAsItIs) {
  constexpr int kRows = 2600;
  constexpr int kLongInteger = 1700, kLongDouble = 2100, kLongDate = 2301;
  ASSERT_TRUE(QNTestSqlExecute(
      "SQLite", database,
      {"CREATE TABLE MIXED (ID INTEGER, N INTEGER, D DOUBLE, DAY DATE)",
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2600) "
       "INSERT INTO MIXED SELECT x,"
       " CASE WHEN x = 1700 THEN printf('%.40c', 'n') WHEN x % 5 = 0 THEN x WHEN x % 5 = 1 THEN x + 0.5"
       "  WHEN x % 5 = 2 THEN 'n' || x WHEN x % 5 = 3 THEN NULL ELSE x'01FF' END,"
       " CASE WHEN x = 2100 THEN printf('%.60c', 'd') WHEN x % 7 = 0 THEN 'd' || x WHEN x % 7 = 1 THEN -x"
       "  ELSE x * 0.25 END,"
       " CASE WHEN x = 2301 THEN printf('%.50c', 'y') WHEN x % 3 = 0 THEN x"
       "  ELSE printf('2024-%02d-%02d', 1 + x % 12, 1 + x % 28) END"
       " FROM n"}));
  std::string rows;
  for (int x = 1; x <= kRows; ++x) {
    std::string n = x == kLongInteger ? std::string(40, 'n')
                    : x % 5 == 0      ? std::to_string(x)
                    : x % 5 == 1      ? std::to_string(x) + ".5"
                    : x % 5 == 2      ? "n" + std::to_string(x)
                    : x % 5 == 3      ? "\\N"
                                      : "01FF";
    char d[64];
    if (x == kLongDouble) std::snprintf(d, sizeof d, "%s", std::string(60, 'd').c_str());
    else if (x % 7 == 0) std::snprintf(d, sizeof d, "d%d", x);
    else if (x % 7 == 1) std::snprintf(d, sizeof d, "%d", -x);
    else *std::to_chars(d, d + sizeof d - 1, x * 0.25).ptr = '\0';
    char day[64];
    if (x == kLongDate) std::snprintf(day, sizeof day, "%s", std::string(50, 'y').c_str());
    else if (x % 3 == 0) std::snprintf(day, sizeof day, "%d", x);
    else std::snprintf(day, sizeof day, "2024-%02d-%02d", 1 + x % 12, 1 + x % 28);
    rows += std::to_string(x) + "\t" + n + "\t" + d + "\t" + day + "\n";
  }
  const HostRun r = Host({"query", "SQLite", database, "SELECT ID, N, D, DAY FROM MIXED"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "ID\tN\tD\tDAY\n" + rows);
  // A statement that cannot run again binds them as wide as texts: the same
  // rows, none too long for a cell.
  const HostRun once =
      Host({"query", "SQLite", database, "WITH L AS (SELECT ID, N, D, DAY FROM MIXED) SELECT * FROM L",
                 "--no-header"});
  EXPECT_EQ(once.code, 0) << once.err;
  EXPECT_EQ(once.err, "");
  EXPECT_EQ(once.out, rows);
}

TEST_F(QNHostRunTest, AnUnansweredPromptSendsNoSql) {
  // The universe names a database that does not exist: had the run gone as
  // far as connecting, it would have failed for that reason instead.
  const fs::path absent = dir / "absent" / "never.sqlite";
  WriteFile(dir / "absent.json",
            Universe(R"({"name": "items", "network_layer": "SQLite", "connect": ")" + absent.string() + R"("})", ""));
  const HostRun r = Host({"run", (dir / "absent.json").string(), (dir / "prompt.json").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"Which name?\" has no answer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("never.sqlite"), std::string::npos) << r.err;
}

// Number, date and time columns of PostgreSQL are bound only as wide as
// their longest text: the values at the ends of each type print whole, the
// same through psqlODBC and the native layer.
TEST(QNHostRunPostgres, QueryPrintsValuesAtTheEndsOfTheirTypesWhole) {
  QN_REQUIRE_PG(pg);
  const fs::path dir = QNTestTempDir("qnhost-query-pg");
  const std::string native = QNTestPgServer();
  // The login comes from the environment, as a user's would.
  ASSERT_EQ(setenv("QN_SQN_USER", pg.user.c_str(), 1), 0);
  ASSERT_EQ(setenv("QN_SQN_PASSWORD", pg.password.c_str(), 1), 0);
  const std::string sql =
      "SELECT (-2147483648)::int4 AS i4, (-9223372036854775808)::int8 AS i8, (-32768)::int2 AS i2, "
      "(-1.7976931348623157e+308)::float8 AS f8, 5e-324::float8 AS tiny, '-infinity'::float8 AS ninf, "
      "'NaN'::real AS r, '2024-02-29'::date AS d, '2024-02-29 23:59:59.999999'::timestamp AS ts, "
      "'23:59:59'::time AS t, NULL::int8 AS n";
  const std::string expected =
      "i4\ti8\ti2\tf8\ttiny\tninf\tr\td\tts\tt\tn\n"
      "-2147483648\t-9223372036854775808\t-32768\t-1.7976931348623157e+308\t5e-324\t-inf\tnan\t2024-02-29\t"
      "2024-02-29 23:59:59.999999\t23:59:59\t\\N\n";
  for (const auto& [layer, connect] : {std::pair<std::string, std::string>{"ODBC", pg.dsn}, {"PostgreSQL", native}}) {
    SCOPED_TRACE(layer);
    const HostRun r = Host({"query", layer, connect, sql});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
  }
  (void)unsetenv("QN_SQN_USER");
  (void)unsetenv("QN_SQN_PASSWORD");
}

TEST(QNHostRunPostgres, ABackendEndedMidFetchFailsWithTheServersMessage) {
  QN_REQUIRE_PG(pg);
  const fs::path dir = QNTestTempDir("qnhost-run-pg");
  const std::string connect = pg.ConnectWithCredentials();
  // Enough rows that the fetch is still going when its server process ends.
  ASSERT_TRUE(QNTestSqlExecute("ODBC", connect,
                      {"DROP TABLE IF EXISTS ITEMS",
                       "CREATE TABLE ITEMS (ID INTEGER, NAME VARCHAR(40), PRICE DOUBLE PRECISION, NOTE VARCHAR(40))",
                       "INSERT INTO ITEMS SELECT g, 'item ' || g, g * 0.5, NULL FROM generate_series(1, 3000000) g"}));
  // A universe file holds no password: the run takes it from the environment.
  ASSERT_EQ(setenv("QN_HOST_TEST_PG_PASSWORD", pg.password.c_str(), 1), 0);
  WriteFile(dir / "pg.json", Universe(R"({"name": "items", "network_layer": "ODBC", "connect": ")" + pg.dsn +
                                          R"(", "user": ")" + pg.user +
                                          R"(", "password_env": "QN_HOST_TEST_PG_PASSWORD",)"
                                          R"( "extra": "pqopt={application_name=qn_host_killed}"})",
                                      ""));
  WriteFile(dir / "all.json", Query(""));

  HostRun r;
  std::atomic<bool> ended{false};
  std::thread run([&] {
    r = Host({"run", (dir / "pg.json").string(), (dir / "all.json").string()});
    ended = true;
  });
  // Once the run's cursor is open on the server (its transaction has begun:
  // the ODBC data source fetches packet by packet), its process is ended.
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* killer = nullptr;
  ASSERT_TRUE(service.OpenNetwork("ODBC", network).IsSuccess());
  ASSERT_TRUE(service.OpenConnection(killer, connect, network).IsSuccess());
  ASSERT_TRUE(killer->Connect().IsSuccess());
  // Until the run ends: a process ended before its statement ran would be
  // retried on a new connection, so only an end mid-fetch fails the run.
  EXPECT_TRUE(QNTestWaitUntil("the end of the run", [&] { return ended.load(); }, [&] {
    (void)killer->ExecuteDirect("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
                                "'qn_host_killed' AND xact_start IS NOT NULL",
                                0);  // finds no process until the run's cursor is open
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }));
  run.join();
  (void)killer->Disconnect();
  (void)service.CloseConnection(killer);
  (void)service.CloseNetwork(network);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");  // nothing printed as if it were the result
  // The server's message, or the driver's words for the connection the
  // server ended, whichever reached the client first.
  EXPECT_TRUE(r.err.find("qnhost run: FATAL: terminating connection due to administrator command") !=
                  std::string::npos ||
              r.err.find("qnhost run: server closed the connection unexpectedly") != std::string::npos)
      << r.err;
  (void)QNTestSqlExecute("ODBC", connect, {"DROP TABLE IF EXISTS ITEMS"});
}

}  // namespace
