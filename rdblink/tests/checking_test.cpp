// Checking statements before a run (RunStatements with its run and close
// flags) and commands run outside the fetch engine (ExecuteCommand), over
// the scripted middleware layer: what is prepared, what stays open, and
// which boxes report the outcome.
#include <gtest/gtest.h>

#include "access_fixture.h"
#include "errors.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace {

std::string Script(const std::string& body) { return "inline:" + body; }

using RdbCheckingTest = RdbAccessTest;

TEST_F(RdbCheckingTest, RunStatementsByRunAndCloseFlag) {
  // A statement that is executed fails: checking only prepares.
  const std::string script =
      "statement FROM checked\nexecute error 1 a check must not execute\n"
      "statement FROM checked\nexecute error 1 a check must not execute\n";
  struct Case {
    int32_t run;
    int32_t close;
    bool leftOpen;
    bool confirmed;  // box 24409
  };
  const Case cases[] = {
      {1, 1, false, true},
      {1, 0, true, false},
      {0, 1, false, false},
      {0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "run " << c.run << " close " << c.close);
    Make("Scripted", Script(script), "select old from before");
    QNBatchMode::Set(false);
    QNUIScript ui;
    if (c.confirmed) ui.AnswerMessage(kQNAnswerOK, QNResourceString(rdblink::kQNRdbTextChecked).view());
    QNUIScriptScope scope(ui);
    const QNSuccess s = access->RunStatements(QNString("SELECT a FROM checked"), c.run, c.close);
    EXPECT_TRUE(s.IsSuccess()) << s.Code();
    EXPECT_EQ(access->HasMiddlewareObjects(), c.leftOpen);
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_EQ(ui.Shown().size(), c.confirmed ? 1u : 0u);
    EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
    // The text checked becomes the data access's SQL; without the run flag nothing changes.
    EXPECT_EQ(access->SQLText(), c.run ? "SELECT a FROM checked" : "select old from before");
    if (c.leftOpen) {
      // A run left open is used as it is by the next check.
      ui.AnswerMessage(kQNAnswerOK, QNResourceString(rdblink::kQNRdbTextChecked).view());
      EXPECT_TRUE(access->RunStatements(QNString("SELECT b FROM checked"), 1, 1).IsSuccess());
      EXPECT_FALSE(access->HasMiddlewareObjects());
      EXPECT_EQ(ui.Remaining(), 0);
      EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
    }
    QNBatchMode::Set(true);
  }
}

TEST_F(RdbCheckingTest, EachStatementIsCheckedWithItsPromptsAnsweredIntoACopy) {
  // The patterns hold the answered literal: the prompt was substituted before preparing.
  Make("Scripted",
       Script("statement FROM t WHERE k = 'x'\nstatement FROM u WHERE k = 'x'\nprepare error 942 no table u\n"),
       "select 1");
  access->SetSplitMode(1);
  QNVKVariables variables;
  ASSERT_TRUE(variables.ListPrompts(QNString("@variable('Key')")).IsSuccess());
  ASSERT_TRUE(variables.SetAnswer("Key", {QNString("x")}).IsSuccess());
  access->SetVariables(&variables);
  QNBatchMode::Set(false);
  QNUIScript ui;
  ui.AnswerMessage(kQNAnswerOK, "no table u 942");
  QNUIScriptScope scope(ui);
  const QNSuccess s = access->RunStatements(
      QNString("SELECT a FROM t WHERE k = @variable('Key')\nSELECT b FROM u WHERE k = @variable('Key')"), 1, 1);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(ui.Remaining(), 0);
  EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
  // The failed check closed the run; the statements keep their prompts.
  EXPECT_FALSE(access->HasMiddlewareObjects());
  ASSERT_EQ(access->Statements().Count(), 2);
  EXPECT_NE(access->Statements().At(1).Find("@variable('Key')"), QNString::npos);
}

TEST_F(RdbCheckingTest, TheGivenTextIsCheckedNotThePiecesOfAnOlderOne) {
  Make("Scripted", Script("statement FROM new_one\nstatement FROM newer\n"), "select 1");
  access->SetSplitMode(1);
  ASSERT_TRUE(access->SetSQLAndStatements(QNString("SELECT a FROM old"), QNStringList{"SELECT a FROM old"}).IsSuccess());
  const QNSuccess s = access->RunStatements(QNString("SELECT a FROM new_one\nSELECT b FROM newer"), 1, 1);
  EXPECT_TRUE(s.IsSuccess()) << s.Code();
  EXPECT_EQ(access->Statements(), (QNStringList{"SELECT a FROM new_one\n", "SELECT b FROM newer"}));
}

TEST_F(RdbCheckingTest, CheckingFailuresInBatchModeKeepTheirText) {
  struct Case {
    const char* name;
    std::string script;
    const char* sql;
    bool withPrompt;
    uint16_t code;
    const char* message;  // the RDBMS message kept for the caller
  };
  const Case cases[] = {
      {"prepare error", "statement\nprepare error 942 table or view does not exist\n", "select a from t", false,
       kQNSqnError, "table or view does not exist 942"},
      {"prompt in batch mode", "statement\n", "select a from t where k = @variable('Key')", true, kQNDAPromptsRefused,
       ""},
      {"connect error", "connect error 1017 invalid password\n", "select a from t", false, kQNSqnError,
       "invalid password 1017"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make("Scripted", Script(c.script), "select 1");
    QNVKVariables variables;
    if (c.withPrompt) access->SetVariables(&variables);
    QNUIScript ui;
    QNUIScriptScope scope(ui);
    const QNSuccess s = access->RunStatements(QNString(c.sql), 1, 1);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    QNString message;
    (void)access->GetRDBMSMessage(message);
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(access->HasMiddlewareObjects());
  }
}

TEST_F(RdbCheckingTest, ExecuteCommandRunsOneCommandAndCloses) {
  Make("Scripted", Script("statement DROP TABLE old_rows\nstatement CREATE TABLE t\n"), "select 1");
  EXPECT_TRUE(access->ExecuteCommand(QNString("DROP TABLE old_rows")).IsSuccess());
  EXPECT_FALSE(access->HasMiddlewareObjects());
  // Each command gets a connection of its own: the script starts over.
  EXPECT_TRUE(access->ExecuteCommand(QNString("DROP TABLE old_rows")).IsSuccess());
  EXPECT_FALSE(access->HasMiddlewareObjects());
  // A command the database does not expect fails.
  EXPECT_TRUE(access->ExecuteCommand(QNString("DELETE FROM t")).IsFailure());
  EXPECT_FALSE(access->HasMiddlewareObjects());
}

TEST_F(RdbCheckingTest, ExecuteCommandFailuresAreShownOnceOrKeptInBatchMode) {
  struct Case {
    const char* name;
    std::string script;
    bool batch;
    const char* box;  // null: none
  };
  const Case cases[] = {
      {"command error", "statement\nexecute error 1064 syntax error near x\n", false, "syntax error near x 1064"},
      {"connect error", "connect error 1017 invalid password\n", false, "invalid password 1017"},
      {"command error in batch mode", "statement\nexecute error 1064 syntax error near x\n", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make("Scripted", Script(c.script), "select 1");
    QNBatchMode::Set(c.batch);
    QNUIScript ui;
    if (c.box) ui.AnswerMessage(kQNAnswerOK, c.box);
    QNUIScriptScope scope(ui);
    const QNSuccess s = access->ExecuteCommand(QNString("UPDATE t SET x = 1"));
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNSqnError);
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_EQ(ui.Shown().size(), c.box ? 1u : 0u);
    EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
    QNString message;
    (void)access->GetRDBMSMessage(message);
    // A shown message is used up; in batch mode the caller still has it.
    EXPECT_EQ(message.IsEmpty(), !c.batch);
    EXPECT_FALSE(access->HasMiddlewareObjects());
    QNBatchMode::Set(true);
  }
  // Without a connect string nothing is tried.
  Make("Scripted", "", "select 1");
  EXPECT_EQ(access->ExecuteCommand(QNString("UPDATE t SET x = 1")).Code(), kQNDAAlreadyReported);
  EXPECT_FALSE(access->HasMiddlewareObjects());
}

}  // namespace
