// One-row fetches on the PostgreSQL layer, which takes the rows libpq has
// already received so that each fetch need not go to the cursor's worker:
// every row arrives once and in order whatever the fetch sizes, GetData reads
// the row just fetched, an error that stops the rows comes after the rows
// before it with its message, and rows read ahead go with their statement.
// Skipped without the test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ahead_checks.h"
#include "support.h"
#include "testkit/layers.h"

namespace {

// 1000 rows: a number, a text longer than any short-string buffer and a NULL on every 9th row.
const char* kRows =
    "SELECT i, 'note ' || i || ' ' || repeat('x', 40), CASE WHEN i % 9 = 0 THEN NULL ELSE i * 2 END"
    " FROM generate_series(1, 1000) i ORDER BY i";

std::string ExpectedNote(int i) { return "note " + std::to_string(i) + " " + std::string(40, 'x'); }

struct PostgresAhead : ::testing::Test {
  QNTestSession db;
  void SetUp() override {
    QN_REQUIRE_PG(pg);
    ASSERT_TRUE(db.Open("PostgreSQL", QNTestPgConninfo(), pg.Login()).IsSuccess()) << db.ConnectionErrors();
  }
  QNSuccess OneRow(bool on) { return db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, on ? "1" : "0"); }
  QNSuccess FetchOne(int32_t& rows) { return QNTestPoll([&] { return db.cursor->Fetch(rows); }); }
};

TEST_F(PostgresAhead, EveryRowOnceAndInOrderWhenOneRowAndPacketFetchesAlternate) {
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "37").IsSuccess());
  ASSERT_TRUE(db.Run(kRows).IsSuccess()) << db.CursorErrors();
  std::vector<int32_t> ids(37), idInd(37);
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, ids.data(), 4, idInd.data()).IsSuccess());
  int expected = 1;
  int32_t rows = 0;
  // One-row stretches shorter and longer than a read-ahead, each followed by one packet.
  const int stretches[] = {1, 5, 63, 64, 65, 130, 2};
  size_t stretch = 0;
  while (expected <= 1000) {
    const int ones = stretches[stretch++ % std::size(stretches)];
    ASSERT_TRUE(OneRow(true).IsSuccess());
    for (int k = 0; k < ones && expected <= 1000; ++k, ++expected) {
      ASSERT_TRUE(FetchOne(rows).IsSuccess()) << expected << db.CursorErrors();
      ASSERT_EQ(rows, 1);
      ASSERT_EQ(ids[0], expected);
      // GetData reads the row just fetched, columns in any order.
      EXPECT_EQ(db.TextInChunks(3), expected % 9 == 0 ? "NULL" : std::to_string(expected * 2));
      EXPECT_EQ(db.TextInChunks(2), ExpectedNote(expected));
    }
    ASSERT_TRUE(OneRow(false).IsSuccess());
    if (expected > 1000) break;
    ASSERT_TRUE(FetchOne(rows).IsSuccess()) << db.CursorErrors();
    ASSERT_EQ(rows, std::min(37, 1001 - expected));
    for (int r = 0; r < rows; ++r) ASSERT_EQ(ids[static_cast<size_t>(r)], expected + r);
    expected += rows;
    EXPECT_EQ(db.TextInChunks(1), std::to_string(expected - 1));  // the last row of the packet is current
  }
  for (bool one : {true, false}) {
    ASSERT_TRUE(OneRow(one).IsSuccess());
    EXPECT_EQ(FetchOne(rows), QNSuccess::Fail(kQNSqnNoData));
    EXPECT_EQ(rows, 0);
  }
}

TEST_F(PostgresAhead, AnErrorAfterRowsComesAfterThemWithItsMessage) {
  // The division fails at row 100, when the server has sent 99 rows.
  const char* failing = "SELECT CASE WHEN i < 100 THEN i ELSE 1 / (i - i) END FROM generate_series(1, 200) i";
  QNTestExpectRowsThenTheError(db, failing, {"22012", "division by zero"});
}

TEST_F(PostgresAhead, LargeValuesArriveWholeRowByRow) {
  // Rows of 700 KB texts: a read-ahead holds few of them at a time.
  ASSERT_TRUE(db.Run("SELECT i, i || ':' || repeat(chr(64 + i), 700000) FROM generate_series(1, 12) i").IsSuccess())
      << db.CursorErrors();
  QNTestExpectLargeRowsWhole(db);
}

TEST_F(PostgresAhead, RowsReadAheadGoWithTheStatement) {
  int32_t id = 0, ind = 0, rows = 0;
  auto bindId = [&] { ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &id, 4, &ind).IsSuccess()); };
  // Run again, prepared and executed again, or replaced: each starts at its own first row.
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT i FROM generate_series(1, 1000) i"); }).IsSuccess())
      << db.CursorErrors();
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(OneRow(true).IsSuccess());
  bindId();
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(FetchOne(rows).IsSuccess());
  EXPECT_EQ(id, 3);
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess()) << db.CursorErrors();
  bindId();
  ASSERT_TRUE(FetchOne(rows).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(id, 1);
  // The next result set follows the rows read ahead of the first.
  ASSERT_TRUE(db.Run("SELECT i FROM generate_series(1, 5) i; SELECT 42").IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(OneRow(true).IsSuccess());
  bindId();
  ASSERT_TRUE(FetchOne(rows).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->NextResult(); }).IsSuccess()) << db.CursorErrors();
  bindId();
  ASSERT_TRUE(FetchOne(rows).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(id, 42);
  EXPECT_EQ(FetchOne(rows), QNSuccess::Fail(kQNSqnNoData));
  // The connection is free for the next statement; a reset cursor has no result set left.
  ASSERT_TRUE(db.Run("SELECT i FROM generate_series(7, 9) i").IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(OneRow(true).IsSuccess());
  bindId();
  ASSERT_TRUE(FetchOne(rows).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(id, 7);
  ASSERT_TRUE(db.cursor->Reset(1).IsSuccess());
  EXPECT_EQ(FetchOne(rows), QNSuccess::Fail(kQNSqnError));
  EXPECT_TRUE(db.connection->ExecuteDirect("SELECT 1", 1).IsSuccess()) << db.ConnectionErrors();
}

}  // namespace
