// The ODBC layer against PostgreSQL (psqlODBC, streaming fetches) and SQLite
// (the SQLite ODBC driver). PostgreSQL tests fail in CI when the server is
// not reachable and are skipped on a machine without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support.h"

namespace {

// Reads the single integer the statement answers.
int64_t Scalar(QNTestSession& db, const char* sql) {
  if (db.Run(sql).IsFailure()) return -1;
  char text[32] = {0};
  int32_t ind = 0, rows = 0;
  if (db.cursor->BindColumn(1, kQNBindText, text, sizeof text, &ind).IsFailure()) return -1;
  if (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsFailure() || rows != 1) return -1;
  return std::stoll(text);
}

TEST(OdbcPostgres, PacketOfAThousandRowsWithNullsInEveryForm) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "1000").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT i::integer AS id, (i % 300)::smallint AS small, (i * 10000000000)::bigint AS big,"
                     " (i / 4.0)::numeric(10,2) AS price, CASE WHEN i % 7 = 0 THEN NULL ELSE i * 0.5 END::float8 AS ratio,"
                     " (i * 0.25)::real AS r, CASE WHEN i % 7 = 0 THEN NULL ELSE 'name ' || i END::varchar(20) AS name,"
                     " CASE WHEN i % 7 = 0 THEN NULL ELSE date '2024-01-01' + i END AS day,"
                     " time '10:00:00' + i * interval '1 second' AS at,"
                     " timestamp '2023-01-01 10:00:00.25' + i * interval '1 minute' AS stamp"
                     " FROM generate_series(1, 1000) AS i ORDER BY i")
                  .IsSuccess())
      << db.CursorErrors();
  struct Expected { int16_t type; };
  const int16_t types[] = {kQNSqlInteger, kQNSqlSmallInt, kQNSqlBigInt, kQNSqlNumeric, kQNSqlDouble,
                           kQNSqlReal,    kQNSqlVarChar,  kQNSqlDate,   kQNSqlTime,    kQNSqlTimestamp};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    QNString name;
    int16_t type, scale, nullable;
    int32_t size;
    ASSERT_TRUE(db.cursor->DescribeColumn(i + 1, name, type, size, scale, nullable).IsSuccess());
    EXPECT_EQ(type, types[i]);
  }
  constexpr int R = 1000;
  std::vector<int32_t> id(R), ind[10];
  for (auto& i : ind) i.resize(R);
  std::vector<int16_t> small(R);
  std::vector<char> big(R * 21), price(R * 16), name(R * 21);
  std::vector<double> ratio(R);
  std::vector<float> real(R);
  struct Date { int16_t y; uint16_t m, d; };
  struct Time { uint16_t h, mi, s; };
  struct Stamp { int16_t y; uint16_t m, d, h, mi, s; uint32_t f; };
  std::vector<Date> day(R);
  std::vector<Time> at(R);
  std::vector<Stamp> stamp(R);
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
  int32_t rows = 0;
  ASSERT_TRUE(QNTestPoll([&] { return c.Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  ASSERT_EQ(rows, R);
  for (int r = 0; r < R; ++r) {
    const int i = r + 1;
    SCOPED_TRACE(i);
    EXPECT_EQ(id[r], i);
    EXPECT_EQ(small[r], i % 300);
    EXPECT_EQ(std::string(&big[r * 21]), std::to_string(i * 10000000000LL));
    EXPECT_DOUBLE_EQ(std::stod(&price[r * 16]), static_cast<double>(static_cast<int64_t>(i / 4.0 * 100 + 0.5)) / 100);
    EXPECT_FLOAT_EQ(real[r], static_cast<float>(i * 0.25));
    EXPECT_EQ(at[r].h * 3600 + at[r].mi * 60 + at[r].s, (36000 + i) % 86400);
    EXPECT_EQ(stamp[r].f, 250000000u);
    if (i % 7 == 0) {
      EXPECT_EQ(ind[4][r], kQNSqnNull);
      EXPECT_EQ(ind[6][r], kQNSqnNull);
      EXPECT_EQ(ind[7][r], kQNSqnNull);
    } else {
      EXPECT_DOUBLE_EQ(ratio[r], i * 0.5);
      EXPECT_EQ(std::string(&name[r * 21]), "name " + std::to_string(i));
      EXPECT_EQ(day[r].y, i < 366 ? 2024 : i < 731 ? 2025 : 2026);
    }
  }
  EXPECT_EQ(QNTestPoll([&] { return c.Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
}

TEST(OdbcPostgres, LongTextInChunks) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(db.Run("SELECT repeat('x', 5000) || 'END' AS t").IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  int32_t rows;
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  char chunk[1024];
  int32_t length;
  std::string text;
  QNSuccess s;
  int calls = 0;
  while ((s = db.cursor->GetData(1, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    if (calls++ == 0) {
      EXPECT_TRUE(length == 5003 || length == kQNSqnNoTotal) << length;
    }
    text += chunk;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(text.size(), 5003u);
  EXPECT_EQ(text.substr(5000), "END");
}

TEST(OdbcPostgres, SleepRunsForSeveralPollsThenIsCancelled) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT pg_sleep(60)"); }).IsSuccess()) << db.CursorErrors();
  int polls = 0;
  while (db.cursor->Execute() == QNSuccess::Fail(kQNSqnRunning) && ++polls < 5) {
  }
  EXPECT_EQ(polls, 5);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->Execute(); }), QNSuccess::Fail(kQNSqnError));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(db.CursorErrors().find("57014"), std::string::npos);  // query_canceled
  EXPECT_EQ(Scalar(db, "SELECT 7"), 7);
}

TEST(OdbcPostgres, SeveralResultSetsOfOneStatement) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(db.Run("SELECT 1 AS a; SELECT 'two' AS b, 2.5::float8 AS c; SELECT 3 AS d").IsSuccess())
      << db.CursorErrors();
  std::vector<int16_t> counts;
  QNSuccess s;
  do {
    int16_t n = 0;
    ASSERT_TRUE(db.cursor->GetColumnCount(n).IsSuccess());
    counts.push_back(n);
  } while ((s = QNTestPoll([&] { return db.cursor->NextResult(); })).IsSuccess());
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(counts, (std::vector<int16_t>{1, 2, 1}));
}

TEST(OdbcPostgres, TerminatedBackendMidFetchGivesNative17) {
  QN_REQUIRE_PG(pg);
  QNTestSession victim, killer;
  ASSERT_TRUE(victim.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << victim.ConnectionErrors();
  ASSERT_TRUE(killer.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << killer.ConnectionErrors();
  const int64_t pid = Scalar(victim, "SELECT pg_backend_pid()");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(victim.cursor->Reset(1).IsSuccess());
  ASSERT_TRUE(victim.connection->SetOption(kQNSqnOptionRowsPerFetch, "10").IsSuccess());
  // With UseDeclareFetch each packet is fetched from the server on demand.
  ASSERT_TRUE(victim.Run("SELECT i FROM generate_series(1, 100000) AS i").IsSuccess()) << victim.CursorErrors();
  int32_t v[10], ind[10], rows = 0;
  ASSERT_TRUE(victim.cursor->BindColumn(1, kQNBindLong, v, 4, ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return victim.cursor->Fetch(rows); }).IsSuccess());
  ASSERT_EQ(v[0], 1);
  EXPECT_EQ(Scalar(killer, ("SELECT pg_terminate_backend(" + std::to_string(pid) + ")::int").c_str()), 1);
  QNSuccess s;
  for (int packets = 0; packets < 20000; ++packets)
    if ((s = QNTestPoll([&] { return victim.cursor->Fetch(rows); })).IsFailure()) break;
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  const std::string errors = victim.CursorErrors();
  EXPECT_EQ(errors.substr(0, 3), "17 ") << errors;
}

TEST(OdbcPostgres, CatalogueRowsForAFunction) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(db.connection->ExecuteDirect("CREATE OR REPLACE FUNCTION qn_sqlqn_add(a integer, b numeric)"
                                           " RETURNS integer LANGUAGE sql AS 'SELECT a + b::integer'", 1)
                  .IsSuccess())
      << db.ConnectionErrors();
  ASSERT_TRUE(db.cursor->Procedures(nullptr, nullptr, "qn_sqlqn_add").IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  int32_t rows, length;
  char text[255];
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(db.cursor->GetData(3, kQNBindText, text, 129, length).IsSuccess());
  EXPECT_EQ(std::string(text).substr(0, 12), "qn_sqlqn_add");
  ASSERT_TRUE(db.cursor->GetData(2, kQNBindText, text, 255, length).IsSuccess());
  EXPECT_STREQ(text, "public");

  ASSERT_TRUE(db.cursor->ProcedureColumns(nullptr, "public", "qn_sqlqn_add", nullptr).IsSuccess()) << db.CursorErrors();
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  std::vector<std::string> names;
  std::vector<int16_t> dataTypes;
  while (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) {
    ASSERT_TRUE(db.cursor->GetData(4, kQNBindText, text, 129, length).IsSuccess());
    names.push_back(text);
    int16_t role = 0, type = 0;
    ASSERT_TRUE(db.cursor->GetData(5, kQNBindShort, &role, 2, length).IsSuccess());
    ASSERT_TRUE(db.cursor->GetData(6, kQNBindShort, &type, 2, length).IsSuccess());
    dataTypes.push_back(type);
    int32_t precision = 0;
    ASSERT_TRUE(db.cursor->GetData(8, kQNBindLong, &precision, 4, length).IsSuccess());
  }
  // The return value and the two parameters, in order.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "a");
  EXPECT_EQ(names[2], "b");
  EXPECT_EQ(dataTypes[1], kQNSqlInteger);
  EXPECT_EQ(dataTypes[2], kQNSqlNumeric);
}

TEST(OdbcPostgres, ErrorsDbmsFactsAndTransactions) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  EXPECT_EQ(db.Run("SELECT * FROM qn_no_such_table"), QNSuccess::Fail(kQNSqnError));
  const std::string errors = db.CursorErrors();
  EXPECT_NE(errors.find("42P01"), std::string::npos) << errors;
  EXPECT_NE(errors.find("qn_no_such_table"), std::string::npos) << errors;
  QNString text;
  ASSERT_TRUE(db.connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "PostgreSQL");
  ASSERT_TRUE(db.connection->GetOption(kQNSqnOptionDriverName, text).IsSuccess());
  EXPECT_NE(text.Find("psqlodbc"), QNString::npos);

  ASSERT_TRUE(db.connection->ExecuteDirect("DROP TABLE IF EXISTS qn_sqlqn_tx", 1).IsSuccess());
  ASSERT_TRUE(db.connection->ExecuteDirect("CREATE TABLE qn_sqlqn_tx(a int)", 1).IsSuccess());
  ASSERT_TRUE(db.connection->Transact(kQNSqnBegin).IsSuccess());
  ASSERT_TRUE(db.connection->ExecuteDirect("INSERT INTO qn_sqlqn_tx VALUES (1), (2)", 1).IsSuccess());
  ASSERT_TRUE(db.connection->Transact(kQNSqnCommit).IsSuccess());
  EXPECT_EQ(Scalar(db, "SELECT count(*) FROM qn_sqlqn_tx"), 2);
  ASSERT_TRUE(db.connection->ExecuteDirect("DROP TABLE qn_sqlqn_tx", 1).IsSuccess());
}

TEST(OdbcPostgres, DbmsFactsBeforeConnectAndCredentialsFromTheEnvironment) {
  QN_REQUIRE_PG(pg);
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  ASSERT_TRUE(service.OpenNetwork("ODBC", network).IsSuccess());
  ASSERT_TRUE(service.OpenConnection(connection, pg.dsn, network).IsSuccess());
  setenv("QN_SQN_USER", pg.user.c_str(), 1);
  setenv("QN_SQN_PASSWORD", pg.password.c_str(), 1);
  QNString text;
  EXPECT_TRUE(connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "PostgreSQL");
  EXPECT_FALSE(connection->IsConnected());
  EXPECT_TRUE(connection->Connect().IsSuccess());
  EXPECT_TRUE(connection->Disconnect().IsSuccess());
  // A wrong password is refused with the server's message, and never shown.
  connection->SetLogin(pg.user + "/qn-wrong-password");
  EXPECT_EQ(connection->Connect(), QNSuccess::Fail(kQNSqnError));
  QNString message, state;
  int32_t native;
  std::string all;
  while (connection->GetError(message, state, native).IsSuccess()) all += message.str();
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.find("qn-wrong-password"), std::string::npos);
  unsetenv("QN_SQN_USER");
  unsetenv("QN_SQN_PASSWORD");
  EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
}

TEST(OdbcSqlite, FetchThroughTheSqliteDriver) {
  const auto file = QNTestSqliteFile("odbc-sqlite",
                                     "CREATE TABLE t(id INTEGER, name VARCHAR(10), price DOUBLE);"
                                     "INSERT INTO t VALUES (1, 'one', 1.5), (2, NULL, 2.5), (3, 'three', NULL);");
  QNTestOdbcConfigure(file);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", "DSN=qn_sqlite").IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(db.Run("SELECT id, name, price FROM t ORDER BY id").IsSuccess()) << db.CursorErrors();
  int32_t id[3], ind[3][3];
  char name[3 * 11];
  double price[3];
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, id, 4, ind[0]).IsSuccess());
  ASSERT_TRUE(db.cursor->BindColumn(2, kQNBindText, name, 11, ind[1]).IsSuccess());
  ASSERT_TRUE(db.cursor->BindColumn(3, kQNBindDouble, price, 8, ind[2]).IsSuccess());
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "3").IsSuccess());
  int32_t rows;
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  ASSERT_EQ(rows, 3);
  EXPECT_EQ(id[2], 3);
  EXPECT_STREQ(name, "one");
  EXPECT_EQ(ind[1][1], kQNSqnNull);
  EXPECT_STREQ(name + 22, "three");
  EXPECT_EQ(price[1], 2.5);
  EXPECT_EQ(ind[2][2], kQNSqnNull);
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(db.Run("SELECT * FROM missing"), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(db.CursorErrors().find("missing"), std::string::npos);
}

}  // namespace
