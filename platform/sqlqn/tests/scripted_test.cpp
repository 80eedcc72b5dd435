// The scripted layer and the middleware objects over it: every answer a
// script can give reaches the caller as the middleware's codes, in order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sqlqn/scripted.h"
#include "support.h"

namespace {

// Plays whole database sessions from a short script in the connect string, so that running, info,
// error and lost answers come at a chosen step. The fixture's Open connects with the script; a
// test then drives the cursor through Prepare, Execute, BindColumn and Fetch and compares codes,
// rows and error texts. A statement block answers one statement or catalogue call, and blocks are
// used up in the order written, so the calls must follow the script. The later tests do without
// the fixture and check bad scripts, the service's open and close rules, and connection options.
struct Scripted : ::testing::Test {
  QNTestSession db;
  // A failed ASSERT here leaves Open alone, not the calling test, whose next calls still run. The
  // connection errors are printed to show why the connect failed.
  void Open(const std::string& script) { ASSERT_TRUE(db.Open("Scripted", "inline:" + script).IsSuccess()) << db.ConnectionErrors(); }
};

TEST_F(Scripted, StillRunningForSeveralPollsThenRows) {
  Open("statement select\nprepare running 2\nexecute running 3\ncolumns A 4 10 0\nfetch running 4\nrow 1\nrow 2\n");
  int polls = 0;
  // QNTestPoll repeats the call while it answers running and counts those answers in polls. The
  // count starts anew each time: 2 here, then 3 for Execute, not 5.
  EXPECT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("select a from t"); }, &polls).IsSuccess());
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(QNTestPoll([&] { return db.cursor->Execute(); }, &polls).IsSuccess());
  EXPECT_EQ(polls, 3);
  int32_t values[10], ind[10];
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, values, 4, ind).IsSuccess());
  // Starts at -1, so a fetch that never sets the row count can't pass for one that found nothing.
  int32_t rows = -1;
  EXPECT_TRUE(QNTestPoll([&] { return db.cursor->Fetch(rows); }, &polls).IsSuccess());
  EXPECT_EQ(polls, 4);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  // The end of the rows is a failure code of its own, and it also sets rows back to 0, so a caller
  // that looks at the count alone doesn't read the old 2 rows again.
  EXPECT_EQ(db.cursor->Fetch(rows), QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(rows, 0);
}

TEST_F(Scripted, CancelWhileRunningFailsTheNextPoll) {
  // 1000 running answers are far more than this test polls, so the statement can't finish by
  // itself before Cancel.
  Open("statement\nexecute running 1000\ncolumns A 4 10 0\n");
  ASSERT_TRUE(db.cursor->Prepare("select 1").IsSuccess());
  QNSuccess s;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s = db.cursor->Execute(), QNSuccess::Fail(kQNSqnRunning));
  // Another operation while one runs is refused, and the running one goes on.
  int32_t rows;
  EXPECT_EQ(db.cursor->Fetch(rows), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(db.CursorErrors().find("HY010"), std::string::npos);
  EXPECT_EQ(db.cursor->Execute(), QNSuccess::Fail(kQNSqnRunning));
  // Cancel itself succeeds at once. The cancelled operation reports its end through the next
  // Execute, with SQLSTATE HY008, so a caller has to poll once more to learn of it.
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  EXPECT_EQ(db.cursor->Execute(), QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(db.CursorErrors().find("HY008"), std::string::npos);
}

TEST_F(Scripted, MessagesAndErrorsKeepTheirNativeCodes) {
  // The connect message belongs to the connection; the two blocks after it answer the first and
  // second Prepare. The third Prepare below finds no block left.
  Open("connect info 5701 Changed database context\n"
       "statement\nprepare info 12 first warning\ncolumns A 4 10 0\n"
       "statement\nexecute error 942 table or view does not exist\n");
  EXPECT_EQ(db.ConnectionErrors(), "5701 01000 Changed database context\n");
  // A warning is still a success: the code is kQNSqnInfo and its text waits in the cursor's error
  // list, in the form native code, SQLSTATE, message.
  EXPECT_EQ(db.cursor->Prepare("select 1"), QNSuccess::Ok(kQNSqnInfo));
  EXPECT_EQ(db.CursorErrors(), "12 01000 first warning\n");
  ASSERT_TRUE(db.cursor->Prepare("select 2").IsSuccess());
  EXPECT_EQ(db.cursor->Execute(), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.CursorErrors(), "942 HY000 table or view does not exist\n");
  // Once read, an error is gone.
  QNString m, st;
  int32_t native;
  EXPECT_EQ(db.cursor->GetError(m, st, native), QNSuccess::Fail(kQNSqnNoData));
  // Running out of script is an error, not a crash.
  EXPECT_EQ(db.cursor->Prepare("select 3"), QNSuccess::Fail(kQNSqnError));
}

TEST_F(Scripted, LostConnectionMidFetchGivesNative17AfterTheRowsBefore) {
  Open("statement\ncolumns A 12 10 0\nrow a\nrow b\nrow c\nfetch lost\nrow d\n");
  // With two rows to a fetch, the three rows before the loss come as a, b and then c alone. The
  // short second fetch still succeeds; the loss is held back for the third, and row d never
  // arrives.
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, "2").IsSuccess());
  ASSERT_TRUE(db.Run("select a").IsSuccess());
  // Room for two rows of 11 bytes, ten characters and the terminator. Row r starts at values + r *
  // 11, so after the second fetch c stands where a was.
  char values[2 * 11];
  int32_t ind[2];
  ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindText, values, 11, ind).IsSuccess());
  int32_t rows;
  EXPECT_TRUE(db.cursor->Fetch(rows).IsSuccess());
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(db.cursor->Fetch(rows).IsSuccess());
  EXPECT_EQ(rows, 1);
  EXPECT_STREQ(values, "c");
  EXPECT_EQ(db.cursor->Fetch(rows), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.CursorErrors().substr(0, 9), "17 08S01 ");
  // The connection stays lost for later statements.
  EXPECT_EQ(db.cursor->Prepare("select again"), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(db.CursorErrors().substr(0, 3), "17 ");
}

TEST_F(Scripted, SeveralResultSetsOneAfterTheOther) {
  // A second columns line opens a second result set within the same statement. The nextresult line
  // sets how often NextResult answers running before it gets there.
  Open("statement exec proc\nnextresult running 2\ncolumns A 4 10 0\nrow 1\ncolumns B 12 5 0, C 8 15 0\nrow x | 1.5\nrow y | NULL\n");
  ASSERT_TRUE(db.Run("EXEC PROC").IsSuccess());
  int16_t count = 0;
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  EXPECT_EQ(count, 1);
  int polls = 0;
  // Row 1 of the first set was never fetched; moving on doesn't require reading a set to its end.
  EXPECT_TRUE(QNTestPoll([&] { return db.cursor->NextResult(); }, &polls).IsSuccess());
  EXPECT_EQ(polls, 2);
  ASSERT_TRUE(db.cursor->GetColumnCount(count).IsSuccess());
  EXPECT_EQ(count, 2);
  QNString name;
  int16_t type, scale, nullable;
  int32_t size;
  ASSERT_TRUE(db.cursor->DescribeColumn(2, name, type, size, scale, nullable).IsSuccess());
  EXPECT_EQ(name, "C");
  EXPECT_EQ(type, kQNSqlDouble);
  double d[100];
  int32_t ind[100];
  // Column 1 stays unbound, and the fetch fills column 2 all the same. The word NULL in the script
  // reaches the caller through the indicator, not as a value.
  ASSERT_TRUE(db.cursor->BindColumn(2, kQNBindDouble, d, 8, ind).IsSuccess());
  int32_t rows;
  ASSERT_TRUE(db.cursor->Fetch(rows).IsSuccess());
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(d[0], 1.5);
  EXPECT_EQ(ind[1], kQNSqnNull);
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->NextResult(); }), QNSuccess::Fail(kQNSqnNoData));
}

TEST_F(Scripted, LongValuesInChunksAndUnavailableIndicators) {
  Open("statement\ncolumns T -1 65535 0, N 4 10 0\nrow REPEAT 3000 ab | UNAVAILABLE\n");
  ASSERT_TRUE(db.Run("select").IsSuccess());
  // GetData reads from the current row, so the fetch is cut to one row, which is also why the
  // bound arrays below have a single element.
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  int32_t n[1], ind[1];
  ASSERT_TRUE(db.cursor->BindColumn(2, kQNBindLong, n, 4, ind).IsSuccess());
  int32_t rows;
  ASSERT_TRUE(db.cursor->Fetch(rows).IsSuccess());
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(ind[0], kQNSqnUnavailable);
  std::string text;
  char chunk[1024];
  int32_t length;
  int calls = 0;
  QNSuccess s;
  while ((s = db.cursor->GetData(1, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    ++calls;
    text.append(chunk);
    // kQNSqnInfo means that the value was cut and more follows; a plain success is the last chunk.
    // The text has 3000 * 2 = 6000 characters: 5 * 1023 = 5115, then 885 in the sixth call.
    if (s.Code() != kQNSqnInfo) break;
  }
  EXPECT_EQ(text.size(), 6000u);
  EXPECT_EQ(text.substr(0, 4), "abab");
  EXPECT_EQ(calls, 6);  // 5 chunks of 1023 characters and the rest
}

TEST_F(Scripted, CatalogueCallsAndOptionsFromTheScript) {
  Open("option 11 Oracle\noption 301 N\n"
       "statement SQLProcedures\ncolumns PROCEDURE_CAT 12 128 0, PROCEDURE_SCHEM 12 128 0, PROCEDURE_NAME 12 128 0\n"
       "row NULL | sales | add_order;1\n");
  QNString text = "default";
  EXPECT_TRUE(db.connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "Oracle");
  EXPECT_TRUE(db.connection->GetOption(kQNSqnOptionDescribeOnPrepare, text).IsSuccess());
  EXPECT_EQ(text, "N");
  // Catalogue calls take their answer from the script like statements do, here from the block
  // named SQLProcedures.
  ASSERT_TRUE(db.cursor->Procedures(nullptr, nullptr, nullptr).IsSuccess());
  char name[129];
  int32_t length, rows;
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  ASSERT_TRUE(db.cursor->Fetch(rows).IsSuccess());
  // Column 3 is read before column 1, so the order of GetData calls is free. The semicolon in the
  // name is plain data, as values are parted by the bar.
  ASSERT_TRUE(db.cursor->GetData(3, kQNBindText, name, sizeof name, length).IsSuccess());
  EXPECT_STREQ(name, "add_order;1");
  EXPECT_TRUE(db.cursor->GetData(1, kQNBindText, name, sizeof name, length).IsSuccess());
  EXPECT_EQ(length, kQNSqnNull);
}

TEST(ScriptedParse, BadScriptsFailTheConnectWithTheLine) {
  const char* scripts[] = {
      "row 1\n",                          // rows before any statement
      "statement\nrow 1\n",               // rows before columns
      "statement\ncolumns A 4\n",         // incomplete column
      "statement\ncolumns A 4 1 0\nrow 1 | 2\n",  // too many values
      "statement\nexecute sometimes\n",   // unknown answer
      "statement\nbogus\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    QNTestSession db;
    // A script is parsed as a whole at connect, so a mistake shows here and not at the statement
    // that would reach it. A new session for each script keeps their errors apart.
    EXPECT_EQ(db.Open("Scripted", std::string("inline:") + script), QNSuccess::Fail(kQNSqnError));
    EXPECT_NE(db.ConnectionErrors().find("script line"), std::string::npos);
  }
}

// Objects are closed from the inside out: cursor, connection, network. Closing one that still has
// an object open on it is refused and leaves it usable, so the same close succeeds later.
TEST(SqlqnService, RefusesUnknownLayersAndObjectsInUse) {
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  EXPECT_EQ(service.OpenNetwork("SQL*Net", network), QNSuccess::Fail(kQNSqnError));
  // A refused open leaves the caller's pointer null, and the reason is read from the service, as
  // there is no network object to ask.
  EXPECT_EQ(network, nullptr);
  QNString m, st;
  int32_t native;
  ASSERT_TRUE(service.GetError(m, st, native).IsSuccess());
  EXPECT_NE(m.Find("SQL*Net"), QNString::npos);

  ASSERT_TRUE(service.OpenNetwork("scripted", network).IsSuccess());
  QNSqnConnection* connection = nullptr;
  ASSERT_TRUE(service.OpenConnection(connection, "inline:", network).IsSuccess());
  QNSqnCursor* cursor = nullptr;
  ASSERT_TRUE(service.OpenCursor(cursor, connection).IsSuccess());
  // A cursor opened before Connect fails its statements cleanly.
  EXPECT_EQ(cursor->Prepare("select 1"), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(service.CloseNetwork(network), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(service.CloseConnection(connection), QNSuccess::Fail(kQNSqnError));
  EXPECT_TRUE(service.CloseCursor(cursor).IsSuccess());
  EXPECT_EQ(service.CloseCursor(cursor), QNSuccess::Fail(kQNSqnError));  // already closed
  EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
  EXPECT_TRUE(service.CloseNetwork(network).IsSuccess());
}

TEST(SqlqnConnection, OptionsAndInfos) {
  QNTestSession db;
  ASSERT_TRUE(db.Open("Scripted", "inline:").IsSuccess());
  QNSqnConnection& c = *db.connection;
  QNString text;
  EXPECT_TRUE(c.SetOption(kQNSqnOptionRowsPerFetch, "250").IsSuccess());
  EXPECT_TRUE(c.GetInfo(kQNSqnInfoRowsPerFetch, text).IsSuccess());
  EXPECT_EQ(text, "250");
  // Zero rows and a number with trailing letters are refused rather than rounded or cut to
  // something usable.
  EXPECT_EQ(c.SetOption(kQNSqnOptionRowsPerFetch, "0"), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(c.SetOption(kQNSqnOptionRowsPerFetch, "12x"), QNSuccess::Fail(kQNSqnError));
  text = "N";
  EXPECT_TRUE(c.GetOption(kQNSqnOptionAskBeforeExecute, text).IsSuccess());
  EXPECT_EQ(text, "N");
  EXPECT_TRUE(c.SetOption(kQNSqnOptionAskBeforeExecute, "Y").IsSuccess());
  EXPECT_TRUE(c.GetOption(kQNSqnOptionAskBeforeExecute, text).IsSuccess());
  EXPECT_EQ(text, "Y");
  EXPECT_EQ(c.SetOption(kQNSqnOptionAskBeforeExecute, "maybe"), QNSuccess::Fail(kQNSqnError));
  EXPECT_TRUE(c.SetOption(kQNSqnOptionReset, "1").IsSuccess());
  EXPECT_TRUE(c.SetOption(kQNSqnOptionDriverName, "postgresql").IsSuccess());
  EXPECT_TRUE(c.GetOption(kQNSqnOptionDriverName, text).IsSuccess());
  EXPECT_EQ(text, "postgresql");
  // A failed read must leave the caller's text alone, so a default put there beforehand survives.
  text = "kept";
  EXPECT_EQ(c.GetOption(9999, text), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(text, "kept");
  int32_t n = 0;
  EXPECT_TRUE(c.GetInfoNumber(kQNSqnInfoCanShowStatement, n).IsSuccess());
  EXPECT_EQ(n, 1);
  // One-row fetching shows up in the rows-per-fetch info as 1, although that option itself was
  // never set to 1.
  EXPECT_TRUE(c.SetOptionNumber(kQNSqnOptionOneRowPerFetch, 1).IsSuccess());
  EXPECT_TRUE(c.GetInfo(kQNSqnInfoRowsPerFetch, text).IsSuccess());
  EXPECT_EQ(text, "1");
  int variables = 0;
  EXPECT_TRUE(c.SetVariables(&variables).IsSuccess());
  // The connection hands back the same address it was given, not a copy of what it points to.
  EXPECT_EQ(c.Variables(), &variables);
}

}  // namespace
