// The conditions pane over a request of a thousand conditions on the sample
// universe: the pane rebuilt from the tree and laid out (what showing a
// request's conditions costs), and the layout alone (what every edit of an
// operand costs). The deep tree is the shape users build: an AND of groups
// of four alternatives, on character, number and date objects. The wide tree
// is one AND of a thousand conditions, where the walk from each condition to
// its next sibling must not cost a scan of all the siblings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "qpan/condition_pane.h"
#include "qpan/dataprovider.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "queryjson/query_reader.h"
#include "switchboard/busclient.h"
#include "universe/universe_dictionary.h"
#include "universe_json/file_universe.h"
#include "utilkit/batchmode.h"
#include "viewkit/dialog.h"

namespace {

constexpr int kConditions = 1000;
constexpr int kGroup = 4;

class GrantingOwner : public QNBusClient {
 public:
  int IsRightGranted(int32_t /*code*/) override { return 1; }
};

// One condition on `objectId` with one constant.
void FillLeaf(_QNReqConditionElement* leaf, int32_t objectId, int32_t op, const QNString& value) {
  _QNReqCondition* condition = leaf ? leaf->Condition() : nullptr;
  if (!condition) return;
  condition->SetObjectId(objectId, 0);
  condition->SetOperatorRaw(op);
  const int at = condition->AddOperand(kQNOperandConstant);
  condition->SetOperandValues(QNStringList{value}, at);
}

// The panel open on its window over a request of kConditions conditions.
struct Setup {
  enum class Shape { Grouped, Wide };

  GrantingOwner owner;
  std::unique_ptr<QNFileUniverse> universe;
  std::unique_ptr<QNQpanDataProvider> provider;
  std::unique_ptr<QNDialogState> state;
  std::unique_ptr<QNQueryPanel> panel;
  bool ok = false;

  explicit Setup(Shape shape) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qpan-condition-pane-bench";
    std::filesystem::create_directories(dir);
    setenv("QN_CONFIG_DIR", dir.c_str(), 1);
    QNBatchMode::Set(false);
    QNString error;
    if (QNFileUniverse::FromFile(QN_RETAIL_UNIVERSE, {}, universe, error).IsFailure()) return;
    std::unique_ptr<_QNQuery> query;
    std::string readError;
    const char* json = R"({"name": "Bench", "requests": [{"results": [{"class": "Geography", "object": "Country"}]}]})";
    if (QNReadQueryJson(json, *universe, query, readError).IsFailure()) return;
    QNUniverseDictionary* dictionary = universe->GetDictionary();
    const int32_t country = dictionary->FindObjectId("Geography", "Country");
    const int32_t revenue = dictionary->FindObjectId("Sales Measures", "Revenue");
    const int32_t orderDate = dictionary->FindObjectId("Orders", "Order Date");
    _QNReqConditionElement* root = query->RequestAt(0)->ConditionPart()->RootElement();
    if (shape == Shape::Wide) {
      for (int n = 0; n < kConditions; ++n)
        FillLeaf(static_cast<_QNReqConditionElement*>(root->AddNewChild()), revenue, kQNOpStrictSup,
                 QNString(std::to_string(n) + ".5"));
    }
    for (int made = 0; shape == Shape::Grouped && made < kConditions; made += kGroup) {
      // Two leaves grouped into an OR node of their own, then two more.
      for (int i = 0; i < 2; ++i) root->AddNewChild();
      auto* group = static_cast<_QNReqConditionElement*>(root->AddSubLevel(root->GetChildCount() - 2, 1));
      if (!group) return;
      for (int i = 2; i < kGroup; ++i) group->AddNewChild();
      for (int i = 0; i < kGroup; ++i) {
        const int n = made + i;
        auto* leaf = group->Child(i);
        if (i == 0) FillLeaf(leaf, country, kQNOpEqual, QNString("Country " + std::to_string(n)));
        if (i == 1) FillLeaf(leaf, revenue, kQNOpStrictSup, QNString(std::to_string(n) + ".5"));
        if (i >= 2) FillLeaf(leaf, orderDate, kQNOpEqual, QNString("2024-01-" + std::to_string(10 + i)));
      }
    }
    provider = std::make_unique<QNQpanDataProvider>(&owner);
    provider->SetKind(1);
    provider->SetQuery(std::move(query));
    panel = std::make_unique<QNQueryPanel>(provider.get(), kQNPanelPrefix, kQNPanelTitle, kQNPanelModeDefault,
                                           nullptr, std::nullopt);
    state = std::make_unique<QNDialogState>();
    if (!panel->GetEditorPane() || !panel->OpenWindow(*state, panel->GetEditorPane())) return;
    panel->GetConditionPane()->SetClientSize({1200, 800});
    ok = panel->RefreshConditionPane(0) == 1;
  }
  ~Setup() {
    if (panel) panel->CloseWindow();
  }
};

Setup& Shared(Setup::Shape shape) {
  static Setup grouped(Setup::Shape::Grouped);
  static Setup wide(Setup::Shape::Wide);
  return shape == Setup::Shape::Wide ? wide : grouped;
}

void RefreshConditionPane(benchmark::State& state, Setup::Shape shape) {
  Setup& setup = Shared(shape);
  if (!setup.ok) {
    state.SkipWithError("the panel did not open on the sample universe");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(setup.panel->RefreshConditionPane(0));
  state.counters["items"] = static_cast<double>(setup.panel->GetConditionPane()->Layout()->Count());
}
void BM_RefreshConditionPane(benchmark::State& state) { RefreshConditionPane(state, Setup::Shape::Grouped); }
BENCHMARK(BM_RefreshConditionPane)->Unit(benchmark::kMillisecond);

void BM_RefreshConditionPaneWide(benchmark::State& state) { RefreshConditionPane(state, Setup::Shape::Wide); }
BENCHMARK(BM_RefreshConditionPaneWide)->Unit(benchmark::kMillisecond);

void ArrangeConditionPane(benchmark::State& state, Setup::Shape shape) {
  Setup& setup = Shared(shape);
  if (!setup.ok) {
    state.SkipWithError("the panel did not open on the sample universe");
    return;
  }
  QNConditionPane& pane = *setup.panel->GetConditionPane();
  for (auto _ : state) pane.Arrange();
  state.counters["items"] = static_cast<double>(pane.Layout()->Count());
}
void BM_ArrangeConditionPane(benchmark::State& state) { ArrangeConditionPane(state, Setup::Shape::Grouped); }
BENCHMARK(BM_ArrangeConditionPane)->Unit(benchmark::kMillisecond);

void BM_ArrangeConditionPaneWide(benchmark::State& state) { ArrangeConditionPane(state, Setup::Shape::Wide); }
BENCHMARK(BM_ArrangeConditionPaneWide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
