// Statements run once without a prepare step, and psqlODBC connections that
// fetch through a server-side cursor unless their connect string, data
// source or driver entry decides otherwise.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "odbc_streaming.h"
#include "support.h"

namespace {

// The parsed pairs are compared in order and with the spelling of their keys kept. Inside braces a
// semicolon is plain text and }} stands for one }, so PWD={a;b}}c=d} yields a;b}c=d. Pieces
// without an equals sign or without a key are dropped, and an unclosed brace takes the rest of the
// string as its value.
TEST(OdbcConnectString, AttributesWithBracesSpacesAndEmptyPairs) {
  struct Case {
    const char* connect;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"DSN=pg", {{"DSN", "pg"}}},
      {" Driver = {PostgreSQL Unicode} ;Server=h;;Port=5432;", {{"Driver", "PostgreSQL Unicode"}, {"Server", "h"}, {"Port", "5432"}}},
      {"PWD={a;b}}c=d};UID=u", {{"PWD", "a;b}c=d"}, {"UID", "u"}}},
      {"junk;Fetch=40", {{"Fetch", "40"}}},
      {"ConnSettings={SET search_path TO retail}", {{"ConnSettings", "SET search_path TO retail"}}},
      {"PWD={unclosed", {{"PWD", "unclosed"}}},
      {"=value;A7=1", {{"A7", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    std::vector<std::pair<std::string, std::string>> got;
    for (const QNOdbcAttribute& a : QNOdbcParseConnectString(c.connect)) got.emplace_back(a.key, a.value);
    EXPECT_EQ(got, c.expected);
  }
}

// The decision rests on the file name alone: a psqlodbc directory holding other.so does not count,
// while PSQLODBC35W.DLL does, whatever its case. An empty path, which is what a failed lookup
// gives, is no match.
TEST(OdbcConnectString, PsqlOdbcLibraries) {
  EXPECT_TRUE(QNOdbcIsPsqlOdbcLibrary("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"));
  EXPECT_TRUE(QNOdbcIsPsqlOdbcLibrary("psqlodbca.so"));
  EXPECT_TRUE(QNOdbcIsPsqlOdbcLibrary("/opt/PSQLODBC35W.DLL"));
  EXPECT_FALSE(QNOdbcIsPsqlOdbcLibrary("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"));
  EXPECT_FALSE(QNOdbcIsPsqlOdbcLibrary("/opt/psqlodbc/lib/other.so"));
  EXPECT_FALSE(QNOdbcIsPsqlOdbcLibrary(""));
}

// The configuration files as a table: (file, section, key) -> value.
using Profile = std::map<std::tuple<std::string, std::string, std::string>, std::string>;

TEST(OdbcConnectString, StreamingKeywordsOnlyForPsqlOdbcAndOnlyWhereUnset) {
  // A data source reaches its library in one or two steps. DSN=pg gives the name PostgreSQL
  // Unicode in odbc.ini, which odbcinst.ini turns into psqlodbcw.so; pg_path names the library
  // directly and needs no second lookup.
  const Profile profile = {
      {{"odbcinst.ini", "PostgreSQL Unicode", "Driver"}, "/usr/lib/odbc/psqlodbcw.so"},
      {{"odbcinst.ini", "PG Tuned", "Driver"}, "/usr/lib/odbc/psqlodbca.so"},
      {{"odbcinst.ini", "PG Tuned", "Fetch"}, "5000"},
      {{"odbcinst.ini", "SQLite3", "Driver"}, "/usr/lib/odbc/libsqlite3odbc.so"},
      {{"odbc.ini", "pg", "Driver"}, "PostgreSQL Unicode"},
      {{"odbc.ini", "pg_own", "Driver"}, "PostgreSQL Unicode"},
      {{"odbc.ini", "pg_own", "UseDeclareFetch"}, "0"},
      {{"odbc.ini", "pg_path", "Driver"}, "/usr/lib/odbc/psqlodbcw.so"},
      {{"odbc.ini", "lite", "Driver"}, "SQLite3"},
  };
  // A missing entry reads as an empty string, so unset and empty look the same to the caller. The
  // map compares exactly, so sections and keys must be asked for in the spelling used in the table
  // above.
  const QNOdbcProfileReader reader = [&](const std::string& section, const std::string& key, const char* file) {
    const auto it = profile.find({file, section, key});
    return it == profile.end() ? std::string() : it->second;
  };
  struct Case {
    const char* connect;
    int32_t packet;
    const char* expected;
  };
  // Additions go at the end and leave the existing text untouched, with no second semicolon after
  // a trailing one. The two keywords are decided separately: FETCH=16 still gains
  // UseDeclareFetch=1 but no second Fetch. A packet of 0 is raised to Fetch=1.
  const Case cases[] = {
      // Found through the driver's name, its library path or the data source.
      {"Driver={PostgreSQL Unicode};Server=h", 250, "Driver={PostgreSQL Unicode};Server=h;UseDeclareFetch=1;Fetch=250"},
      {"DRIVER=/usr/lib/odbc/psqlodbcw.so;", 1000, "DRIVER=/usr/lib/odbc/psqlodbcw.so;UseDeclareFetch=1;Fetch=1000"},
      {"DSN=pg;UID=u;PWD={p;w}", 100, "DSN=pg;UID=u;PWD={p;w};UseDeclareFetch=1;Fetch=100"},
      {"dsn=pg_path", 7, "dsn=pg_path;UseDeclareFetch=1;Fetch=7"},
      {"DSN=pg", 0, "DSN=pg;UseDeclareFetch=1;Fetch=1"},
      // Other drivers and unknown sources are left alone.
      {"Driver={SQLite3};Database=x.db", 100, "Driver={SQLite3};Database=x.db"},
      {"DSN=lite", 100, "DSN=lite"},
      {"DSN=nowhere", 100, "DSN=nowhere"},
      {"FILEDSN=/tmp/pg.dsn;Driver={PostgreSQL Unicode}", 100, "FILEDSN=/tmp/pg.dsn;Driver={PostgreSQL Unicode}"},
      {"Server=h;Port=5432", 100, "Server=h;Port=5432"},
      // The first of DSN and DRIVER names the driver.
      {"Driver={SQLite3};DSN=pg", 100, "Driver={SQLite3};DSN=pg"},
      {"DSN=lite;Driver={PostgreSQL Unicode}", 100, "DSN=lite;Driver={PostgreSQL Unicode}"},
      // A value set anywhere is kept, under either name and in any case.
      {"Driver={PostgreSQL Unicode};usedeclarefetch=0", 100, "Driver={PostgreSQL Unicode};usedeclarefetch=0;Fetch=100"},
      {"Driver={PostgreSQL Unicode};B6=1;A7=40", 100, "Driver={PostgreSQL Unicode};B6=1;A7=40"},
      {"Driver={PostgreSQL Unicode};FETCH=16", 100, "Driver={PostgreSQL Unicode};FETCH=16;UseDeclareFetch=1"},
      {"DSN=pg_own", 100, "DSN=pg_own;Fetch=100"},
      {"Driver={PG Tuned}", 100, "Driver={PG Tuned};UseDeclareFetch=1"},
      // A keyword inside another attribute's value is no setting.
      {"Driver={PostgreSQL Unicode};ConnSettings={SET x.Fetch=2}", 30,
       "Driver={PostgreSQL Unicode};ConnSettings={SET x.Fetch=2};UseDeclareFetch=1;Fetch=30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    // QNOdbcAddStreaming edits its argument in place, so each case works on its own copy and the
    // table stays intact for the comparison.
    std::string connect = c.connect;
    QNOdbcAddStreaming(connect, c.packet, reader);
    EXPECT_EQ(connect, c.expected);
  }
}

// The connection's statement as the server last saw it, read from another session.
std::string LastStatementOf(QNTestSession& observer, int64_t pid) {
  // The view shows a session's latest statement, so asking over the watched connection would only
  // return this query. Failures come back as text in parentheses, which no expectation matches and
  // which then shows up in the test's message.
  const std::string sql = "SELECT query FROM pg_stat_activity WHERE pid = " + std::to_string(pid);
  if (observer.Run(sql).IsFailure()) return "(" + observer.CursorErrors() + ")";
  char text[512] = {0};
  int32_t ind = 0, rows = 0;
  if (observer.cursor->BindColumn(1, kQNBindText, text, sizeof text, &ind).IsFailure()) return "(no column)";
  if (QNTestPoll([&] { return observer.cursor->Fetch(rows); }).IsFailure() || rows != 1) return "(no row)";
  return text;
}

// Gives -1 on any failure; real process ids are positive, so callers can test for a value above
// zero. It runs a statement on the session's own cursor and so replaces whatever that cursor was
// doing.
int64_t BackendPid(QNTestSession& db) {
  if (db.Run("SELECT pg_backend_pid()").IsFailure()) return -1;
  int32_t pid = 0, ind = 0, rows = 0;
  if (db.cursor->BindColumn(1, kQNBindLong, &pid, 4, &ind).IsFailure()) return -1;
  if (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsFailure() || rows != 1) return -1;
  (void)db.cursor->Reset(1);
  return pid;
}

// Must equal the upper bound written in the query below; change both together.
constexpr int kStreamedRows = 100000;
// Tests compare this text with what the server reports, character for character, so its spacing
// and case matter too.
const char* const kStreamedQuery = "SELECT i FROM generate_series(1, 100000) AS i";

// Carries no fetch keywords, login or trailing semicolon: callers append settings beginning with
// ";" and pass the login separately. Parameters missing from the test configuration fall back to a
// local default.
std::string DsnLessConnect() {
  const auto pg = QNTestPgParameters();
  auto value = [&](const char* key, const char* fallback) {
    const auto it = pg.find(key);
    return it == pg.end() ? std::string(fallback) : it->second;
  };
  // The driver registered by the test configuration, named without a data source.
  return "Driver={QNPostgreSQL};Servername=" + value("host", "localhost") + ";Port=" + value("port", "5432") +
         ";Database=" + value("dbname", "qn_test");
}

// Opens a session with the packet set before the connect, runs the streamed
// query and fetches its first packet; answers what the server last ran for it.
std::string FirstPacketAsTheServerSeesIt(const std::string& connect, const std::string& login, int packet) {
  QNTestSession db, observer;
  // The steps are done one by one because the packet option has to be in place when Connect runs,
  // where the Fetch value for the driver is settled.
  if (db.service.OpenNetwork("ODBC", db.network).IsFailure() ||
      db.service.OpenConnection(db.connection, connect, db.network).IsFailure())
    return "(open)";
  db.connection->SetLogin(login);
  if (db.connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(packet)).IsFailure()) return "(option)";
  if (db.connection->Connect().IsFailure()) return "(connect: " + db.ConnectionErrors() + ")";
  if (db.service.OpenCursor(db.cursor, db.connection).IsFailure()) return "(cursor)";
  // The observer uses the same login, since PostgreSQL hides the statement text of other users'
  // sessions from ordinary roles.
  if (observer.Open("ODBC", connect, login).IsFailure()) return "(observer: " + observer.ConnectionErrors() + ")";
  // Taken before the streamed query, because asking for the id is itself a statement on this
  // connection and would overwrite the text to be observed.
  const int64_t pid = BackendPid(db);
  if (db.Run(kStreamedQuery).IsFailure()) return "(run: " + db.CursorErrors() + ")";
  std::vector<int32_t> values(static_cast<size_t>(packet)), ind(static_cast<size_t>(packet));
  if (db.cursor->BindColumn(1, kQNBindLong, values.data(), 4, ind.data()).IsFailure()) return "(bind)";
  int32_t rows = 0;
  // A full packet starting at 1 shows that rows really arrived before the server is asked what it
  // ran.
  if (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsFailure() || rows != packet || values[0] != 1)
    return "(fetch: " + db.CursorErrors() + ")";
  // Read after exactly one packet, with the result still open, so no later fetch or close has
  // replaced the statement of interest.
  return LastStatementOf(observer, pid);
}

TEST(OdbcPostgresStreaming, AConnectStringWithoutTheKeywordsFetchesPacketByPacket) {
  QN_REQUIRE_PG(pg);
  constexpr int kPacket = 250;
  const std::string last = FirstPacketAsTheServerSeesIt(DsnLessConnect(), pg.Login(), kPacket);
  // The server holds the cursor; the driver asked for one packet of rows.
  EXPECT_NE(last.find("cursor with hold for " + std::string(kStreamedQuery)), std::string::npos) << last;
  // The trailing " in " ends the number, so a fetch of 2500 would not pass for 250. Both checks
  // search the same text, so they rely on the driver sending the declaration and the first fetch
  // together.
  EXPECT_NE(last.find("fetch " + std::to_string(kPacket) + " in "), std::string::npos) << last;
}

TEST(OdbcPostgresStreaming, SettingsOfTheConnectStringOrTheDataSourceAreKept) {
  QN_REQUIRE_PG(pg);
  // Fetch larger than the packet: the driver fetches its own group size.
  std::string last = FirstPacketAsTheServerSeesIt(DsnLessConnect() + ";UseDeclareFetch=1;Fetch=40", pg.Login(), 10);
  // The packet here is 10, so a configured value that was overridden would show as "fetch 10 in "
  // instead.
  EXPECT_NE(last.find("fetch 40 in "), std::string::npos) << last;
  // The test data source sets Fetch=16.
  last = FirstPacketAsTheServerSeesIt(pg.dsn, pg.Login(), 8);
  EXPECT_NE(last.find("fetch 16 in "), std::string::npos) << last;
  // Streaming turned off: the statement itself ran, with no cursor.
  last = FirstPacketAsTheServerSeesIt(DsnLessConnect() + ";UseDeclareFetch=0", pg.Login(), 10);
  // Equality rather than a search: any cursor declaration around the query would make the text
  // differ.
  EXPECT_EQ(last, kStreamedQuery);
}

TEST(OdbcPostgresStreaming, EveryRowArrivesThroughPacketsOfTheCursor) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", DsnLessConnect(), pg.Login()).IsSuccess()) << db.ConnectionErrors();
  // 100000 rows make 300 full packets of 333 and a last one of 100.
  constexpr int kPacket = 333;  // no divisor of the row count: the last packet is short
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket)).IsSuccess());
  ASSERT_TRUE(db.Run(kStreamedQuery).IsSuccess()) << db.CursorErrors();
  std::vector<int32_t> values(kPacket), ind(kPacket);
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, values.data(), 4, ind.data()).IsSuccess());
  int64_t total = 0, expected = 1;
  int32_t rows = 0;
  QNSuccess s;
  while ((s = QNTestPoll([&] { return db.cursor->Fetch(rows); })).IsSuccess()) {
    // Checked before the loop below indexes the vectors, which hold just one packet.
    ASSERT_LE(rows, kPacket);
    // The expected value runs on across packets, so a row lost, repeated or out of order at a
    // packet boundary fails at once.
    for (int32_t r = 0; r < rows; ++r) ASSERT_EQ(values[static_cast<size_t>(r)], expected++);
    total += rows;
  }
  // The loop ends on any failure; only the no-data code means the result was read to its end.
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData)) << db.CursorErrors();
  EXPECT_EQ(total, kStreamedRows);
  // The connection runs the next statement once the cursor is read to its end.
  ASSERT_TRUE(db.cursor->Reset(1).IsSuccess());
  EXPECT_GT(BackendPid(db), 0) << db.CursorErrors();
}

TEST(OdbcPostgres, ExecuteDirectRunsForSeveralPollsThenIsCancelled) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  int polls = 0;
  // Repeating the call with the same text polls the running statement. The counter rises only
  // while the answer is still "running", so a statement that ended or failed early leaves it below
  // 5.
  while (db.cursor->ExecuteDirect("SELECT pg_sleep(60)") == QNSuccess::Fail(kQNSqnRunning) && ++polls < 5) {
  }
  EXPECT_EQ(polls, 5);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  // Cancelling does not deliver the outcome; the same call is polled on until the statement ends
  // with an error.
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->ExecuteDirect("SELECT pg_sleep(60)"); }), QNSuccess::Fail(kQNSqnError));
  // Half the 60 seconds of the sleep, so a statement that simply ran to its end cannot pass as
  // cancelled.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(db.CursorErrors().find("57014"), std::string::npos);  // query_canceled
  // The cursor runs the next statement and shows its text.
  ASSERT_TRUE(db.Run("SELECT 7 AS seven").IsSuccess()) << db.CursorErrors();
  QNString text;
  ASSERT_TRUE(db.cursor->GetInfo(kQNSqnInfoStatementText, text).IsSuccess());
  EXPECT_EQ(text, "SELECT 7 AS seven");
}

TEST(OdbcPostgres, APreparedStatementRunsAgainWithNewResults) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  // A temporary table exists only in its own session, so the inserts below must go through this
  // same connection.
  ASSERT_TRUE(db.connection->ExecuteDirect("CREATE TEMPORARY TABLE qn_sqlqn_prep(a int)", 1).IsSuccess())
      << db.ConnectionErrors();
  // count(*) is a bigint; the cast makes it fit the 4-byte integer bound below.
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT count(*)::int FROM qn_sqlqn_prep"); }).IsSuccess())
      << db.CursorErrors();
  // One Prepare serves three executions, which must count 0, 1 and 2 rows; a result kept from an
  // earlier run would show the old count.
  for (int inserted = 0; inserted < 3; ++inserted) {
    SCOPED_TRACE(inserted);
    if (inserted > 0) {
      ASSERT_TRUE(db.connection->ExecuteDirect("INSERT INTO qn_sqlqn_prep VALUES (1)", 1).IsSuccess())
          << db.ConnectionErrors();
    }
    ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }).IsSuccess()) << db.CursorErrors();
    // These live for one pass only, so the column is bound anew after each Execute. Starting at -1
    // keeps an unwritten count from passing as the 0 of the first pass.
    int32_t count = -1, ind = 0, rows = 0;
    ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, &count, 4, &ind).IsSuccess());
    ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) << db.CursorErrors();
    EXPECT_EQ(count, inserted);
    // Reading past the single row also brings the result to its end before the next insert and
    // execution.
    EXPECT_EQ(QNTestPoll([&] { return db.cursor->Fetch(rows); }), QNSuccess::Fail(kQNSqnNoData));
  }
}

}  // namespace
