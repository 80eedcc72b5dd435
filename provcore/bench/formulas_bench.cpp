// Column building of 1000 columns (fresh, matched again by name, matched by
// universe object identity) and hierarchy detection over 1M rows and six
// candidate columns, beside the local database computing the same distinct
// counts by itself: the difference is what the detection adds.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "column_build.h"
#include "detection.h"
#include "fetchcore/dataaccessbase.h"
#include "ldb_store/document.h"
#include "projections.h"

namespace {

// A set-up step or a measured call that fails would measure nothing, so every
// failure stops its benchmark with SkipWithError.

class ListedAccess : public QNDataAccessBase {
 public:
  ListedAccess(QNLDBOwner* owner, const char* result) {
    (void)SetOwner(owner);
    GetResultNames()->Append(result);
    SetResultCount(1);
  }
};

bool DefineWide(QNLDBDocument& doc, const char* name, int columns) {
  std::vector<QNDAColumn> described(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    described[static_cast<size_t>(c)].name = QNString::Format("%s.COLUMN_%d", name, c);
    described[static_cast<size_t>(c)].type = c % 3 == 0 ? kQNLSColNumber : kQNLSColText;
  }
  QNDAResultInfo info;
  info.resultName = name;
  info.columnCount = columns;
  info.columns = described.data();
  return doc.DefineResult(info).IsSuccess();
}

enum class Rebuild { Fresh, ByName, ByIdentity };

void RunBuildColumns(benchmark::State& state, Rebuild kind) {
  const int columns = static_cast<int>(state.range(0));
  QNLDBDocument doc;
  if (!DefineWide(doc, "Q#1", columns)) {
    state.SkipWithError("the result could not be defined");
    return;
  }
  ListedAccess access(&doc, "Q#1");
  QNStringList identities;
  for (int c = 0; c < columns; ++c) identities.Append(QNString::FromLong(1000 + c));
  identities.Append("");
  const QNDPColumnSource source{&access, kind == Rebuild::ByIdentity ? &identities : nullptr, "#DP#1"};
  QNDPColumnList list;
  QNDPUsedColumns used;
  if (QNDPBuildColumns(source, 0, list, used).IsFailure()) {
    state.SkipWithError("the first build failed");
    return;
  }
  // The identities of a universe: the old columns carry them, in reverse so
  // that every lookup walks the list.
  for (size_t i = 0; i < list.size(); ++i) list[i]->SetObjectId(static_cast<int32_t>(1000 + list.size() - 1 - i));
  for (size_t i = 0; i < list.size(); ++i)
    if (kind == Rebuild::ByIdentity) list[i]->SetObjectId(static_cast<int32_t>(1000 + i));
  for (auto _ : state) {
    if (kind == Rebuild::Fresh) list.clear();
    if (QNDPBuildColumns(source, 0, list, used).IsFailure() || list.size() != static_cast<size_t>(columns)) {
      state.SkipWithError("a build failed");
      return;
    }
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["columns/s"] =
      benchmark::Counter(static_cast<double>(columns) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BuildColumnsFresh(benchmark::State& state) { RunBuildColumns(state, Rebuild::Fresh); }
void BM_BuildColumnsMatchByName(benchmark::State& state) { RunBuildColumns(state, Rebuild::ByName); }
void BM_BuildColumnsMatchByIdentity(benchmark::State& state) { RunBuildColumns(state, Rebuild::ByIdentity); }
BENCHMARK(BM_BuildColumnsFresh)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildColumnsMatchByName)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildColumnsMatchByIdentity)->Arg(1000)->Unit(benchmark::kMillisecond);

// Six integer columns over `rows` rows: two hierarchies of three levels
// (10000 / 500 / 20 and 2000 / 50 / 5 distinct values).
constexpr int kCandidates = 6;
const int32_t kLevels[kCandidates] = {10000, 500, 20, 2000, 50, 5};

bool DefineHierarchies(QNLDBDocument& doc, size_t rows) {
  std::vector<QNDAColumn> described(kCandidates);
  for (int c = 0; c < kCandidates; ++c) {
    described[static_cast<size_t>(c)].name = QNString::Format("H.L%d", c);
    described[static_cast<size_t>(c)].type = kQNLSColInteger;
    described[static_cast<size_t>(c)].kind = kQNDAColumnPlain;
  }
  QNDAResultInfo info;
  info.resultName = "H";
  info.columnCount = kCandidates;
  info.columns = described.data();
  if (doc.DefineResult(info).IsFailure() || !info.result) return false;
  constexpr uint32_t kPacket = 10000;
  std::vector<std::vector<int32_t>> values(kCandidates, std::vector<int32_t>(kPacket));
  std::vector<int32_t> indicators(kPacket, 0);
  std::vector<QNLSPacketColumn> packet(kCandidates);
  for (size_t first = 0; first < rows; first += kPacket) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kPacket, rows - first));
    for (uint32_t r = 0; r < n; ++r) {
      const int32_t row = static_cast<int32_t>(first + r);
      // Each level is the finest level divided down, so every coarser level
      // is a function of the finer one; the second hierarchy's finest level
      // is scattered by a multiplicative hash, unrelated to the first's.
      const int32_t finest[2] = {row % kLevels[0],
                                 static_cast<int32_t>((static_cast<uint32_t>(row) * 2654435761u >> 8) %
                                                      static_cast<uint32_t>(kLevels[3]))};
      for (int h = 0; h < 2; ++h)
        for (int l = 0; l < 3; ++l)
          values[static_cast<size_t>(h * 3 + l)][r] = finest[h] / (kLevels[h * 3] / kLevels[h * 3 + l]);
    }
    for (int c = 0; c < kCandidates; ++c)
      packet[static_cast<size_t>(c)] = {values[static_cast<size_t>(c)].data(), indicators.data(), 4,
                                        kQNLSStoredInt32, QNLSPacketForm::Stored};
    if (info.result->StorePacket(packet, n).IsFailure()) return false;
  }
  return true;
}

QNDPColumnList HierarchyColumns() {
  QNDPColumnList columns;
  for (int c = 0; c < kCandidates; ++c) {
    auto column = std::make_unique<QNDPColumn>();
    (void)column->SetTableName("H");
    (void)column->SetLocalName(QNString::Format("H.L%d", c).view());
    (void)column->SetName(QNString::Format("L%d", c).view());
    columns.push_back(std::move(column));
  }
  return columns;
}

void BM_DetectHierarchies(benchmark::State& state) {
  QNLDBDocument doc;
  if (!DefineHierarchies(doc, static_cast<size_t>(state.range(0)))) {
    state.SkipWithError("the result could not be filled");
    return;
  }
  for (auto _ : state) {
    QNDPColumnList columns = HierarchyColumns();
    _QNUserDimensionAccessor dimensions;
    if (QNDPDetectHierarchies(doc, columns, dimensions).IsFailure() || dimensions.GetCount() != 2) {
      state.SkipWithError("the detection did not find the two hierarchies");
      return;
    }
  }
}
BENCHMARK(BM_DetectHierarchies)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same 6 single and 15 pair counts, each a temporary
// variable committed by the local database, without the detection.
void BM_DistinctCountsAlone(benchmark::State& state) {
  QNLDBDocument doc;
  if (!DefineHierarchies(doc, static_cast<size_t>(state.range(0)))) {
    state.SkipWithError("the result could not be filled");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kCandidates; ++i)
      for (int j = i; j < kCandidates; ++j) {
        QNString text = QNString::Format("PROJECTION(H,H/H.L%d", i);
        if (j != i) text += QNString::Format(",H/H.L%d", j).view();
        text += ')';
        QNDPVariableSpec spec("__countDistinct");
        spec.persistent = 0;
        QNLDBTable* v = nullptr;
        QNLDBAttribute* a = nullptr;
        if (doc.CreateVariable(spec, v).IsFailure() || v->GetAttribute("projection", a, 1).IsFailure() ||
            a->SetText(text).IsFailure() || v->CommitAttribute("projection").IsFailure()) {
          state.SkipWithError("a count failed");
          return;
        }
        benchmark::DoNotOptimize(v->GetRowCount());
        (void)doc.Release(v);
      }
  }
}
BENCHMARK(BM_DistinctCountsAlone)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
