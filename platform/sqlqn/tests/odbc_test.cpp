// What only the ODBC layer over psqlODBC does, beside the behaviour every
// layer owes (contract_test.cpp) and the streaming fetches
// (odbc_streaming_test.cpp): cancelling a prepared statement, a backend
// ended mid-fetch, the catalogue's schemas, the driver's name and
// credentials from the environment. The tests fail in CI when the server is
// not reachable and are skipped on a machine without it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support.h"

namespace {

// Sessions open through the "ODBC" layer with the test server's DSN and login. QNTestPoll wraps
// the calls that may answer kQNSqnRunning, so that a check sees their final status; the first test
// also calls Execute bare, to see the running status itself. After a failure the status is
// compared first, then the queued error text is read for the state or the native number. The last
// test builds its service, network and connection by hand, because it needs a connection that is
// open but not yet connected.
TEST(OdbcPostgres, APreparedStatementRunsForSeveralPollsThenIsCancelled) {
  QN_REQUIRE_PG(pg);
  QNTestSession db;
  ASSERT_TRUE(db.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << db.ConnectionErrors();
  ASSERT_TRUE(QNTestPoll([&] { return db.cursor->Prepare("SELECT pg_sleep(60)"); }).IsSuccess()) << db.CursorErrors();
  int polls = 0;
  // The count rises only when Execute still answers running, so the fifth such answer makes polls
  // 5 and ends the loop. A statement that finished or failed early leaves it lower, and the next
  // check catches that.
  while (db.cursor->Execute() == QNSuccess::Fail(kQNSqnRunning) && ++polls < 5) {
  }
  EXPECT_EQ(polls, 5);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(db.cursor->Cancel().IsSuccess());
  EXPECT_EQ(QNTestPoll([&] { return db.cursor->Execute(); }), QNSuccess::Fail(kQNSqnError));
  // The sleep would last 60 seconds, so an end within 30 comes from the cancel and not from the
  // sleep running out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(db.CursorErrors().find("57014"), std::string::npos);  // query_canceled
  EXPECT_EQ(db.ScalarNumber("SELECT 7"), 7);
}

TEST(OdbcPostgres, TerminatedBackendMidFetchGivesNative17) {
  QN_REQUIRE_PG(pg);
  QNTestSession victim, killer;
  ASSERT_TRUE(victim.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << victim.ConnectionErrors();
  ASSERT_TRUE(killer.Open("ODBC", pg.dsn, pg.Login()).IsSuccess()) << killer.ConnectionErrors();
  // The victim has to ask for itself, since pg_backend_pid() names the backend that serves the
  // asking session.
  const int64_t pid = victim.ScalarNumber("SELECT pg_backend_pid()");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(victim.cursor->Reset(1).IsSuccess());
  ASSERT_TRUE(victim.connection->SetOption(kQNSqnOptionRowsPerFetch, "10").IsSuccess());
  // With UseDeclareFetch each packet is fetched from the server on demand.
  ASSERT_TRUE(victim.Run("SELECT i FROM generate_series(1, 100000) AS i").IsSuccess()) << victim.CursorErrors();
  int32_t v[10], ind[10], rows = 0;
  ASSERT_TRUE(victim.cursor->BindColumn(1, kQNBindLong, v, 4, ind).IsSuccess());
  ASSERT_TRUE(QNTestPoll([&] { return victim.cursor->Fetch(rows); }).IsSuccess());
  ASSERT_EQ(v[0], 1);
  EXPECT_EQ(killer.ScalarNumber("SELECT pg_terminate_backend(" + std::to_string(pid) + ")::int"), 1);
  QNSuccess s;
  // Rows fetched before the kill may still be handed out, so the first failure is what counts. The
  // bound of 20000 packets of 10 exceeds the 100000 rows: had the backend survived, the loop would
  // end with no data and fail the check below.
  for (int packets = 0; packets < 20000; ++packets)
    if ((s = QNTestPoll([&] { return victim.cursor->Fetch(rows); })).IsFailure()) break;
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
  const std::string errors = victim.CursorErrors();
  // The space belongs to the comparison: it keeps a longer number such as 170 from passing as 17.
  EXPECT_EQ(errors.substr(0, 3), "17 ") << errors;
}

TEST(OdbcPostgres, TheCatalogueNamesTheSchemaAndFiltersByIt) {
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
  ASSERT_TRUE(db.cursor->GetData(2, kQNBindText, text, 255, length).IsSuccess());
  EXPECT_STREQ(text, "public");

  // The function's schema finds its return value and both parameters; another finds none.
  for (const auto& [schema, expected] : {std::pair<const char*, size_t>{"public", 3}, {"qn_no_such_schema", 0}}) {
    SCOPED_TRACE(schema);
    ASSERT_TRUE(db.cursor->ProcedureColumns(nullptr, schema, "qn_sqlqn_add", nullptr).IsSuccess())
        << db.CursorErrors();
    ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
    size_t found = 0;
    // The loop ends on whatever failure comes first, no data included, so the count below also
    // shows a fetch that broke off early.
    while (QNTestPoll([&] { return db.cursor->Fetch(rows); }).IsSuccess()) {
      ASSERT_TRUE(db.cursor->GetData(2, kQNBindText, text, 255, length).IsSuccess());
      EXPECT_STREQ(text, "public");
      ++found;
    }
    EXPECT_EQ(found, expected);
  }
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
  // The name has to be answered before Connect, and the check on IsConnected shows that asking did
  // not connect.
  EXPECT_TRUE(connection->GetOption(kQNSqnOptionDbmsName, text).IsSuccess());
  EXPECT_EQ(text, "PostgreSQL");
  EXPECT_FALSE(connection->IsConnected());
  EXPECT_TRUE(connection->Connect().IsSuccess());
  EXPECT_TRUE(connection->GetOption(kQNSqnOptionDriverName, text).IsSuccess());
  EXPECT_NE(text.Find("psqlodbc"), QNString::npos) << text.str();
  EXPECT_TRUE(connection->Disconnect().IsSuccess());
  // A wrong password is refused with the server's message, and never shown.
  connection->SetLogin(pg.user + "/qn-wrong-password");
  // The environment still holds the right password here, so a refusal also shows that a login set
  // on the connection goes before the variables.
  EXPECT_EQ(connection->Connect(), QNSuccess::Fail(kQNSqnError));
  QNString message, state;
  int32_t native;
  std::string all;
  while (connection->GetError(message, state, native).IsSuccess()) all += message.str();
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.find("qn-wrong-password"), std::string::npos);
  // Only EXPECT checks stand between setenv and this point, so a failed one still gets here and
  // later tests in the process do not inherit the credentials.
  unsetenv("QN_SQN_USER");
  unsetenv("QN_SQN_PASSWORD");
  EXPECT_TRUE(service.CloseConnection(connection).IsSuccess());
}

}  // namespace
