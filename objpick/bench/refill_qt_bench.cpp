// Refill of the class-and-object tree shown in a Qt tree view, drawn
// offscreen: the view's item model follows every fill through the tree
// control's observer, and the events the fill posts are handled before the
// next one starts.
#include <benchmark/benchmark.h>

#include <memory>

#include "generated_universe.h"
#include "objpick/cls_obj_tree_list.h"
#include "qtview/offscreen.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// objpick/templates.tsv: the picker and its tree.
constexpr int kPickerTemplate = 7101;
constexpr int kPickerTree = 7102;

class PickerLogic final : public QNDialogLogic {
 public:
  explicit PickerLogic(QNUniverse& universe) : universe_(universe) {}
  [[nodiscard]] QNString Title() const override { return "Objects"; }
  [[nodiscard]] int TemplateId() const override { return kPickerTemplate; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override {
    if (!state.Bind({kQNControlOK, kQNControlCancel, kPickerTree})) return false;
    list = std::make_unique<QNClsObjTreeList>(&state, &universe_);
    return list->CreateControl(kPickerTree, 1, 0) != 0;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }

  std::unique_ptr<QNClsObjTreeList> list;

 private:
  QNUniverse& universe_;
};

void RefillThroughQt(benchmark::State& state) {
  (void)QNOffscreenSession();
  PickerLogic logic(GeneratedUniverse());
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
