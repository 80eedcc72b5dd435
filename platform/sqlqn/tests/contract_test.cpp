// The behaviour every layer that reaches a real database owes its callers,
// checked once over each of them: connect, describe, packets of every type
// with nulls, chunked long values, prepared statements run twice, errors
// with their native code and SQLSTATE, several result sets where the
// database has them, "still running" and cancel, transactions and the
// catalogue. What a database really does differently is in one table below.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support.h"
#include "testkit/layers.h"

namespace {

// A statement that fails, and how the layer reports it.
struct Refusal {
  // The test of errors expects the reported text to start with the native code, a blank, the state
  // and a blank, for example "1 42S02 " for a missing table on SQLite.
  const char* sql;
  const char* state;
  int32_t native;
  const char* text;  // a part of the message
};

// What differs between the layers, keyed by the parameter's label.
struct Dialect {
  // Must equal the label of the test layer exactly, since DialectOf finds the entry by comparing
  // the two.
  const char* label;
  const char* dbms;               // the connection's DBMS name
  int16_t stampScale;             // TIMESTAMP's described scale
  bool charPadded;                // CHAR(n) values come padded to n
  const char* longStatement;      // runs far longer than any poll slice
  const char* cancelledState;     // the state of a cancelled statement
  bool severalResultSets;         // one text may hold several statements
  // The order matters: the test picks the connection for the last entry by its position, so a new
  // refusal for the cursor has to go before it.
  std::vector<Refusal> refusals;  // the first answers on the cursor, the last (a write) on the connection
  const char* createFunction;     // a function the catalogue lists; null where the database has none
  // Entries replace the common expectation that has the same column name. Columns not named here
  // keep the common type, size and scale.
  std::vector<QNTestColumn> described;  // where the driver describes a column of the types table otherwise
};

// The recursion has no end condition, and count(*) gives no row before its input ends, so the
// statement keeps running until it is cancelled.
const char* kSqliteForever =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n";
constexpr int32_t kSqliteError = 1;       // SQLITE_ERROR
constexpr int32_t kSqliteConstraint = 1555;  // SQLITE_CONSTRAINT_PRIMARYKEY
constexpr int32_t kSqliteConstraintBase = 19;  // SQLITE_CONSTRAINT, as the SQLite ODBC driver gives it
constexpr int32_t kPsqlOdbcError = 1;        // psqlODBC's native code of a server error

// Built at the first call and kept until the program ends, so the references that DialectOf hands
// out stay valid for each test.
const std::vector<Dialect>& Dialects() {
  static const std::vector<Dialect> dialects = {
      {"SQLite", "SQLite", 0, false, kSqliteForever, "HY008", false,
       {{"SELECT * FROM qn_no_such_table", "42S02", kSqliteError, "no such table: qn_no_such_table"},
        {"SELEC 1", "42000", kSqliteError, "syntax error"},
        {"INSERT INTO qn_keys VALUES (1)", "23000", kSqliteConstraint, "UNIQUE constraint failed"}},
       nullptr, {}},
      {"OdbcPostgres", "PostgreSQL", 6, true, "SELECT pg_sleep(60)", "57014", true,
       {{"SELECT * FROM qn_no_such_table", "42P01", kPsqlOdbcError, "qn_no_such_table"},
        {"SELEC 1", "42601", kPsqlOdbcError, "SELEC"},
        {"INSERT INTO qn_keys VALUES (1)", "23505", kPsqlOdbcError, "duplicate key"}},
       "CREATE OR REPLACE FUNCTION qn_contract_add_odbc(a integer, b numeric) RETURNS integer"
       " LANGUAGE sql AS 'SELECT a + b::integer'",
       // psqlODBC's own sizes; booleans come as text unless BoolsAsChar=0.
       {{"ratio", kQNSqlDouble, 17, 0}, {"r", kQNSqlReal, 9, 0}, {"at", kQNSqlTime, 8, 6}, {"flag", kQNSqlVarChar, 5, 0}}},
      // The SQLite ODBC driver answers HY000 for most errors, with SQLite's
      // primary result code as the native one.
      {"OdbcSqlite", "SQLite", 0, false, kSqliteForever, "HY000", false,
       {{"SELECT * FROM qn_no_such_table", "HY000", kSqliteError, "no such table: qn_no_such_table"},
        {"SELEC 1", "HY000", kSqliteError, "syntax error"},
        {"INSERT INTO qn_keys VALUES (1)", "HY000", kSqliteConstraintBase, "UNIQUE constraint failed"}},
       nullptr,
       // The SQLite ODBC driver's own mapping of the declared types.
       {{"small", kQNSqlSmallInt, 6, 0}, {"big", kQNSqlBigInt, 20, 0}, {"price", kQNSqlDouble, 10, 0},
        {"ratio", kQNSqlDouble, 54, 0}, {"r", kQNSqlDouble, 54, 0}, {"code", kQNSqlVarChar, 3, 0},
        {"stamp", kQNSqlTimestamp, 32, 0}}},
      {"PostgreSQL", "PostgreSQL", 6, true, "SELECT pg_sleep(60)", "57014", true,
       {{"SELECT * FROM qn_no_such_table", "42P01", 0, "qn_no_such_table"},
        {"SELEC 1", "42601", 0, "SELEC"},
        {"INSERT INTO qn_keys VALUES (1)", "23505", 0, "duplicate key"}},
       "CREATE OR REPLACE FUNCTION qn_contract_add_native(a integer, b numeric) RETURNS integer"
       " LANGUAGE sql AS 'SELECT a + b::integer'",
       {}},
  };
  return dialects;
}

const Dialect& DialectOf(const QNTestLayer& layer) {
  for (const Dialect& d : Dialects())
    if (std::string(d.label) == layer.label) return d;
  // A layer without an entry fails its test here, but a reference must still be returned, so the
  // first dialect stands in. A new layer needs its own entry in the table above.
  ADD_FAILURE() << "no dialect for the layer " << layer.label;
  return Dialects().front();
}

// Every type the layers map, in a temporary table of `rows` rows; every
// seventh row has a null ratio, name and day. The values are literals both
// databases read alike.
constexpr const char* kTypesTable =
    "CREATE TEMPORARY TABLE qn_types(id INTEGER, small SMALLINT, big BIGINT, price NUMERIC(10,2),"
    " ratio DOUBLE PRECISION, r REAL, name VARCHAR(20), code CHAR(3), day DATE, at TIME, stamp TIMESTAMP,"
    " flag BOOLEAN)";

// Each value is computed from the row number, so the test can work out what to expect without
// keeping the rows. Row 6, for example, has price 1.50, ratio 3.0, r 1.5, name 'name 6', code
// 'c6', day 2024-01-07, time 10:00:06 and flag 1. A change to a formula here must be repeated in
// the checks of the fetch test.
std::string TypesRows(int rows) {
  std::string sql = "INSERT INTO qn_types VALUES ";
  char row[320];
  for (int i = 1; i <= rows; ++i) {
    const bool null = i % 7 == 0;
    // The price is put together from whole numbers, i / 4 and i % 4 * 25 hundredths, which makes
    // it exactly a quarter of i. The day is i % 28 + 1, so it stays within 1 to 28 and gets a
    // leading zero up to 9. The temporary strings live until the call ends, which keeps their
    // c_str() pointers valid for it.
    std::snprintf(row, sizeof row,
                  "%s(%d, %d, %lld, %d.%02d, %s, %g, %s, 'c%d', %s, '10:%02d:%02d', '2023-01-01 10:00:%02d.250', '%d')",
                  i == 1 ? "" : ", ", i, i % 300, i * 10000000000LL, i / 4, i % 4 * 25,
                  null ? "NULL" : std::to_string(i * 0.5).c_str(), i * 0.25,
                  null ? "NULL" : ("'name " + std::to_string(i) + "'").c_str(), i % 10,
                  null ? "NULL" : ("'2024-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "'").c_str(),
                  i / 60 % 60, i % 60, i % 60, i % 2 == 0 ? 1 : 0);
    sql += row;
  }
  return sql;
}

class LayerContract : public QNTestLayerSession {
 protected:
  // Looked up anew for each test, because GoogleTest builds a fixture object per test and the
  // parameter is known by then.
  const Dialect& dialect = DialectOf(GetParam());
};

TEST_P(LayerContract, ConnectsNamesItsDatabaseAndRefusesAMissingOne) {
  QNString text;
  ASSERT_TRUE(db.connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, dialect.dbms);
  EXPECT_TRUE(db.connection->IsConnected());
  EXPECT_EQ(db.ScalarText("SELECT 6 * 7"), "42");

  // The same layer pointed at a database that does not exist.
  std::string missing;
  // The SQLite file is the target's path with a suffix, which nothing has created. Through ODBC,
  // NoCreat=1 is needed as well, since the driver would otherwise make an empty database and the
  // connect would succeed.
  if (GetParam().database == QNTestDatabase::Sqlite) {
    const std::string file = target.file + ".missing";
    missing = GetParam().odbc ? "Driver=QNSQLite3;Database=" + file + ";NoCreat=1" : file;
  } else {
    missing = GetParam().odbc ? target.connect + ";Database=qn_no_such_database"
                              : target.connect + " dbname=qn_no_such_database";
  }
  // A second session, so that the refused connect does not disturb the one the fixture opened.
  QNTestSession other;
  EXPECT_EQ(other.Open(GetParam().layer, missing, target.login), QNSuccess::Fail(kQNSqnError));
  // The connection object may be missing altogether after a failed open, so the pointer is tested
  // before it is used.
  EXPECT_FALSE(other.connection && other.connection->IsConnected());
  EXPECT_FALSE(other.ConnectionErrors().empty());
}

TEST_P(LayerContract, DescribesEveryTypeAndFetchesItInPacketsWithNulls) {
  Exec(kTypesTable);
  constexpr int kRows = 1000;
  Exec(TypesRows(kRows));
  // Set before the statement runs. 1000 rows in packets of 300 give three full packets and one of
  // 100.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "300").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT id, small, big, price, ratio, r, name, code, day, at, stamp, flag FROM qn_types ORDER BY id")
                  .IsSuccess())
      << db.CursorErrors();
  std::vector<QNTestColumn> expected = {
      {"id", kQNSqlInteger, 10, 0},      {"small", kQNSqlSmallInt, 5, 0}, {"big", kQNSqlBigInt, 19, 0},
      {"price", kQNSqlNumeric, 10, 2},   {"ratio", kQNSqlDouble, 15, 0},  {"r", kQNSqlReal, 7, 0},
      {"name", kQNSqlVarChar, 20, 0},    {"code", kQNSqlChar, 3, 0},      {"day", kQNSqlDate, 10, 0},
      {"at", kQNSqlTime, 8, 0},          {"stamp", kQNSqlTimestamp, 26, dialect.stampScale},
      {"flag", kQNSqlBit, 1, 0},
  };
  // The driver's own descriptions are laid over the common ones by name. On OdbcPostgres, for
  // instance, "flag" is then expected as a VARCHAR of 5 and not as a bit.
  for (const QNTestColumn& own : dialect.described)
    for (QNTestColumn& e : expected)
      if (std::string(e.name) == own.name) e = own;
  QNTestExpectColumns(*db.cursor, expected);
  // A fatal failure inside the helper leaves the helper alone, so this test has to stop itself
  // before it binds buffers to columns that are not as expected.
  if (HasFatalFailure()) return;

  // Every buffer holds exactly one packet: a layer that lets its driver
  // write past one is caught by the sanitizer tree.
  constexpr int R = 300;
  std::vector<int32_t> id(R), ind[12];
  for (auto& i : ind) i.resize(R);
  std::vector<int16_t> small(R);
  // Text cells have one byte more than the longest value for the terminator: 21 for VARCHAR(20)
  // and 4 for CHAR(3).
  std::vector<char> big(R * 21), price(R * 16), name(R * 21), code(R * 4), flag(R);
  std::vector<double> ratio(R);
  std::vector<float> real(R);
  std::vector<QNTestDate> day(R);
  std::vector<QNTestTime> at(R);
  std::vector<QNTestStamp> stamp(R);
  auto& c = *db.cursor;
  ASSERT_TRUE(c.BindColumn(1, kQNBindLong, id.data(), 4, ind[0].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(2, kQNBindShort, small.data(), 2, ind[1].data()).IsSuccess());
  // Bound as bytes but read below as a zero-terminated string. The vector starts out as zeros and
  // the numbers never get shorter as the id grows, so a cell used again in a later packet shows no
  // digits of an older value.
  ASSERT_TRUE(c.BindColumn(3, kQNBindBytes, big.data(), 21, ind[2].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(4, kQNBindNumeric, price.data(), 16, ind[3].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(5, kQNBindDouble, ratio.data(), 8, ind[4].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(6, kQNBindFloat, real.data(), 4, ind[5].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(7, kQNBindText, name.data(), 21, ind[6].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(8, kQNBindText, code.data(), 4, ind[7].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(9, kQNBindDate, day.data(), 6, ind[8].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(10, kQNBindTime, at.data(), 6, ind[9].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(11, kQNBindTimestamp, stamp.data(), 16, ind[10].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(12, kQNBindBit, flag.data(), 1, ind[11].data()).IsSuccess());
  std::vector<int32_t> packets;
  // The id of the packet's first row. Row r of a packet is then row first + r of the table, which
  // the ORDER BY makes certain.
  int first = 1;
  int32_t rows = 0;
  QNSuccess s;
  while ((s = QNTestPoll([&] { return c.Fetch(rows); })).IsSuccess()) {
    packets.push_back(rows);
    for (int r = 0; r < rows; ++r) {
      const int i = first + r;
      SCOPED_TRACE(i);
      EXPECT_EQ(id[r], i);
      EXPECT_EQ(small[r], i % 300);
      EXPECT_EQ(std::string(&big[r * 21]), std::to_string(i * 10000000000LL));
      // Compared as a number, because layers may write the same price with or without trailing
      // zeros.
      EXPECT_DOUBLE_EQ(std::stod(&price[r * 16]), i / 4.0);
      EXPECT_FLOAT_EQ(real[r], static_cast<float>(i * 0.25));
      EXPECT_EQ(ind[5][r], 4);
      const std::string expectedCode = "c" + std::to_string(i % 10);
      // The codes have two characters in a CHAR(3) column, so a database that pads gives "c7 "
      // where the other gives "c7".
      EXPECT_EQ(std::string(&code[r * 4]), dialect.charPadded ? expectedCode + " " : expectedCode);
      // Both sides are seconds since midnight, with 36000 for 10:00:00. Row 125 has 10:02:05,
      // which is 36000 + 120 + 5.
      EXPECT_EQ(at[r].h * 3600 + at[r].mi * 60 + at[r].s, 36000 + i / 60 % 60 * 60 + i % 60);
      EXPECT_EQ(stamp[r].y, 2023);
      EXPECT_EQ(stamp[r].s, i % 60);
      // The fraction is in nanoseconds, so .250 becomes 250,000,000.
      EXPECT_EQ(stamp[r].f, 250000000u);
      EXPECT_EQ(flag[r], i % 2 == 0 ? 1 : 0);
      // For a null the indicator alone is checked, because the contract here promises nothing
      // about the bytes of the cell.
      if (i % 7 == 0) {
        EXPECT_EQ(ind[4][r], kQNSqnNull);
        EXPECT_EQ(ind[6][r], kQNSqnNull);
        EXPECT_EQ(ind[8][r], kQNSqnNull);
      } else {
        EXPECT_DOUBLE_EQ(ratio[r], i * 0.5);
        EXPECT_EQ(std::string(&name[r * 21]), "name " + std::to_string(i));
        EXPECT_EQ(ind[6][r], static_cast<int32_t>(("name " + std::to_string(i)).size()));
        EXPECT_EQ(day[r].y, 2024);
        EXPECT_EQ(day[r].m, 1);
        EXPECT_EQ(day[r].d, i % 28 + 1);
      }
    }
    first += rows;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData)) << db.CursorErrors();
  // A last packet that is not full is still a success. The end is reported by a fetch of its own,
  // without rows.
  EXPECT_EQ(packets, (std::vector<int32_t>{300, 300, 300, 100}));
  // Past the end it stays at the end.
  EXPECT_EQ(QNTestPoll([&] { return c.Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
  // The count must be set back to 0 at the end, so that a caller who reads it does not take the
  // old packet for new rows.
  EXPECT_EQ(rows, 0);
}

TEST_P(LayerContract, APreparedStatementIsDescribedRunsTwiceAndGivesLongTextInChunks) {
  Exec("CREATE TEMPORARY TABLE qn_long(t VARCHAR(6000), n BIGINT)");
  Exec("INSERT INTO qn_long VALUES ('" + std::string(5000, 'x') + "END', 2)");
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT t, n FROM qn_long"); }).IsSuccess())
      << db.CursorErrors();
  QNString name;
  int16_t type, scale, nullable;
  int32_t size;
  // Described after Prepare and before the first Execute: a layer has to know the columns without
  // having run the statement.
  ASSERT_TRUE(db.cursor->DescribeColumn(2, name, type, size, scale, nullable).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(name, "n");
  EXPECT_EQ(type, kQNSqlBigInt);
  // The second run follows the first without a reset, so Execute itself must clear the reached end
  // and the read positions of the columns.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess()) << db.CursorErrors();
    ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
    int32_t rows = 0;
    ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) << db.CursorErrors();
    EXPECT_EQ(rows, 1);
    char chunk[1024];
    int32_t length = 0;
    std::string text;
    std::vector<int32_t> lengths;
    QNSuccess s;
    // The loop goes on until a call fails, so it also proves that a value used up answers "no
    // data" and not an empty chunk.
    while ((s = db.cursor->GetData(1, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
      lengths.push_back(length);
      text += chunk;
    }
    EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
    // 5003 characters at 1023 a chunk need five calls: four full chunks make 4092 and the fifth
    // brings the last 911.
    ASSERT_GE(lengths.size(), 5u);  // 1023 characters and the terminator per chunk
    // A driver may say that it does not know the total, so both answers are allowed for the first
    // chunk.
    EXPECT_TRUE(lengths[0] == 5003 || lengths[0] == kQNSqnNoTotal) << lengths[0];
    EXPECT_EQ(text.size(), 5003u);
    EXPECT_EQ(text.substr(5000), "END");
    int64_t n = 0;
    char digits[24] = {0};
    // The second column starts at its own beginning although the first has just been read to its
    // end.
    ASSERT_TRUE(db.cursor->GetData(2, kQNBindText, digits, sizeof digits, length).IsSuccess());
    n = std::stoll(digits);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
  }
}

TEST_P(LayerContract, ErrorsCarryTheirNativeCodeAndStateAndLeaveTheConnectionUsable) {
  Exec("CREATE TEMPORARY TABLE qn_keys(k INTEGER PRIMARY KEY)");
  Exec("INSERT INTO qn_keys VALUES (1)");
  const std::vector<Refusal>& refusals = dialect.refusals;
  for (size_t k = 0; k < refusals.size(); ++k) {
    const Refusal& r = refusals[k];
    SCOPED_TRACE(r.sql);
    // The last refusal is the write, which runs on the connection. The others run on the cursor,
    // and the errors are then read from the same object that failed.
    const bool onConnection = k + 1 == refusals.size();
    const QNSuccess s = onConnection ? db.connection->ExecuteDirect(r.sql, 1) : db.Run(r.sql);
    EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
    const std::string errors = onConnection ? db.ConnectionErrors() : db.CursorErrors();
    // rfind with position 0 looks at the start of the text alone, so the code and the state must
    // come first and not just somewhere in the message.
    EXPECT_EQ(errors.rfind(std::to_string(r.native) + " " + r.state + " ", 0), 0u) << errors;
    EXPECT_NE(errors.find(r.text), std::string::npos) << errors;
    // Each error is answered once.
    EXPECT_EQ(onConnection ? db.ConnectionErrors() : db.CursorErrors(), "");
    // A plain query after each failure shows that the error has not left the cursor or the
    // connection stuck.
    EXPECT_EQ(db.ScalarText("SELECT 7"), "7");
  }
  // An error met after the first rows ends the fetch with its state.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "10").IsSuccess());
  Exec("CREATE TEMPORARY TABLE qn_late(i INTEGER)");
  Exec("INSERT INTO qn_late VALUES (1), (2), (3), (4), (5)");
  // Both statements fail in the middle of the table. On PostgreSQL row 3 divides by 3 - 3 = 0. On
  // SQLite row 1 still gives the greatest int64, while row 2 reaches -9223372036854775808, whose
  // absolute value does not fit and is an error.
  QNSuccess s = db.Run(GetParam().database == QNTestDatabase::Postgres
                           ? "SELECT 1 / (i - 3) FROM qn_late ORDER BY i"
                           : "SELECT abs(-9223372036854775806 - i) FROM qn_late ORDER BY i");
  int32_t v[10], ind[10], rows = 0;
  // A layer may report the failure when the statement runs or at a later fetch. Either way it ends
  // up in s, and rows delivered before it are accepted without a look at their values.
  if (s.IsSuccess()) {
    ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, v, 4, ind).IsSuccess());
    do s = QNTestPoll([&] { return db.cursor->Fetch(rows); }); while (s.IsSuccess());
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  EXPECT_FALSE(db.CursorErrors().empty());
  EXPECT_EQ(db.ScalarText("SELECT 8"), "8");
}

TEST_P(LayerContract, SeveralResultSetsOfOneTextWhereTheDatabaseHasThem) {
  const QNSuccess s = db.Run("SELECT 1 AS a; SELECT 'two' AS b, 2.5 AS c; SELECT 3 AS d");
  if (!dialect.severalResultSets) {
    // One statement at a time: the text is refused, not run in part.
    EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
    EXPECT_FALSE(db.CursorErrors().empty());
    EXPECT_EQ(db.ScalarText("SELECT 9"), "9");
    return;
  }
  ASSERT_TRUE(s.IsSuccess()) << db.CursorErrors();
  std::vector<int16_t> counts;
  QNSuccess next;
  // The first result set is already open after Run, so its columns are counted before NextResult
  // moves on. The three statements have 1, 2 and 1 columns.
  do {
    int16_t n = 0;
    ASSERT_TRUE(db.cursor->GetColumnCount(n).IsSuccess());
    counts.push_back(n);
  } while ((next = QNTestPoll([&] { return db.cursor->NextResult(); })).IsSuccess());
  EXPECT_EQ(next, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(counts, (std::vector<int16_t>{1, 2, 1}));
  EXPECT_EQ(db.ScalarText("SELECT 9"), "9");
}

TEST_P(LayerContract, ALongStatementIsStillRunningForSeveralPollsThenIsCancelled) {
  constexpr int kPolls = 5;
  int polls = 0;
  // Calling ExecuteDirect again with the same text polls the running statement and does not start
  // another. The loop ends at the fifth "still running". A statement that finishes or fails sooner
  // leaves polls below 5 and fails the check that follows.
  while (db.cursor->ExecuteDirect(dialect.longStatement) == QNSuccess::Fail(kQNSqnRunning) && ++polls < kPolls) {
  }
  EXPECT_EQ(polls, kPolls);
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  // Cancel alone does not end the call: the statement has to be polled until it answers, and that
  // answer must be an error.
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->ExecuteDirect(dialect.longStatement); }), QNSuccess::Fail(kQNSqnError));
  const std::string errors = db.CursorErrors();
  // The blanks around the state keep it from matching a part of some longer word or number in the
  // message.
  EXPECT_NE(errors.find(std::string(" ") + dialect.cancelledState + " "), std::string::npos) << errors;
  EXPECT_EQ(db.ScalarText("SELECT 7"), "7");
}

TEST_P(LayerContract, ACommittedTransactionKeepsItsRows) {
  // Created before the transaction begins, so that the transaction holds the two inserts and
  // nothing else.
  Exec("CREATE TEMPORARY TABLE qn_tx(a INTEGER)");
  ASSERT_TRUE(db.connection->Transact(kQNSqnBegin).IsSuccess()) << db.ConnectionErrors();
  Exec("INSERT INTO qn_tx VALUES (1)");
  Exec("INSERT INTO qn_tx VALUES (2)");
  ASSERT_TRUE(db.connection->Transact(kQNSqnCommit).IsSuccess()) << db.ConnectionErrors();
  EXPECT_EQ(db.ScalarText("SELECT count(*) FROM qn_tx"), "2");
}

TEST_P(LayerContract, TheCatalogueAnswersInTheOdbcLayout) {
  constexpr int16_t kProcedureColumns = 8;
  constexpr int16_t kParameterColumns = 13;
  // The function is not temporary, so it can outlive a test that stopped early. CREATE OR REPLACE
  // copes with one left behind, and the drop at the end removes it.
  if (dialect.createFunction) Exec(dialect.createFunction);
  // Must give the same name as the dialect's CREATE statement. The two PostgreSQL layers use
  // different endings, so one does not find or drop the function of the other.
  const std::string function = dialect.createFunction ? std::string("qn_contract_add_") +
                                                            (GetParam().odbc ? "odbc" : "native")
                                                      : "qn_contract_add";
  ASSERT_TRUE(db.cursor->Procedures(nullptr, nullptr, function.c_str()).IsSuccess()) << db.CursorErrors();
  int16_t count = 0;
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  // A least count and not an exact one, because a driver may add columns of its own after those of
  // the ODBC layout.
  EXPECT_GE(count, kProcedureColumns);
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  std::vector<std::string> names;
  int32_t rows = 0, length = 0;
  char value[256];
  while (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) {
    // In the ODBC layout column 3 holds the procedure's name.
    ASSERT_TRUE(db.cursor->GetData(3, kQNBindText, value, sizeof value, length).IsSuccess());
    names.push_back(value);
  }
  if (dialect.createFunction) {
    ASSERT_EQ(names.size(), 1u);
    // Just the beginning is compared, which allows a layer to put something after the name.
    EXPECT_EQ(names[0].substr(0, function.size()), function);
  } else {
    // A database without functions answers with an empty result set that still has the columns,
    // and not with an error.
    EXPECT_TRUE(names.empty());
  }

  ASSERT_TRUE(db.cursor->ProcedureColumns(nullptr, nullptr, function.c_str(), nullptr).IsSuccess())
      << db.CursorErrors();
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  EXPECT_GE(count, kParameterColumns);
  // Set again because the catalogue call above has opened a new result set, whose rows are also
  // read one at a time with GetData.
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  std::vector<std::string> parameters;
  std::vector<int16_t> types;
  while (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) {
    int16_t type = 0;
    ASSERT_TRUE(db.cursor->GetData(4, kQNBindText, value, sizeof value, length).IsSuccess());
    // Column 6 is the SQL type code in the ODBC layout, read straight into a 16-bit number of 2
    // bytes.
    ASSERT_TRUE(db.cursor->GetData(6, kQNBindShort, &type, 2, length).IsSuccess());
    parameters.push_back(length == kQNSqnNull ? "" : value);
    types.push_back(type);
  }
  if (dialect.createFunction) {
    // The return value, then the parameters in order.
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[1], "a");
    EXPECT_EQ(parameters[2], "b");
    // The first type is that of the return value, an integer, followed by those of a (integer) and
    // b (numeric).
    EXPECT_EQ(types, (std::vector<int16_t>{kQNSqlInteger, kQNSqlInteger, kQNSqlNumeric}));
    // PostgreSQL tells functions apart by their argument types as well, so the drop names them.
    Exec("DROP FUNCTION " + function + "(integer, numeric)");
  } else {
    EXPECT_TRUE(parameters.empty());
  }
}

// Runs each test above once for every layer that QNTestLayers returns, so a new check written with
// TEST_P covers all of them without further work.
INSTANTIATE_TEST_SUITE_P(Layers, LayerContract, ::testing::ValuesIn(QNTestLayers()), QNTestLayerName);

}  // namespace
