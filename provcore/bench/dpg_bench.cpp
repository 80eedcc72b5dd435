// "DPG" of a resource with 1000 columns: Save and Load into an in-memory
// document, beside the columns' own stored form written and read alone (what
// the stream costs beyond its columns). Run by hand:
//   provcore_dpg_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "fieldset/dpcolumn.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "provcore/resource_impl.h"
#include "vaultlib/vault.h"

namespace {

constexpr int kColumns = 1000;

// Appends to whatever the resource already holds, so each caller passes a newly made one to end up
// with exactly kColumns columns. For i = 7 the column is named "Column7", its local name is
// "Q1.Column7", and its number and object id are both 7.
void FillColumns(QNDPResourceImpl& resource) {
  (void)resource.SetName("#DP#1");
  for (int i = 0; i < kColumns; ++i) {
    auto column = std::make_unique<QNDPColumn>();
    const std::string name = "Column" + std::to_string(i);
    (void)column->SetTableName("Q1");
    (void)column->SetLocalName("Q1." + name);
    (void)column->SetName(name);
    (void)column->SetSecondName(name);
    (void)column->SetNumber(i);
    column->SetObjectId(i);
    resource.Columns().push_back(std::move(column));
  }
}

void BM_DpgSave(benchmark::State& state) {
  std::unique_ptr<QNVaultDocument> document;
  if (QNVaultDocument::CreateNew(document).IsFailure()) return state.SkipWithError("no document");
  QNDPResourceImpl resource;
  FillColumns(resource);
  // Document and resource are built once, outside the timing; from the second iteration on, each
  // save goes to a root that already holds the previous one.
  for (auto _ : state) {
    if (resource.Save(document->Root().get()).IsFailure()) return state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_DpgSave);

void BM_DpgLoad(benchmark::State& state) {
  std::unique_ptr<QNVaultDocument> document;
  if (QNVaultDocument::CreateNew(document).IsFailure()) return state.SkipWithError("no document");
  {
    // The block ends the filled resource's life before timing starts, so the loads below work from
    // the document alone.
    QNDPResourceImpl resource;
    FillColumns(resource);
    if (resource.Save(document->Root().get()).IsFailure()) return state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    // A fresh resource per iteration keeps columns from an earlier load out of this one; its
    // construction and destruction are timed too.
    QNDPResourceImpl loaded;
    if (loaded.Load(document->Root().get()).IsFailure()) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.Columns().size());
  }
  state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_DpgLoad);

// Reference: the 1000 columns alone, written to and read from memory.
void BM_ColumnsAloneRoundTrip(benchmark::State& state) {
  QNDPResourceImpl resource;
  FillColumns(resource);
  for (auto _ : state) {
    QNMemoryStream bytes;
    {
      QNArchive out(bytes, QNArchive::Direction::Store);
      for (const auto& column : resource.Columns()) (void)column->Save(out);
    }
    // Reading has to start at the first column, while writing left the position behind the last.
    bytes.Rewind();
    QNArchive in(bytes, QNArchive::Direction::Load);
    // Only columns were written above, without a header or a count, so the format is set by hand
    // and the loop below relies on kColumns.
    in.SetCurrentHeader(QNFormatHeader{"V2.0", "provcore Format V2.0", 2.0});
    for (int i = 0; i < kColumns; ++i) {
      QNDPColumn column;
      (void)column.Restore(in);
      benchmark::DoNotOptimize(column);
    }
  }
  state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_ColumnsAloneRoundTrip);

}  // namespace

BENCHMARK_MAIN();
