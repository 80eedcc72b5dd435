// Benchmarks of the query model's hot paths: copying, saving and loading a
// request with 1,000 conditions, the incompatible-object split of a request
// with 60 objects, and building the combination tree of 1,000 and 10,000
// requests.
#include <benchmark/benchmark.h>

#include "fake_universe.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/subreq_part.h"

namespace {

constexpr int kConditions = 1000;

std::unique_ptr<FakeUniverse> MakeUniverse() {
  auto u = std::make_unique<FakeUniverse>();
  for (int32_t id = 1; id <= 60; ++id) u->Object(id, "O" + std::to_string(id), id % 3 == 0 ? kQNMeasure : kQNDimension);
  return u;
}

// A request whose saved tree holds 1,000 conditions in nested AND/OR groups.
void FillConditions(_QNRequest& request) {
  _QNReqConditionPart& part = *request.ConditionPart();
  QNNodeId root = part.RootElement()->GetId();
  for (int i = 0; i < kConditions; ++i) {
    auto* leaf = static_cast<_QNReqConditionElement*>(part.AddNewChild(root));
    leaf->Condition()->SetObjectId(1 + i % 60, 0);
    leaf->Condition()->SetOperator(kQNOpBetween);
  }
  for (int i = 0; i + 1 < part.RootElement()->GetChildCount() && i < 200; ++i) part.AddSubLevel(root, i, 1);
  part.BuildWorkingTree();
  part.BuildConditionsFromItems();
}

void BM_CopyRequest(benchmark::State& state) {
  auto universe = MakeUniverse();
  _QNQuery query("Q", universe.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  FillConditions(*request);
  for (auto _ : state) {
    _QNRequest copy(*request);
    benchmark::DoNotOptimize(copy.ConditionPart()->GetConditionCount(kQNConditionsSaved));
  }
}
BENCHMARK(BM_CopyRequest)->Unit(benchmark::kMicrosecond);

void BM_SaveRequest(benchmark::State& state) {
  auto universe = MakeUniverse();
  _QNQuery query("Q", universe.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  FillConditions(*request);
  size_t bytes = 0;
  for (auto _ : state) {
    QNMemoryStream stream;
    QNArchive ar(stream, QNArchive::Direction::Store);
    benchmark::DoNotOptimize(request->Write(ar));
    bytes = stream.Bytes().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveRequest)->Unit(benchmark::kMicrosecond);

void BM_LoadRequest(benchmark::State& state) {
  auto universe = MakeUniverse();
  _QNQuery query("Q", universe.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  FillConditions(*request);
  QNMemoryStream saved;
  {
    QNArchive ar(saved, QNArchive::Direction::Store);
    if (request->Write(ar).IsFailure()) {
      state.SkipWithError("the request could not be written");
      return;
    }
  }
  for (auto _ : state) {
    _QNQuery target("Q", universe.get());
    auto* read = static_cast<_QNRequest*>(target.AddRequest());
    QNMemoryStream stream(saved.Bytes());
    QNArchive ar(stream, QNArchive::Direction::Load);
    benchmark::DoNotOptimize(read->Read(ar));
  }
}
BENCHMARK(BM_LoadRequest)->Unit(benchmark::kMicrosecond);

void BM_SplitSixtyObjects(benchmark::State& state) {
  auto universe = MakeUniverse();
  // The 20 measures are pairwise incompatible: 20 groups, each with the 40
  // dimensions as common result objects.
  for (int32_t a = 3; a <= 60; a += 3)
    for (int32_t b = a + 3; b <= 60; b += 3) universe->Incompatible(a, b);
  _QNQuery query("Q", universe.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  for (int32_t id = 1; id <= 60; ++id) request->ResultPart()->AddObject(id, 0);
  int copies = 0;
  for (auto _ : state) {
    _QNRequest analysed(*request);
    auto* part = static_cast<_QNReqSubReqPart*>(analysed.GetSubReqPart());
    copies = part ? part->GetSubRequestCount() : 0;
  }
  state.counters["copies"] = copies;
}
BENCHMARK(BM_SplitSixtyObjects)->Unit(benchmark::kMicrosecond);

// Requests combined by one operator at one level: the linker meets no
// looser operator to the right of any of them, its longest search.
void BM_InitRequestTreeChain(benchmark::State& state) {
  auto universe = MakeUniverse();
  _QNQuery query("Q", universe.get());
  for (int64_t i = 0; i < state.range(0); ++i) query.AddRequest();
  for (auto _ : state) benchmark::DoNotOptimize(query.InitRequestTree());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InitRequestTreeChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Requests with operators and bracket levels that vary, as a user builds them.
void BM_InitRequestTreeMixed(benchmark::State& state) {
  auto universe = MakeUniverse();
  _QNQuery query("Q", universe.get());
  constexpr int32_t kOperators[] = {kQNCombineUnion, kQNCombineIntersection, kQNCombineMinus};
  constexpr int kLevels = 5;
  for (int64_t i = 0; i < state.range(0); ++i) {
    QNRequest* request = query.AddRequest();
    if (i == 0) continue;
    request->SetCombineOperator(kOperators[i % 3]);
    request->SetLevel(static_cast<int16_t>((i * 7) % kLevels));
  }
  for (auto _ : state) benchmark::DoNotOptimize(query.InitRequestTree());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InitRequestTreeMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
