// Archive throughput: writing and reading runs of longs and short strings.
#include <benchmark/benchmark.h>

#include "groundlib/archive.h"

// Times a full round trip through an in-memory stream: each iteration stores n values, rewinds,
// then loads them back through a second archive. The storing archive lives in an inner scope, so
// it is gone before reading starts.
static void BM_WriteReadLongs(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    QNMemoryStream s;
    {
      QNArchive out(s, QNArchive::Direction::Store);
      for (int32_t i = 0; i < n; ++i) out.WriteLong(i);
    }
    s.Rewind();
    QNArchive in(s, QNArchive::Direction::Load);
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      int32_t v;
      in.ReadLong(v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Four bytes per long, counted once written and once read: 65536 longs give 524288 bytes per
  // iteration.
  state.SetBytesProcessed(state.iterations() * n * 4 * 2);
}
BENCHMARK(BM_WriteReadLongs)->Arg(1 << 16);

static void BM_WriteReadStrings(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const QNString text("Customer name");
  for (auto _ : state) {
    QNMemoryStream s;
    {
      QNArchive out(s, QNArchive::Direction::Store);
      for (int32_t i = 0; i < n; ++i) out.WriteString(text);
    }
    s.Rewind();
    QNArchive in(s, QNArchive::Direction::Load);
    QNString v;
    for (int32_t i = 0; i < n; ++i) in.ReadString(v);
    benchmark::DoNotOptimize(v);
  }
  // Counts strings, not bytes: 16384 written plus 16384 read make 32768 items per iteration.
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_WriteReadStrings)->Arg(1 << 14);

BENCHMARK_MAIN();
