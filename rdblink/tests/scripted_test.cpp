// Runs of the RDBMS data access over the scripted middleware layer: codes
// 2 and "still running", several result sets of one statement, split mode,
// prompts, a lost connection on a non-ODBC layer, stored column names, and
// connections that are missing or half made.
#include <gtest/gtest.h>

#include <fstream>

#include "access_fixture.h"
#include "columns.h"
#include "errors.h"
#include "groundlib/trace.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

// The part after the prefix is the scripted session itself, one command per line. The tests hand
// it over as the connect string, so each connection carries its own expected dialogue.
std::string Script(const std::string& body) { return "inline:" + body; }

TEST_F(RdbAccessTest, StillRunningAndMessagesAreWaitedOutAndTraced) {
  const std::string trace = testing::TempDir() + "rdblink-trace.txt";
  // A trace left from an earlier run would satisfy the searches below even if this run wrote
  // nothing.
  std::remove(trace.c_str());
  QNTrace::SetFile(trace);
  QNTrace::Enable(true);
  Make("Scripted", Script("statement select\nprepare running 2\nprepare info 5701 changed context\n"
                          "execute running 1\ncolumns A 4 10 0, B 12 20 0\nfetch running 2\nrow 1 | x\nrow 2 | y\n"),
       "select a, b from t");
  EXPECT_TRUE(access->Execute(100, 0).IsSuccess());
  // The trace switch is static, so it is turned off before the checks and before the file is read
  // back.
  QNTrace::Enable(false);
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1", "x"}, {"2", "y"}}));
  EXPECT_EQ(ColumnNames("DA#1"), (std::vector<std::string>{"DA#1.A", "DA#1.B"}));
  std::ifstream in(trace);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each text is searched in the whole file, so only its presence is checked, not the order. The
  // script gives the message as code then text, while the trace holds it as text then code:
  // "changed context 5701".
  for (const char* line : {"SQLQN me rend la main dans Prepare!!", "Apres Prepare!", "SQLQN me rend la main apres Exec!",
                           "Apres ExecSQLQN!", "SQLQN me rend la main dans un paquet Fetch!", "From RDBMS:",
                           "changed context 5701"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_FALSE(access->HasMiddlewareObjects());
}

TEST_F(RdbAccessTest, SeveralResultSetsOfOneStatement) {
  // A further columns line starts a further result set. The second is reached through a nextresult
  // that is still running twice, the third directly after the rows of the second.
  Make("Scripted", Script("statement exec\ncolumns A 4 10 0\nrow 1\nrow 2\nnextresult running 2\n"
                          "columns B 12 10 0\nrow p\ncolumns C 8 15 0\nrow 2.5\n"),
       "exec three_sets");
  ASSERT_TRUE(access->Execute(100, 0).IsSuccess());
  EXPECT_EQ(access->GetResultCount(), 3u);
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
  EXPECT_EQ(Rows("DA#2"), (std::vector<std::vector<std::string>>{{"p"}}));
  EXPECT_EQ(Rows("DA#3"), (std::vector<std::vector<std::string>>{{"2.5"}}));
}

TEST_F(RdbAccessTest, SplitModeRunsEachSelectAsAPassAndKeepsTheStatementsPrompts) {
  // The SQL holds only the @variable call, while both scripted statements name 'x', the quoted
  // form of the answer given below. The second SELECT opens a line, so the text splits there and
  // the passes fill DA#1 and DA#2.
  Make("Scripted", Script("statement 'x'\ncolumns A 4 10 0\nrow 1\nstatement 'x'\ncolumns B 12 10 0\nrow z\n"),
       "SELECT a FROM t WHERE k = @variable('Key')\nSELECT b FROM u WHERE k = @variable('Key')");
  access->SetSplitMode(1);
  QNVKVariables variables;
  ASSERT_TRUE(variables.ListPrompts(QNString("@variable('Key')")).IsSuccess());
  ASSERT_TRUE(variables.SetAnswer("Key", {QNString("x")}).IsSuccess());
  access->SetVariables(&variables);
  QNBatchMode::Set(false);  // prompts are answered here, not refused
  ASSERT_TRUE(access->Execute(10, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1"}}));
  EXPECT_EQ(Rows("DA#2"), (std::vector<std::vector<std::string>>{{"z"}}));
  // This stops the test on another count, because the next checks index pieces 0 and 1.
  ASSERT_EQ(access->Statements().Count(), 2);
  // The answers went into copies: the statements still ask their prompt.
  EXPECT_NE(access->Statements().At(0).Find("@variable('Key')"), QNString::npos);
  EXPECT_NE(access->Statements().At(1).Find("@variable('Key')"), QNString::npos);
  EXPECT_FALSE(access->DrainFlagDecided());
}

TEST_F(RdbAccessTest, ANewSqlTextIsSplitAgainInsteadOfRunningTheOldPieces) {
  Make("Scripted", Script("statement FROM t\ncolumns A 4 10 0\nrow 1\nstatement FROM u\ncolumns B 12 10 0\nrow z\n"),
       "SELECT a FROM t\nSELECT b FROM u");
  access->SetSplitMode(1);
  ASSERT_TRUE(access->Execute(10, 0).IsSuccess());
  // Two kept pieces are the precondition of this test: without them the second run would have
  // nothing old to run by mistake.
  ASSERT_EQ(access->Statements().Count(), 2);

  QNSQLConnection conn;
  ASSERT_TRUE(access->GetConnection(conn).IsSuccess());
  // Only the script changes; the layer name stays as read from the access. The new script knows a
  // single statement, on v.
  conn.connectString = Script("statement FROM v\ncolumns C 4 10 0\nrow 7\n");
  ASSERT_TRUE(access->SetConnection(conn).IsSuccess());
  ASSERT_TRUE(access->SetSQL("SELECT c FROM v").IsSuccess());
  ASSERT_TRUE(access->Execute(10, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"7"}}));
  // A lone SELECT leaves the list empty, so a count of 0 shows that the pieces for t and u are
  // gone.
  EXPECT_EQ(access->Statements().Count(), 0);
}

// The body never calls QNBatchMode::Set, so it relies on batch mode being on already. The
// variables object is attached without any answer, which leaves the Key prompt open.
TEST_F(RdbAccessTest, PromptsInBatchModeFailWithCode1000) {
  Make("Scripted", Script("statement\ncolumns A 4 10 0\nrow 1\n"), "select a from t where k = @variable('Key')");
  QNVKVariables variables;
  access->SetVariables(&variables);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAPromptsRefused);
}

TEST_F(RdbAccessTest, AConnectionWithoutConnectStringFailsWithItsOwnText) {
  Make("Scripted", "", "select 1");
  QNBatchMode::Set(false);
  QNUIScript script;
  // The script holds one expected message and its answer. Remaining() at 0 then proves that the
  // message was really shown, and the returned code tells the caller not to report it again.
  script.AnswerMessage(kQNAnswerOK, "No connection is defined");
  QNUIScriptScope scope(script);
  EXPECT_EQ(access->Connect(), QNSuccess::Fail(kQNDAAlreadyReported));
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_FALSE(access->HasMiddlewareObjects());
}

TEST_F(RdbAccessTest, HalfMadeConnectionIsNotTakenForAConnection) {
  // An unknown layer leaves the service object without network or connection.
  Make("No Such Layer", "x", "select 1");
  EXPECT_TRUE(access->Connect().IsFailure());
  // The failed Connect keeps its service object, so the message text can still be fetched from the
  // access afterwards.
  EXPECT_TRUE(access->HasMiddlewareObjects());
  QNString message;
  (void)access->GetRDBMSMessage(message);
  EXPECT_NE(message.Find("not available"), QNString::npos) << message.str();
  // A second Connect must not answer success on it; it starts over.
  EXPECT_TRUE(access->Connect().IsFailure());
  (void)access->Close();
  EXPECT_FALSE(access->HasMiddlewareObjects());
  // After Close the same access object is usable again: a known layer and a script are enough for
  // a full run.
  QNSQLConnection c;
  ASSERT_TRUE(access->GetConnection(c).IsSuccess());
  c.networkLayer = "Scripted";
  c.connectString = Script("statement\ncolumns A 4 10 0\nrow 5\n");
  ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  EXPECT_TRUE(access->Execute(10, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"5"}}));
}

TEST_F(RdbAccessTest, ExecutionErrorIsShownOnceWithTheRdbmsText) {
  Make("Scripted", Script("statement\nexecute error 942 table or view does not exist\n"), "select a from t");
  QNBatchMode::Set(false);
  QNUIScript script;
  script.AnswerMessage(kQNAnswerOK, "table or view");
  QNUIScriptScope scope(script);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAAlreadyReported);
  EXPECT_EQ(script.Remaining(), 0);
  // The streamed text is evaluated only when the check fails, that is when the list has an entry,
  // so front() is not called on an empty list.
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
}

TEST_F(RdbAccessTest, StoredColumnNamesMustMatchTheDescribedColumns) {
  struct Case {
    std::vector<const char*> stored;
    bool ok;
    std::vector<std::string> names;
  } cases[] = {
      {{"X", "Y", ""}, true, {"DA#1.X", "DA#1.Y"}},
      {{"X", ""}, false, {}},
      {{"X", "Y", "Z", ""}, false, {}},
  };
  for (const Case& c : cases) {
    // The traced size includes the closing empty string: 3, 2 and 4 for the three cases.
    SCOPED_TRACE(c.stored.size());
    Make("Scripted", Script("statement\ncolumns A 4 10 0, B 4 10 0\nrow 1 | 2\n"), "select a, b from t");
    // The names go in after Make and before Execute. DA#1 is dropped at the end of each round, as
    // the next round looks for its result under the same name.
    SetStoredNames(c.stored);
    const QNSuccess s = access->Execute(10, 0);
    EXPECT_EQ(s.IsSuccess(), c.ok);
    if (c.ok) {
      EXPECT_EQ(ColumnNames("DA#1"), c.names);
    } else {
      QNString message;
      (void)access->GetRDBMSMessage(message);
      EXPECT_NE(message.Find("column names are kept"), QNString::npos) << message.str();
    }
    (void)owner.DropResult("DA#1");
  }
}

}  // namespace
