// Time and memory of a 1M-row PostgreSQL fetch through the middleware's ODBC
// layer and psqlODBC, with a DSN-less connect string that leaves the
// driver's fetch mode to the layer (a server-side cursor sized to the
// packet), beside the same string with UseDeclareFetch=0 (the driver holds
// the whole result). Reports the growth of the resident set over the
// fetch, sampled after every packet. Needs QN_PG_CONNECT.
// Run by hand: odbc_stream_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sqlqn/sqlqn.h"
#include "testkit/scratch_files.h"

namespace {

constexpr int kPacket = 1000;
constexpr double kMiB = 1024.0 * 1024.0;
const char* const kQuery =
    "SELECT x AS a, x % 7 AS b, x % 1000 AS c, x * 3 AS d, -x AS e, x * 0.5::float8 AS f, x / 3.0::float8 AS g,"
    " x * 1.25::float8 AS h, ('row ' || x)::varchar(16) AS i, ('v' || (x % 100))::varchar(16) AS j"
    " FROM generate_series(1, 1000000) AS x";

std::map<std::string, std::string> PgParameters() {
  std::map<std::string, std::string> kv;
  const char* c = std::getenv("QN_PG_CONNECT");
  std::istringstream words(c ? c : "");
  std::string word;
  while (words >> word)
    if (const auto eq = word.find('='); eq != std::string::npos) kv[word.substr(0, eq)] = word.substr(eq + 1);
  return kv;
}

std::string Value(const std::map<std::string, std::string>& kv, const char* key, const char* fallback) {
  const auto it = kv.find(key);
  return it == kv.end() ? fallback : it->second;
}

// Registers psqlODBC under a name of its own, before any driver is loaded.
void ConfigureOdbc() {
  static const bool done = [] {
    // Removed when the bench ends.
    const std::filesystem::path drivers = QNScratchFile("odbc-stream-bench", "odbcinst.ini");
    const std::filesystem::path sources = QNScratchFile("odbc-stream-bench", "odbc.ini");
    std::ofstream(drivers) << "[QNBenchPostgreSQL]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n";
    std::ofstream(sources) << "\n";
    setenv("ODBCSYSINI", drivers.parent_path().c_str(), 1);
    setenv("ODBCINI", sources.c_str(), 1);
    return true;
  }();
  (void)done;
}

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

template <typename Op>
QNSuccess Poll(Op op) {
  QNSuccess s = op();
  while (s.IsFailure() && s.Code() == kQNSqnRunning) s = op();
  return s;
}

struct Packet {
  std::vector<int32_t> ints[5];
  std::vector<double> reals[3];
  std::vector<char> texts[2];
  std::vector<int32_t> ind[10];
  Packet() {
    for (auto& v : ints) v.resize(kPacket);
    for (auto& v : reals) v.resize(kPacket);
    for (auto& v : texts) v.resize(kPacket * 17);
    for (auto& v : ind) v.resize(kPacket);
  }
  bool Bind(QNSqnCursor* c) {
    bool ok = true;
    for (int i = 0; i < 5; ++i) ok &= c->BindColumn(i + 1, kQNBindLong, ints[i].data(), 4, ind[i].data()).IsSuccess();
    for (int i = 0; i < 3; ++i) ok &= c->BindColumn(i + 6, kQNBindDouble, reals[i].data(), 8, ind[i + 5].data()).IsSuccess();
    for (int i = 0; i < 2; ++i) ok &= c->BindColumn(i + 9, kQNBindText, texts[i].data(), 17, ind[i + 8].data()).IsSuccess();
    return ok;
  }
};

void Fetch(benchmark::State& state, const std::string& extra) {
  const auto pg = PgParameters();
  if (pg.empty()) {
    state.SkipWithError("QN_PG_CONNECT is not set");
    return;
  }
  ConfigureOdbc();
  const std::string connect = "Driver={QNBenchPostgreSQL};Servername=" + Value(pg, "host", "localhost") +
                              ";Port=" + Value(pg, "port", "5432") + ";Database=" + Value(pg, "dbname", "qn_test") +
                              extra;
  QNSqnService service;
  QNSqnNetwork* n = nullptr;
  QNSqnConnection* c = nullptr;
  QNSqnCursor* k = nullptr;
  (void)service.OpenNetwork("ODBC", n);
  (void)service.OpenConnection(c, connect, n);
  c->SetLogin(Value(pg, "user", "") + "/" + Value(pg, "password", ""));
  (void)c->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket));
  if (c->Connect().IsFailure() || service.OpenCursor(k, c).IsFailure()) {
    state.SkipWithError("cannot connect");
    return;
  }
  Packet p;
  int64_t total = 0, growth = 0;
  for (auto _ : state) {
    const int64_t before = ResidentBytes();
    if (Poll([&] { return k->ExecuteDirect(kQuery); }).IsFailure() || !p.Bind(k)) {
      state.SkipWithError("cannot run the query");
      break;
    }
    int32_t rows = 0;
    while (Poll([&] { return k->Fetch(rows); }).IsSuccess()) {
      total += rows;
      growth = std::max(growth, ResidentBytes() - before);
    }
  }
  state.SetItemsProcessed(total);
  state.counters["rss_growth_MiB"] = static_cast<double>(growth) / kMiB;
  (void)k->Close();
  (void)service.CloseCursor(k);
  (void)c->Disconnect();
  (void)service.CloseConnection(c);
  (void)service.CloseNetwork(n);
}

void OdbcPostgresStreamed(benchmark::State& state) { Fetch(state, ""); }
void OdbcPostgresHeld(benchmark::State& state) { Fetch(state, ";UseDeclareFetch=0"); }
// Groups of ten packets: fewer round trips for ten times the driver's memory.
void OdbcPostgresStreamedTenPackets(benchmark::State& state) { Fetch(state, ";Fetch=" + std::to_string(10 * kPacket)); }

BENCHMARK(OdbcPostgresStreamed)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OdbcPostgresStreamedTenPackets)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OdbcPostgresHeld)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
