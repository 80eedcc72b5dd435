// The pane container's drag state machine (Ctrl copy, Shift exchange), the
// default drop handling within a pane, the sort tools and the pane-set
// actions, and a panel's hooks replacing the defaults.
#include <gtest/gtest.h>

#include "panelbase/item_list.h"
#include "panelbase/pane_container.h"

namespace {

// Objects are numbered id * 10 + index, so the results hold 1010 to 1012 and the conditions 1020
// to 1022. A list of objects therefore shows both the pane an item came from and its first
// position.
constexpr int kResults = 101;
constexpr int kConditions = 102;
constexpr QNDragKeys kNoKeys{};
// The first flag is Ctrl and the second is Shift.
constexpr QNDragKeys kCtrl{true, false};
constexpr QNDragKeys kShift{false, true};

// Two panes of three items: an item list with sort marks (101) and a plain
// layout (102).
class Panes {
 public:
  // Only a reference to the container is kept, so the container must outlive this helper. The
  // panes themselves are moved into the container and reached by id from then on.
  explicit Panes(QNPaneContainer& container) : container_(container) {
    auto results = std::make_unique<QNPane>(kResults, "Result Objects", 1);
    results->SetLayout(std::make_unique<QNItemList>(true, false, true));
    container.AddPane(std::move(results));
    container.AddPane(std::make_unique<QNPane>(kConditions, "Conditions", 2));
    for (const int id : {kResults, kConditions}) {
      for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<QNPanelItem>(QNString::Format("%d.%d", id, i).view(), id * 10 + i);
        // Dragging is a feature of the single item, so each one is switched on here and a test can
        // switch one off again.
        item->SetFeature(kQNItemDraggable, true);
        container.PaneById(id)->Layout()->Add(std::move(item));
      }
      container.PaneById(id)->SetClientSize({400, 200});
    }
  }
  [[nodiscard]] QNDragDescriptor At(int pane, int index) const { return container_.PaneById(pane)->Describe(index); }
  // Index -1 describes the pane itself with no item under the pointer. It is valid as a drop
  // target but not as the start of a drag.
  [[nodiscard]] QNDragDescriptor Empty(int pane) const { return container_.PaneById(pane)->Describe(-1); }
  [[nodiscard]] std::vector<int32_t> Objects(int pane) const {
    std::vector<int32_t> out;
    const QNPanelLayout& layout = *container_.PaneById(pane)->Layout();
    for (int i = 0; i < layout.Count(); ++i) out.push_back(layout.Item(i)->Object());
    return out;
  }

 private:
  QNPaneContainer& container_;
};

TEST(DragStateMachine, BeginRefusesWhatCannotBeDragged) {
  QNPaneContainer container;
  Panes panes(container);
  // This descriptor is refused in the table and accepted unchanged further down, once item 0 has a
  // sort mark. BeginDrag judges the item as it is at that moment, not as it was when described.
  QNDragDescriptor mark = panes.At(kResults, 0);
  mark.sortKind = kQNSortKindOrder;  // the item has no sort mark
  QNDragDescriptor tool = QNPaneContainer::SortTool(3);
  container.PaneById(kConditions)->Layout()->Item(1)->SetFeature(kQNItemDraggable, false);
  const std::vector<std::pair<const char*, QNDragDescriptor>> refused = {
      {"nowhere", QNDragDescriptor()},
      {"no such item", panes.At(kResults, 7)},
      {"a pane's empty part", panes.Empty(kResults)},
      {"an item that does not drag", panes.At(kConditions, 1)},
      {"a mark the item does not carry", mark},
      {"a sort tool of no kind", tool},
  };
  for (const auto& [why, source] : refused) {
    EXPECT_FALSE(container.BeginDrag(source)) << why;
    // A refused start must leave the machine idle, or the following cases would be refused merely
    // because a drag was running.
    EXPECT_EQ(container.Phase(), QNPaneContainer::DragPhase::Idle) << why;
  }
  container.PaneById(kResults)->Layout()->Item(0)->SetSortMark(kQNSortAscending);
  EXPECT_TRUE(container.BeginDrag(mark));
  // One drag at a time.
  EXPECT_FALSE(container.BeginDrag(panes.At(kResults, 1)));
  // The running drag has to be cancelled first, since the tree drag below would otherwise be
  // refused as a second one.
  container.CancelDrag();
  EXPECT_EQ(container.Phase(), QNPaneContainer::DragPhase::Idle);
  // A drag from the tree needs no pane or item behind it; its owner is enough for BeginDrag.
  QNDragDescriptor tree;
  tree.owner = kQNDragOwnerTree;
  tree.zone = kQNDragOwnerTree;
  EXPECT_TRUE(container.BeginDrag(tree));
}

TEST(DragStateMachine, DefaultFeedbackAndModifiers) {
  QNPaneContainer container;
  Panes panes(container);
  struct Case {
    const char* name;
    QNDragDescriptor target;
    QNDragKeys keys;
    int effect;
  };
  const std::vector<Case> cases = {
      {"onto another item", panes.At(kResults, 2), kNoKeys, kQNDropMove},
      {"onto the pane's end", panes.Empty(kResults), kNoKeys, kQNDropMove},
      {"exchange with another item", panes.At(kResults, 2), kShift, kQNDropExchange},
      {"exchange with no item", panes.Empty(kResults), kShift, kQNDropNone},
      {"onto itself", panes.At(kResults, 0), kNoKeys, kQNDropNone},
      {"into another pane", panes.At(kConditions, 0), kNoKeys, kQNDropNone},
  };
  // One drag of item 0 serves all the cases. DragOver only answers and notes the keys; it neither
  // moves items nor ends the drag, so no case affects the next.
  ASSERT_TRUE(container.BeginDrag(panes.At(kResults, 0)));
  for (const Case& c : cases) {
    EXPECT_EQ(container.DragOver(c.target, c.keys), c.effect) << c.name;
    // The modifiers follow the keys even where the effect is none, as with Shift over the empty
    // part of the pane.
    EXPECT_EQ(container.ExchangeModifier(), c.keys.shift) << c.name;
    EXPECT_EQ(container.CopyModifier(), c.keys.ctrl) << c.name;
  }
  // Ctrl sets the copy modifier but does not turn the default move into a copy. Acting on the
  // modifier is left to a container that overrides the hooks.
  EXPECT_EQ(container.DragOver(panes.At(kResults, 1), kCtrl), kQNDropMove);
  EXPECT_TRUE(container.CopyModifier());
  EXPECT_FALSE(container.ExchangeModifier());
  container.CancelDrag();
  // Without a drag there is no feedback and no drop.
  EXPECT_EQ(container.DragOver(panes.At(kResults, 1), kNoKeys), kQNDropNone);
  EXPECT_FALSE(container.CompleteDrop(panes.At(kResults, 1), kNoKeys));
}

TEST(DragStateMachine, DefaultDropMovesOrExchangesWithinThePane) {
  QNPaneContainer container;
  Panes panes(container);
  ASSERT_TRUE(container.BeginDrag(panes.At(kResults, 0)));
  EXPECT_TRUE(container.CompleteDrop(panes.At(kResults, 2), kNoKeys));
  // The dragged item takes the target's position: 1010 goes from index 0 to index 2 and the other
  // two close up.
  EXPECT_EQ(panes.Objects(kResults), (std::vector<int32_t>{1011, 1012, 1010}));
  EXPECT_EQ(container.Phase(), QNPaneContainer::DragPhase::Idle);

  ASSERT_TRUE(container.BeginDrag(panes.At(kResults, 0)));
  EXPECT_TRUE(container.CompleteDrop(panes.At(kResults, 2), kShift));
  // Shift swaps the two ends and leaves the middle: 1011, 1012, 1010 becomes 1010, 1012, 1011. A
  // plain move would have given 1012, 1010, 1011.
  EXPECT_EQ(panes.Objects(kResults), (std::vector<int32_t>{1010, 1012, 1011}));

  ASSERT_TRUE(container.BeginDrag(panes.At(kResults, 0)));
  EXPECT_TRUE(container.CompleteDrop(panes.Empty(kResults), kNoKeys));
  // A drop on the empty part moves the item to the end, so 1010 leaves the front and follows 1011.
  EXPECT_EQ(panes.Objects(kResults), (std::vector<int32_t>{1012, 1011, 1010}));

  // Refused drops change nothing and still end the drag.
  ASSERT_TRUE(container.BeginDrag(panes.At(kResults, 0)));
  EXPECT_FALSE(container.CompleteDrop(panes.At(kConditions, 0), kNoKeys));
  EXPECT_EQ(container.Phase(), QNPaneContainer::DragPhase::Idle);
  EXPECT_EQ(panes.Objects(kResults), (std::vector<int32_t>{1012, 1011, 1010}));
  EXPECT_EQ(panes.Objects(kConditions), (std::vector<int32_t>{1020, 1021, 1022}));
  // The moved items were laid out again in their new order.
  const QNPanelLayout& layout = *container.PaneById(kResults)->Layout();
  EXPECT_LT(layout.Item(0)->Rect().left, layout.Item(1)->Rect().left);
}

// A panel's container: feedback from a table of its own, drops recorded.
class PanelContainer : public QNPaneContainer {
 public:
  // Both answers can be set by a test: effect is what the feedback says for any pair, and answer
  // is what Drop returns.
  int effect = kQNDropMove;
  bool answer = true;
  struct DropSeen {
    QNDragDescriptor source;
    QNDragDescriptor target;
    bool copy;
    bool exchange;
  };
  std::vector<DropSeen> drops;
  int GetDropEffect(const QNDragDescriptor&, const QNDragDescriptor&) override { return effect; }
  bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    // The modifiers are read inside Drop, while the drag is still in progress, and stored, because
    // they belong to that one drop.
    drops.push_back({source, target, CopyModifier(), ExchangeModifier()});
    return answer;
  }
};

TEST(DragStateMachine, PanelHooksSeeTheModifiersOfTheDrop) {
  PanelContainer container;
  Panes panes(container);
  QNDragDescriptor tree;
  tree.owner = kQNDragOwnerTree;
  tree.object = 77;
  ASSERT_TRUE(container.BeginDrag(tree));
  // No keys are held here but both are at the drop, so a container that kept the keys of the last
  // DragOver would record false twice.
  EXPECT_EQ(container.DragOver(panes.At(kConditions, 1), kNoKeys), kQNDropMove);
  // The keys at the drop are the ones that count.
  EXPECT_TRUE(container.CompleteDrop(panes.At(kConditions, 1), QNDragKeys{true, true}));
  ASSERT_EQ(container.drops.size(), 1u);
  EXPECT_EQ(container.drops[0].source.object, 77);
  EXPECT_EQ(container.drops[0].target.index, 1);
  EXPECT_TRUE(container.drops[0].copy);
  EXPECT_TRUE(container.drops[0].exchange);

  // A refusing feedback never reaches Drop; a failing Drop answers false.
  container.effect = kQNDropNone;
  ASSERT_TRUE(container.BeginDrag(tree));
  // CompleteDrop asks for the effect itself, without a DragOver before it. On none it skips Drop
  // but still ends the drag, which is why the next BeginDrag succeeds.
  EXPECT_FALSE(container.CompleteDrop(panes.At(kConditions, 1), kNoKeys));
  EXPECT_EQ(container.drops.size(), 1u);
  container.effect = kQNDropCopy;
  container.answer = false;
  ASSERT_TRUE(container.BeginDrag(tree));
  EXPECT_FALSE(container.CompleteDrop(panes.At(kConditions, 1), kCtrl));
  // Drop ran and recorded itself before answering false, so the count grows although CompleteDrop
  // fails.
  EXPECT_EQ(container.drops.size(), 2u);
}

TEST(SortTools, TakeAndPairChecks) {
  QNPaneContainer container;
  Panes panes(container);
  // The cast holds only for the results pane, which was given a QNItemList. The conditions pane
  // has a plain layout and must not be cast this way.
  QNItemList& list = static_cast<QNItemList&>(*container.PaneById(kResults)->Layout());
  // Item 0 now has the order mark, item 1 the second mark and item 2 neither, which gives the
  // checks below one item of each sort.
  list.SetSortMark(0, kQNSortAscending);
  list.SetSecondSortMark(1, true);
  const QNDragDescriptor order = QNPaneContainer::SortTool(kQNSortKindOrder);
  const QNDragDescriptor second = QNPaneContainer::SortTool(kQNSortKindSecond);
  EXPECT_EQ(order.owner, kQNDragOwnerSortTool);
  EXPECT_TRUE(container.BeginDrag(order));
  container.CancelDrag();

  EXPECT_TRUE(container.TakesSort(panes.At(kResults, 2)));
  EXPECT_FALSE(container.TakesSort(panes.At(kConditions, 0))) << "a layout without sort marks";
  EXPECT_FALSE(container.TakesSort(panes.Empty(kResults)));
  // A mark already there refuses the same tool, not the other one.
  EXPECT_FALSE(container.CheckSortPair(order, panes.At(kResults, 0)));
  EXPECT_TRUE(container.CheckSortPair(second, panes.At(kResults, 0)));
  EXPECT_TRUE(container.CheckSortPair(order, panes.At(kResults, 1)));
  EXPECT_FALSE(container.CheckSortPair(second, panes.At(kResults, 1)));
  // The source must be a sort tool; an ordinary item is refused even where the order tool would be
  // accepted.
  EXPECT_FALSE(container.CheckSortPair(panes.At(kResults, 2), panes.At(kResults, 1))) << "not a tool";
  // Item 2 was accepted by TakesSort above. Switching off its feature is enough to refuse the
  // tool, though it carries no mark.
  list.Item(2)->SetFeature(kQNItemTakesSort, false);
  EXPECT_FALSE(container.CheckSortPair(order, panes.At(kResults, 2)));
}

TEST(PaneSetActions, SortTheSelectedItemWithTheOrderToolOnly) {
  // The recording container is used so that the drop made by the action can be inspected.
  PanelContainer container;
  Panes panes(container);
  EXPECT_FALSE(container.IsPaneSetActionAvailable(kQNPaneSetActionSort)) << "nothing selected";
  ASSERT_TRUE(container.SelectItem(*container.PaneById(kConditions), 0));
  EXPECT_FALSE(container.IsPaneSetActionAvailable(kQNPaneSetActionSort)) << "an item that takes no sort";
  ASSERT_TRUE(container.SelectItem(*container.PaneById(kResults), 1));
  // One item at most is selected in the whole container: selecting in the results pane cleared the
  // selection in the conditions pane.
  EXPECT_FALSE(container.PaneById(kConditions)->Layout()->Item(0)->IsSelected());
  EXPECT_TRUE(container.IsPaneSetActionAvailable(kQNPaneSetActionSort));
  EXPECT_FALSE(container.IsPaneSetActionAvailable(kQNPaneSetActionSecondSort));
  // Running an action that is not available answers false and makes no drop, so callers need not
  // ask first.
  EXPECT_FALSE(container.RunPaneSetAction(kQNPaneSetActionSecondSort));
  EXPECT_TRUE(container.drops.empty());
  // The action is carried out as a drop of the order tool on the selected item, so it passes
  // through the same hooks as a drag with the mouse. Here Drop only records, and the mark is
  // therefore set by hand below.
  EXPECT_TRUE(container.RunPaneSetAction(kQNPaneSetActionSort));
  ASSERT_EQ(container.drops.size(), 1u);
  EXPECT_EQ(container.drops[0].source.owner, kQNDragOwnerSortTool);
  EXPECT_EQ(container.drops[0].source.sortKind, kQNSortKindOrder);
  EXPECT_EQ(container.drops[0].target.owner, kResults);
  EXPECT_EQ(container.drops[0].target.index, 1);
  EXPECT_EQ(container.drops[0].target.object, 1011);
  // Once sorted the action is no longer offered.
  static_cast<QNItemList&>(*container.PaneById(kResults)->Layout()).SetSortMark(1, kQNSortAscending);
  EXPECT_FALSE(container.IsPaneSetActionAvailable(kQNPaneSetActionSort));
}

TEST(Selection, FollowsTheLayoutLosingTheItem) {
  QNPaneContainer container;
  Panes panes(container);
  QNPane& pane = *container.PaneById(kResults);
  EXPECT_FALSE(container.SelectItem(pane, 5));
  ASSERT_TRUE(container.SelectItem(pane, 2));
  EXPECT_EQ(container.SelectedDescriptor().object, 1012);
  // The layout loses the item without going through the container, which must then report no
  // selection instead of an item that is gone.
  pane.Layout()->Remove(2);
  EXPECT_EQ(container.SelectedItem(), nullptr);
  EXPECT_EQ(container.SelectedDescriptor().owner, kQNDragOwnerNowhere);
  // This pane has a valid item 0 but was never added to the container, so the refusal is due to
  // the pane and not the index.
  QNPane stranger(300, "Elsewhere", 3);
  stranger.Layout()->Add(std::make_unique<QNPanelItem>("x"));
  EXPECT_FALSE(container.SelectItem(stranger, 0)) << "a pane of no container";
}

}  // namespace
