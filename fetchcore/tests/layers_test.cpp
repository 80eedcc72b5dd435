// The fetch engine over every middleware layer that reaches a real
// database: the same numbered rows, the same row limits spread over passes
// and clipped packets, and the same stored values and nulls, whichever
// layer delivers the packets.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "fixture.h"
#include "testkit/layers.h"
#include "utilkit/batchmode.h"

namespace {

class FetchOverLayers : public ::testing::TestWithParam<QNTestLayer> {
 protected:
  void SetUp() override {
    std::string why;
    bool required = false;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!QNTestLayerTarget(GetParam(), test, target, why, required)) {
      if (required) FAIL() << why;
      GTEST_SKIP() << why;
    }
    // On the shared server each test and layer has a table of its own, so
    // that they can run side by side.
    char tag[24];
    std::snprintf(tag, sizeof tag, "_%08zx", std::hash<std::string>{}(test) & 0xffffffffu);
    table = GetParam().database == QNTestDatabase::Postgres ? std::string("qn_fetch_") + GetParam().label + tag : "t";
    std::string error;
    ASSERT_TRUE(QNTestLayerExec(GetParam(), target,
                                {"DROP TABLE IF EXISTS " + table,
                                 "CREATE TABLE " + table + "(id INTEGER, name VARCHAR(20), price DOUBLE PRECISION)",
                                 // INSERT first: psqlODBC takes a text that starts with WITH for a query.
                                 "INSERT INTO " + table +
                                     " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)"
                                     " SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'name ' || i END, i * 0.5 FROM n"},
                                error))
        << error;
    ready = true;
  }
  void TearDown() override {
    std::string error;
    if (ready && GetParam().database == QNTestDatabase::Postgres) {
      EXPECT_TRUE(QNTestLayerExec(GetParam(), target, {"DROP TABLE " + table}, error)) << error;
    }
  }

  std::unique_ptr<QNTestSqlAccess> Access(std::vector<std::vector<std::string>> passes, uint32_t rowsPerFetch) {
    return std::make_unique<QNTestSqlAccess>(GetParam().layer, target.withCredentials, std::move(passes),
                                             rowsPerFetch);
  }

  QNTestTarget target;
  std::string table;
  bool ready = false;
};

struct LayerLimitCase {
  const char* what;
  int passes;
  uint32_t maxRows;
  uint32_t rowsPerFetch;
  bool configured;
  uint32_t rowCount;  // the run's row count
  int64_t perSet;     // rows in each result set
  bool partial;
  int fetches;        // packets asked for
};

TEST_P(FetchOverLayers, RowLimitsPassesAndClippedPackets) {
  QNBatchModeScope batch(true);
  const LayerLimitCase cases[] = {
      // 30-row packets: the fourth is clipped to 10 rows, then the rest is drained.
      {"clipped packet", 1, 100, 30, false, 100, 100, true, 10},
      {"limit above the rows", 1, 1000, 100, false, 250, 250, false, 4},
      {"three passes", 3, 100, 100, false, 300, 100, true, 12},
      {"describe only", 1, 0, 100, true, 0, 0, false, 0},
  };
  for (const LayerLimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto da = Access(std::vector<std::vector<std::string>>(static_cast<size_t>(c.passes),
                                                           {"SELECT id, name, price FROM " + table + " ORDER BY id"}),
                     c.rowsPerFetch);
    da->SetConfigured(c.configured);
    da->SetName("DAC1");
    QNSpyOwner owner;
    ASSERT_TRUE(da->SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da->Execute(c.maxRows, 0).IsSuccess()) << da->lastError;
    uint32_t rows = 0;
    da->GetRowCount(rows);
    EXPECT_EQ(rows, c.rowCount);
    EXPECT_EQ(da->IsPartial(), c.partial ? 1 : 0);
    EXPECT_EQ(da->fetches, c.fetches);
    ASSERT_EQ(da->GetResultCount(), static_cast<uint32_t>(c.passes));
    // The run's row count is exactly what reached the owner.
    ExpectEachPassStored(owner, "DAC1", c.passes, c.perSet, c.fetches != 0, rows);
  }
}

TEST_P(FetchOverLayers, StoredRowsKeepTheirValuesNullsAndOrderAcrossPackets) {
  QNBatchModeScope batch(true);
  auto da = Access({{"SELECT id, name, price FROM " + table + " WHERE id IN (1, 7, 20, 249) ORDER BY id",
                     "SELECT id FROM " + table + " WHERE id > 245 ORDER BY id"}},
                   3);
  da->SetName("V");
  QNSpyOwner owner;
  ASSERT_TRUE(da->SetOwner(&owner).IsSuccess());
  ASSERT_TRUE(da->Execute(10, 0).IsSuccess()) << da->lastError;
  ASSERT_EQ(da->GetResultCount(), 2u);
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(owner.doc.GetTable("V#1", t).IsSuccess());
  EXPECT_EQ(ColumnNames(*t), (std::vector<std::string>{"V#1.id", "V#1.name", "V#1.price"}));
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"1|name 1|0.5", "7|~|3.5", "20|name 20|10", "249|name 249|124.5"}));
  ASSERT_TRUE(owner.doc.GetTable("V#2", t).IsSuccess());
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"246", "247", "248", "249", "250"}));
}

TEST_P(FetchOverLayers, AFailingStatementFailsTheRunWithTheLayersMessage) {
  QNBatchModeScope batch(true);
  auto da = Access({{"SELECT id FROM qn_no_such_table"}}, 10);
  da->SetName("E");
  QNSpyOwner owner;
  ASSERT_TRUE(da->SetOwner(&owner).IsSuccess());
  EXPECT_TRUE(da->Execute(10, 0).IsFailure());
  EXPECT_NE(da->lastError.find("qn_no_such_table"), std::string::npos) << da->lastError;
  EXPECT_EQ(RowCountOf(owner, "E#1"), -1);
}

INSTANTIATE_TEST_SUITE_P(Layers, FetchOverLayers, ::testing::ValuesIn(QNTestLayers()), QNTestLayerName);

}  // namespace
