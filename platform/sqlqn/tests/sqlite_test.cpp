// The SQLite layer against real database files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "sqlite_states.h"
#include "support.h"

namespace {

// Runs the SQLite layer through the middleware's cursor and connection, mostly on database files
// that the fixture's Open builds from SQL text. Statements are prepared, executed and fetched by
// polling, as they may answer running first; their errors are read from the cursor, while those of
// ExecuteDirect are read from the connection. The tests cover column types, packets, long values,
// cancelling, error codes, transactions and binding checks. The table below computes its 1000 rows
// from the row number i, so that a test can work out each expected value again; rows whose number
// divides by 7 get three NULLs.
const char* kAllTypes =
    "CREATE TABLE t(id INTEGER, small SMALLINT, tiny TINYINT, flag BOOLEAN, big BIGINT, price NUMERIC(10,2),"
    " ratio DOUBLE, r REAL, name VARCHAR(20), code CHAR(3), day DATE, at TIME, stamp TIMESTAMP, notes TEXT, data BLOB);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " INSERT INTO t SELECT i, i % 300, i % 100, i % 2, i * 10000000000, i / 4.0, i * 0.5, i * 0.25,"
    " 'name ' || i, 'c' || (i % 10), printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1),"
    " printf('%02d:%02d:%02d', i % 24, i % 60, i % 60), printf('2023-01-01 10:00:%02d.250', i % 60),"
    " 'note ' || i, x'00ff' FROM n;"
    "UPDATE t SET name = NULL, ratio = NULL, day = NULL WHERE id % 7 = 0;";

struct Sqlite : ::testing::Test {
  QNTestSession db;
  // Builds the database file first and then connects to it, since the layer doesn't create a
  // missing file. A failed ASSERT ends Open alone, not the test that called it.
  void Open(const char* sql, const char* name) {
    const auto file = QNTestSqliteFile(name, sql);
    ASSERT_TRUE(db.Open("SQLite", file.string()).IsSuccess()) << db.ConnectionErrors();
  }
};

// Columns of the table take type, size and scale from their declaration: NUMERIC(10,2) gives 10
// and 2, VARCHAR(20) gives 20. The expressions n, x and s have no declaration in SQLite, so their
// type follows the value in the first row, and the text s gets the long type because no length is
// known. Nothing has been fetched when the columns are described.
TEST_F(Sqlite, DescribesDeclaredTypesAndExpressionsFromTheFirstRow) {
  Open(kAllTypes, "describe");
  ASSERT_TRUE(db.Run("SELECT id, small, tiny, flag, big, price, ratio, r, name, code, day, at, stamp, notes, data,"
                     " count(*) OVER () AS n, 1.5 AS x, 'a' || 'b' AS s FROM t").IsSuccess()) << db.CursorErrors();
  QNTestExpectColumns(*db.cursor, {
      {"id", kQNSqlInteger, 10, 0},   {"small", kQNSqlSmallInt, 5, 0}, {"tiny", kQNSqlTinyInt, 3, 0},
      {"flag", kQNSqlBit, 1, 0},      {"big", kQNSqlBigInt, 19, 0},    {"price", kQNSqlNumeric, 10, 2},
      {"ratio", kQNSqlDouble, 15, 0}, {"r", kQNSqlReal, 7, 0},         {"name", kQNSqlVarChar, 20, 0},
      {"code", kQNSqlChar, 3, 0},     {"day", kQNSqlDate, 10, 0},      {"at", kQNSqlTime, 8, 0},
      {"stamp", kQNSqlTimestamp, 26, 0}, {"notes", kQNSqlLongVarChar, 65535, 0},
      {"data", kQNSqlLongVarBinary, 65535, 0}, {"n", kQNSqlInteger, 10, 0}, {"x", kQNSqlDouble, 15, 0},
      {"s", kQNSqlLongVarChar, 65535, 0},
  });
}

TEST_F(Sqlite, PacketOfAThousandRowsWithNullsInEveryForm) {
  Open(kAllTypes, "packet");
  // The packet size must be in force before the fetch below, which is expected to bring the whole
  // table at once. Each array therefore has room for 1000 rows.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "1000").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT id, small, tiny, flag, big, price, ratio, r, name, code, day, at, stamp FROM t ORDER BY id")
                  .IsSuccess());
  constexpr int R = 1000;
  // One indicator array for each of the 13 columns, with one entry per row. ind[c][r] belongs to
  // column c + 1, as columns are counted from 1 in BindColumn.
  std::vector<int32_t> id(R), ind[13];
  for (auto& i : ind) i.resize(R);
  std::vector<int16_t> small(R);
  std::vector<int8_t> tiny(R), flag(R);
  // Text columns lie in one block with a fixed width per row: 20 characters and a terminator make
  // 21, 3 and a terminator make 4. Row r starts at r * width.
  std::vector<char> big(R * 21), price(R * 16), name(R * 21), code(R * 4);
  std::vector<double> ratio(R);
  std::vector<float> real(R);
  std::vector<QNTestDate> day(R);
  std::vector<QNTestTime> at(R);
  std::vector<QNTestStamp> stamp(R);
  auto& c = *db.cursor;
  ASSERT_TRUE(c.BindColumn(1, kQNBindLong, id.data(), 4, ind[0].data()).IsSuccess());
  // The width given is 4, but the values lie packed as int16_t, as the check of small[r] shows.
  // For number types the step from row to row comes from the bind type, not from this width, and
  // the same holds for the tiny, bit and float columns.
  ASSERT_TRUE(c.BindColumn(2, kQNBindShort, small.data(), 4, ind[1].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(3, kQNBindTiny, tiny.data(), 4, ind[2].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(4, kQNBindBit, flag.data(), 4, ind[3].data()).IsSuccess());
  // Fetched as bytes but read as a string below. That works because the vector starts out zeroed
  // and the longest value, 10000000000000, takes 14 of the 21 bytes.
  ASSERT_TRUE(c.BindColumn(5, kQNBindBytes, big.data(), 21, ind[4].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(6, kQNBindNumeric, price.data(), 16, ind[5].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(7, kQNBindDouble, ratio.data(), 8, ind[6].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(8, kQNBindFloat, real.data(), 8, ind[7].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(9, kQNBindText, name.data(), 21, ind[8].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(10, kQNBindText, code.data(), 4, ind[9].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(11, kQNBindDate, day.data(), 6, ind[10].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(12, kQNBindTime, at.data(), 6, ind[11].data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(13, kQNBindTimestamp, stamp.data(), 16, ind[12].data()).IsSuccess());
  int32_t rows = 0;
  ASSERT_TRUE(QNTestPoll([&] { return c.Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  ASSERT_EQ(rows, R);
  for (int r = 0; r < R; ++r) {
    // ORDER BY id makes index r hold the row numbered r + 1. Row 8, for example, has small 8, flag
    // 0, big 80000000000, price 2.00 and code c8.
    const int i = r + 1;
    SCOPED_TRACE(i);
    EXPECT_EQ(id[r], i);
    EXPECT_EQ(small[r], i % 300);
    EXPECT_EQ(tiny[r], i % 100);
    EXPECT_EQ(flag[r], i % 2);
    EXPECT_EQ(std::string(&big[r * 21]), std::to_string(i * 10000000000LL));
    // Quarters need no more than two decimals, so NUMERIC(10,2) loses nothing and the text can be
    // compared as a number.
    EXPECT_DOUBLE_EQ(std::stod(&price[r * 16]), i / 4.0);
    EXPECT_FLOAT_EQ(real[r], static_cast<float>(i * 0.25));
    EXPECT_EQ(std::string(&code[r * 4]), "c" + std::to_string(i % 10));
    EXPECT_EQ(at[r].h, i % 24);
    EXPECT_EQ(stamp[r].s, i % 60);
    // The fraction is counted in nanoseconds: .250 seconds are 250000000.
    EXPECT_EQ(stamp[r].f, 250000000u);
    // For a NULL the indicator alone is checked; what the value's slot holds then is left open.
    if (i % 7 == 0) {
      EXPECT_EQ(ind[8][r], kQNSqnNull);
      EXPECT_EQ(ind[6][r], kQNSqnNull);
      EXPECT_EQ(ind[10][r], kQNSqnNull);
    } else {
      EXPECT_EQ(std::string(&name[r * 21]), "name " + std::to_string(i));
      // For text the indicator is the length without the terminator: 6 for "name 1", 9 for "name
      // 1000".
      EXPECT_EQ(ind[8][r], static_cast<int32_t>(("name " + std::to_string(i)).size()));
      EXPECT_DOUBLE_EQ(ratio[r], i * 0.5);
      EXPECT_EQ(day[r].y, 2024);
      // Row 11 gives month 12 and row 12 month 1 again. Days stay within 1 to 28, so each date
      // exists in its month.
      EXPECT_EQ(day[r].m, i % 12 + 1);
      EXPECT_EQ(day[r].d, i % 28 + 1);
    }
  }
  // The table filled the packet exactly, so the end of the rows shows only at the next fetch.
  EXPECT_EQ(QNTestPoll([&] { return c.Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
}

TEST_F(Sqlite, LongTextAndBlobsInChunks) {
  // The text is 5000 times x and then END, so a chunk lost or repeated changes the length or the
  // tail. The blob is random, and just its length is checked.
  Open("CREATE TABLE l(t TEXT, b BLOB); INSERT INTO l VALUES (printf('%.5000c', 'x') || 'END', randomblob(3000));", "long");
  ASSERT_TRUE(db.Run("SELECT t, b, length(b) FROM l").IsSuccess());
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  int32_t rows;
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  ASSERT_EQ(rows, 1);
  char chunk[1024];
  int32_t length;
  std::string text;
  std::vector<int32_t> lengths;
  QNSuccess s;
  // Reads on after the last chunk, until GetData answers that the value has no more data. The
  // 1024-byte buffer takes 1023 characters and the terminator: 4 * 1023 = 4092, then 911, five
  // chunks in all.
  while ((s = db.cursor->GetData(1, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    lengths.push_back(length);
    text += chunk;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(text.size(), 5003u);
  EXPECT_EQ(text.substr(5000), "END");
  // The length reported with the first chunk is that of the whole value, not of the part that
  // fitted, so a caller can size its buffer from it.
  EXPECT_EQ(lengths.front(), 5003);
  EXPECT_EQ(lengths.size(), 5u);
  size_t blob = 0;
  while ((s = db.cursor->GetData(2, kQNBindBytes, chunk, sizeof chunk, length)).IsSuccess())
    blob += static_cast<size_t>(std::min<int32_t>(length, 1024));
  EXPECT_EQ(blob, 3000u);
  int32_t n = 0;
  ASSERT_TRUE(db.cursor->GetData(3, kQNBindLong, &n, 4, length).IsSuccess());
  EXPECT_EQ(n, 3000);
}

TEST_F(Sqlite, LongStatementRunsForSeveralPollsThenIsCancelled) {
  Open("CREATE TABLE x(a);", "cancel");
  // The recursion has no end condition, so count(*) never gets a result and nothing but Cancel can
  // end the statement.
  ASSERT_TRUE(QNTestPoll([&] {
                return db.cursor->Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                                          " SELECT count(*) FROM n");
              }).IsSuccess());
  int polls = 0;
  QNSuccess s;
  // Counts running answers and leaves at the fifth. A statement that ended early would leave polls
  // below 5 and fail the check after the loop.
  while ((s = db.cursor->Execute()) == QNSuccess::Fail(kQNSqnRunning) && ++polls < 5) {
  }
  EXPECT_EQ(polls, 5);
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  // Cancel asks for the stop but doesn't wait for it, so Execute is polled until the statement has
  // really ended. The message is then SQLite's own, under SQLSTATE HY008.
  s = QNTestPoll([&] { return db.cursor->Execute(); });
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  const std::string errors = db.CursorErrors();
  EXPECT_NE(errors.find("interrupt"), std::string::npos) << errors;
  EXPECT_NE(errors.find(" HY008 "), std::string::npos) << errors;
  // The cursor is usable again.
  ASSERT_TRUE(db.Run("SELECT 42").IsSuccess());
  int32_t v, ind, rows;
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &v, 4, &ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess());
  EXPECT_EQ(v, 42);
}

TEST_F(Sqlite, ErrorsCarryMessageSqlStateAndNativeCode) {
  // The key of u has no type, so a repeated value breaks a primary key constraint. The key of r is
  // an INTEGER PRIMARY KEY, SQLite's row number, which takes integers alone, and so the text 'one'
  // is a type mismatch there.
  Open("CREATE TABLE u(a PRIMARY KEY, b NOT NULL DEFAULT 0, c CHECK (c > 0));"
       "CREATE TABLE r(id INTEGER PRIMARY KEY, u REFERENCES u(a));",
       "errors");
  ASSERT_TRUE(db.connection->ExecuteDirect("INSERT INTO u VALUES (1, 1, 1)", 1).IsSuccess());
  // SQLite leaves foreign keys unchecked unless a connection turns them on; without this the
  // insert of 99 into r would succeed.
  ASSERT_TRUE(db.connection->ExecuteDirect("PRAGMA foreign_keys = ON", 1).IsSuccess());
  // Errors of the statement text, on the cursor.
  struct Case { const char* sql; const char* message; const char* state; int32_t native; };
  // Several SQLSTATEs share the native code SQLITE_ERROR, so the code alone can't tell a missing
  // table from a missing column. The last three cases carry native code 0, as no SQLite error
  // stands behind them.
  const Case statements[] = {
      {"SELEC 1", "syntax error", "42000", SQLITE_ERROR},
      {"SELECT * FROM missing", "no such table: missing", "42S02", SQLITE_ERROR},
      {"SELECT nope FROM u", "no such column: nope", "42S22", SQLITE_ERROR},
      {"CREATE TABLE u(x)", "table u already exists", "42S01", SQLITE_ERROR},
      {"SELECT no_such_function(1)", "no such function", "42000", SQLITE_ERROR},
      {"SELECT zeroblob(2000000000)", "too big", "54000", SQLITE_TOOBIG},
      {"SELECT 1; SELECT 2", "only one statement", "42000", 0},
      {"DELETE FROM u; DROP TABLE u", "only one statement", "42000", 0},
      {"", "no statement", "42000", 0},
  };
  for (const auto& c : statements) {
    SCOPED_TRACE(c.sql);
    // Run covers both preparing and executing, so it doesn't matter to the test which step finds
    // the error; zeroblob, for one, is valid SQL and fails on its size.
    EXPECT_EQ(db.Run(c.sql), QNSuccess::Fail(kQNSqnError));
    const std::string errors = db.CursorErrors();
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    // Cuts the text at its second space, which leaves native code and SQLSTATE: "1 42S02 no such
    // table: missing" becomes "1 42S02".
    EXPECT_EQ(errors.substr(0, errors.find(' ', errors.find(' ') + 1)), std::to_string(c.native) + " " + c.state);
  }
  // A trailing ";" and comments are no second statement.
  EXPECT_TRUE(db.Run("SELECT 1 ; -- done\n").IsSuccess());
  // Errors of the data, on the connection: every constraint is 23000, its
  // kind stays in the extended native code.
  const Case writes[] = {
      {"INSERT INTO u VALUES (1, 1, 1)", "UNIQUE constraint failed", "23000", SQLITE_CONSTRAINT_PRIMARYKEY},
      {"INSERT INTO u VALUES (2, NULL, 1)", "NOT NULL constraint failed", "23000", SQLITE_CONSTRAINT_NOTNULL},
      {"INSERT INTO u VALUES (3, 1, -1)", "CHECK constraint failed", "23000", SQLITE_CONSTRAINT_CHECK},
      {"INSERT INTO r VALUES (1, 99)", "FOREIGN KEY constraint failed", "23000", SQLITE_CONSTRAINT_FOREIGNKEY},
      {"INSERT INTO r VALUES ('one', 1)", "datatype mismatch", "22005", SQLITE_MISMATCH},
  };
  for (const auto& c : writes) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(db.connection->ExecuteDirect(c.sql, 1), QNSuccess::Fail(kQNSqnError));
    const std::string errors = db.ConnectionErrors();
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(errors.substr(0, errors.find(' ', errors.find(' ') + 1)), std::to_string(c.native) + " " + c.state);
  }
  // Comes last because it makes the connection refuse writes from here on. The DELETE fails
  // although r has no rows, since the inserts into it above were refused.
  ASSERT_TRUE(db.connection->ExecuteDirect("PRAGMA query_only = ON", 1).IsSuccess());
  EXPECT_EQ(db.connection->ExecuteDirect("DELETE FROM r", 1), QNSuccess::Fail(kQNSqnError));
  // rfind with position 0 tests whether the text starts with this code and state.
  EXPECT_EQ(db.ConnectionErrors().rfind(std::to_string(SQLITE_READONLY) + " 25006 ", 0), 0u);
}

// Calls the mapping directly with a message that says nothing, so the state has to come from the
// code. An extended code keeps its primary code in the low byte but may need a state of its own:
// SQLITE_BUSY gives HYT00, SQLITE_BUSY_SNAPSHOT 40001. Mapping by the low byte alone would merge
// them.
TEST(SqliteStates, ExtendedCodesThatNoStatementHereCanCauseCheaply) {
  struct Case { int code; const char* state; };
  const Case cases[] = {
      {SQLITE_BUSY, "HYT00"},          {SQLITE_BUSY_SNAPSHOT, "40001"}, {SQLITE_LOCKED_SHAREDCACHE, "HYT00"},
      {SQLITE_ABORT, "HY008"},         {SQLITE_ABORT_ROLLBACK, "40000"}, {SQLITE_IOERR_READ, "58030"},
      {SQLITE_IOERR_NOMEM, "HY001"},   {SQLITE_NOMEM, "HY001"},        {SQLITE_FULL, "53100"},
      {SQLITE_CORRUPT_INDEX, "XX001"}, {SQLITE_READONLY_DBMOVED, "25006"}, {SQLITE_CANTOPEN_ISDIR, "08001"},
      {SQLITE_AUTH, "28000"},          {SQLITE_RANGE, "07009"},        {SQLITE_MISUSE, "HY010"},
      {SQLITE_INTERNAL, "HY000"},
  };
  for (const auto& c : cases) EXPECT_EQ(QNSqnSqliteState(c.code, "any message"), c.state) << c.code;
}

TEST(SqliteConnect, AFileThatIsNoDatabaseFailsItsFirstStatementAsNoConnection) {
  const auto file = QNTestTempDir("sqlqn-notadb") / "text.db";
  // The stream is a temporary and closes at the end of this statement, so the content is in the
  // file before Open looks at it.
  std::ofstream(file) << std::string(4096, 'x');
  QNTestSession db;
  // SQLite doesn't read the file's header until a statement needs it, so the connect succeeds on a
  // file of plain text. The query on sqlite_master forces that first read.
  ASSERT_TRUE(db.Open("SQLite", file.string()).IsSuccess()) << db.ConnectionErrors();
  EXPECT_EQ(db.Run("SELECT count(*) FROM sqlite_master"), QNSuccess::Fail(kQNSqnError));
  const std::string errors = db.CursorErrors();
  EXPECT_EQ(errors.rfind(std::to_string(SQLITE_NOTADB) + " 08001 file is not a database", 0), 0u) << errors;
}

TEST_F(Sqlite, TransactionsOptionsCatalogueAndResultSets) {
  Open("CREATE TABLE v(a INTEGER);", "misc");
  QNSqnConnection& c = *db.connection;
  ASSERT_TRUE(c.Transact(kQNSqnBegin).IsSuccess());
  ASSERT_TRUE(c.ExecuteDirect("INSERT INTO v VALUES (7)", 1).IsSuccess());
  ASSERT_TRUE(c.Transact(kQNSqnCommit).IsSuccess());
  // The commit before it closed the transaction, so a second one has nothing to commit and is an
  // error, not a silent success.
  EXPECT_EQ(c.Transact(kQNSqnCommit), QNSuccess::Fail(kQNSqnError));  // no transaction open
  QNString text;
  ASSERT_TRUE(c.GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "SQLite");
  ASSERT_TRUE(c.GetOption(kQNSqnOptionDrainResults, text).IsSuccess());
  EXPECT_EQ(text, "N");

  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT a FROM v WHERE a = 7"); }).IsSuccess());
  // The text can be asked for as soon as the statement is prepared, before it runs.
  ASSERT_TRUE(db.cursor->GetInfo(kQNSqnInfoStatementText, text).IsSuccess());
  EXPECT_EQ(text, "SELECT a FROM v WHERE a = 7");
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess());
  // An SQLite statement has a single result set, so there is no next one, even though its row
  // hasn't been fetched.
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->NextResult(); }), QNSuccess::Fail(kQNSqnNoData));

  // SQLite has no stored procedures, yet the catalogue calls succeed and give an empty result with
  // its full set of columns, so callers can treat it like any other database.
  ASSERT_TRUE(db.cursor->Procedures(nullptr, nullptr, nullptr).IsSuccess());
  int16_t count = 0;
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  EXPECT_EQ(count, 8);
  int32_t rows;
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
  ASSERT_TRUE(db.cursor->ProcedureColumns(nullptr, nullptr, "p", nullptr).IsSuccess());
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  EXPECT_EQ(count, 13);
}

TEST(SqliteConnect, MissingFileIsAnErrorNotANewDatabase) {
  const auto missing = QNTestTempDir("missing") / "nope.db";
  QNTestSession db;
  EXPECT_EQ(db.Open("SQLite", missing.string()), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(db.ConnectionErrors().find("cannot open"), std::string::npos);
  // SQLite by default creates a file that doesn't exist. The error alone would not show that this
  // was avoided, so the directory is checked too.
  EXPECT_FALSE(std::filesystem::exists(missing));
  QNTestSession empty;
  EXPECT_EQ(empty.Open("SQLite", "  "), QNSuccess::Fail(kQNSqnError));
}

// Each bad binding breaks one rule: a column past the two selected, an unknown bind type, no
// buffer, and 4 bytes where a double needs 8. A width above the element's size is accepted, as the
// packet test shows with its shorts.
TEST(SqliteCursor, BindingsAreChecked) {
  QNTestSession db;
  ASSERT_TRUE(db.Open("SQLite", ":memory:").IsSuccess());
  ASSERT_TRUE(db.Run("SELECT 1, 'a'").IsSuccess());
  int32_t v[4], ind[4];
  EXPECT_EQ(db.cursor->BindColumn(3, kQNBindLong, v, 4, ind), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.cursor->BindColumn(1, 42, v, 4, ind), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.cursor->BindColumn(1, kQNBindLong, nullptr, 4, ind), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.cursor->BindColumn(1, kQNBindDouble, v, 4, ind), QNSuccess::Fail(kQNSqnError));
  int32_t length;
  EXPECT_EQ(db.cursor->GetData(1, kQNBindLong, v, 4, length), QNSuccess::Fail(kQNSqnError));  // no row yet
}

}  // namespace
