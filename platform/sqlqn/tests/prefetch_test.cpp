// The cursor's prefetch (the next packet read by the worker while the caller
// stores the last) on SQLite, the PostgreSQL layer and ODBC over psqlODBC:
// every row once and in order whatever happens between the fetches, the
// messages and errors of a packet read ahead answered by the fetch that
// takes it and by no other, and a close, a new run or a changed packet size
// losing nothing. The server layers are skipped without the test server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr int kRows = 1000;
constexpr int kPacket = 100;

struct Road {
  const char* label;
  const char* layer;
  bool server;
  bool keepsLastRow;  // GetData reads the last row of a packet while the next is read ahead
};

const Road kRoads[] = {
    {"SQLite", "SQLite", false, true},
    {"PostgreSQL", "PostgreSQL", true, true},
    {"OdbcPostgres", "ODBC", true, false},
};

std::string Conninfo() {
  std::string s;
  for (const auto& [key, value] : QNTestPgParameters())
    if (key != "user" && key != "password") s += key + "=" + value + " ";
  return s;
}

// kRows rows: the number and a text of it ("n1" ...).
const char* kSqliteTable =
    "CREATE TABLE qn_prefetch(id INTEGER, note VARCHAR(12));"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " INSERT INTO qn_prefetch SELECT i, 'n' || i FROM n;";
const char* kPgTable =
    "DROP TABLE IF EXISTS qn_prefetch;"
    "CREATE TABLE qn_prefetch(id integer, note varchar(12));"
    "INSERT INTO qn_prefetch SELECT i, 'n' || i FROM generate_series(1, 1000) i";

struct Prefetch : ::testing::TestWithParam<Road> {
  QNTestSession db;
  std::vector<int32_t> ids, idInd, noteInd;
  std::vector<char> notes;
  int noteWidth = 13;

  void SetUp() override {
    const Road& road = GetParam();
    if (!road.server) {
      const auto file = QNTestSqliteFile(std::string("prefetch-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), kSqliteTable);
      ASSERT_TRUE(db.Open("SQLite", file.string()).IsSuccess()) << db.ConnectionErrors();
    } else {
      QN_REQUIRE_PG(pg);
      const std::string connect = std::string(road.layer) == "ODBC" ? pg.dsn : Conninfo();
      ASSERT_TRUE(db.Open(road.layer, connect, pg.Login()).IsSuccess()) << db.ConnectionErrors();
      ASSERT_TRUE(db.connection->ExecuteDirect(kPgTable, 1).IsSuccess()) << db.ConnectionErrors();
    }
    ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket)).IsSuccess());
  }

  void Bind(int width = 13) {
    noteWidth = width;
    ids.assign(kPacket, 0);
    idInd.assign(kPacket, 0);
    noteInd.assign(kPacket, 0);
    notes.assign(static_cast<size_t>(kPacket * width), '\0');
    ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, ids.data(), 4, idInd.data()).IsSuccess()) << db.CursorErrors();
    ASSERT_TRUE(db.cursor->BindColumn(2, kQNBindText, notes.data(), width, noteInd.data()).IsSuccess())
        << db.CursorErrors();
  }

  void Run(const std::string& sql) {
    ASSERT_TRUE(db.Run(sql).IsSuccess()) << db.CursorErrors();
    Bind();
  }

  QNSuccess Fetch(int32_t& rows) { return QNTestPoll([&] { return db.cursor->Fetch(rows); }); }

  // Fetches until the end, checking that the rows continue from `next`;
  // answers the status that ended it.
  QNSuccess FetchRest(int& next, int32_t packet = kPacket) {
    int32_t rows = 0;
    QNSuccess s;
    while ((s = Fetch(rows)).IsSuccess()) {
      EXPECT_GT(rows, 0);
      EXPECT_LE(rows, packet);
      for (int r = 0; r < rows; ++r, ++next) {
        EXPECT_EQ(ids[static_cast<size_t>(r)], next);
        EXPECT_EQ(std::string(&notes[static_cast<size_t>(r * noteWidth)]), "n" + std::to_string(next));
      }
    }
    return s;
  }

  // Every message waiting on the cursor.
  std::string Messages() { return db.CursorErrors(); }
};

const char* kOrdered = "SELECT id, note FROM qn_prefetch ORDER BY id";

TEST_P(Prefetch, EveryRowOnceAndInOrderThenNoDataWhateverTheResultSize) {
  // A result that ends with a whole packet, one that ends with a short one, a single row and none.
  struct Case { const char* where; int last; };
  const Case cases[] = {{"", kRows}, {" WHERE id <= 950", 950}, {" WHERE id = 1", 1}, {" WHERE id < 0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Run(std::string("SELECT id, note FROM qn_prefetch") + c.where + " ORDER BY id");
    int next = 1;
    EXPECT_EQ(FetchRest(next), QNSuccess::Fail(kQNSqnNoData)) << Messages();
    EXPECT_EQ(next, c.last + 1);
    int32_t rows = -1;
    EXPECT_EQ(Fetch(rows), QNSuccess::Fail(kQNSqnNoData));  // and stays at its end
    EXPECT_EQ(rows, 0);
  }
}

TEST_P(Prefetch, GetDataReadsTheLastRowOfThePacketOrIsRefusedClearly) {
  Run(kOrdered);
  int32_t rows = 0;
  for (int packet = 1; packet <= 4; ++packet) {
    ASSERT_TRUE(Fetch(rows).IsSuccess()) << Messages();
    ASSERT_EQ(rows, kPacket);
    ASSERT_EQ(ids[0], (packet - 1) * kPacket + 1);
  }
  char text[16] = {0};
  int32_t length = 0;
  const QNSuccess s = db.cursor->GetData(1, kQNBindText, text, sizeof text, length);
  if (GetParam().keepsLastRow) {
    EXPECT_TRUE(s.IsSuccess()) << Messages();
    EXPECT_STREQ(text, "400");
  } else {
    EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
    EXPECT_NE(Messages().find("HY010"), std::string::npos);
  }
  // The rows go on where they were.
  int next = 4 * kPacket + 1;
  EXPECT_EQ(FetchRest(next), QNSuccess::Fail(kQNSqnNoData)) << Messages();
  EXPECT_EQ(next, kRows + 1);
}

TEST_P(Prefetch, CloseResetOrANewRunWithAPacketReadAheadStartsAgainFromTheFirstRow) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Run(kOrdered);
    int32_t rows = 0;
    for (int packet = 0; packet < 3; ++packet) ASSERT_TRUE(Fetch(rows).IsSuccess()) << Messages();
    if (way == 0) {
      ASSERT_TRUE(db.cursor->Close().IsSuccess());
    } else if (way == 1) {
      ASSERT_TRUE(db.cursor->Reset(1).IsSuccess());
    }
    // way 2: the next statement comes straight after.
    Run(kOrdered);
    int next = 1;
    EXPECT_EQ(FetchRest(next), QNSuccess::Fail(kQNSqnNoData)) << Messages();
    EXPECT_EQ(next, kRows + 1);
  }
}

TEST_P(Prefetch, ACancelBetweenPacketsChangesNothingAsWithNothingRunning) {
  Run(kOrdered);
  int32_t rows = 0;
  for (int packet = 0; packet < 3; ++packet) ASSERT_TRUE(Fetch(rows).IsSuccess()) << Messages();
  ASSERT_TRUE(db.cursor->Cancel().IsSuccess());
  int next = 3 * kPacket + 1;
  EXPECT_EQ(FetchRest(next), QNSuccess::Fail(kQNSqnNoData)) << Messages();
  EXPECT_EQ(next, kRows + 1);
}

TEST_P(Prefetch, AnErrorInAPacketReadAheadIsAnsweredByTheFetchThatMeetsItWithItsState) {
  // The statement fails at row 350: three whole packets, then the rows
  // before the failure, then the failure itself.
  const bool sqlite = !GetParam().server;
  // (In the order the rows were stored: a sort would meet it before the first row.)
  Run(sqlite ? "SELECT id, CASE WHEN id = 350 THEN abs(-9223372036854775807 - 1) ELSE note END FROM qn_prefetch"
             : "SELECT id, CASE WHEN id = 350 THEN (1 / (id - 350))::text ELSE note END FROM qn_prefetch");
  int next = 1;
  int32_t rows = 0;
  QNSuccess s;
  while ((s = Fetch(rows)).IsSuccess()) {
    // Nothing of the failure shows before the fetch that answers it.
    EXPECT_EQ(Messages(), "") << next;
    next += rows;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(rows, 0);
  // Rows may come from a server before its failure in groups of its own;
  // none after it.
  EXPECT_LE(next, 350);
  EXPECT_GE(next, sqlite ? 350 : 301);
  const std::string messages = Messages();
  EXPECT_NE(messages.find(sqlite ? "integer overflow" : "22012"), std::string::npos) << messages;
}

TEST_P(Prefetch, ATruncationWarningComesOnceWithEachPacketThatHasIt) {
  ASSERT_TRUE(db.Run(kOrdered).IsSuccess()) << db.CursorErrors();
  Bind(3);  // "n1" fits, "n10" and longer do not
  int32_t rows = 0;
  QNSuccess s;
  int packets = 0;
  while ((s = Fetch(rows)).IsSuccess()) {
    ++packets;
    EXPECT_EQ(s, QNSuccess::Ok(kQNSqnInfo)) << packets;
    const std::string messages = Messages();
    // One warning, "01004", and nothing left over for the next fetch.
    EXPECT_NE(messages.find("01004"), std::string::npos) << packets;
    EXPECT_EQ(messages.find("01004"), messages.rfind("01004")) << messages;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(packets, kRows / kPacket);
}

TEST_P(Prefetch, ASmallerPacketOrNewBuffersOfTheSameFormLoseNoRow) {
  Run(kOrdered);
  int32_t rows = 0;
  for (int packet = 0; packet < 3; ++packet) ASSERT_TRUE(Fetch(rows).IsSuccess()) << Messages();
  // New buffers of the same forms take the packet read ahead.
  std::vector<int32_t> moreIds(kPacket), moreInd(kPacket);
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, moreIds.data(), 4, moreInd.data()).IsSuccess()) << Messages();
  ASSERT_TRUE(Fetch(rows).IsSuccess()) << Messages();
  ASSERT_EQ(rows, kPacket);
  EXPECT_EQ(moreIds[0], 301);
  EXPECT_EQ(moreIds[kPacket - 1], 400);
  // Another form while a packet is read ahead is refused; the old binding stays.
  std::vector<double> asDoubles(kPacket);
  EXPECT_EQ(db.cursor->BindColumn(1, kQNBindDouble, asDoubles.data(), 8, moreInd.data()), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(Messages().find("HY010"), std::string::npos);
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, ids.data(), 4, idInd.data()).IsSuccess()) << Messages();
  // A smaller packet takes the rows read ahead in parts.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "30").IsSuccess());
  int next = 401;
  EXPECT_EQ(FetchRest(next, 30), QNSuccess::Fail(kQNSqnNoData)) << Messages();
  EXPECT_EQ(next, kRows + 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, Prefetch, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.label); });

}  // namespace
