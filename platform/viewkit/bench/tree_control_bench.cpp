// Tree control fills: rebuilding a tree of about 20,000 nodes the way the
// class-and-object lists do (classes appended, objects as last children,
// details under their dimension found by data, three images, data and style
// per node), with and without an observer standing in for a view.
#include <benchmark/benchmark.h>

#include "viewkit/tree_control.h"

namespace {

constexpr int kClasses = 200;
constexpr int kObjectsPerClass = 99;  // with the classes, 20,000 nodes
constexpr int kDetailEvery = 3;       // every third object is a detail

class CountingView : public QNTreeObserver {
 public:
  void DidInsert(int node) override { last_ = node; ++inserts_; }
  void Changed(int node, uint32_t what) override { last_ = node + static_cast<int>(what); }
  [[nodiscard]] int Inserts() const { return inserts_; }

 private:
  int inserts_ = 0;
  int last_ = 0;
};

void Fill(QNTreeControl& tree) {
  tree.SuspendRedraw();
  tree.DeleteAll();
  int previous = -1;
  QNTreeData item = 1;
  for (int c = 0; c < kClasses; ++c) {
    const int cls = tree.InsertAfter(previous, "Class");
    tree.SetImage(cls, kQNTreeImageSelected, 2);
    tree.SetImage(cls, kQNTreeImageExpanded, 3);
    tree.SetImage(cls, kQNTreeImageNormal, 2);
    tree.SetData(cls, item++);
    QNTreeData dimension = 0;
    for (int o = 0; o < kObjectsPerClass; ++o) {
      const bool detail = dimension != 0 && o % kDetailEvery == kDetailEvery - 1;
      const int parent = detail ? tree.FindData(dimension) : cls;
      const int node = tree.InsertLast(parent, "Object name");
      tree.SetImage(node, kQNTreeImageSelected, detail ? 5 : 4);
      tree.SetImage(node, kQNTreeImageExpanded, detail ? 5 : 4);
      tree.SetImage(node, kQNTreeImageNormal, detail ? 5 : 4);
      tree.SetData(node, item);
      tree.SetStyle(node, 0);
      if (!detail) dimension = item;
      ++item;
    }
    previous = cls;
  }
  tree.Select(0);
  tree.ResumeRedraw();
}

void BM_TreeFill(benchmark::State& state) {
  QNTreeControl tree;
  for (auto _ : state) {
    Fill(tree);
    benchmark::DoNotOptimize(tree.Count());
  }
  state.SetItemsProcessed(state.iterations() * tree.Count());
}
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);

void BM_TreeFillObserved(benchmark::State& state) {
  QNTreeControl tree;
  CountingView view;
  tree.AddObserver(&view);
  for (auto _ : state) {
    Fill(tree);
    benchmark::DoNotOptimize(view.Inserts());
  }
  state.SetItemsProcessed(state.iterations() * tree.Count());
  tree.RemoveObserver(&view);
}
BENCHMARK(BM_TreeFillObserved)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
