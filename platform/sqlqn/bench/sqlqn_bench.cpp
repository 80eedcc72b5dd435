// Rows per second fetching 1M rows x 10 columns: through the middleware's
// SQLite, ODBC (SQLite ODBC driver, and PostgreSQL when QN_PG_CONNECT is set)
// and scripted layers, next to a plain sqlite3 step loop and a plain ODBC
// fetch over the same query. Run by hand: sqlqn_bench [--benchmark_filter=...]
// The CPU column is the process's (the cursor's worker thread included), so
// that it can be set beside the wall time.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sqlqn/sqlqn.h"
#include "testkit/scratch_files.h"

namespace {

// Times the fetch of one ten-column row shape over several roads, so that the middleware's cost
// shows as the distance between a layered run and a plain one. ThroughLayer opens network,
// connection and cursor, then in each iteration executes, binds a Packet and fetches to the end,
// with Poll waiting out the running answers. The SQLite file is built once by Database and shared,
// while the ODBC runs first need ConfigureOdbc to write their driver and source names.
// LayerScripted has a loop of its own, since it sets up a fresh connection per iteration.
constexpr int kRows = 1000000;
// Both the rows asked for per fetch and the length of the bound arrays. The two must stay equal,
// or a fetch could write past the buffers.
constexpr int kPacket = 500;
const char* kQuery = "SELECT a, b, c, d, e, f, g, h, i, j FROM t";

// 1M rows: five integers, three doubles, two short texts.
std::string Database() {
  // The lambda runs on the first call only; later calls return the same path. Callers ask for it
  // before their timed loop, so the inserts are not measured.
  static std::string file = [] {
    // Removed when the bench ends.
    const std::string f = QNScratchFile("sqlqn-bench", "bench.db").string();
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    // The recursive query counts x from 1 to 1000000. For x = 8 the row is 8, 1, 8, 24, -8, 4.0,
    // 2.67 (rounded), 10.0, 'row 8', 'v8'.
    sqlite3_exec(db,
                 "CREATE TABLE t(a INTEGER, b INTEGER, c INTEGER, d INTEGER, e INTEGER, f DOUBLE, g DOUBLE,"
                 " h DOUBLE, i VARCHAR(16), j VARCHAR(16));"
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000)"
                 " INSERT INTO t SELECT x, x % 7, x % 1000, x * 3, -x, x * 0.5, x / 3.0, x * 1.25,"
                 " 'row ' || x, 'v' || (x % 100) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return f;
  }();
  return file;
}

void ConfigureOdbc() {
  const std::filesystem::path drivers = QNScratchFile("sqlqn-bench", "odbcinst.ini");
  const std::filesystem::path sources = QNScratchFile("sqlqn-bench", "odbc.ini");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // driver manager looks for it.
  std::ofstream(drivers) << "[QNSQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                         << "[QNPostgreSQL]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
  // Calling Database here also makes sure the table exists before the source is opened.
  std::ofstream(sources) << "[bench_sqlite]\nDriver=QNSQLite3\nDatabase=" << Database() << "\n"
                         << "[bench_pg]\nDriver=QNPostgreSQL\nServername=localhost\nDatabase=qn_test\n"
                         << "UseDeclareFetch=1\nFetch=10000\n";
  // ODBCSYSINI names the folder that holds odbcinst.ini, while ODBCINI names the source file
  // itself; hence parent_path in one and the full path in the other.
  setenv("ODBCSYSINI", drivers.parent_path().c_str(), 1);
  setenv("ODBCINI", sources.c_str(), 1);
}

void PlainSqlite(benchmark::State& state) {
  const std::string file = Database();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // Opening, preparing and closing are inside the timed loop here, unlike the connecting in
    // ThroughLayer.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &s, nullptr);
    int64_t sum = 0;
    // The plain loop reads every value as the layer must: numbers and texts.
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < 5; ++c) sum += sqlite3_column_int(s, c);
      for (int c = 5; c < 8; ++c) sum += static_cast<int64_t>(sqlite3_column_double(s, c));
      // A text adds its byte length plus one, 6 for 'row 8'. The sum has no meaning; it gives the
      // reads a result that DoNotOptimize can keep alive.
      for (int c = 8; c < 10; ++c) sum += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  // Rows are not counted in the loop, so kRows must match the 1000000 written in Database's query.
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The buffers a caller of the middleware binds: one packet, column-wise.
struct Packet {
  std::vector<int32_t> ints[5];
  std::vector<double> reals[3];
  std::vector<char> texts[2];
  // One indicator array per column, in query order: 0 to 4 for the integers, 5 to 7 for the
  // doubles, 8 and 9 for the texts.
  std::vector<int32_t> ind[10];
  Packet() {
    for (auto& v : ints) v.resize(kPacket);
    for (auto& v : reals) v.resize(kPacket);
    // 17 bytes a row: the 16 characters of the VARCHAR(16) columns and a terminating null.
    for (auto& v : texts) v.resize(kPacket * 17);
    for (auto& v : ind) v.resize(kPacket);
  }
  // Column numbers start at 1 and indicator indexes at 0, so the last double (i = 2) is column 8
  // with ind[7], and the last text (i = 1) is column 10 with ind[9]. The &= does not stop at a
  // failure: all ten binds are tried, and the result is true only if all succeed. The Packet must
  // outlive the fetches that fill it.
  bool Bind(QNSqnCursor* c) {
    bool ok = true;
    for (int i = 0; i < 5; ++i) ok &= c->BindColumn(i + 1, kQNBindLong, ints[i].data(), 4, ind[i].data()).IsSuccess();
    for (int i = 0; i < 3; ++i) ok &= c->BindColumn(i + 6, kQNBindDouble, reals[i].data(), 8, ind[i + 5].data()).IsSuccess();
    for (int i = 0; i < 2; ++i) ok &= c->BindColumn(i + 9, kQNBindText, texts[i].data(), 17, ind[i + 8].data()).IsSuccess();
    return ok;
  }
};

// Repeats the same call until it answers something other than running. It spins without sleeping,
// so the wait itself uses CPU time.
template <typename Op>
QNSuccess Poll(Op op) {
  QNSuccess s = op();
  while (s.IsFailure() && s.Code() == kQNSqnRunning) s = op();
  return s;
}

// Connecting and opening the cursor happen before the loop and are not timed. A null login sets
// none on the connection.
void ThroughLayer(benchmark::State& state, const char* layer, const std::string& connect, const char* login,
                  const char* query) {
  QNSqnService service;
  QNSqnNetwork* n = nullptr;
  QNSqnConnection* c = nullptr;
  QNSqnCursor* k = nullptr;
  (void)service.OpenNetwork(layer, n);
  (void)service.OpenConnection(c, connect, n);
  if (login) c->SetLogin(login);
  if (c->Connect().IsFailure() || service.OpenCursor(k, c).IsFailure()) {
    state.SkipWithError("cannot connect");
    return;
  }
  (void)c->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket));
  Packet p;
  int64_t total = 0;
  for (auto _ : state) {
    // Binding follows each execution, so every iteration pays for execute, bind and fetch alike.
    if (Poll([&] { return k->ExecuteDirect(query); }).IsFailure() || !p.Bind(k)) {
      state.SkipWithError("cannot run the query");
      break;
    }
    // Set by each Fetch to the rows of that packet. Any failure other than running ends the loop,
    // so total counts the rows really delivered.
    int32_t rows = 0;
    while (Poll([&] { return k->Fetch(rows); }).IsSuccess()) total += rows;
  }
  state.SetItemsProcessed(total);
  (void)k->Close();
  (void)service.CloseCursor(k);
  (void)c->Disconnect();
  (void)service.CloseConnection(c);
  (void)service.CloseNetwork(n);
}

void LayerSqlite(benchmark::State& state) { ThroughLayer(state, "SQLite", Database(), nullptr, kQuery); }

// One row per fetch, every value read as text with GetData: the road of a
// caller that cannot bind packets (long values), and the worst case of the
// hand-off to the cursor's worker, which happens once per row here.
void LayerSqliteOneRow(benchmark::State& state) {
  QNSqnService service;
  QNSqnNetwork* n = nullptr;
  QNSqnConnection* c = nullptr;
  QNSqnCursor* k = nullptr;
  (void)service.OpenNetwork("SQLite", n);
  (void)service.OpenConnection(c, Database(), n);
  if (c->Connect().IsFailure() || service.OpenCursor(k, c).IsFailure()) {
    state.SkipWithError("cannot connect");
    return;
  }
  int64_t total = 0;
  for (auto _ : state) {
    // The one-row option is set on the cursor after each execution and before its first fetch.
    if (Poll([&] { return k->ExecuteDirect(kQuery); }).IsFailure() ||
        k->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure()) {
      state.SkipWithError("cannot run the query");
      break;
    }
    int32_t rows = 0;
    int64_t bytes = 0;
    // Roomy for the text columns, whose longest value is 'row 1000000' with 11 characters, so one
    // GetData per column is enough.
    char chunk[64];
    while (Poll([&] { return k->Fetch(rows); }).IsSuccess()) {
      total += rows;
      // Ten calls a row make ten million GetData calls per full iteration.
      for (int i = 1; i <= 10; ++i) {
        int32_t length = 0;
        if (k->GetData(i, kQNBindText, chunk, sizeof chunk, length).IsSuccess()) bytes += length;
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(total);
  (void)k->Close();
  (void)service.CloseCursor(k);
  (void)c->Disconnect();
  (void)service.CloseConnection(c);
  (void)service.CloseNetwork(n);
}
// The source name resolves through the files ConfigureOdbc writes, so that call must come first.
// Set beside PlainOdbcSqlite, it shows what the layer adds over the same driver.
void LayerOdbcSqlite(benchmark::State& state) {
  ConfigureOdbc();
  ThroughLayer(state, "ODBC", "DSN=bench_sqlite", nullptr, kQuery);
}

// Turns "host=h user=u password=p" into "u/p". Words are split at blanks, so a value cannot
// contain one. The result is empty only when the variable is unset, which is what the callers
// test; host and database come from the bench_pg source instead.
std::string PgLogin() {
  const char* c = std::getenv("QN_PG_CONNECT");
  if (!c) return {};
  std::istringstream w(c);
  std::string word, user, password;
  while (w >> word) {
    // rfind with position 0 matches at the start of the word only; 5 and 9 are the lengths of the
    // two prefixes.
    if (word.rfind("user=", 0) == 0) user = word.substr(5);
    if (word.rfind("password=", 0) == 0) password = word.substr(9);
  }
  return user + "/" + password;
}

// The server generates rows by the same formulas as the SQLite table, so no table is needed.
// Without the float8 casts the decimal constants would make these columns numeric instead of
// double.
const char* kPgQuery =
    "SELECT x AS a, x % 7 AS b, x % 1000 AS c, x * 3 AS d, -x AS e, x * 0.5::float8 AS f, x / 3.0::float8 AS g,"
    " x * 1.25::float8 AS h, ('row ' || x)::varchar(16) AS i, ('v' || (x % 100))::varchar(16) AS j"
    " FROM generate_series(1, 1000000) AS x";

void LayerOdbcPostgres(benchmark::State& state) {
  const std::string login = PgLogin();
  if (login.empty()) {
    state.SkipWithError("QN_PG_CONNECT is not set");
    return;
  }
  ConfigureOdbc();
  ThroughLayer(state, "ODBC", "DSN=bench_pg", login.c_str(), kPgQuery);
}

void LayerScripted(benchmark::State& state) {
  // The same shape of rows, held by the scripted layer (a lower bound of the
  // middleware's own cost per row).
  std::string script = "statement\ncolumns A 4 10 0, B 4 10 0, C 4 10 0, D 4 10 0, E 4 10 0, F 8 15 0, G 8 15 0,"
                       " H 8 15 0, I 12 16 0, J 12 16 0\n";
  // A tenth of the rows, 100000, because the whole script is held in memory as text. The item
  // count at the end uses the same tenth.
  for (int x = 1; x <= kRows / 10; ++x)
    script += "row " + std::to_string(x) + " | 1 | 2 | 3 | 4 | 0.5 | 1.5 | 2.5 | row " + std::to_string(x) + " | v1\n";
  for (auto _ : state) {
    // Copying the script is kept out of the measured time.
    state.PauseTiming();
    std::string inline_ = "inline:" + script;
    state.ResumeTiming();
    QNSqnService service;
    QNSqnNetwork* n = nullptr;
    QNSqnConnection* c = nullptr;
    QNSqnCursor* k = nullptr;
    (void)service.OpenNetwork("Scripted", n);
    (void)service.OpenConnection(c, inline_, n);
    state.PauseTiming();
    (void)c->Connect();  // parsing the script is not fetching
    (void)service.OpenCursor(k, c);
    (void)c->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket));
    // From here the Packet's allocation, the execution, the binding and the fetches are timed.
    state.ResumeTiming();
    Packet p;
    (void)k->ExecuteDirect("select");
    p.Bind(k);
    int32_t rows = 0;
    int64_t total = 0;
    while (k->Fetch(rows).IsSuccess()) total += rows;
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * (kRows / 10));
}

void PlainOdbc(benchmark::State& state, const char* dsn, const std::string& login, const char* query) {
  ConfigureOdbc();
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version has to be set on the environment before a connection handle is allocated from
  // it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string connect = std::string("DSN=") + dsn;
  if (!login.empty()) {
    // Splits at the first slash: "u/p" gives ";UID=u;PWD=p". A password may therefore contain a
    // slash, a user name may not.
    const auto slash = login.find('/');
    connect += ";UID=" + login.substr(0, slash) + ";PWD=" + login.substr(slash + 1);
  }
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT))) {
    state.SkipWithError("cannot connect");
    return;
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  std::vector<int32_t> ints[5];
  std::vector<double> reals[3];
  std::vector<char> texts[2];
  // ODBC writes indicators as SQLLEN, which is 8 bytes on 64-bit platforms, so the int32_t arrays
  // of Packet cannot be used here.
  std::vector<SQLLEN> ind[10];
  for (auto& v : ints) v.resize(kPacket);
  for (auto& v : reals) v.resize(kPacket);
  for (auto& v : texts) v.resize(kPacket * 17);
  for (auto& v : ind) v.resize(kPacket);
  int64_t total = 0;
  // The statement keeps this variable's address and writes to it at every fetch, so it must live
  // as long as the statement is fetched from.
  SQLULEN fetched = 0;
  for (auto _ : state) {
    // Closes the cursor left by the previous iteration so that the statement can be executed
    // again; with no cursor open it does nothing.
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    // The same packet size as the layered runs: a million rows take 2000 fetches of 500.
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kPacket)), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    for (int i = 0; i < 5; ++i) SQLBindCol(stmt, i + 1, SQL_C_SLONG, ints[i].data(), 4, ind[i].data());
    for (int i = 0; i < 3; ++i) SQLBindCol(stmt, i + 6, SQL_C_DOUBLE, reals[i].data(), 8, ind[i + 5].data());
    for (int i = 0; i < 2; ++i) SQLBindCol(stmt, i + 9, SQL_C_CHAR, texts[i].data(), 17, ind[i + 8].data());
    SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(query)), SQL_NTS);
    while (SQL_SUCCEEDED(SQLFetch(stmt))) total += static_cast<int64_t>(fetched);
  }
  state.SetItemsProcessed(total);
  // Handles go child first: the statement, then the connection once disconnected, then the
  // environment.
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void PlainOdbcSqlite(benchmark::State& state) {
  (void)Database();
  PlainOdbc(state, "bench_sqlite", {}, kQuery);
}
void PlainOdbcPostgres(benchmark::State& state) {
  const std::string login = PgLogin();
  if (login.empty()) {
    state.SkipWithError("QN_PG_CONNECT is not set");
    return;
  }
  // Same source, login and query as LayerOdbcPostgres, so the two differ in the layer alone.
  PlainOdbc(state, "bench_pg", login, kPgQuery);
}

// UseRealTime makes the rates and the number of iterations follow the wall clock, so time spent
// waiting for a worker thread or a server counts too. This run does its work on the calling thread
// and needs no process-wide CPU time.
BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(LayerSqlite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(LayerSqliteOneRow)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(PlainOdbcSqlite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(LayerOdbcSqlite)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(PlainOdbcPostgres)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(LayerOdbcPostgres)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(LayerScripted)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
