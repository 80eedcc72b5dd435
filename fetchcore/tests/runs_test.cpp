// Whole runs: Refresh on a run Execute left open, the combined "#0" result
// of several result sets, an open that fails, and what a rerun keeps of the
// result it replaces (column types, columns the document added).
#include <gtest/gtest.h>

#include "fixture.h"
#include "utilkit/batchmode.h"

TEST(FetchRuns, RefreshReusesTheRunExecuteLeftOpen) {
  QNBatchModeScope batch(true);
  QNTestReporter reporter;
  g_testReporter = &reporter;
  const std::string file = NumberedRows("refresh", 30);
  QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t WHERE id <= 10", "SELECT id FROM t WHERE id > 25"}}, 100);
  da.SetName("R");
  da.KeepOpenWhenAsked(true);
  (void)da.CreateStatusReporter(&QNMakeTestReporter);
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(100, 1).IsSuccess()) << da.lastError;
  EXPECT_TRUE(da.IsOpen());
  EXPECT_EQ(da.closes, 0);
  EXPECT_EQ(RowCountOf(owner, "R#1"), 10);
  EXPECT_EQ(RowCountOf(owner, "R#2"), 5);
  EXPECT_EQ(RowCountOf(owner, "R#0"), 15);  // the combination of both

  ASSERT_TRUE(QNTestSqliteExec(file, "INSERT INTO t(id) VALUES (31), (32)"));
  reporter.states.clear();
  ASSERT_TRUE(da.Refresh().IsSuccess()) << da.lastError;
  EXPECT_EQ(da.connects, 1);  // the open connection was used
  EXPECT_EQ(da.closes, 1);
  EXPECT_FALSE(da.IsOpen());
  EXPECT_EQ(da.GetResultCount(), 2u);
  uint32_t rows = 0;
  da.GetRowCount(rows);
  EXPECT_EQ(rows, 17u);
  EXPECT_EQ(RowCountOf(owner, "R#2"), 7);
  EXPECT_EQ(RowCountOf(owner, "R#0"), 17);  // refreshed with its parts
  // Already open: no new start; executing, fetching, finished.
  ASSERT_FALSE(reporter.states.empty());
  EXPECT_EQ(reporter.states.front(), kQNDAStateExecuting);
  EXPECT_EQ(reporter.states.back(), kQNDAStateFinished);
  EXPECT_EQ(reporter.endingRows, 17);
  g_testReporter = nullptr;
}

TEST(FetchRuns, AFailedOpenIsReportedAndNotClosed) {
  QNBatchModeScope batch(true);
  QNTestSqlAccess da("Scripted", "inline:connect error 1017 invalid username/password\n", {{"select"}});
  da.SetName("X");
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  const QNSuccess s = da.Execute(10, 0);
  EXPECT_TRUE(s.IsFailure());
  ASSERT_EQ(da.reported.size(), 1u);
  EXPECT_EQ(da.reported[0], s);
  EXPECT_EQ(da.closes, 0);
  EXPECT_FALSE(da.IsOpen());
  EXPECT_NE(da.lastError.find("invalid username"), std::string::npos);
}

TEST(FetchRuns, ARerunKeepsColumnTypesAndTheDocumentsColumns) {
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("rerun", 5);
  QNSpyOwner owner;
  {
    QNTestSqlAccess da("SQLite", file, {{"SELECT id, name FROM t"}}, 10);
    da.SetName("P");
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(100, 0).IsSuccess());
  }
  QNLDBResult* first = nullptr;
  ASSERT_TRUE(owner.doc.GetResult("P#1", first, 0).IsSuccess());
  // The document retypes a column and adds a formula column of its own.
  ASSERT_TRUE(first->GetColumn(0)->SetValueType(6).IsSuccess());
  QNDAColumn margin(2, 0);
  margin.name = "P#1.Margin";
  ASSERT_TRUE(first->AddColumn(margin).IsSuccess());
  ASSERT_TRUE(first->GetColumnByName("P#1.Margin")->SetFormula("=<P#1.id>*2").IsSuccess());

  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    QNTestSqlAccess da("SQLite", file, {{"SELECT id, name FROM t"}}, 10);
    da.SetName("P");
    da.SetConfigured(configured);
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(100, 0).IsSuccess());
    QNLDBTable* t = nullptr;
    ASSERT_TRUE(owner.doc.GetTable("P#1", t).IsSuccess());
    EXPECT_NE(t, first);
    EXPECT_EQ(t->GetRowCount(), 5u);
    // Unconfigured reruns keep the type the document gave; configured ones ask the driver.
    EXPECT_EQ(t->GetColumn(0)->GetValueType(), configured ? 0 : 6);
    QNLDBColumn* copied = t->GetColumnByName("P#1.Margin");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->IsDocumentDefined(), 1);
    QNString formula;
    ASSERT_TRUE(copied->GetFormula(formula).IsSuccess());
    EXPECT_EQ(formula, "=<P#1.id>*2");
    EXPECT_FALSE(da.RestoreChoiceDisabled());
    EXPECT_EQ(owner.doc.HandleCount(), 0u);
    first = static_cast<QNLDBResult*>(t);
  }
}
