// Layouts, item lists and panes: item order operations, counted redraws,
// flowing and wrapping, scroll extents, sort marks and ranks, and the
// default click handling.
#include <gtest/gtest.h>

#include "panelbase/item_list.h"
#include "panelbase/pane.h"
#include "panelbase/pane_container.h"
#include "panelbase/recording_painter.h"

namespace {

// Has to match the character width QNRecordingPainter measures with, since the expected places and
// widths are worked out from it rather than read from the painter.
constexpr int kCharWidth = 7;
constexpr int kRow = 28;  // QNRecordingPainter's row height
constexpr int kMargin = QNPanelLayout::kExtentMargin;
constexpr int kGap = QNItemList::kItemGap;

// The object number defaults to 0; tests that check which object a descriptor names pass their
// own.
std::unique_ptr<QNPanelItem> Item(std::string_view label, int32_t object = 0) {
  return std::make_unique<QNPanelItem>(label, object);
}

// Width of an item of `chars` characters without marks.
constexpr int Width(int chars) { return chars * kCharWidth + 2 * QNPanelItem::kPadding; }

// Lists the labels in pane order, so one comparison checks both the order and the count.
std::vector<QNString> Labels(const QNPanelLayout& layout) {
  std::vector<QNString> labels;
  for (int i = 0; i < layout.Count(); ++i) labels.push_back(layout.Item(i)->Label());
  return labels;
}

TEST(PanelLayout, InsertMoveSwapAndTakeKeepPaneOrder) {
  QNPanelLayout layout;
  EXPECT_EQ(layout.Add(Item("a")), 0);
  EXPECT_EQ(layout.Add(Item("c")), 1);
  EXPECT_EQ(layout.Insert(1, Item("b")), 1);
  // With three items, 4 lies beyond the end and is refused with -1, as is a null item; neither
  // changes the list.
  EXPECT_EQ(layout.Insert(4, Item("x")), -1);
  EXPECT_EQ(layout.Insert(0, nullptr), -1);
  EXPECT_EQ(Labels(layout), (std::vector<QNString>{QNString("a"), QNString("b"), QNString("c")}));
  // A target of -1 means the end: a, b, c becomes b, c, a. The swap of 0 and 2 then gives a, c, b.
  EXPECT_TRUE(layout.Move(0, -1));
  EXPECT_EQ(Labels(layout), (std::vector<QNString>{QNString("b"), QNString("c"), QNString("a")}));
  EXPECT_TRUE(layout.Swap(0, 2));
  EXPECT_EQ(Labels(layout), (std::vector<QNString>{QNString("a"), QNString("c"), QNString("b")}));
  EXPECT_FALSE(layout.Move(3, 0));
  EXPECT_FALSE(layout.Swap(0, 3));
  // Take hands the item to the caller and clears its link to the layout. Two items remain, so
  // index 2 is out of range for the Remove at the end.
  std::unique_ptr<QNPanelItem> taken = layout.Take(1);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->Label(), "c");
  EXPECT_EQ(taken->Layout(), nullptr);
  EXPECT_EQ(layout.IndexOf(layout.Item(1)), 1);
  EXPECT_EQ(layout.IndexOf(taken.get()), -1);
  EXPECT_FALSE(layout.Remove(2));
}

TEST(PanelLayout, SuspendedRedrawsBecomeOneWhenResumed) {
  QNPanelLayout layout;
  layout.Add(Item("a"));
  const int before = layout.RedrawCount();
  layout.SuspendRedraw();
  // Suspensions are counted. After two of them the first resume still holds the redraw back, and
  // the second lets out a single one for both changes.
  layout.SuspendRedraw();
  layout.Add(Item("b"));
  layout.Swap(0, 1);
  layout.ResumeRedraw();
  EXPECT_EQ(layout.RedrawCount(), before);
  layout.ResumeRedraw();
  EXPECT_EQ(layout.RedrawCount(), before + 1);
  layout.ResumeRedraw();  // one too many changes nothing
  EXPECT_EQ(layout.RedrawCount(), before + 1);
}

TEST(PanelLayout, ScrollExtentIsTheItemsWidenedByTheMargin) {
  QNPanelLayout layout;
  layout.Arrange({0, 0});
  EXPECT_TRUE(QNRectIsEmpty(layout.ScrollExtent()));
  layout.Add(Item("a"));
  // The plain layout leaves rectangles set by hand as they are when arranged, so the test can
  // choose them freely.
  layout.Item(0)->SetRect({10, 10, 50, 30});
  layout.Add(Item("b"));
  layout.Item(1)->SetRect({40, 100, 200, 130});
  layout.Arrange({0, 0});
  // The items together cover 10,10 to 200,130, and the margin of 4 on each side gives 6,6 to
  // 204,134. The points tested next all have x = 45, which lies within both items, so only y
  // decides which one is hit.
  EXPECT_EQ(layout.ScrollExtent(), (QNRect{6, 6, 204, 134}));
  EXPECT_EQ(layout.HitTest({45, 20}), 0);
  EXPECT_EQ(layout.HitTest({45, 105}), 1);
  EXPECT_EQ(layout.HitTest({45, 50}), -1);
  layout.Clear();
  EXPECT_TRUE(QNRectIsEmpty(layout.ScrollExtent()));
}

// A pane with an item list of three items of 4, 5 and 6 characters.
struct ListPane {
  QNPane pane{101, "Result Objects", 1};
  QNItemList* list = nullptr;
  // The list is handed to the pane, but the object itself does not move, so the plain pointer kept
  // beforehand stays good while the pane holds it. The two fixed arguments turn on sort marks and
  // dragging.
  explicit ListPane(bool vertical = false) {
    auto owned = std::make_unique<QNItemList>(true, vertical, true);
    list = owned.get();
    pane.SetLayout(std::move(owned));
    list->Add(Item("Year", 1));
    list->Add(Item("Store", 2));
    list->Add(Item("Amount", 3));
  }
};

TEST(ItemList, FlowsInOneRowUnlessWrappingOrVertical) {
  struct Case {
    const char* name;
    bool vertical;
    bool wrap;
    int clientWidth;
    std::vector<QNPoint> places;
  };
  // Each place is the one before plus that item's width and the gap; a new row starts at the
  // margin again, one row height and gap lower.
  const int x1 = kMargin + Width(4) + kGap;
  const int x2 = x1 + Width(5) + kGap;
  const int row2 = kMargin + kRow + kGap;
  const std::vector<Case> cases = {
      {"one row without wrapping, however narrow", false, false, 60, {{kMargin, kMargin}, {x1, kMargin}, {x2, kMargin}}},
      {"wide enough for all", false, true, 400, {{kMargin, kMargin}, {x1, kMargin}, {x2, kMargin}}},
      // x2 + Width(6) = 140 > 130 - 4: the third item goes to the next row.
      {"wrapping the third", false, true, 130, {{kMargin, kMargin}, {x1, kMargin}, {kMargin, row2}}},
      // The first item of a row stays even when it is wider than the pane.
      {"each on its own row", false, true, 20, {{kMargin, kMargin}, {kMargin, row2}, {kMargin, row2 + kRow + kGap}}},
      {"vertical", true, false, 400, {{kMargin, kMargin}, {kMargin, row2}, {kMargin, row2 + kRow + kGap}}},
  };
  for (const Case& c : cases) {
    ListPane p(c.vertical);
    // Set before the client size, because giving the pane its size is what arranges the items
    // here; nothing else in the loop does.
    p.list->SetWrap(c.wrap);
    p.pane.SetClientSize({c.clientWidth, 300});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QNRectTopLeft(p.list->Item(i)->Rect()), c.places[static_cast<size_t>(i)]) << c.name << " item " << i;
    // The extent reaches the last item's corner plus the margin.
    const QNRect last = p.list->Item(2)->Rect();
    EXPECT_EQ(p.list->ScrollExtent().bottom, last.bottom + kMargin) << c.name;
    // The first item starts at the margin and the extent is widened by the same amount, which
    // brings its left edge to 0.
    EXPECT_EQ(p.list->ScrollExtent().left, 0) << c.name;
  }
}

TEST(ItemList, AnUnsizedPaneDoesNotWrap) {
  ListPane p;
  p.list->SetWrap(true);
  // Arranged directly, as no client size is ever given. An unknown width has to count as no limit;
  // taken as zero, it would put each item on its own row like the pane of width 20 above.
  p.pane.Arrange();
  EXPECT_EQ(p.list->Item(2)->Rect().top, kMargin);
  EXPECT_GT(p.list->Item(2)->Rect().left, p.list->Item(1)->Rect().left);
}

TEST(ItemList, SortMarksWidenTheItemAndNeedAListWithMarks) {
  ListPane p;
  ASSERT_TRUE(p.list->SetSortMark(0, kQNSortAscending));
  ASSERT_TRUE(p.list->SetSecondSortMark(1, true));
  EXPECT_FALSE(p.list->SetSortMark(5, kQNSortAscending));
  // 7 is no sort mark and 5, tried before it, is no item. The refusal leaves item 0 with its
  // ascending mark, as the width checked below shows.
  EXPECT_FALSE(p.list->SetSortMark(0, 7));
  p.pane.SetClientSize({400, 100});
  EXPECT_EQ(p.list->Item(0)->Rect().Width(), Width(4) + QNPanelItem::kSortMarkWidth);
  EXPECT_EQ(p.list->Item(1)->Rect().Width(), Width(5) + QNPanelItem::kSortMarkWidth);
  EXPECT_EQ(p.list->Item(2)->Rect().Width(), Width(6));
  // New items take sorts and drag in a list with marks and dragging.
  EXPECT_TRUE(p.list->Item(2)->HasFeature(kQNItemTakesSort));
  EXPECT_TRUE(p.list->Item(2)->HasFeature(kQNItemDraggable));

  // The same valid index and mark are refused here, because a list made without marks takes none,
  // and its items get neither feature.
  QNItemList plain(false, false, false);
  plain.Add(Item("x"));
  EXPECT_FALSE(plain.SetSortMark(0, kQNSortAscending));
  EXPECT_FALSE(plain.SetSecondSortMark(0, true));
  EXPECT_FALSE(plain.Item(0)->HasFeature(kQNItemTakesSort));
  EXPECT_FALSE(plain.Item(0)->HasFeature(kQNItemDraggable));
}

// Ranks answered by the container: the item's position in a sort list.
class RankedContainer : public QNPaneContainer {
 public:
  std::vector<int> sortedItems;  // item indexes in sort order
  std::vector<std::pair<int, int>> asked;
  // Ranks count from 1, and -1 means unsorted. With sortedItems {2, 0}, item 2 gets 1, item 0 gets
  // 2 and item 1 gets -1. A non-zero flag is answered with -1 too, after the question has been
  // noted.
  int GetSortRank(int paneIndex, int itemIndex, int flag) override {
    asked.emplace_back(paneIndex, itemIndex);
    if (flag != 0) return -1;
    for (size_t i = 0; i < sortedItems.size(); ++i)
      if (sortedItems[i] == itemIndex) return static_cast<int>(i) + 1;
    return -1;
  }
};

TEST(ItemList, RanksComeFromTheContainerOnEveryArrange) {
  RankedContainer container;
  // Added first only so that the pane under test has index 1 in the container, which differs from
  // its id, 101.
  container.AddPane(std::make_unique<QNPane>(100, "Tree", 0));
  auto pane = std::make_unique<QNPane>(101, "Result Objects", 1);
  auto owned = std::make_unique<QNItemList>(true, false, true);
  QNItemList* list = owned.get();
  pane->SetLayout(std::move(owned));
  container.AddPane(std::move(pane));
  for (const char* label : {"Year", "Store", "Amount"}) list->Add(Item(label));
  container.sortedItems = {2, 0};
  container.PaneById(101)->SetClientSize({300, 100});
  EXPECT_EQ(list->Item(0)->SortRank(), 2);
  EXPECT_EQ(list->Item(1)->SortRank(), -1);
  EXPECT_EQ(list->Item(2)->SortRank(), 1);
  ASSERT_FALSE(container.asked.empty());
  EXPECT_EQ(container.asked.front().first, 1);  // the pane's index in the container
  // Changing the container's order alone changes no item: each keeps the rank it was last given
  // until the pane is arranged and asks again.
  container.sortedItems = {1};
  container.PaneById(101)->Arrange();
  EXPECT_EQ(list->Item(0)->SortRank(), -1);
  EXPECT_EQ(list->Item(1)->SortRank(), 1);
}

// A container that records the clicks its panes report.
class ClickContainer : public QNPaneContainer {
 public:
  std::vector<QNDragDescriptor> clicks;
  std::vector<QNDragDescriptor> doubleClicks;
  // Copies the descriptor, so the tests can look at it after the click has been handled.
  void OnItemClick(QNPoint, const QNDragDescriptor& target) override { clicks.push_back(target); }
  void OnItemDoubleClick(const QNDragDescriptor& target) override { doubleClicks.push_back(target); }
};

TEST(Pane, ClickSelectsTheItemHitAndTellsTheContainer) {
  ClickContainer container;
  QNPane* pane = container.AddPane(std::make_unique<QNPane>(102, "Conditions", 2));
  ASSERT_NE(pane, nullptr);
  // Pane ids are unique in a container: a second 102 is refused with null, and the first pane
  // stays in use.
  EXPECT_EQ(container.AddPane(std::make_unique<QNPane>(102, "Again", 2)), nullptr);
  pane->Layout()->Add(Item("Year = 1999", 7));
  pane->Layout()->Item(0)->SetRect({4, 4, 100, 32});

  EXPECT_TRUE(pane->OnClick({10, 10}));
  EXPECT_EQ(container.SelectedPane(), pane);
  EXPECT_EQ(container.SelectedIndex(), 0);
  EXPECT_TRUE(pane->Layout()->Item(0)->IsSelected());
  ASSERT_EQ(container.clicks.size(), 1u);
  // The descriptor's owner is the pane's id and its zone the pane's third constructor argument;
  // object comes from the item and index from its place in the layout.
  EXPECT_EQ(container.clicks[0].owner, 102);
  EXPECT_EQ(container.clicks[0].zone, 2);
  EXPECT_EQ(container.clicks[0].object, 7);
  EXPECT_EQ(container.clicks[0].index, 0);

  // A click on the empty part still reaches the container, with no item.
  EXPECT_FALSE(pane->OnClick({200, 200}));
  ASSERT_EQ(container.clicks.size(), 2u);
  EXPECT_EQ(container.clicks[1].index, -1);
  EXPECT_EQ(container.clicks[1].owner, 102);

  EXPECT_TRUE(pane->OnDoubleClick({10, 10}));
  // Unlike a single click, a double-click on the empty part is not passed on, so the count stays
  // at one.
  EXPECT_FALSE(pane->OnDoubleClick({200, 200}));
  EXPECT_EQ(container.doubleClicks.size(), 1u);
  EXPECT_FALSE(pane->OnContextMenu({10, 10}));

  container.Deselect();
  EXPECT_FALSE(pane->Layout()->Item(0)->IsSelected());
  EXPECT_EQ(container.SelectedIndex(), -1);
}

TEST(Pane, DescribeAtNamesTheSortMarkUnderThePoint) {
  ListPane p;
  // Marked before the pane gets its size, so that the rectangle read next includes the mark at its
  // right end. Two units inside that edge is the mark, two inside the left edge the label.
  p.list->SetSortMark(1, kQNSortAscending);
  p.pane.SetClientSize({400, 100});
  const QNRect store = p.list->Item(1)->Rect();
  const QNDragDescriptor onMark = p.pane.DescribeAt({store.right - 2, store.top + 5});
  EXPECT_EQ(onMark.index, 1);
  EXPECT_EQ(onMark.object, 2);
  EXPECT_EQ(onMark.sortKind, kQNSortKindOrder);
  EXPECT_TRUE(onMark.IsSortMark());
  const QNDragDescriptor onLabel = p.pane.DescribeAt({store.left + 2, store.top + 5});
  EXPECT_EQ(onLabel.sortKind, kQNNoSortKind);
  // Inside the 400 by 100 pane but on no item: the owner is still filled in, and the index is -1.
  const QNDragDescriptor nowhere = p.pane.DescribeAt({399, 99});
  EXPECT_EQ(nowhere.owner, 101);
  EXPECT_EQ(nowhere.index, -1);
  EXPECT_FALSE(nowhere.IsItem());
}

TEST(PanelItem, PartZeroIsTheCentreAndAPlainItemHasNoOtherPart) {
  ClickContainer container;
  QNPane* pane = container.AddPane(std::make_unique<QNPane>(101, "Result Objects", 1));
  pane->Layout()->Add(Item("Year", 3));
  pane->Layout()->Add(Item("Store", 4));
  pane->Layout()->Item(0)->SetRect({4, 4, 50, 32});
  pane->Layout()->Item(1)->SetRect({54, 4, 121, 32});
  QNPoint at{-1, -1};
  ASSERT_TRUE(pane->Layout()->Item(1)->PartPoint(0, 0, at));
  // The middle of 54 to 121 is 87.5, cut to 87, and that of 4 to 32 is 18.
  EXPECT_EQ(at, (QNPoint{87, 18}));
  EXPECT_EQ(pane->Layout()->HitTest(at), 1);
  EXPECT_TRUE(pane->OnClick(at));
  EXPECT_EQ(container.SelectedIndex(), 1) << "a click at the part's point hits that item";

  const QNPoint untouched{-1, -1};
  // Parts other than 0 are refused, negative ones included, and the point passed in must keep its
  // value, so a caller cannot mistake a leftover for a result.
  for (const auto& [part, operand] : std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {-1, 0}}) {
    at = untouched;
    EXPECT_FALSE(pane->Layout()->Item(0)->PartPoint(part, operand, at)) << part;
    EXPECT_EQ(at, untouched);
  }
  QNPanelItem unplaced("Year");
  EXPECT_FALSE(unplaced.PartPoint(0, 0, at)) << "an item not laid out has no point to click";
}

TEST(Pane, PaintSelectsThePanelFontThenDrawsTheItems) {
  QNPaneContainer container;
  QNPanelFont font;
  font.pointSize = 11;
  container.SetFont(font);
  QNPane* pane = container.AddPane(std::make_unique<QNPane>(101, "Result Objects", 1));
  pane->Layout()->Add(Item("Year"));
  pane->Layout()->Item(0)->SetRect({0, 0, 40, 28});
  QNRecordingPainter painter;
  pane->Paint(painter);
  // Exactly two operations: the font has to come first, since the text after it is drawn with
  // whatever font is selected. The pane takes it from the container, where it was set before the
  // pane was added.
  ASSERT_EQ(painter.Operations().size(), 2u);
  EXPECT_EQ(painter.Operations()[0], "font DejaVu Sans 11");
  EXPECT_EQ(painter.Operations()[1], "text 3,7 \"Year\" 2/0");
}

}  // namespace
