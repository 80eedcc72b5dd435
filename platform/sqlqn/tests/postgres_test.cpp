// What only the "PostgreSQL" layer (libpq) does, against the test server:
// credentials and extra options in libpq's form, the server's types beyond
// the common ones (bytea, text, padded char) in packets, one running
// statement per connection and a backend terminated mid-fetch. What every
// layer does is checked over all of them in contract_test.cpp. Skipped
// without the server, failed in CI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "testkit/layers.h"

namespace {

// The credentials go in as the middleware's login.
#define QN_OPEN_PG(db)                                                                  \
  QN_REQUIRE_PG(pg);                                                                    \
  QNTestSession db;                                                                     \
  ASSERT_TRUE(db.Open("PostgreSQL", QNTestPgConninfo(), pg.Login()).IsSuccess()) << db.ConnectionErrors()

// Every column is computed from the row number i, so each cell can be checked against its own
// formula without a stored table. Ratio, name and day are NULL on every 7th row, which puts nulls
// at different places in each packet.
TEST(PostgresLayer, EveryTypeInPacketsWithNulls) {
  QN_OPEN_PG(db);
  // This must agree with R below: the bound buffers hold R cells, and a larger packet would write
  // past their end.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "300").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT i::integer AS id, (i % 300)::smallint AS small, (i * 10000000000)::bigint AS big,"
                     " (i / 4.0)::numeric(10,2) AS price, CASE WHEN i % 7 = 0 THEN NULL ELSE i * 0.5 END::float8 AS ratio,"
                     " (i * 0.25)::real AS r, CASE WHEN i % 7 = 0 THEN NULL ELSE 'name ' || i END::varchar(20) AS name,"
                     " CASE WHEN i % 7 = 0 THEN NULL ELSE date '2024-01-01' + i END AS day,"
                     " time '10:00:00' + i * interval '1 second' AS at,"
                     " timestamp '2023-01-01 10:00:00.25' + i * interval '1 minute' AS stamp,"
                     " i % 2 = 0 AS even, decode(lpad(to_hex(i), 4, '0'), 'hex') AS raw, 'text ' || i AS note,"
                     " ('c' || (i % 10))::char(3) AS code"
                     " FROM generate_series(1, 1000) AS i ORDER BY i")
                  .IsSuccess())
      << db.CursorErrors();
  // Text and bytea declare no length, so 8190 and 65535 are the sizes the layer reports for them;
  // the varchar, char and numeric figures come from the casts in the statement.
  QNTestExpectColumns(*db.cursor, {{"id", kQNSqlInteger, 10, 0},
                                   {"small", kQNSqlSmallInt, 5, 0},
                                   {"big", kQNSqlBigInt, 19, 0},
                                   {"price", kQNSqlNumeric, 10, 2},
                                   {"ratio", kQNSqlDouble, 15, 0},
                                   {"r", kQNSqlReal, 7, 0},
                                   {"name", kQNSqlVarChar, 20, 0},
                                   {"day", kQNSqlDate, 10, 0},
                                   {"at", kQNSqlTime, 8, 0},
                                   {"stamp", kQNSqlTimestamp, 26, 6},
                                   {"even", kQNSqlBit, 1, 0},
                                   {"raw", kQNSqlLongVarBinary, 65535, 0},
                                   {"note", kQNSqlLongVarChar, 8190, 0},
                                   {"code", kQNSqlChar, 3, 0}});
  // A fatal failure inside the helper returns only from the helper, so the test has to stop itself
  // before it binds columns that are not as expected.
  if (HasFatalFailure()) return;
  constexpr int R = 300;
  std::vector<int32_t> id(R), ind[14];
  for (auto& i : ind) i.resize(R);
  std::vector<int16_t> small(R);
  // Each size is R cells of the width passed to BindColumn. Text cells leave room for a
  // terminator: 20 characters of name need 21, and 3 of code need 4.
  std::vector<char> big(R * 21), price(R * 16), name(R * 21), even(R), raw(R * 4), note(R * 16), code(R * 4);
  std::vector<double> ratio(R);
  std::vector<float> real(R);
  std::vector<QNTestDate> day(R);
  std::vector<QNTestTime> at(R);
  std::vector<QNTestStamp> stamp(R);
  auto& c = *db.cursor;
  ASSERT_TRUE(c.BindColumn(1, kQNBindLong, id.data(), 4, ind[0].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(2, kQNBindShort, small.data(), 4, ind[1].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(3, kQNBindBytes, big.data(), 21, ind[2].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(4, kQNBindNumeric, price.data(), 16, ind[3].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(5, kQNBindDouble, ratio.data(), 8, ind[4].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(6, kQNBindFloat, real.data(), 8, ind[5].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(7, kQNBindText, name.data(), 21, ind[6].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(8, kQNBindDate, day.data(), 6, ind[7].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(9, kQNBindTime, at.data(), 6, ind[8].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(10, kQNBindTimestamp, stamp.data(), 16, ind[9].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(11, kQNBindBit, even.data(), 1, ind[10].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(12, kQNBindBytes, raw.data(), 4, ind[11].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(13, kQNBindText, note.data(), 16, ind[12].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(14, kQNBindText, code.data(), 4, ind[13].data()).IsSuccess());
  int first = 1;
  std::vector<int32_t> packets;
  int32_t rows = 0;
  while (QNTestPoll([&] { return c.Fetch(rows); }).IsSuccess()) {
    packets.push_back(rows);
    for (int r = 0; r < rows; ++r) {
      const int i = first + r;
      SCOPED_TRACE(i);
      EXPECT_EQ(id[r], i);
      EXPECT_EQ(small[r], i % 300);
      // The column is bound as bytes, so the end of the digits rests on the zeroed buffer. A
      // cell's number only grows from packet to packet, so no digits of an earlier, longer value
      // can be left behind it.
      EXPECT_EQ(std::string(&big[r * 21]), std::to_string(i * 10000000000LL));
      // The right side rounds to two decimals as the cast does: for i = 3, 0.75 * 100 + 0.5 is
      // 75.5, cut to 75, which gives 0.75.
      EXPECT_DOUBLE_EQ(std::stod(&price[r * 16]), static_cast<double>(static_cast<int64_t>(i / 4.0 * 100 + 0.5)) / 100);
      EXPECT_FLOAT_EQ(real[r], static_cast<float>(i * 0.25));
      // Seconds since midnight, where 10:00:00 is 36000. The last row, i = 1000, gives 37000, or
      // 10:16:40.
      EXPECT_EQ(at[r].h * 3600 + at[r].mi * 60 + at[r].s, (36000 + i) % 86400);
      // The fraction is in nanoseconds, so .25 of a second is 250000000; adding whole minutes
      // leaves it as it is.
      EXPECT_EQ(stamp[r].f, 250000000u);
      // Minutes since midnight, where 10:00 is 600. Row 840 reaches 1440 and wraps to 0, as the
      // stamp passes into the next day.
      EXPECT_EQ(stamp[r].h * 60 + stamp[r].mi, (600 + i) % 1440);
      EXPECT_EQ(even[r], i % 2 == 0 ? 1 : 0);
      EXPECT_EQ(ind[11][r], 2);
      // The statement pads the hex to four digits, so there are two bytes, high one first: 300 is
      // 012c, and 1 * 256 + 44 is 300 again. The casts matter where char is signed, since a byte
      // such as c8 would otherwise count as negative.
      EXPECT_EQ(static_cast<unsigned char>(raw[r * 4]) * 256 + static_cast<unsigned char>(raw[r * 4 + 1]), i);
      EXPECT_EQ(std::string(&note[r * 16]), "text " + std::to_string(i));
      // The server pads char(3) with blanks, and the layer must keep them: row 5 gives "c5" and
      // one space.
      EXPECT_EQ(std::string(&code[r * 4]), "c" + std::to_string(i % 10) + " ");
      if (i % 7 == 0) {
        // For a null only the indicator is checked; the cell may still hold what an earlier packet
        // left in it.
        EXPECT_EQ(ind[4][r], kQNSqnNull);
        EXPECT_EQ(ind[6][r], kQNSqnNull);
        EXPECT_EQ(ind[7][r], kQNSqnNull);
      } else {
        EXPECT_DOUBLE_EQ(ratio[r], i * 0.5);
        EXPECT_EQ(std::string(&name[r * 21]), "name " + std::to_string(i));
        // 2024 is a leap year of 366 days, so i = 365 is its last day, i = 366 is the first of
        // 2025 and i = 731 the first of 2026.
        EXPECT_EQ(day[r].y, i < 366 ? 2024 : i < 731 ? 2025 : 2026);
      }
    }
    // Cells are numbered from 0 again in each packet, so this carries the row number on from one
    // packet to the next.
    first += rows;
  }
  EXPECT_EQ(packets, (std::vector<int32_t>{300, 300, 300, 100}));
  EXPECT_EQ(QNTestPoll([&] { return c.Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
}

TEST(PostgresLayer, TerminatedBackendMidFetchGivesNative17) {
  QN_REQUIRE_PG(pg);
  QNTestSession victim, killer;
  ASSERT_TRUE(victim.Open("PostgreSQL", QNTestPgConninfo(), pg.Login()).IsSuccess()) << victim.ConnectionErrors();
  ASSERT_TRUE(killer.Open("PostgreSQL", QNTestPgConninfo(), pg.Login()).IsSuccess()) << killer.ConnectionErrors();
  const int64_t pid = victim.ScalarNumber("SELECT pg_backend_pid()");
  ASSERT_GT(pid, 0);
  // The cursor lets go of the pid query first, because the connection runs one statement at a
  // time.
  ASSERT_TRUE(victim.cursor->Reset(1).IsSuccess());
  ASSERT_TRUE(victim.connection->SetOption(kQNSqnOptionRowsPerFetch, "10").IsSuccess());
  // Far more rows than the socket buffers hold: the server is still sending.
  ASSERT_TRUE(victim.Run("SELECT i FROM generate_series(1, 10000000) AS i").IsSuccess()) << victim.CursorErrors();
  // Ten cells each, to match the ten rows per packet set above.
  int32_t v[10], ind[10], rows = 0;
  ASSERT_TRUE(victim.cursor->BindColumn(1, kQNBindLong, v, 4, ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return victim.cursor->Fetch(rows); }).IsSuccess());
  ASSERT_EQ(v[0], 1);
  EXPECT_EQ(killer.ScalarNumber("SELECT pg_terminate_backend(" + std::to_string(pid) + ")::int"), 1);
  QNSuccess s;
  // Rows received before the kill may still be delivered, so fetching goes on until something
  // fails. One packet is already taken, so 1000000 more tries would run past the 10000000 rows
  // into no data, and a backend that survived would fail the check below.
  for (int packets = 0; packets < 1000000; ++packets)
    if ((s = QNTestPoll([&] { return victim.cursor->Fetch(rows); })).IsFailure()) break;
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  const std::string errors = victim.CursorErrors();
  EXPECT_EQ(errors.substr(0, 3), "17 ") << errors;
  // Later statements on the lost connection say so too.
  EXPECT_EQ(victim.Run("SELECT 1"), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(victim.CursorErrors().substr(0, 3), "17 ");
}

TEST(PostgresLayer, OneRunningStatementPerConnection) {
  QN_OPEN_PG(db);
  QNSqnCursor* other = nullptr;
  ASSERT_TRUE(db.service.OpenCursor(other, db.connection).IsSuccess());
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "10").IsSuccess());
  // With packets of 10 and nothing fetched yet, this statement is still open when the second
  // cursor tries to run.
  ASSERT_TRUE(db.Run("SELECT i FROM generate_series(1, 100000) AS i").IsSuccess()) << db.CursorErrors();
  // The second statement is refused at once with a sequence error; it is neither queued nor
  // allowed to disturb the first.
  EXPECT_EQ(QNTestPoll([&] { return other->ExecuteDirect("SELECT 1"); }), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(QNTestSqnErrors(other).find("HY010"), std::string::npos);
  // Once the first cursor lets its statement go, the other one runs.
  ASSERT_TRUE(db.cursor->Reset(1).IsSuccess());
  EXPECT_TRUE(QNTestPoll([&] { return other->ExecuteDirect("SELECT 1"); }).IsSuccess()) << QNTestSqnErrors(other);
  (void)other->Close();
  EXPECT_TRUE(db.service.CloseCursor(other).IsSuccess());
  // The first cursor must be usable again after its reset and after the other one has run on the
  // same connection.
  EXPECT_EQ(db.ScalarNumber("SELECT 9"), 9);
}

TEST(PostgresLayer, CredentialsFactsAndExtraOptions) {
  QN_REQUIRE_PG(pg);
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  // The name is in lower case here and "PostgreSQL" elsewhere; both must find the same layer.
  ASSERT_TRUE(service.OpenNetwork("postgresql", network).IsSuccess());
  ASSERT_TRUE(service.OpenConnection(connection, QNTestPgConninfo(), network).IsSuccess());
  QNString text;
  ASSERT_TRUE(connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "PostgreSQL");
  // A wrong password is refused with the server's message, and never shown.
  connection->SetLogin(pg.user + "/qn-wrong-password");
  EXPECT_EQ(connection->Connect(), QNSuccess::Fail(kQNSqnError));
  const std::string refused = QNTestSqnErrors(connection);
  // 08001 is the state for a connection that could not be established, which tells a refused login
  // from a failed statement.
  EXPECT_NE(refused.find("08001"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("qn-wrong-password"), std::string::npos);
  // Extra options in libpq's keyword form reach the server.
  connection->SetLogin(pg.Login());
  // The options have to be set before Connect, because application_name goes to the server as the
  // session starts.
  ASSERT_TRUE(connection->SetExtraOptions("application_name=qn_sqlqn_test").IsSuccess());
  ASSERT_TRUE(connection->Connect().IsSuccess()) << QNTestSqnErrors(connection);
  ASSERT_TRUE(connection->GetOption(kQNSqnOptionDbmsVersion, text).IsSuccess());
  EXPECT_FALSE(text.IsEmpty());
  QNSqnCursor* cursor = nullptr;
  ASSERT_TRUE(service.OpenCursor(cursor, connection).IsSuccess());
  // Each step that fails answers with its own word, so a failed comparison shows whether the run,
  // the binding or the fetch went wrong.
  auto scalarText = [&](const char* sql) {
    char value[64] = {0};
    int32_t ind = 0, rows = 0;
    if (QNTestPoll([&] { return cursor->ExecuteDirect(sql); }).IsFailure()) return std::string("failed");
    if (cursor->BindColumn(1, kQNBindText, value, sizeof value, &ind).IsFailure()) return std::string("unbound");
    if (QNTestPoll([&] { return cursor->Fetch(rows); }).IsFailure()) return std::string("no row");
    return std::string(value);
  };
  // The server is asked for the setting, since only its answer shows that the option arrived.
  EXPECT_EQ(scalarText("SELECT current_setting('application_name')"), "qn_sqlqn_test");

  (void)cursor->Close();
  // Things are closed in the reverse of the order they were opened: cursor, connection, then
  // network.
  EXPECT_TRUE(service.CloseCursor(cursor).IsSuccess());
  EXPECT_TRUE(connection->Disconnect().IsSuccess());
  EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
  EXPECT_TRUE(service.CloseNetwork(network).IsSuccess());
}

// The connection wipes a login it lets go of: a shorter login set over a
// longer one, and the same login set again, log in as themselves, and a
// connection destroyed with a login held goes quietly.
TEST(PostgresLayer, AReplacedLoginLeavesNothingOfTheOldOne) {
  QN_REQUIRE_PG(pg);
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  ASSERT_TRUE(service.OpenNetwork("postgresql", network).IsSuccess());
  ASSERT_TRUE(service.OpenConnection(connection, QNTestPgConninfo(), network).IsSuccess());
  const std::string longer = pg.user + "/" + std::string(200, 'w');
  // The first pair puts a short login over one with a 200-character password, where leftovers of
  // the old one would spoil the new. The second sets the same login twice, where wiping the old
  // before taking the new could lose it.
  const std::string logins[][2] = {{longer, pg.Login()}, {pg.Login(), pg.Login()}};
  for (const auto& pair : logins) {
    connection->SetLogin(pair[0]);
    connection->SetLogin(pair[1]);
    ASSERT_TRUE(connection->Connect().IsSuccess()) << QNTestSqnErrors(connection);
    EXPECT_TRUE(connection->Disconnect().IsSuccess());
  }
  // The replaced login is the one refused, not a mix of both.
  connection->SetLogin(pg.Login());
  // The order is turned round: the good login is replaced by the bad one, so a successful Connect
  // would mean that the old login was still in use.
  connection->SetLogin(longer);
  EXPECT_EQ(connection->Connect(), QNSuccess::Fail(kQNSqnError));
  // The connection is closed with the refused login still set, which is the case of one destroyed
  // while it holds a login.
  EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
  EXPECT_TRUE(service.CloseNetwork(network).IsSuccess());
}

}  // namespace
