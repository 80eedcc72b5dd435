// Refill of the class-and-object tree over a generated universe: 20,000
// objects in 200 classes (a quarter of them sub-classes), each class with a
// dimension and its details, some measures and a predefined condition.
// Measured with every hook showing everything, and with a list that filters
// (each class then also asks for its sub-classes' objects).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "objpick/cls_obj_tree_list.h"
#include "universe_json/builder.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kClasses = 200;
constexpr int kObjectsPerClass = 100;
constexpr int kTreeId = 1001;

std::unique_ptr<QNFileUniverse> GeneratedUniverse() {
  QNUniverseBuilder b("generated");
  b.StandardOperators().Table(1, "T");
  std::vector<std::string> names;
  names.reserve(kClasses * (kObjectsPerClass + 2));
  auto name = [&names](std::string text) -> std::string_view { return names.emplace_back(std::move(text)); };
  for (int c = 0; c < kClasses; ++c) {
    const int32_t classId = c + 1;
    // Every fourth class sits under the class before it.
    const int32_t parent = c % 4 == 3 ? classId - 1 : 0;
    b.Class(classId, name("Class " + std::to_string(classId)), parent);
    for (int o = 0; o < kObjectsPerClass; ++o) {
      const int32_t id = 100000 + c * kObjectsPerClass + o;
      // Per ten objects: a dimension, six of its details, three measures.
      const int slot = o % 10;
      const int32_t qualification = slot == 0 ? kQNDimension : slot < 7 ? kQNDetail : kQNMeasure;
      b.Object({.id = id, .name = name("Object " + std::to_string(id)), .classId = classId, .select = "@T(T).C",
                .dataType = qualification == kQNMeasure ? 1 : 2, .qualification = qualification,
                .dimension = qualification == kQNDetail ? id - slot : 0});
    }
    b.Condition(900000 + classId, name("Condition " + std::to_string(classId)), classId, "@T(T).C = 1");
  }
  return b.Build();
}

QNFileUniverse& Universe() {
  static std::unique_ptr<QNFileUniverse> universe = GeneratedUniverse();
  return *universe;
}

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
  QNFileUniverse& universe = Universe();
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
