// Scripted pane steps on a panel's window: clicks land where an item's
// parts are, a double-click is a click and then a double-click (on a sort
// mark when asked), a menu takes the script's next expectation, drops go
// through the container's drag with their keys, and every step the user
// could not have done fails with its reason and changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "panelbase/item_list.h"
#include "panelbase/panel.h"
#include "testkit/temp_dir.h"
#include "viewkit/popup_menu.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

constexpr int kResults = 101;
constexpr int kConditions = 102;
constexpr int kTreeControl = 1001;  // a control of the form's template
constexpr int kFormTemplate = 24112;
constexpr int kSelectionCommand = 4301;  // enabled while an item is selected
constexpr int kMenuDelete = 25205;

// An item with an operator part (1) and two operand parts (2, operands 0
// and 1), as a condition shows them.
class PartItem : public QNPanelItem {
 public:
  using QNPanelItem::QNPanelItem;
  bool PartPoint(int part, int operand, QNPoint& out) const override {
    const QNRect& r = Rect();
    if (part == 1 && operand == 0) {
      out = {r.left + 2, r.top + 2};
      return true;
    }
    if (part == 2 && (operand == 0 || operand == 1)) {
      out = {r.right - 3 - operand * 10, r.top + 2};
      return true;
    }
    return QNPanelItem::PartPoint(part, operand, out);
  }
};

class MenuPane : public QNPane {
 public:
  using QNPane::QNPane;
  std::vector<std::pair<int, int>> menus;  // {item hit, command chosen}
  bool OnContextMenu(QNPoint point) override {
    QNPopupMenu menu;
    menu.title = QNString("Condition");
    menu.Add(kMenuDelete, "Delete");
    const int item = Layout()->HitTest(point);
    menus.emplace_back(item, QNUI::PopupMenu(menu));
    return true;
  }
};

class RecordingContainer : public QNPaneContainer {
 public:
  struct Drop {
    QNDragDescriptor source;
    QNDragDescriptor target;
    bool copy;
    bool exchange;
  };
  std::vector<std::pair<QNPoint, QNDragDescriptor>> clicks;
  std::vector<QNDragDescriptor> doubleClicks;
  std::vector<Drop> drops;

  std::function<void()> onClick;  // what a click also does
  void OnItemClick(QNPoint point, const QNDragDescriptor& target) override {
    clicks.emplace_back(point, target);
    if (onClick) onClick();
  }
  void OnItemDoubleClick(const QNDragDescriptor& target) override { doubleClicks.push_back(target); }
  // Everything drops but a result item onto the conditions.
  int GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    return source.owner == kResults && target.owner == kConditions ? kQNDropNone : kQNDropMove;
  }
  bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    drops.push_back({source, target, CopyModifier(), ExchangeModifier()});
    return true;
  }
};

class TreeContent : public QNPanelViewContent {
 public:
  bool OnInitialUpdate(QNDialogState& state) override {
    state.AddControl(kTreeControl, QNControlKind::Tree);  // the form's first control becomes the tree
    QNTreeControl* tree = state.Models().Tree(kTreeControl);
    if (!tree) return false;
    tree->InsertLast(tree->InsertLast(-1, "Customer"), "Name");  // nodes 0 and 1
    return true;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
};

class FormView : public QNPanelView {
  QN_DECLARE_CLASS(FormView)

 public:
  [[nodiscard]] int FormTemplate() const override { return kFormTemplate; }
};
QN_IMPLEMENT_CLASS(FormView, QNPanelView::classRecord())

class StepsFrame : public C3PaneFrameWnd {
 public:
  explicit StepsFrame(const QNPaneContainer& container) : C3PaneFrameWnd("Query Panel", 6448) {
    Commands().Add(kSelectionCommand, [] {}, [&container] {
      return QNCommandStatus{container.SelectedItem() != nullptr, false};
    });
  }
};

// Results: an item list with sort marks, three draggable items, the middle
// one sorted ascending. Conditions: a menu pane of two items with parts.
class PaneSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir("panelbase-steps");
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
    auto results = std::make_unique<QNPane>(kResults, "Result Objects", 1);
    auto list = std::make_unique<QNItemList>(true, false, true);
    results->SetLayout(std::move(list));
    for (const char* label : {"Year", "Store", "Sales"}) {
      auto item = std::make_unique<QNPanelItem>(label, 7);
      item->SetFeature(kQNItemDraggable, true);
      results->Layout()->Add(std::move(item));
    }
    results_ = container_.AddPane(std::move(results));
    static_cast<QNItemList*>(results_->Layout())->SetSortMark(1, kQNSortAscending);
    results_->SetClientSize({400, 100});

    auto conditions = std::make_unique<MenuPane>(kConditions, "Conditions", 2);
    conditions_ = conditions.get();
    for (int i = 0; i < 2; ++i) {
      auto item = std::make_unique<PartItem>("Year between 1 and 2", 20 + i);
      item->SetRect({10, 10 + 40 * i, 210, 38 + 40 * i});
      conditions->Layout()->Add(std::move(item));
    }
    container_.AddPane(std::move(conditions));

    panel_.RegisterFrame(std::make_unique<StepsFrame>(container_));
    panel_.CreateView("FormView", {}, &content_);
    panel_.SetActivePaneSet(&container_);
  }
  void TearDown() override {
    panel_.CloseWindow();
    unsetenv("QN_CONFIG_DIR");
  }

  bool Run(const QNDialogStep& step) {
    error_ = QNString();
    return panel_.RunPaneStep(step, error_);
  }
  QNRect ItemRect(QNPane* pane, int index) const { return pane->Layout()->Item(index)->Rect(); }

  std::filesystem::path dir_;
  QNPanelBase panel_{"QN", "Query"};
  RecordingContainer container_;
  QNPane* results_ = nullptr;
  MenuPane* conditions_ = nullptr;
  TreeContent content_;
  QNDialogState state_;
  QNString error_;
};

using Step = QNDialogStep;
using Place = QNPanePlace;

TEST_F(PaneSteps, ClicksLandWhereTheItemsPartsAreAndRefreshTheCommands) {
  ASSERT_TRUE(panel_.OpenWindow(state_, &content_));
  EXPECT_FALSE(state_.IsEnabled(kSelectionCommand));
  const QNRect second = ItemRect(conditions_, 1);
  struct Case {
    const char* name;
    Place place;
    QNPoint point;
    int index;
  };
  const Case cases[] = {
      {"operator part", Place::Item(kConditions, 1, 1), {second.left + 2, second.top + 2}, 1},
      {"second operand", Place::Item(kConditions, 1, 2, 1), {second.right - 13, second.top + 2}, 1},
      {"the whole item", Place::Item(kConditions, 0), {110, 24}, 0},
      {"the empty area", Place::Item(kConditions, -1), {0, second.bottom}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container_.clicks.clear();
    ASSERT_TRUE(Run(Step::PaneClick(c.place))) << error_.c_str();
    ASSERT_EQ(container_.clicks.size(), 1u);
    EXPECT_EQ(container_.clicks[0].first, c.point);
    EXPECT_EQ(container_.clicks[0].second.owner, kConditions);
    EXPECT_EQ(container_.clicks[0].second.index, c.index);
  }
  EXPECT_EQ(container_.SelectedPane(), conditions_) << "the last item clicked stays selected";
  EXPECT_EQ(container_.SelectedIndex(), 0);
  EXPECT_TRUE(state_.IsEnabled(kSelectionCommand)) << "the commands follow the step";
}

TEST_F(PaneSteps, ADoubleClickIsAClickThenADoubleClickAndMayAimAtASortMark) {
  ASSERT_TRUE(panel_.OpenWindow(state_, &content_));
  ASSERT_TRUE(Run(Step::PaneDoubleClick(Place::SortMark(kResults, 1, kQNSortKindOrder)))) << error_.c_str();
  ASSERT_EQ(container_.clicks.size(), 1u);
  ASSERT_EQ(container_.doubleClicks.size(), 1u);
  EXPECT_EQ(container_.clicks[0].second.sortKind, kQNSortKindOrder);
  EXPECT_EQ(container_.doubleClicks[0].index, 1);
  EXPECT_EQ(container_.doubleClicks[0].sortKind, kQNSortKindOrder);

  ASSERT_TRUE(Run(Step::PaneDoubleClick(Place::Item(kResults, 1)))) << error_.c_str();
  ASSERT_EQ(container_.doubleClicks.size(), 2u);
  EXPECT_EQ(container_.doubleClicks[1].sortKind, kQNNoSortKind) << "the item's label, not its mark";

  // A first click that ends the run leaves nothing to double-click.
  container_.onClick = [this] { panel_.Frame()->EndModalLoop(41783); };
  ASSERT_TRUE(Run(Step::PaneDoubleClick(Place::Item(kResults, 0)))) << error_.c_str();
  EXPECT_EQ(container_.clicks.size(), 3u);
  EXPECT_EQ(container_.doubleClicks.size(), 2u);
}

TEST_F(PaneSteps, DropsGoThroughTheDragWithTheirKeys) {
  ASSERT_TRUE(panel_.OpenWindow(state_, &content_));
  state_.Models().FindTree(kTreeControl)->Select(1);
  ASSERT_TRUE(Run(Step::PaneDrop(Place::Tree(), Place::Item(kResults, -1), true))) << error_.c_str();
  ASSERT_TRUE(Run(Step::PaneDrop(Place::Item(kResults, 0), Place::Item(kResults, 2), false, true))) << error_.c_str();
  ASSERT_TRUE(Run(Step::PaneDrop(Place::SortTool(kQNSortKindSecond), Place::Item(kResults, 0)))) << error_.c_str();
  ASSERT_TRUE(Run(Step::PaneDrop(Place::SortMark(kResults, 1, kQNSortKindOrder), Place::Tree()))) << error_.c_str();
  ASSERT_EQ(container_.drops.size(), 4u);

  const auto& fromTree = container_.drops[0];
  EXPECT_EQ(fromTree.source.owner, kQNDragOwnerTree);
  EXPECT_EQ(fromTree.source.index, 1) << "the tree's selected node";
  EXPECT_EQ(fromTree.target.owner, kResults);
  EXPECT_EQ(fromTree.target.index, -1);
  EXPECT_TRUE(fromTree.copy);
  EXPECT_FALSE(fromTree.exchange);

  const auto& exchange = container_.drops[1];
  EXPECT_EQ(exchange.source.index, 0);
  EXPECT_EQ(exchange.source.sortKind, kQNNoSortKind);
  EXPECT_EQ(exchange.target.index, 2);
  EXPECT_TRUE(exchange.exchange);
  EXPECT_FALSE(exchange.copy);

  EXPECT_EQ(container_.drops[2].source, QNPaneContainer::SortTool(kQNSortKindSecond));
  EXPECT_EQ(container_.drops[2].target.index, 0);
  EXPECT_EQ(container_.drops[3].source.sortKind, kQNSortKindOrder);
  EXPECT_EQ(container_.drops[3].target.owner, kQNDragOwnerTree);

  // A drop the panel refuses is something a user may try: no error, no
  // drop, and the drag is over.
  EXPECT_TRUE(Run(Step::PaneDrop(Place::Item(kResults, 0), Place::Item(kConditions, 1)))) << error_.c_str();
  EXPECT_EQ(container_.drops.size(), 4u);
  EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
}

TEST_F(PaneSteps, StepsTheUserCouldNotDoFailWithTheirReasonAndChangeNothing) {
  EXPECT_FALSE(Run(Step::PaneClick(Place::Item(kResults, 0))));
  EXPECT_NE(error_.Find("not open"), std::string::npos) << error_.c_str();

  ASSERT_TRUE(panel_.OpenWindow(state_, &content_));
  conditions_->Layout()->Item(1)->SetFeature(kQNItemDraggable, false);
  results_->Layout()->Add(std::make_unique<QNPanelItem>("Unplaced"));  // item 3, never arranged
  // The frame's pane 2 is the pane set's second pane, the conditions.
  ASSERT_TRUE(panel_.Frame()->ShowPane(QNFramePaneOfSetPane(1), false));
  struct Case {
    const char* name;
    Step step;
    const char* errorContains;
  };
  const Case cases[] = {
      {"no such pane", Step::PaneClick(Place::Item(103, 0)), "no pane 103"},
      {"a hidden pane", Step::PaneMenu(Place::Item(kConditions, 0)), "pane 102 is hidden"},
      {"no such item", Step::PaneClick(Place::Item(kResults, 4)), "pane 101 has no item 4"},
      {"no such part", Step::PaneClick(Place::Item(kResults, 0, 1)), "has no part 1"},
      {"a mark the item lacks", Step::PaneDoubleClick(Place::SortMark(kResults, 0, kQNSortKindOrder)),
       "no sort mark of kind 0"},
      {"a click on the tree", Step::PaneClick(Place::Tree()), "not on the tree"},
      {"a drag from nothing selected", Step::PaneDrop(Place::Tree(), Place::Item(kResults, -1)),
       "nothing is selected in tree 1001"},
      {"a drag from the empty area", Step::PaneDrop(Place::Item(kResults, -1), Place::Item(kResults, 0)),
       "no drag starts from the pane"},
      {"a drop on a sort tool", Step::PaneDrop(Place::Item(kResults, 0), Place::SortTool(kQNSortKindOrder)),
       "nothing can be dropped on a sort tool"},
      {"an item not laid out", Step::PaneClick(Place::Item(kResults, 3)), "item 3 of pane 101 is not laid out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Run(c.step));
    EXPECT_NE(error_.Find(c.errorContains), std::string::npos) << error_.c_str();
  }
  EXPECT_TRUE(container_.clicks.empty());
  EXPECT_TRUE(container_.drops.empty());
  EXPECT_TRUE(conditions_->menus.empty());
  EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);

  // The view beside the panes hidden (the frame's pane 0): its tree cannot
  // be dragged from, though a node is selected; the panes still take clicks.
  ASSERT_TRUE(panel_.Frame()->ShowPane(QNFramePaneOfSetPane(1), true));
  QNTreeControl* tree = state_.Models().FindTree(kTreeControl);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->Select(0));
  ASSERT_TRUE(panel_.Frame()->ShowPane(kQNPanelViewPane, false));
  EXPECT_FALSE(Run(Step::PaneDrop(Place::Tree(), Place::Item(kResults, -1))));
  EXPECT_NE(error_.Find("view beside the panes is hidden"), std::string::npos) << error_.c_str();
  EXPECT_TRUE(container_.drops.empty());
  EXPECT_TRUE(Run(Step::PaneClick(Place::Item(kConditions, 0)))) << error_.c_str();
  ASSERT_TRUE(panel_.Frame()->ShowPane(kQNPanelViewPane, true));
  container_.clicks.clear();

  panel_.SetActivePaneSet(nullptr);
  EXPECT_FALSE(Run(Step::PaneClick(Place::Item(kResults, 0))));
  EXPECT_NE(error_.Find("no panes"), std::string::npos) << error_.c_str();
}

// Through the modal run: the menu a pane step opens takes the next
// expectation, a tree path and a drop build on each other, and a step that
// fails is a script error naming the step.
TEST_F(PaneSteps, AScriptedRunPlaysPaneStepsAndTheirNestedMenus) {
  QNUIScript script;
  script.RunDialog({Step::SelectPath(kTreeControl, "Customer\\Name"),
                    Step::PaneDrop(Place::Tree(), Place::Item(kResults, 2)),
                    Step::PaneMenu(Place::Item(kConditions, 1)), Step::PaneClick(Place::Item(kResults, 9)),
                    Step::Click(kQNPanelCloseControl)},
                   "Query Panel");
  script.Expect(QNExpectMenuChoice(kMenuDelete, "Condition"));
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 1), kQNPanelCancelCode);
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_NE(script.Errors()[0].Find("pane_click step: pane 101 has no item 9"), std::string::npos)
      << script.Errors()[0].c_str();
  EXPECT_EQ(script.Remaining(), 0);
  ASSERT_EQ(container_.drops.size(), 1u);
  EXPECT_EQ(container_.drops[0].source.index, 1);
  EXPECT_EQ(container_.drops[0].target.index, 2);
  EXPECT_EQ(conditions_->menus, (std::vector<std::pair<int, int>>{{1, kMenuDelete}}));
}

// A layout that, like the conditions', places its items in rows only in a
// pane of some width; before that every item sits at the origin.
class RowsWhenWideLayout : public QNPanelLayout {
 public:
  static constexpr int kRowHeight = 20;
  void Arrange(QNPoint origin) override {
    if (ClientWidth() <= 0) return;
    for (int i = 0; i < Count(); ++i)
      Item(i)->SetRect({origin.x, origin.y + i * kRowHeight, origin.x + ClientWidth() / 2,
                        origin.y + (i + 1) * kRowHeight});
    QNPanelLayout::Arrange(origin);
  }
};

// Without a window system no window sizes the panes: a step still lands on
// the item it names, not on whichever item lies first at the origin.
TEST_F(PaneSteps, StepsOnAPaneNoWindowSizedLandOnTheItemTheyName) {
  QNPaneContainer container;
  auto pane = std::make_unique<MenuPane>(kConditions, "Conditions", 2);
  pane->SetLayout(std::make_unique<RowsWhenWideLayout>());
  for (const char* label : {"Year", "Store", "Sales"}) {
    auto item = std::make_unique<QNPanelItem>(label, 7);
    item->SetRect({0, 0, 100, RowsWhenWideLayout::kRowHeight});  // sized, not yet placed
    pane->Layout()->Add(std::move(item));
  }
  MenuPane* menus = pane.get();
  container.AddPane(std::move(pane));
  panel_.SetActivePaneSet(&container);
  ASSERT_EQ(menus->ClientSize().width, 0);
  ASSERT_TRUE(panel_.OpenWindow(state_, &content_));
  QNUIScript script;
  for (int i = 0; i < 3; ++i) script.Expect(QNExpectMenuChoice(kMenuDelete, "Condition"));
  QNUIScriptScope scope(script);
  for (const int index : {2, 0, 1}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(Run(Step::PaneMenu(Place::Item(kConditions, index)))) << error_.c_str();
    ASSERT_FALSE(menus->menus.empty());
    EXPECT_EQ(menus->menus.back().first, index);
  }
  EXPECT_GT(menus->ClientSize().width, 0);
  EXPECT_TRUE(script.Errors().empty());
  panel_.SetActivePaneSet(&container_);
}

}  // namespace
