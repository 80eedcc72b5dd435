// Row and time limits on a real SQLite source: the limit spread over
// passes, packets clipped to the rows left, describe-only and fetch-only
// runs, partial results, and time limits measured per pass on utilkit's
// clock (advanced by the test, never slept).
#include <gtest/gtest.h>

#include "fixture.h"
#include "utilkit/batchmode.h"

namespace {

struct LimitCase {
  const char* what;
  int passes;
  uint32_t maxRows;
  uint32_t rowsPerFetch;
  bool configured;
  bool keepOpen;
  uint32_t rowCount;       // the run's row count
  int64_t perSet;          // rows in each result set (-1: the set does not exist)
  bool partial;
  int fetches;             // packets asked for (-1: not checked)
  uint32_t toldPacketSize;
};

}  // namespace

TEST(FetchLimits, RowLimitsPassesAndPartialResults) {
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("limits", 250);
  const LimitCase cases[] = {
      // 30-row packets: the fourth is clipped to 10 rows, then the rest is drained.
      {.what = "clipped packet", .passes = 1, .maxRows = 100, .rowsPerFetch = 30, .configured = false, .keepOpen = false,
       .rowCount = 100, .perSet = 100, .partial = true, .fetches = 10, .toldPacketSize = 100},
      {.what = "limit equals the rows", .passes = 1, .maxRows = 250, .rowsPerFetch = 50, .configured = false,
       .keepOpen = false, .rowCount = 250, .perSet = 250, .partial = false, .fetches = 6, .toldPacketSize = 250},
      {.what = "limit above the rows", .passes = 1, .maxRows = 1000, .rowsPerFetch = 100, .configured = false,
       .keepOpen = false, .rowCount = 250, .perSet = 250, .partial = false, .fetches = 4, .toldPacketSize = 1000},
      // Three passes: 300 rows in all, 100 per pass, the driver told 100 per pass.
      {.what = "three passes", .passes = 3, .maxRows = 100, .rowsPerFetch = 100, .configured = false, .keepOpen = false,
       .rowCount = 300, .perSet = 100, .partial = true, .fetches = 12, .toldPacketSize = 100},
      // No limit and not configured: everything fetched, nothing stored.
      {.what = "fetch without storing", .passes = 1, .maxRows = 0, .rowsPerFetch = 100, .configured = false,
       .keepOpen = false, .rowCount = 0, .perSet = 0, .partial = false, .fetches = 4, .toldPacketSize = 1000},
      // No limit and configured: described, not fetched.
      {.what = "describe only", .passes = 1, .maxRows = 0, .rowsPerFetch = 100, .configured = true, .keepOpen = false,
       .rowCount = 0, .perSet = 0, .partial = false, .fetches = 0, .toldPacketSize = 1000},
      // A driver that keeps its connection stops fetching at the limit.
      {.what = "no drain", .passes = 1, .maxRows = 100, .rowsPerFetch = 30, .configured = false, .keepOpen = true,
       .rowCount = 100, .perSet = 100, .partial = true, .fetches = 4, .toldPacketSize = 100},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<std::string>> passes(static_cast<size_t>(c.passes), {"SELECT id, name, price FROM t ORDER BY id"});
    QNTestSqlAccess da("SQLite", file, passes, c.rowsPerFetch);
    da.KeepOpenWhenAsked(c.keepOpen);
    da.SetConfigured(c.configured);
    da.SetName("DAC1");
    QNSpyOwner owner;
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(c.maxRows, c.keepOpen ? 1 : 0).IsSuccess()) << da.lastError;
    uint32_t rows = 0;
    da.GetRowCount(rows);
    EXPECT_EQ(rows, c.rowCount);
    EXPECT_EQ(da.IsPartial(), c.partial ? 1 : 0);
    if (c.fetches >= 0) {
      EXPECT_EQ(da.fetches, c.fetches);
    }
    EXPECT_EQ(da.toldPacketSize, c.toldPacketSize);
    EXPECT_EQ(da.GetResultCount(), static_cast<uint32_t>(c.passes));
    // The run's row count is exactly what reached the owner.
    ExpectEachPassStored(owner, "DAC1", c.passes, c.perSet, c.fetches != 0, rows);
    uint32_t maxRows = 0;
    da.GetMaxRows(maxRows);
    EXPECT_EQ(maxRows, c.passes > 1 ? c.maxRows * static_cast<uint32_t>(c.passes) : c.maxRows);
    if (c.keepOpen) {
      EXPECT_TRUE(da.IsOpen());
      EXPECT_EQ(da.closes, 0);
    }
  }
}

TEST(FetchLimits, StoredRowsKeepTheirValuesAndNulls) {
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("values", 20);
  QNTestSqlAccess da("SQLite", file, {{"SELECT id, name, price FROM t WHERE id IN (1, 7, 20) ORDER BY id"}}, 2);
  da.SetName("V");
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(10, 0).IsSuccess()) << da.lastError;
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(owner.doc.GetTable("V#1", t).IsSuccess());
  EXPECT_EQ(ColumnNames(*t), (std::vector<std::string>{"V#1.id", "V#1.name", "V#1.price"}));
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"1|name 1|0.5", "7|~|3.5", "20|name 20|10"}));
}

TEST(FetchLimits, EachPassHasItsShareOfTheTimeLimitFromItsOwnStart) {
  QNBatchModeScope batch(true);
  QNTestClock clock;
  const std::string file = NumberedRows("time", 100);
  QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t ORDER BY id"}, {"SELECT id FROM t ORDER BY id"}}, 10);
  da.SetName("T");
  da.SetMaxTime(10);  // 5 seconds per pass
  da.beforeFetch = [](uint32_t) { QNClock::Advance(2); };
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(1000, 0).IsSuccess()) << da.lastError;
  // Packets end at 2, 4 and 6 seconds into each pass; the one past 5 s is kept.
  EXPECT_EQ(RowCountOf(owner, "T#1"), 30);
  EXPECT_EQ(RowCountOf(owner, "T#2"), 30);
  uint32_t rows = 0;
  da.GetRowCount(rows);
  EXPECT_EQ(rows, 60u);
  EXPECT_EQ(da.IsPartial(), 1);
  EXPECT_EQ(owner.LastDefined("T#1")->endOfRows, 1);
  EXPECT_EQ(owner.LastDefined("T#2")->endOfRows, 1);
  EXPECT_EQ(da.ElapsedTime(), 12u);
}

TEST(FetchLimits, ATimeLimitNotReachedLeavesTheResultWhole) {
  QNBatchModeScope batch(true);
  QNTestClock clock;
  const std::string file = NumberedRows("notime", 100);
  QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t"}}, 50);
  da.SetName("W");
  da.SetMaxTime(10);
  da.beforeFetch = [](uint32_t) { QNClock::Advance(3); };  // 3 packets: 9 s
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(0, 0).IsSuccess());
  EXPECT_EQ(da.IsPartial(), 0);
}

TEST(FetchLimits, ADescribeOnlyRunLeavesNoResultSets) {
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("describe", 10);
  QNTestSqlAccess da("SQLite", file, {{"SELECT id, name FROM t", "SELECT price FROM t"}}, 10);
  da.SetName("D");
  da.SetRetrieveData(0);
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da.Execute(100, 0).IsSuccess()) << da.lastError;
  EXPECT_EQ(da.fetches, 0);
  EXPECT_EQ(da.GetResultCount(), 1u);  // the first result set only
  ASSERT_EQ(owner.defined.size(), 1u);
  EXPECT_EQ(owner.dropped, (std::vector<QNString>{"D#1"}));
  EXPECT_EQ(RowCountOf(owner, "D#1"), -1);
}

TEST(FetchLimits, NoRowsWithoutALimitIsToldUnlessSwitchedOff) {
  const std::string file = NumberedRows("norows", 5);
  for (bool off : {false, true}) {
    SCOPED_TRACE(off);
    QNUIScript script;
    QNUIScriptScope scope(script);
    if (!off) script.AnswerMessage(kQNAnswerOK, "test source");
    QNTestSqlAccess da("SQLite", file, {{"SELECT id FROM t"}}, 10);
    da.SetName("N");
    da.SetNoRowsMessageOff(off);
    QNSpyOwner owner;
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(0, 0).IsSuccess());
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Errors().empty());
    EXPECT_EQ(script.Shown().size(), off ? 0u : 1u);
  }
}
