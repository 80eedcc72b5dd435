// Generation time of long combinations: N requests of one query combined by
// UNION, merged into one statement with the universe's set-operator texts;
// and the same combination kept as a tree (no set-operator texts), whose
// "SQL_Tree" form is written and read back. The cost should grow about
// linearly with N.
#include <benchmark/benchmark.h>

#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/builder.h"

namespace {

// Both variants share tables, join and objects, and differ only in the three set-operator texts.
// Callers check the result for null before building a query on it.
std::unique_ptr<QNFileUniverse> ShopUniverse(bool setOperators) {
  QNUniverseBuilder b("shop");
  b.Table(1, "CUSTOMERS", 5).Table(2, "CITIES", 3).Class(100, "Shop").StandardOperators();
  b.Join(10, 1, 2, "@T(CUSTOMERS).CITY_ID = @T(CITIES).CITY_ID");
  b.Object({.id = 200, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
  b.Object({.id = 201, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
  if (!setOperators) b.Parameter("UNION", "").Parameter("INTERSECT", "").Parameter("MINUS", "");
  return b.Build();
}

// Objects 200 and 201 alternate, so neighbouring requests select from different tables but each
// has one column. With three requests the objects are 200, 201, 200, and the second and third
// carry UNION; the first has nothing before it to combine with.
void FillCombination(_QNQuery& query, int requests) {
  for (int i = 0; i < requests; ++i) {
    QNRequest* request = query.AddRequest();
    if (i > 0) request->SetCombineOperator(kQNCombineUnion);
    request->GetResultPart()->AddObject(i % 2 == 0 ? 200 : 201, 0);
  }
}

void BM_GenerateCombinedRequests(benchmark::State& state) {
  auto universe = ShopUniverse(true);
  if (!universe) {
    state.SkipWithError("universe did not build");
    return;
  }
  _QNQuery query("bench", universe.get());
  FillCombination(query, static_cast<int>(state.range(0)));
  // The universe and query are built once outside the timed loop, while each pass gets a fresh
  // generator, so no tree is carried over from the pass before.
  for (auto _ : state) {
    _QNSqlGenerator generator(&query);
    if (generator.Generate(nullptr, nullptr) != 1) {
      state.SkipWithError("generation failed");
      return;
    }
    benchmark::DoNotOptimize(generator.GetSelectTree());
  }
  state.SetComplexityN(state.range(0));
}
// The second size is ten times the first, so linear cost shows as about ten times the time and
// quadratic cost as about a hundred.
BENCHMARK(BM_GenerateCombinedRequests)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GenerateAndStoreCombinedTree(benchmark::State& state) {
  auto universe = ShopUniverse(false);
  if (!universe) {
    state.SkipWithError("universe did not build");
    return;
  }
  _QNQuery query("bench", universe.get());
  FillCombination(query, static_cast<int>(state.range(0)));
  // Each pass times the whole round trip: generating, saving to memory and loading again.
  for (auto _ : state) {
    _QNSqlGenerator generator(&query);
    if (generator.Generate(nullptr, nullptr) != 1) {
      state.SkipWithError("generation failed");
      return;
    }
    QNMemoryStream stream;
    QNArchive out(stream, QNArchive::Direction::Store);
    if (!generator.Save(out)) {
      state.SkipWithError("save failed");
      return;
    }
    QNMemoryStream in(stream.Bytes());
    QNArchive reader(in, QNArchive::Direction::Load);
    // This generator is given the universe but not the query, so its tree comes from the archive.
    _QNSqlGenerator loaded(universe.get());
    if (!loaded.Load(reader)) {
      state.SkipWithError("load failed");
      return;
    }
    benchmark::DoNotOptimize(loaded.GetSelectTree());
  }
}
BENCHMARK(BM_GenerateAndStoreCombinedTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
