// One-row fetches on the SQLite layer, which reads rows ahead so that each
// fetch need not go to the cursor's worker: every row arrives once and in
// order whatever the fetch sizes, GetData reads the row just fetched, and an
// error that stops the rows comes after the rows before it, with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ahead_checks.h"
#include "support.h"

namespace {

// 1000 rows: a number, a text longer than any short-string buffer, a blob
// and a NULL on every 9th row.
const char* kRows =
    "CREATE TABLE t(id INTEGER, note TEXT, data BLOB, maybe INTEGER);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " INSERT INTO t SELECT i, printf('note %d %.40c', i, 'x'), zeroblob(i % 50),"
    " CASE WHEN i % 9 = 0 THEN NULL ELSE i * 2 END FROM n;";

std::string ExpectedNote(int i) { return "note " + std::to_string(i) + " " + std::string(40, 'x'); }

struct SqliteAhead : ::testing::Test {
  QNTestSession db;
  void Open(const std::string& sql, const char* name) {
    const auto file = QNTestSqliteFile(name, sql);
    ASSERT_TRUE(db.Open("SQLite", file.string()).IsSuccess()) << db.ConnectionErrors();
  }
  QNSuccess OneRow(bool on) { return db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, on ? "1" : "0"); }
};

TEST_F(SqliteAhead, EveryRowOnceAndInOrderWhenOneRowAndPacketFetchesAlternate) {
  Open(kRows, "ahead-order");
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "37").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT id, note, length(data), maybe FROM t ORDER BY id").IsSuccess());
  std::vector<int32_t> ids(37), idInd(37);
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, ids.data(), 4, idInd.data()).IsSuccess());
  int expected = 1;
  int32_t rows = 0;
  QNSuccess s;
  // One-row stretches of different lengths (shorter and longer than a
  // read-ahead), each followed by one packet.
  const int stretches[] = {1, 5, 63, 64, 65, 130, 2};
  size_t stretch = 0;
  while (expected <= 1000) {
    const int ones = stretches[stretch++ % std::size(stretches)];
    ASSERT_TRUE(OneRow(true).IsSuccess());
    for (int k = 0; k < ones && expected <= 1000; ++k, ++expected) {
      ASSERT_TRUE((s = QNTestPoll([&] { return db.cursor->Fetch(rows); })).IsSuccess()) << expected << db.CursorErrors();
      ASSERT_EQ(rows, 1);
      ASSERT_EQ(ids[0], expected);
      // GetData reads the row just fetched, columns in any order.
      EXPECT_EQ(db.TextInChunks(4), expected % 9 == 0 ? "NULL" : std::to_string(expected * 2));
      EXPECT_EQ(db.TextInChunks(2), ExpectedNote(expected));
      EXPECT_EQ(db.TextInChunks(3), std::to_string(expected % 50));
    }
    ASSERT_TRUE(OneRow(false).IsSuccess());
    if (expected > 1000) break;
    ASSERT_TRUE((s = QNTestPoll([&] { return db.cursor->Fetch(rows); })).IsSuccess()) << db.CursorErrors();
    ASSERT_EQ(rows, std::min(37, 1001 - expected));
    for (int r = 0; r < rows; ++r) ASSERT_EQ(ids[static_cast<size_t>(r)], expected + r);
    expected += rows;
    // The last row of the packet is the current one.
    EXPECT_EQ(db.TextInChunks(1), std::to_string(expected - 1));
  }
  for (bool one : {true, false}) {
    ASSERT_TRUE(OneRow(one).IsSuccess());
    EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
    EXPECT_EQ(rows, 0);
  }
}

TEST_F(SqliteAhead, AnErrorAfterRowsComesAfterThemWithItsMessage) {
  Open("CREATE TABLE x(a);", "ahead-error");
  // abs() of the smallest integer fails at row 100, when the statement has given 99 rows.
  const char* failing =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
      " SELECT CASE WHEN i < 100 THEN i ELSE abs(-9223372036854775807 - 1) END FROM n";
  QNTestExpectRowsThenTheError(db, failing, {"integer overflow"});
}

TEST_F(SqliteAhead, LargeValuesArriveWholeRowByRow) {
  // Rows of 700 KB texts: a read-ahead holds few of them at a time.
  Open("CREATE TABLE big(id INTEGER, body TEXT);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)"
       " INSERT INTO big SELECT i, printf('%d:%.700000c', i, char(64 + i)) FROM n;",
       "ahead-large");
  ASSERT_TRUE(db.Run("SELECT id, body FROM big ORDER BY id").IsSuccess());
  QNTestExpectLargeRowsWhole(db);
}

TEST_F(SqliteAhead, RowsReadAheadGoWithTheStatement) {
  Open(kRows, "ahead-reset");
  int32_t id = 0, ind = 0, rows = 0;
  // Run again, prepared and executed again, or replaced: each starts at its own first row.
  ASSERT_TRUE(db.Run("SELECT id FROM t ORDER BY id").IsSuccess());
  ASSERT_TRUE(OneRow(true).IsSuccess());
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &id, 4, &ind).IsSuccess());
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  EXPECT_EQ(id, 3);
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &id, 4, &ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(db.Run("SELECT id FROM t ORDER BY id DESC").IsSuccess());
  ASSERT_TRUE(OneRow(true).IsSuccess());
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &id, 4, &ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  EXPECT_EQ(id, 1000);
  // A reset cursor has no result set left to fetch from.
  ASSERT_TRUE(db.cursor->Reset(1).IsSuccess());
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnError));
}

}  // namespace
