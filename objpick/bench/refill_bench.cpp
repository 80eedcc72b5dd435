// Refill of the class-and-object tree over a generated universe of 20,000
// objects (generated_universe.h), without a toolkit. Measured with every hook showing everything, and with a list that filters
// (each class then also asks for its sub-classes' objects).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "generated_universe.h"
#include "objpick/cls_obj_tree_list.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace {

// Filters without rejecting, so both lists show the same tree.
class FilteringList final : public QNClsObjTreeList {
 public:
  using QNClsObjTreeList::QNClsObjTreeList;
  int AcceptAllObjectClasses() override { return 0; }
  int AcceptAllConditionClasses() override { return 0; }
  int PrepareObjectFilter(int16_t&) override { return 0; }
  int AcceptObject(int32_t id) override { return id > 0; }
};

template <typename List>
void Refill(benchmark::State& state) {
  QNFileUniverse& universe = GeneratedUniverse();
  QNDialogState dialog;
  List list(&dialog, &universe);
  if (!list.CreateControl(kTreeId, 1, 0)) {
    state.SkipWithError("no tree control");
    return;
  }
  list.DisplayMode() = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    list.Refill(-1);
    benchmark::DoNotOptimize(list.Tree()->Count());
  }
  state.counters["nodes"] = list.Tree()->Count();
}

BENCHMARK_TEMPLATE(Refill, QNClsObjTreeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Refill, FilteringList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
