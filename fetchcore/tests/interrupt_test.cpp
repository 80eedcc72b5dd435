// The user's interruption of a fetch: each answer of the interrupt dialog
// with its effect on the rows, the partial flag and the result the run
// replaced; the restore choice offered only when there is something to
// restore; batch mode showing nothing.
#include <gtest/gtest.h>

#include "fixture.h"
#include "utilkit/batchmode.h"

namespace {

using Step = QNDialogStep;

struct Interrupt : ::testing::Test {
  std::string file = NumberedRows("interrupt", 250);
  QNSpyOwner owner;
  QNTestReporter reporter;

  void SetUp() override { g_testReporter = &reporter; }
  void TearDown() override { g_testReporter = nullptr; }

  std::unique_ptr<QNTestSqlAccess> Access() {
    auto da = std::make_unique<QNTestSqlAccess>("SQLite", file,
                                                std::vector<std::vector<std::string>>{{"SELECT id FROM t ORDER BY id"}}, 10);
    da->SetName("DAC1");
    EXPECT_TRUE(da->SetOwner(&owner).IsSuccess());
    (void)da->CreateStatusReporter(&QNMakeTestReporter);
    // The user cancels while the third packet is fetched.
    da->beforeFetch = [this](uint32_t packet) {
      if (packet == 3) reporter.cancelPending = true;
    };
    return da;
  }

  // A first run that leaves a whole result behind, without interruption.
  void PreviousRun() {
    QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t ORDER BY id"}}, 100);
    da.SetName("DAC1");
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    QNBatchModeScope batch(true);
    ASSERT_TRUE(da.Execute(1000, 0).IsSuccess());
    ASSERT_EQ(RowCountOf(owner, "DAC1#1"), 250);
  }
};

struct AnswerCase {
  const char* what;
  std::vector<Step> steps;
  int64_t rowsAfter;    // rows of DAC1#1 after the run (-1: gone)
  uint32_t rowCount;
  bool partial;
  int takeBacks;
};

}  // namespace

TEST_F(Interrupt, EachAnswerOverAPreviousResult) {
  const AnswerCase cases[] = {
      {"0 go on", {CheckStep(1000), ClickStep(1)}, 250, 250, false, 0},
      // Packets 1 and 2 are stored; the third, fetched when the user asked, is not.
      {"1 keep", {ClickStep(1)}, 20, 20, true, 0},
      {"2 discard", {CheckStep(1002), ClickStep(1)}, -1, 0, true, 0},
      {"3 restore", {CheckStep(1003), ClickStep(1)}, 250, 20, false, 1},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    PreviousRun();
    owner.takeBacks = 0;
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog(c.steps);
    auto da = Access();
    ASSERT_TRUE(da->Execute(1000, 0).IsSuccess()) << da->lastError;
    EXPECT_TRUE(script.Errors().empty()) << script.Errors()[0].str();
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(RowCountOf(owner, "DAC1#1"), c.rowsAfter);
    uint32_t rows = 0;
    da->GetRowCount(rows);
    EXPECT_EQ(rows, c.rowCount);
    EXPECT_EQ(da->IsPartial(), c.partial ? 1 : 0);
    EXPECT_EQ(owner.takeBacks, c.takeBacks);
    // A stop ends the fetch at once: nothing after the third packet.
    EXPECT_EQ(da->fetches, c.rowsAfter == 250 && c.takeBacks == 0 ? 26 : 3);
    if (c.takeBacks) {
      QNLDBTable* t = nullptr;
      ASSERT_TRUE(owner.doc.GetTable("DAC1#1", t).IsSuccess());
      EXPECT_EQ(RowsOf(*t).back(), "250");  // the old rows, not the 20 new ones
    }
    // Nothing the run replaced stays held: one object per name.
    EXPECT_EQ(owner.doc.HandleCount(), 0u);
  }
}

TEST_F(Interrupt, WithoutAPreviousResultRestoreCannotBeChosen) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({CheckStep(1003), ClickStep(1)});
  auto da = Access();
  ASSERT_TRUE(da->RestoreChoiceDisabled());
  ASSERT_TRUE(da->Execute(1000, 0).IsSuccess());
  // The step on the disabled choice is refused; OK keeps choice 1.
  EXPECT_EQ(script.Errors().size(), 1u);
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), 20);
  EXPECT_EQ(da->IsPartial(), 1);
  EXPECT_EQ(owner.takeBacks, 0);
}

TEST_F(Interrupt, DiscardWithoutAPreviousResultDropsTheCurrentSet) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({CheckStep(1002), ClickStep(1)});
  auto da = Access();
  ASSERT_TRUE(da->Execute(1000, 0).IsSuccess());
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), -1);
  uint32_t rows = 1;
  da->GetRowCount(rows);
  EXPECT_EQ(rows, 0u);
  EXPECT_EQ(owner.dropped, (std::vector<QNString>{"DAC1#1"}));
}

TEST_F(Interrupt, BatchModeShowsNoDialogAndKeepsTheRows) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNBatchModeScope batch(true);
  auto da = Access();
  ASSERT_TRUE(da->Execute(1000, 0).IsSuccess());
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), 20);
  EXPECT_EQ(da->IsPartial(), 1);
  EXPECT_EQ(owner.LastDefined("DAC1#1")->endOfRows, 1);
}

TEST_F(Interrupt, TheProgressWindowOfTheUserInterfaceThreadCancels) {
  // The real window: the user presses its stop control during the third packet.
  QNBatchModeScope batch(true);
  g_testReporter = nullptr;
  auto da = std::make_unique<QNTestSqlAccess>("SQLite", file,
                                              std::vector<std::vector<std::string>>{{"SELECT id FROM t"}}, 10);
  da->SetName("DAC1");
  ASSERT_TRUE(da->SetOwner(&owner).IsSuccess());
  auto* window = dynamic_cast<QNDAStatusImpl*>(da->CreateStatusReporter(&QNMakeDAStatusReporter));
  ASSERT_NE(window, nullptr);
  da->beforeFetch = [window](uint32_t packet) {
    if (packet == 3) window->RequestStop();
  };
  ASSERT_TRUE(da->Execute(1000, 0).IsSuccess());
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), 20);
  EXPECT_EQ(window->State(), kQNDAStateFinished);
  EXPECT_EQ(window->SummaryIndicator()->Line(0), "Rows: 20");
  EXPECT_TRUE(window->SummaryIndicator()->IsVisible());
}

TEST_F(Interrupt, DiscardLeavesAResultTheRunCouldNotReplace) {
  PreviousRun();
  // The owner refuses the new result: the set is fetched, not stored.
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({CheckStep(1002), ClickStep(1)});
  owner.refuseDefinitions = true;
  auto da = Access();
  da->SetPasses({{"SELECT id FROM t ORDER BY id"}});
  ASSERT_TRUE(da->Execute(1000, 0).IsSuccess()) << da->lastError;
  EXPECT_FALSE(da->StoresResultSet(0));
  EXPECT_TRUE(owner.dropped.empty());
  EXPECT_EQ(RowCountOf(owner, "DAC1#1"), 250);  // the earlier result is untouched
  EXPECT_EQ(owner.doc.HandleCount(), 0u);
}
