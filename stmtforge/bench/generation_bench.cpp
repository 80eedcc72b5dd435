// Generation time of the join resolution and the FROM and join-condition
// writers: a 4-table select on the sample universe, and a 25-table select
// on a generated universe of 1000 tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/builder.h"

namespace {

std::unique_ptr<QNFileUniverse> SampleUniverse() {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  if (!QNFileUniverse::FromFile(QN_SAMPLES_DIR "/retail.json", {}, universe, error)) return nullptr;
  return universe;
}

// A tree of 1000 tables (table i joined to table i / 4 + 1), every tenth
// join outer: the loop test runs its searches over the whole graph.
std::unique_ptr<QNFileUniverse> LargeUniverse() {
  QNUniverseBuilder b("large");
  b.Class(1, "Things").StandardOperators().Parameter("OUTERJOINS_GENERATION", "DB2");
  for (int i = 1; i <= 1000; ++i) b.Table(i, "T" + std::to_string(i), i % 7);
  int id = 1;
  for (int i = 2; i <= 1000; ++i) {
    const std::string sql = "@T(T" + std::to_string(i) + ").p = @T(T" + std::to_string(i / 4 + 1) + ").k";
    if (i / 4 + 1 != i) b.Join(id++, i, i / 4 + 1, sql, i % 10 == 0 ? 2 : 0);
  }
  return b.Build();
}

void RunSelect(_QNSqlGenerator& generator, QNUniverse* universe, const QNIntList& needed,
               QNUniverseContext* context) {
  _QNGenSelect select(0, universe, 0);
  select.NeededTables() = needed;
  select.TableSet() = needed;
  if (context != nullptr) select.SetContext(context, 1);
  generator.ResolveLeafContext(select);
  generator.ResolveJoins(select);
  generator.GenerateFrom(select);
  generator.GenerateJoinConditions(select);
  benchmark::DoNotOptimize(select.From());
}

void BM_FourTablesSample(benchmark::State& state) {
  auto universe = SampleUniverse();
  if (!universe) {
    state.SkipWithError("samples/retail.json did not load");
    return;
  }
  QNUniverseContext* sales = universe->GetContexts()->GetContext(1);
  const QNIntList needed{4, 13, 14, 11};  // customers, orders, order lines, products
  for (auto _ : state) {
    _QNSqlGenerator generator(universe.get());
    generator.BuildJoinGraph();
    RunSelect(generator, universe.get(), needed, sales);
  }
}
BENCHMARK(BM_FourTablesSample)->Unit(benchmark::kMicrosecond);

void BM_TwentyFiveTablesOfThousand(benchmark::State& state) {
  auto universe = LargeUniverse();
  if (!universe) {
    state.SkipWithError("generated universe did not build");
    return;
  }
  QNIntList needed;
  for (int i = 0; i < 25; ++i) needed.Append(1000 - 37 * i);
  for (auto _ : state) {
    _QNSqlGenerator generator(universe.get());
    generator.BuildJoinGraph();
    RunSelect(generator, universe.get(), needed, nullptr);
  }
}
BENCHMARK(BM_TwentyFiveTablesOfThousand)->Unit(benchmark::kMillisecond);

}  // namespace

// A whole generation of a request over four tables of the sample universe
// (customers, cities, orders, order lines): select tree, context, joins and
// every clause.
void BM_GenerateFourTableRequest(benchmark::State& state) {
  auto universe = SampleUniverse();
  if (!universe) {
    state.SkipWithError("samples/retail.json did not load");
    return;
  }
  _QNQuery query("bench", universe.get());
  QNRequest* request = query.AddRequest();
  for (int32_t id : {303, 201, 801}) request->GetResultPart()->AddObject(id, 0);  // city, customer, revenue
  request->GetSortPart()->AddSort(303, 0);
  for (auto _ : state) {
    _QNSqlGenerator generator(&query);
    generator.Generate(nullptr, nullptr);
    benchmark::DoNotOptimize(generator.GetSelectTree());
  }
}
BENCHMARK(BM_GenerateFourTableRequest)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
