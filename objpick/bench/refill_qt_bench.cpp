// Refill of the class-and-object tree shown in a Qt tree view, drawn
// offscreen: the view's item model follows every fill through the tree
// control's observer, and the events the fill posts are handled before the
// next one starts.
#include <benchmark/benchmark.h>

#include <memory>

#include "generated_universe.h"
#include "objpick/cls_obj_tree_list.h"
#include "picker_logic.h"
#include "qtview/offscreen.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

void RefillThroughQt(benchmark::State& state) {
  (void)QNOffscreenSession();
  PickerLogic logic(GeneratedUniverse(), false);
  QNOffscreenDialog window(logic);
  if (!window.IsOpen() || !logic.list) {
    state.SkipWithError("the picker did not open");
    return;
  }
  logic.list->DisplayMode() = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    logic.list->Refill(-1);
    QNUI::PumpEvents();
    benchmark::DoNotOptimize(window.TreeNodeCount(kPickerTree));
  }
  state.counters["nodes"] = logic.list->Tree()->Count();
}

BENCHMARK(RefillThroughQt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
