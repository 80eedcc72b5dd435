// What a data provider's refresh costs beyond the fetch: 100k rows of a
// SQLite table fetched by the RDBMS data access into a local database, once
// bare (the data access alone, as qnhost run's road fetches) and once as a
// data provider's Refresh (limits, status reporter, history, column
// building and the save of the resource into its storage). Both keep their
// objects between iterations, so each iteration replaces the stored result
// as a refresh does. Run by hand:
//   provcore_refresh_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ldb_store/document.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/service.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/switchboard.h"
#include "testkit/scratch_files.h"
#include "utilkit/batchmode.h"
#include "vaultlib/vault.h"

namespace {

constexpr int kRows = 100000;
constexpr uint32_t kNoLimit = 0x7FFFFFFF;
constexpr const char* kSql = "SELECT ID, NAME, AMOUNT FROM ROWS100K";

// The SQLite file of 100k rows, made once per run.
const std::string& Database() {
  static const std::string path = [] {
    // A file of this process (benches may run side by side), removed when it ends.
    const std::filesystem::path file = QNScratchFile("provcore-refresh-bench", "rows.sqlite");
    std::FILE* empty = std::fopen(file.c_str(), "wb");  // the layer opens, never creates
    if (empty) std::fclose(empty);
    QNSqnService service;
    QNSqnNetwork* network = nullptr;
    QNSqnConnection* connection = nullptr;
    if (service.OpenNetwork("SQLite", network).IsSuccess() &&
        service.OpenConnection(connection, file.string(), network).IsSuccess() && connection->Connect().IsSuccess()) {
      (void)connection->ExecuteDirect("CREATE TABLE ROWS100K (ID INTEGER, NAME VARCHAR(40), AMOUNT DOUBLE)", 0);
      (void)connection->ExecuteDirect("INSERT INTO ROWS100K WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                      "FROM c WHERE x < " + std::to_string(kRows) +
                                          ") SELECT x, 'name ' || x, x * 0.25 FROM c",
                                      0);
      (void)connection->Disconnect();
    }
    if (connection) (void)service.CloseConnection(connection);
    if (network) (void)service.CloseNetwork(network);
    return file.string();
  }();
  return path;
}

QNSQLConnection Connection() {
  QNSQLConnection connection;
  connection.name = "bench";
  connection.rdbmsName = "SQLite";
  connection.networkLayer = "SQLite";
  connection.connectString = Database();
  return connection;
}

// The services both runs use: the middleware, and the agent libraries that
// answer the data-provider kernel's "DA" and "DP" messages, as in qnhost.
struct Services {
  Services() {
    registered = QNRegisterSqnService().IsSuccess();
    (void)QNSwitchboard::Instance().LoadAgentLibraries();  // once per process; the bus finds the rest by name
  }
  ~Services() {
    if (registered) QNUnregisterSqnService();
  }
  QNBatchModeScope batch{true};
  bool registered = false;
};

void BM_BareFetchIntoLdb(benchmark::State& state) {
  Services services;
  std::unique_ptr<QNVaultDocument> document;
  if (QNVaultDocument::CreateNew(document).IsFailure()) return state.SkipWithError("no document");
  QNLDBDocument database;
  database.SetStorage(document->Root().get());
  QNSQLDataAccessImpl access(nullptr, document->Root().get());
  (void)access.SetConnection(Connection());
  (void)access.SetSQL(kSql);
  (void)access.SetResultName("Bench", 0);
  (void)access.SetOwner(&database);
  for (auto _ : state) {
    if (access.Execute(kNoLimit, 0).IsFailure()) return state.SkipWithError("the fetch failed");
    uint32_t rows = 0;
    access.GetRowCount(rows);
    if (rows != kRows) return state.SkipWithError("not every row was fetched");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareFetchIntoLdb)->Unit(benchmark::kMillisecond);

void BM_ProviderRefresh(benchmark::State& state) {
  Services services;
  std::unique_ptr<QNVaultDocument> document;
  std::shared_ptr<QNStorage> storage;
  if (QNVaultDocument::CreateNew(document).IsFailure() ||
      document->Root()->CreateStorage("#DP#1", storage).IsFailure())
    return state.SkipWithError("no document");
  QNLDBDocument database;
  database.SetStorage(document->Root().get());
  {
    QNDataProviderImpl provider;
    auto* resource = new QNDPResourceImpl(&provider, storage.get());  // given back by the provider ("DP" code 2)
    (void)resource->SetName("#DP#1");
    resource->SetOwningProvider(&provider);
    provider.SetResource(resource);
    QNDataAccess* created = nullptr;
    std::shared_ptr<QNStorage> sub;
    if (provider.CreateDAOfType(created, storage.get(), sub, "RDBLINK").IsFailure())
      return state.SkipWithError("no data access");
    auto* access = dynamic_cast<QNSQLDataAccess*>(created);
    if (access == nullptr) return state.SkipWithError("not an RDBMS data access");
    (void)access->SetConnection(Connection());
    (void)access->SetSQL(kSql);
    if (provider.SaveDA(access, sub.get()).IsFailure()) return state.SkipWithError("the data access is not saved");
    for (auto _ : state) {
      if (provider.Refresh(&database).IsFailure()) return state.SkipWithError("the refresh failed");
      int32_t rows = 0;
      (void)provider.GetLastRefreshRows(rows);
      if (rows != kRows) return state.SkipWithError("not every row was fetched");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ProviderRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
