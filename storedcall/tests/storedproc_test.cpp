// The catalogue reader against the scripted middleware (procedure lists,
// group numbers, empty catalogues, parameters read once, DBMS information
// read once) and against PostgreSQL through ODBC (a function and its
// parameters). PostgreSQL tests fail in CI when the server cannot be
// reached and are skipped elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sqlqn/service.h"
#include "sqlqn/sqlqn.h"
#include "storedcall/storedproc.h"
#include "testkit/postgres.h"

namespace {

// Puts the middleware service on the bus around each test, since GetList, GetColumns and
// GetDBMSInfo obtain it from there. A test that unregisters the service itself registers it again
// at its end, so that TearDown finds it as SetUp left it.
class StoredProcTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QNRegisterSqnService().IsSuccess()); }
  void TearDown() override { QNUnregisterSqnService(); }

  // A script file that a test can take away to prove nothing connects again.
  std::filesystem::path WriteScript(const std::string& name, const std::string& script) {
    const char* bin = std::getenv("QN_BINARY_DIR");
    // The process id in the directory name keeps test processes running at the same time from
    // overwriting each other's scripts.
    std::filesystem::path dir = std::filesystem::path(bin ? bin : "/tmp") / "test-tmp" /
                                ("storedcall-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / (name + ".script");
    // The temporary stream is closed at the end of this statement, so the script is written out
    // before the path is handed to a reader.
    std::ofstream(file) << script;
    return file;
  }
};

// GetList reads by position, not by column name: 1, 2 and 3 for the qualifier, owner and name, 7
// for REMARKS. Moving a column here changes what the tests read.
const char* const kProcedureColumns =
    "columns PROCEDURE_CAT 12 128 0, PROCEDURE_SCHEM 12 128 0, PROCEDURE_NAME 12 128 0, "
    "NUM_INPUT_PARAMS 4 10 0, NUM_OUTPUT_PARAMS 4 10 0, NUM_RESULT_SETS 4 10 0, REMARKS 12 254 0, "
    "PROCEDURE_TYPE 5 5 0\n";

// GetColumns takes COLUMN_NAME from position 4, the role and data type from 5 and 6, and positions
// 8 to 13 for the rest; TYPE_NAME at 7 is there to keep the later positions right.
const char* const kParamColumns =
    "columns PROCEDURE_CAT 12 128 0, PROCEDURE_SCHEM 12 128 0, PROCEDURE_NAME 12 128 0, COLUMN_NAME 12 128 0, "
    "COLUMN_TYPE 5 5 0, DATA_TYPE 5 5 0, TYPE_NAME 12 128 0, COLUMN_SIZE 4 10 0, BUFFER_LENGTH 4 10 0, "
    "DECIMAL_DIGITS 5 5 0, NUM_PREC_RADIX 5 5 0, NULLABLE 5 5 0, REMARKS 12 254 0\n";

TEST_F(StoredProcTest, ListsProceduresUnderTheirNamesWithTheConnectionTexts) {
  // The first row covers the group number, "add_order;1" being listed as "add_order"; the second
  // covers NULL columns, which read as empty texts.
  const std::string script = std::string("statement SQLProcedures\n") + kProcedureColumns +
                             "row cat | sales | add_order;1 | 2 | 0 | 0 | adds an order | 1\n"
                             "row NULL | NULL | list_orders | 0 | 0 | 1 | NULL | 2\n";
  // The layer name is text 1 and the script travels inside text 3. Texts 2 and 4 play no part in
  // connecting; their distinct values show below that they reach the listed procedures in the
  // right places.
  QNStoredProc lister("Scripted", "second", "inline:" + script, "fourth");
  QNStoredProc::List* list = nullptr;
  ASSERT_TRUE(lister.GetList(list).IsSuccess());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  struct Expected {
    const char* qualifier;
    const char* owner;
    const char* name;
    const char* remarks;
  };
  const Expected expected[] = {{"cat", "sales", "add_order", "adds an order"}, {"", "", "list_orders", ""}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    QNStoredProc* p = list->At(i);
    QNString text;
    (void)p->GetQualifier(text);
    EXPECT_EQ(text, expected[i].qualifier);
    (void)p->GetOwner(text);
    EXPECT_EQ(text, expected[i].owner);
    (void)p->GetProcedureName(text);
    EXPECT_EQ(text, expected[i].name);
    (void)p->GetName(text);
    EXPECT_EQ(text, expected[i].name);
    (void)p->GetRemarks(text);
    EXPECT_EQ(text, expected[i].remarks);
    // A listed procedure logs in with its own copies when its parameters are read, so they must
    // equal the lister's.
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(p->ConnectionText(t), lister.ConnectionText(t));
  }
  EXPECT_TRUE(QNStoredProc::FreeList(list).IsSuccess());
  EXPECT_EQ(list, nullptr);
}

// With a column header and no rows, the first fetch answers "no more rows", which ReadRows turns
// into success. An empty catalogue is thus told from a failed one by a list that is not null.
TEST_F(StoredProcTest, EmptyCatalogueGivesAnEmptyList) {
  QNStoredProc lister("Scripted", "", std::string("inline:statement SQLProcedures\n") + kProcedureColumns, "");
  QNStoredProc::List* list = nullptr;
  ASSERT_TRUE(lister.GetList(list).IsSuccess());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 0);
  (void)QNStoredProc::FreeList(list);
}

TEST_F(StoredProcTest, FailuresLeaveNoListAndNoParameters) {
  struct Case {
    const char* layer;
    std::string connect;
  };
  // The first two cases stop in Login, before a list is made. The third gets one row and then a
  // fetch error, so GetList fails and still hands over a list that must be freed.
  const Case cases[] = {
      {"NoSuchLayer", "inline:"},
      {"Scripted", "inline:connect error 1017 invalid login\n"},
      {"Scripted", "inline:statement SQLProcedures\n" + std::string(kProcedureColumns) +
                       "row a | b | c | 0 | 0 | 0 | d | 1\nfetch error 3113 end of file on channel\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    QNStoredProc lister(c.layer, "", c.connect, "");
    QNStoredProc::List* list = nullptr;
    const QNSuccess s = lister.GetList(list);
    EXPECT_TRUE(s.IsFailure());
    if (list) {
      // A fetch failure after rows keeps what was read, and says it failed.
      EXPECT_EQ(list->Count(), 1);
      (void)QNStoredProc::FreeList(list);
    }
    // Starting at -1 shows that the failing call itself writes the 0. In the third case the script
    // answers SQLProcedures but has no statement for the parameters.
    int32_t count = -1;
    EXPECT_TRUE(lister.GetParamCount(count).IsFailure());
    EXPECT_EQ(count, 0);
  }
}

TEST_F(StoredProcTest, ParametersAreReadOnceAndByIndex) {
  // A script file rather than an inline script, because it has to be deleted between the two
  // counts.
  const std::filesystem::path file =
      WriteScript("params", std::string("statement SQLProcedureColumns add_order\n") + kParamColumns +
                                "row c | s | add_order | @id | 1 | 4 | int | 10 | 4 | 0 | 10 | 0 | the id\n"
                                "row c | s | add_order | @price | 2 | 2 | numeric | 12 | 14 | 2 | 10 | 1 | NULL\n");
  QNStoredProc proc("Scripted", "", file.string(), "");
  (void)proc.SetAll("c", "s", "add_order", "add_order", "");
  int32_t count = 0;
  ASSERT_TRUE(proc.GetParamCount(count).IsSuccess());
  EXPECT_EQ(count, 2);
  // Without the script, a second catalogue call could not connect.
  std::filesystem::remove(file);
  // Answered from the loaded parameters: GetColumns returns before Login once they have been read.
  ASSERT_TRUE(proc.GetParamCount(count).IsSuccess());
  EXPECT_EQ(count, 2);

  QNString text;
  int16_t s16 = 0;
  int32_t s32 = 0;
  // Index 1 is the second row, so the values expected for it are role 2, type 2, precision 12,
  // length 14, scale 2, radix 10 and nullable 1.
  ASSERT_TRUE(proc.GetParamName(1, text).IsSuccess());
  EXPECT_EQ(text, "@price");
  // The label is filled from the same column as the name.
  ASSERT_TRUE(proc.GetParamLabel(0, text).IsSuccess());
  EXPECT_EQ(text, "@id");
  ASSERT_TRUE(proc.GetParamRemarks(0, text).IsSuccess());
  EXPECT_EQ(text, "the id");
  ASSERT_TRUE(proc.GetParamRole(1, s16).IsSuccess());
  EXPECT_EQ(s16, 2);
  ASSERT_TRUE(proc.GetParamDataType(1, s16).IsSuccess());
  EXPECT_EQ(s16, 2);
  ASSERT_TRUE(proc.GetParamPrecision(1, s32).IsSuccess());
  EXPECT_EQ(s32, 12);
  ASSERT_TRUE(proc.GetParamLength(1, s32).IsSuccess());
  EXPECT_EQ(s32, 14);
  ASSERT_TRUE(proc.GetParamScale(1, s16).IsSuccess());
  EXPECT_EQ(s16, 2);
  ASSERT_TRUE(proc.GetParamRadix(1, s16).IsSuccess());
  EXPECT_EQ(s16, 10);
  ASSERT_TRUE(proc.GetParamNullable(1, s16).IsSuccess());
  EXPECT_EQ(s16, 1);
  // With two parameters the valid indexes are 0 and 1; one past the end and a negative index both
  // fail.
  EXPECT_TRUE(proc.GetParamName(2, text).IsFailure());
  EXPECT_TRUE(proc.GetParamName(-1, text).IsFailure());
  EXPECT_TRUE(proc.GetParamValue(0, text).IsFailure());
}

// No parameters is a success with count 0, unlike a failed read, which also gives 0 but reports
// failure. The empty qualifier and owner are passed to the catalogue as null.
TEST_F(StoredProcTest, ProcedureWithoutParametersAnswersZero) {
  QNStoredProc proc("Scripted", "",
                    std::string("inline:statement SQLProcedureColumns\n") + kParamColumns, "");
  (void)proc.SetAll("", "", "noop", "noop", "");
  int32_t count = -1;
  ASSERT_TRUE(proc.GetParamCount(count).IsSuccess());
  EXPECT_EQ(count, 0);
}

TEST_F(StoredProcTest, DbmsInformationIsReadOnceForCodes11To15) {
  // The scripted layer answers its own defaults before a connection is
  // made: "Scripted" for the DBMS name, nothing for 12 to 15.
  QNStoredProc proc("Scripted", "", "inline:", "");
  QNString text;
  // Code 10 is refused only after the texts have been read, so this failing call is the one that
  // fills the cache the later calls rely on.
  EXPECT_TRUE(proc.GetDBMSInfo(10, text).IsFailure());
  // Without the service, a second reading could not even start.
  QNUnregisterSqnService();
  const std::map<int, std::string> expected = {{11, "Scripted"}, {12, ""}, {13, ""}, {14, ""}, {15, ""}};
  for (const auto& [code, value] : expected) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(proc.GetDBMSInfo(code, text).IsSuccess());
    EXPECT_EQ(text, value);
  }
  // The range check applies to a filled cache as well: 16 would fall behind the last of the five
  // texts.
  EXPECT_TRUE(proc.GetDBMSInfo(16, text).IsFailure());
  ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
}

TEST_F(StoredProcTest, NoServiceOnTheBusFails) {
  QNUnregisterSqnService();
  QNStoredProc lister("Scripted", "", "inline:", "");
  QNStoredProc::List* list = nullptr;
  // Login ends at GetService, before a network or connection exists, so Disconnect has nothing to
  // close and the list stays null.
  EXPECT_TRUE(lister.GetList(list).IsFailure());
  EXPECT_EQ(list, nullptr);
  QNString text;
  // Code 11 is valid, so the failure comes from the empty cache that could not be filled.
  EXPECT_TRUE(lister.GetDBMSInfo(11, text).IsFailure());
  ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
}

// Runs one statement through the middleware directly.
QNSuccess RunOnPg(const std::string& sql, std::string& error) {
  // A local service object, independent of the bus and of the code under test, prepares the
  // database.
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSuccess s = service.OpenNetwork("ODBC", network);
  if (s.IsSuccess()) s = service.OpenConnection(connection, "DSN=qn_pg", network);
  if (s.IsSuccess()) s = connection->Connect();
  // Connecting may succeed with a message, which IsSuccess does not cover, so that code is
  // accepted here as storedcall::Usable does.
  if (s.IsSuccess() || s.Code() == kQNSqnInfo) s = connection->ExecuteDirect(sql, 1);
  QNString message, state;
  int32_t native = 0;
  // `error` keeps its former content when the statement succeeds or no connection object was made.
  if (s.IsFailure() && connection && connection->GetError(message, state, native).IsSuccess())
    error = message.str();
  return s;
}

// The catalogue reader takes its login from the environment, never from
// the connect string.
void UseServerLoginFromTheEnvironment(const QNTestPg& pg) {
  // The final 1 replaces a value already set. Both variables stay set for the rest of the process,
  // and they must be in place before the first connection.
  setenv("QN_SQN_USER", pg.user.c_str(), 1);
  setenv("QN_SQN_PASSWORD", pg.password.c_str(), 1);
}

TEST_F(StoredProcTest, PostgresFunctionAndItsParameters) {
  QN_REQUIRE_PG(pg);
  UseServerLoginFromTheEnvironment(pg);
  std::string error;
  // IF NOT EXISTS here and OR REPLACE below let the test run again after a run that stopped at a
  // failed ASSERT and so never reached the DROP at the end.
  ASSERT_TRUE(RunOnPg("CREATE SCHEMA IF NOT EXISTS qn_storedcall", error).IsSuccess()) << error;
  ASSERT_TRUE(RunOnPg("CREATE OR REPLACE FUNCTION qn_storedcall.order_total(quantity integer, "
                      "price numeric(12,2), OUT total numeric) AS $$ SELECT quantity * price $$ LANGUAGE sql",
                      error)
                  .IsSuccess())
      << error;

  QNStoredProc lister("ODBC", "", "DSN=qn_pg", "");
  QNStoredProc::List* list = nullptr;
  ASSERT_TRUE(lister.GetList(list).IsSuccess());
  ASSERT_NE(list, nullptr);
  QNStoredProc* found = nullptr;
  for (int i = 0; i < list->Count(); ++i) {
    QNString name, owner;
    (void)list->At(i)->GetName(name);
    (void)list->At(i)->GetOwner(owner);
    // The list covers the whole database, so the name alone could match a function in another
    // schema. `found` points into the list, which is therefore freed after its last use.
    if (name == "order_total" && owner == "qn_storedcall") found = list->At(i);
  }
  ASSERT_NE(found, nullptr);
  int32_t count = 0;
  ASSERT_TRUE(found->GetParamCount(count).IsSuccess());
  // The OUT parameter is counted with the two inputs, in the order of the declaration.
  ASSERT_EQ(count, 3);
  const char* names[] = {"quantity", "price", "total"};
  // ODBC roles: 1 input, 4 output (psqlODBC may report OUT as 4 or 5).
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    QNString name;
    int16_t role = 0, type = 0;
    ASSERT_TRUE(found->GetParamName(i, name).IsSuccess());
    EXPECT_EQ(name, names[i]);
    ASSERT_TRUE(found->GetParamRole(i, role).IsSuccess());
    if (i < 2)
      EXPECT_EQ(role, 1);
    else
      EXPECT_TRUE(role == 4 || role == 5) << role;
    ASSERT_TRUE(found->GetParamDataType(i, type).IsSuccess());
    // quantity is the integer; price and total are both numeric.
    EXPECT_EQ(type, i == 0 ? kQNSqlInteger : kQNSqlNumeric);
  }
  QNString dbms;
  ASSERT_TRUE(lister.GetDBMSInfo(11, dbms).IsSuccess());
  EXPECT_EQ(dbms, "PostgreSQL");
  (void)QNStoredProc::FreeList(list);
  (void)RunOnPg("DROP SCHEMA qn_storedcall CASCADE", error);
}

}  // namespace
