// The middleware and the table store each carry the binding codes and cell
// layouts of column-wise packets (neither layer may depend on the other), and
// the fetch engine hands the middleware's buffers to a table unconverted. This
// test keeps the two in step: the codes must be equal, and a packet that the
// SQLite layer fetched in every binding form must store as the values it held.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "localstore/table.h"
#include "sqlqn/sqlqn.h"
#include "testkit/sql_poll.h"
#include "testkit/temp_dir.h"

// The codes of one form, as the table store and the middleware number them.
struct CodePair {
  int store, middleware;
};
constexpr CodePair kCodes[] = {
    {kQNLSBindChar, kQNBindText},         {kQNLSBindSmallInt, kQNBindShort}, {kQNLSBindTinyInt, kQNBindTiny},
    {kQNLSBindInteger, kQNBindLong},      {kQNLSBindBytes, kQNBindBytes},    {kQNLSBindBit, kQNBindBit},
    {kQNLSBindDate, kQNBindDate},         {kQNLSBindTime, kQNBindTime},      {kQNLSBindTimestamp, kQNBindTimestamp},
    {kQNLSBindReal, kQNBindFloat},        {kQNLSBindDouble, kQNBindDouble},  {kQNLSBindNumeric, kQNBindNumeric},
    {kQNLSIndicatorNull, kQNSqnNull},     {kQNLSIndicatorUnavailable, kQNSqnUnavailable},
};
constexpr bool CodesAgree() {
  for (const CodePair& p : kCodes)
    if (p.store != p.middleware) return false;
  return true;
}
static_assert(CodesAgree(), "the table store and the middleware disagree on a binding code or indicator");

namespace {

std::filesystem::path SqliteFile(const char* sql) {
  const std::filesystem::path file = QNTestTempDir("localstore-packet") / "packet.db";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return file;
}

}  // namespace

TEST(LocalstoreMiddlewarePacket, EveryBindingFormFetchedStoresItsValue) {
  const auto file = SqliteFile(
      "CREATE TABLE t(txt TEXT, n INTEGER, x DOUBLE, day DATE, at TIME, stamp TIMESTAMP, raw BLOB, flag BOOLEAN);"
      "INSERT INTO t VALUES ('hello', -12, 12.75, '2023-07-14', '23:59:58', '2001-02-03 04:05:06.5', x'610062', 1);"
      "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
  constexpr int kRows = 2;

  struct Case {
    const char* label;
    int position;         // column of the query below
    int16_t binding;
    int32_t width;        // bound width of the variable forms
    int32_t columnType;
    QNLSValue expected;   // row 1; row 2 is null
  };
  const Case cases[] = {
      {"text", 1, kQNBindText, 16, kQNLSColText, QNLSValue::Text("hello")},
      {"short", 2, kQNBindShort, 0, kQNLSColInteger, QNLSValue::Integer(-12)},
      {"tiny", 2, kQNBindTiny, 0, kQNLSColInteger, QNLSValue::Integer(-12)},
      {"long", 2, kQNBindLong, 0, kQNLSColInteger, QNLSValue::Integer(-12)},
      {"bit", 8, kQNBindBit, 0, kQNLSColInteger, QNLSValue::Integer(1)},
      {"float", 3, kQNBindFloat, 0, kQNLSColNumber, QNLSValue::Number(12.75)},
      {"double", 3, kQNBindDouble, 0, kQNLSColNumber, QNLSValue::Number(12.75)},
      {"numeric", 3, kQNBindNumeric, 24, kQNLSColNumber, QNLSValue::Number(12.75)},
      {"date", 4, kQNBindDate, 0, kQNLSColDate, QNLSValue::Date(QNLSDaysFromCivil(2023, 7, 14))},
      {"time", 5, kQNBindTime, 0, kQNLSColTime, QNLSValue::Time(QNLSSecondsFromClock(23, 59, 58))},
      {"timestamp", 6, kQNBindTimestamp, 0, kQNLSColDateTime,
       QNLSValue::DateTime(QNLSDaysFromCivil(2001, 2, 3), QNLSSecondsFromClock(4, 5, 6))},
      {"bytes", 7, kQNBindBytes, 16, kQNLSColBytes, QNLSValue::LongValue(std::string_view("a\0b", 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QNSqnService service;
    QNSqnNetwork* network = nullptr;
    QNSqnConnection* connection = nullptr;
    QNSqnCursor* cursor = nullptr;
    ASSERT_TRUE(service.OpenNetwork("SQLite", network).IsSuccess());
    ASSERT_TRUE(service.OpenConnection(connection, file.string(), network).IsSuccess());
    ASSERT_TRUE(connection->Connect().IsSuccess());
    ASSERT_TRUE(service.OpenCursor(cursor, connection).IsSuccess());
    ASSERT_TRUE(cursor->Start().IsSuccess());
    ASSERT_TRUE(QNTestPoll([&] { return cursor->ExecuteDirect("SELECT txt, n, x, day, at, stamp, raw, flag FROM t ORDER BY n IS NULL"); })
                    .IsSuccess());

    // The stride the middleware writes rows at: the element size of a fixed form, else the width.
    const int32_t fixed = QNSqnFixedStride(c.binding);
    const uint32_t stride = static_cast<uint32_t>(fixed ? fixed : c.width);
    ASSERT_GE(stride, QNLSMinimumStride(c.binding, QNLSPacketForm::Binding));
    std::vector<uint8_t> buffer(stride * kRows + 8, 0xEE);
    std::vector<int32_t> indicators(kRows, 0);
    ASSERT_TRUE(cursor->BindColumn(c.position, c.binding, buffer.data(), static_cast<int32_t>(stride), indicators.data())
                    .IsSuccess());
    int32_t rows = 0;
    ASSERT_TRUE(QNTestPoll([&] { return cursor->Fetch(rows); }).IsSuccess());
    ASSERT_EQ(rows, kRows);

    QNLSTable table("T");
    ASSERT_TRUE(table.AddColumn("T.c", c.columnType).IsSuccess());
    const QNLSPacketColumn packet{buffer.data(), indicators.data(), stride, c.binding, QNLSPacketForm::Binding};
    ASSERT_TRUE(table.StorePacket({&packet, 1}, kRows).IsSuccess());
    ASSERT_EQ(table.RowCount(), static_cast<size_t>(kRows));
    EXPECT_EQ(table.Column(0)->Value(0), c.expected);
    EXPECT_EQ(table.Column(0)->State(1), kQNLSCellNull);

    (void)cursor->Close();
    (void)service.CloseCursor(cursor);
    (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
    (void)service.CloseNetwork(network);
  }
}
