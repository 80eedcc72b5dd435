// The questions a run asks over the scripted middleware layer: confirming
// a cancel while the database is still working, showing the statement
// before it runs when the connection asks for it, and batch mode, where
// nobody is asked. Also the drain decision of split mode, a lost connection
// on a layer that cannot be retried, and a service that refuses to take its
// object back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "access_fixture.h"
#include "bus/codes.h"
#include "errors.h"
#include "groundlib/trace.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/switchboard.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

std::string Script(const std::string& body) { return "inline:" + body; }

class RdbQuestionTest : public RdbAccessTest {
 protected:
  void SetUp() override {
    RdbAccessTest::SetUp();
    g_rdbReporter = &reporter;
  }
  void TearDown() override {
    RdbAccessTest::TearDown();
    g_rdbReporter = nullptr;
  }

  // Opens the run and leaves it open, so that the test can set options of
  // the connection the run then uses.
  QNSqnConnection& OpenRun() {
    EXPECT_TRUE(access->RunStatements(QNString("select 1"), 0, 0).IsSuccess());
    EXPECT_NE(access->MiddlewareConnection(), nullptr);
    return *access->MiddlewareConnection();
  }

  RdbTestReporter reporter;
};

TEST_F(RdbQuestionTest, CancellingARunningStatementIsConfirmedFirst) {
  struct Case {
    const char* name;
    const char* running;  // the operation that answers "still running"
    int answer;
    uint16_t code;  // 0: the run succeeds
  };
  const Case cases[] = {
      {"prepare, yes", "prepare running 3\n", kQNAnswerYes, kQNDAStatementFailed},
      {"prepare, no", "prepare running 3\n", kQNAnswerNo, 0},
      {"execute, yes", "execute running 3\n", kQNAnswerYes, kQNDAAlreadyReported},
      {"execute, no", "execute running 3\n", kQNAnswerNo, 0},
      {"fetch, yes", "columns A 4 10 0\nfetch running 3\nrow 1\nrow 2\n", kQNAnswerYes, kQNDAAlreadyReported},
      {"fetch, no", "columns A 4 10 0\nfetch running 3\nrow 1\nrow 2\n", kQNAnswerNo, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = std::string("statement\n") + c.running;
    if (std::string(c.running).find("columns") == std::string::npos) script += "columns A 4 10 0\nrow 1\nrow 2\n";
    Make("Scripted", Script(script), "select a from t");
    ASSERT_EQ(access->CreateStatusReporter(&RdbMakeTestReporter), &reporter);
    reporter.cancelOnce = true;
    QNBatchMode::Set(false);
    QNUIScript ui;
    ui.AnswerQuestion(c.answer, QNResourceString(rdblink::kQNRdbTextConfirmCancel).view());
    QNUIScriptScope scope(ui);
    const QNSuccess s = access->Execute(10, 0);
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
    // The one question and nothing else: a cancel is no error to report.
    EXPECT_EQ(ui.Shown().size(), 1u);
    if (c.code == 0) {
      EXPECT_TRUE(s.IsSuccess()) << s.Code();
      EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
    } else {
      EXPECT_EQ(s.Code(), c.code);
      EXPECT_TRUE(Rows("DA#1").empty());
    }
    EXPECT_FALSE(access->HasMiddlewareObjects());
    QNBatchMode::Set(true);
    (void)owner.DropResult("DA#1");
  }
}

TEST_F(RdbQuestionTest, TheStatementIsShownBeforeItRunsWhenTheConnectionAsks) {
  struct Case {
    const char* name;
    int answer;
  };
  for (const Case& c : {Case{"yes", kQNAnswerYes}, Case{"no", kQNAnswerNo}}) {
    SCOPED_TRACE(c.name);
    Make("Scripted", Script("statement\ncolumns A 4 10 0\nrow 5\n"), "select a from t where n > 4");
    ASSERT_TRUE(OpenRun().SetOption(kQNSqnOptionAskBeforeExecute, "Y").IsSuccess());
    QNBatchMode::Set(false);
    QNUIScript ui;
    ui.AnswerQuestion(c.answer, "select a from t where n > 4");
    QNUIScriptScope scope(ui);
    const QNSuccess s = access->Execute(10, 0);
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
    ASSERT_EQ(ui.Shown().size(), 1u);
    EXPECT_EQ(ui.Shown()[0].kind, QNBoxKind::Question);
    EXPECT_NE(ui.Shown()[0].text.Find("Run the statement on test connection?"), QNString::npos)
        << ui.Shown()[0].text.str();
    if (c.answer == kQNAnswerYes) {
      EXPECT_TRUE(s.IsSuccess()) << s.Code();
      EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"5"}}));
    } else {
      // Declining ends the statement, without a further box.
      EXPECT_EQ(s.Code(), kQNDAAlreadyReported);
      EXPECT_TRUE(Rows("DA#1").empty());
    }
    QNBatchMode::Set(true);
    (void)owner.DropResult("DA#1");
  }
}

TEST_F(RdbQuestionTest, CheckingShowsTheStatementInAMessageTitledWithTheConnection) {
  Make("Scripted", Script("statement FROM checked\n"), "select 1");
  ASSERT_TRUE(OpenRun().SetOption(kQNSqnOptionAskBeforeExecute, "Y").IsSuccess());
  QNBatchMode::Set(false);
  QNUIScript ui;
  ui.AnswerMessage(kQNAnswerOK, "SELECT a FROM checked");
  ui.AnswerMessage(kQNAnswerOK, QNResourceString(rdblink::kQNRdbTextChecked).view());
  QNUIScriptScope scope(ui);
  EXPECT_TRUE(access->RunStatements(QNString("SELECT a FROM checked"), 1, 1).IsSuccess());
  EXPECT_EQ(ui.Remaining(), 0);
  EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[0].title, "test connection");
}

TEST_F(RdbQuestionTest, BatchModeAsksNothingAndKeepsTheMessage) {
  // Asked to show the statement, a run in batch mode runs it without asking.
  Make("Scripted", Script("statement\ncolumns A 4 10 0\nrow 5\n"), "select a from t");
  ASSERT_TRUE(OpenRun().SetOption(kQNSqnOptionAskBeforeExecute, "Y").IsSuccess());
  EXPECT_TRUE(access->Execute(10, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"5"}}));

  // A failed execution is not reported: the caller gets the plain statement
  // failure and the message stays for its log.
  Make("Scripted", Script("statement\nexecute error 942 table or view does not exist\n"), "select a from t");
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAStatementFailed);
  QNString message;
  (void)access->GetRDBMSMessage(message);
  EXPECT_EQ(message, "table or view does not exist 942");

  // The same failure in front of a user is shown once and used up.
  Make("Scripted", Script("statement\nexecute error 942 table or view does not exist\n"), "select a from t");
  QNBatchMode::Set(false);
  QNUIScript ui;
  ui.AnswerMessage(kQNAnswerOK, QNResourceFormat(rdblink::kQNRdbTextExecutionFailed,
                                                 QNString("table or view does not exist 942")).view());
  QNUIScriptScope scope(ui);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAAlreadyReported);
  EXPECT_EQ(ui.Remaining(), 0);
  EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
}

TEST_F(RdbQuestionTest, OnlyASingleStatementRunIsReadToTheEndOfItsData) {
  struct Case {
    const char* name;
    bool split;
    const char* drainOption;  // connection option 36; null: the layer's "Y"
    bool drained;
  };
  const Case cases[] = {
      {"one statement", false, nullptr, true},
      {"one statement, connection needs no drain", false, "N", false},
      {"split mode", true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = testing::TempDir() + "rdblink-drain-decision.txt";
    std::remove(trace.c_str());
    QNTrace::SetFile(trace);
    QNTrace::Enable(true);
    std::string script = c.drainOption ? std::string("option 36 ") + c.drainOption + "\n" : std::string();
    script += "statement\ncolumns A 4 10 0\nrow 1\nrow 2\nfetch info 4712 the end was reached\nrow 3\n";
    Make("Scripted", Script(script), "SELECT a FROM t");
    access->SetSplitMode(c.split ? 1 : 0);
    const QNSuccess s = access->Execute(1, 0);
    QNTrace::Enable(false);
    QNTrace::SetFile("");
    EXPECT_TRUE(s.IsSuccess()) << s.Code();
    EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_TRUE(access->IsPartial());
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("the end was reached 4712") != std::string::npos, c.drained);
    (void)owner.DropResult("DA#1");
  }
}

TEST_F(RdbQuestionTest, ALostConnectionOnALayerOtherThanOdbcIsNotRetried) {
  Make("Scripted", Script("statement\nexecute lost\nstatement\ncolumns A 4 10 0\nrow 1\n"), "select a from t");
  QNBatchMode::Set(false);
  QNUIScript ui;
  ui.AnswerMessage(kQNAnswerOK, "the connection to the server was lost");
  QNUIScriptScope scope(ui);
  EXPECT_EQ(access->Execute(10, 0).Code(), kQNDAAlreadyReported);
  EXPECT_EQ(access->Reconnects(), 0);
  EXPECT_EQ(ui.Remaining(), 0);
  EXPECT_TRUE(ui.Errors().empty()) << ui.Errors().front().str();
}

// An "SQN" service that hands out service objects but can be told to refuse
// taking them back; it owns them in any case.
struct RefusingService {
  std::vector<std::unique_ptr<QNSqnService>> objects;
  bool refuseRelease = false;
  int handedOut = 0;

  void Handle(QNSuccess& result, QNMessage& message) {
    if (message.GetCode() == kQNRequestGetWithArgument || message.GetCode() == kQNRequestGet) {
      objects.push_back(std::make_unique<QNSqnService>());
      ++handedOut;
      message.SetResult(objects.back().get());
      result = QNSuccess::Ok();
    } else if (message.GetCode() == kQNRequestRelease) {
      result = refuseRelease ? QNSuccess::Fail() : QNSuccess::Ok();
    } else {
      result = QNSuccess::Fail();
    }
  }
};

TEST_F(RdbQuestionTest, AServiceObjectThatWasNotTakenBackIsNoConnection) {
  QNUnregisterSqnService();
  // It outlives the data access, whatever assertion ends the test.
  static RefusingService service;
  service.refuseRelease = false;
  service.handedOut = 0;
  ASSERT_TRUE(QNSwitchboard::Instance()
                  .RegisterService(kQNServiceMiddleware,
                                   [](QNSuccess& r, QNMessage& m) { service.Handle(r, m); })
                  .IsSuccess());
  Make("Scripted", Script("statement\ncolumns A 4 10 0\nrow 3\n"), "select a from t");
  ASSERT_TRUE(access->RunStatements(QNString("select 1"), 0, 0).IsSuccess());
  service.refuseRelease = true;
  (void)access->Close();
  // The objects closed, the service object kept: Connect must start over
  // instead of answering success without a connection.
  const QNSuccess s = access->Execute(10, 0);
  EXPECT_TRUE(s.IsSuccess()) << s.Code();
  EXPECT_EQ(service.handedOut, 2);
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"3"}}));
  access.reset();
  QNSwitchboard::Instance().UnregisterService(kQNServiceMiddleware);
  service.objects.clear();
}

}  // namespace
