// Rows per second fetching 1M rows x 20 columns (ten integers, five doubles,
// five short texts) from SQLite into the local database through the fetch
// engine, at packets of 1, 100 and 1000 rows, next to the middleware alone
// (bind and fetch the same packets, store nothing). Run by hand:
//   fetchcore_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "ldb_store/document.h"
#include "sqldriver.h"
#include "testkit/scratch_files.h"
#include "utilkit/batchmode.h"

namespace {

constexpr int kRows = 1000000;
const char* kQuery =
    "SELECT i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, d0, d1, d2, d3, d4, t0, t1, t2, t3, t4 FROM t";

// The database file, or an empty name when it could not be built.
const std::string& Database() {
  static const std::string file = []() -> std::string {
    // About 100 MB: removed when the bench ends.
    const std::string f = QNScratchFile("fetchcore-bench", "bench.db").string();
    // The middleware opens existing files only; SQLite reads an empty file
    // as an empty database.
    std::ofstream(f).close();
    const bool made = QNTestSqliteExec(f,
                           "CREATE TABLE t(i0 INTEGER, i1 INTEGER, i2 INTEGER, i3 INTEGER, i4 INTEGER, i5 INTEGER,"
                           " i6 INTEGER, i7 INTEGER, i8 INTEGER, i9 INTEGER, d0 DOUBLE, d1 DOUBLE, d2 DOUBLE,"
                           " d3 DOUBLE, d4 DOUBLE, t0 VARCHAR(16), t1 VARCHAR(16), t2 VARCHAR(16), t3 VARCHAR(16),"
                           " t4 VARCHAR(16))") &&
                      QNTestSqliteExec(f,
                           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
                               std::to_string(kRows) +
                               ") INSERT INTO t SELECT x, x % 7, x % 1000, x * 3, -x, x % 13, x % 101, x * 7,"
                               " x % 2, x / 3, x * 0.5, x / 3.0, x * 1.25, x % 17 * 0.1, -x * 0.25,"
                               " 'row ' || x, 'v' || (x % 100), 'w' || (x % 1000), 'abc', 'k' || (x % 7) FROM n");
    return made ? f : std::string();
  }();
  return file;
}

void FetchIntoLdb(benchmark::State& state) {
  QNBatchModeScope batch(true);
  const auto packet = static_cast<uint32_t>(state.range(0));
  uint64_t rows = 0;
  if (Database().empty()) state.SkipWithError("the benchmark database could not be built");
  for (auto _ : state) {
    QNLDBDocument doc;
    QNTestSqlAccess da("SQLite", Database(), {{kQuery}}, packet);
    da.SetName("B");
    (void)da.SetOwner(&doc);  // the base's SetOwner always succeeds
    if (da.Execute(kRows, 0).IsFailure()) {
      state.SkipWithError(da.lastError.c_str());
      break;
    }
    uint32_t n = 0;
    da.GetRowCount(n);
    rows += n;
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// The same packets through the middleware with nothing stored.
void MiddlewareAlone(benchmark::State& state) {
  const auto packet = static_cast<int32_t>(state.range(0));
  uint64_t rows = 0;
  if (Database().empty()) state.SkipWithError("the benchmark database could not be built");
  for (auto _ : state) {
    QNSqnService service;
    QNSqnNetwork* network = nullptr;
    QNSqnConnection* connection = nullptr;
    QNSqnCursor* cursor = nullptr;
    QNSuccess s = service.OpenNetwork("SQLite", network);
    if (s.IsSuccess()) s = service.OpenConnection(connection, Database(), network);
    if (s.IsSuccess()) s = connection->Connect();
    if (s.IsSuccess()) s = connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(packet));
    if (s.IsSuccess()) s = service.OpenCursor(cursor, connection);
    if (s.IsSuccess()) s = cursor->Start();
    if (s.IsSuccess()) s = cursor->ExecuteDirect(kQuery);
    while (s.IsFailure() && s.Code() == kQNSqnRunning) s = cursor->ExecuteDirect(kQuery);
    if (s.IsFailure()) {
      state.SkipWithError("the middleware could not run the query");
      break;
    }
    std::vector<std::vector<char>> buffers(20);
    std::vector<std::vector<int32_t>> indicators(20, std::vector<int32_t>(static_cast<size_t>(packet)));
    for (int c = 0; c < 20; ++c) {
      const int16_t binding = c < 10 ? kQNBindLong : c < 15 ? kQNBindDouble : kQNBindText;
      const int32_t width = c < 10 ? 4 : c < 15 ? 8 : 17;
      buffers[static_cast<size_t>(c)].resize(static_cast<size_t>(width) * static_cast<size_t>(packet));
      if (cursor->BindColumn(c + 1, binding, buffers[static_cast<size_t>(c)].data(), width,
                             indicators[static_cast<size_t>(c)].data())
              .IsFailure())
        state.SkipWithError("a column could not be bound");
    }
    for (;;) {
      int32_t got = 0;
      s = cursor->Fetch(got);
      while (s.IsFailure() && s.Code() == kQNSqnRunning) s = cursor->Fetch(got);
      if (s.IsFailure()) break;
      rows += static_cast<uint64_t>(got);
      benchmark::DoNotOptimize(buffers[0].data());
    }
    // Taking down what was measured: nothing left to report.
    (void)cursor->Close();
    (void)service.CloseCursor(cursor);
    (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
    (void)service.CloseNetwork(network);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(FetchIntoLdb)->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MiddlewareAlone)->Arg(1)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
