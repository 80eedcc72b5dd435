// The tab bar's model: labels and selection kept in the control's state,
// images, item data and the bar shown beside them.
#include <gtest/gtest.h>

#include "viewkit/dialog.h"
#include "viewkit/tab_control.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kTabs = 1002;

TEST(TabControl, InsertKeepsLabelsImagesDataAndSelectionInStep) {
  QNDialogState state;
  // Asking for the tab model by id creates it and gives the control its kind; no separate setup
  // call is needed.
  QNTabControl* tabs = state.Models().Tab(kTabs);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(state.Kind(kTabs), QNControlKind::Tab);
  // Index -1 appends, and the return value is the index the new tab received.
  EXPECT_EQ(tabs->InsertItem(-1, "Request 1", 1, 100), 0);
  EXPECT_EQ(tabs->InsertItem(-1, "Request 2", 1, 200), 1);
  ASSERT_TRUE(tabs->SetCurSel(1));
  // A tab inserted before the selected one moves the selection with its tab.
  EXPECT_EQ(tabs->InsertItem(1, "Sub-request 1.1", 0, 150), 1);
  EXPECT_EQ(tabs->CurSel(), 2);
  // The dialog state must report the same selection and labels as the model, since dialog code may
  // read either one.
  EXPECT_EQ(state.Selection(kTabs), 2);
  EXPECT_EQ(state.Items(kTabs), (QNStringList{QNString("Request 1"), QNString("Sub-request 1.1"), QNString("Request 2")}));
  EXPECT_EQ(tabs->ItemData(1), 150);
  EXPECT_EQ(tabs->ItemImage(1), 0);
  EXPECT_EQ(tabs->ItemData(2), 200);
  EXPECT_EQ(tabs->FindData(200), 2);
  EXPECT_EQ(tabs->FindData(999), -1);
}

TEST(TabControl, DeleteMovesLaterSelectionDownAndClearsADeletedOne) {
  QNDialogState state;
  QNTabControl& tabs = *state.Models().Tab(kTabs);
  // Each tab's data is its label's character code, so a later check can prove that data and label
  // moved together.
  for (const char* label : {"a", "b", "c", "d"}) tabs.InsertItem(-1, label, -1, label[0]);
  ASSERT_TRUE(tabs.SetCurSel(3));
  // Removing "b" moves the selected "d" from index 3 to 2. Removing index 2 then deletes the
  // selected tab itself, and the selection becomes -1 instead of passing to a neighbour; "a" and
  // "c" remain.
  ASSERT_TRUE(tabs.DeleteItem(1));
  EXPECT_EQ(tabs.CurSel(), 2);
  EXPECT_EQ(tabs.ItemText(2), "d");
  EXPECT_EQ(tabs.ItemData(2), 'd');
  ASSERT_TRUE(tabs.DeleteItem(2));
  EXPECT_EQ(tabs.CurSel(), -1);
  EXPECT_EQ(tabs.Count(), 2);
  tabs.DeleteAllItems();
  EXPECT_EQ(tabs.Count(), 0);
  EXPECT_EQ(tabs.CurSel(), -1);
}

TEST(TabControl, RefusesIndexesOutsideAndImagesWithoutAList) {
  QNDialogState state;
  QNTabControl& tabs = *state.Models().Tab(kTabs);
  // The bar is still empty, so index 1 lies past the end. Only -1 means append, hence -2 is
  // refused, and an image of -2 is refused as well.
  EXPECT_EQ(tabs.InsertItem(1, "beyond the end"), -1);
  EXPECT_EQ(tabs.InsertItem(-2, "negative"), -1);
  EXPECT_EQ(tabs.InsertItem(0, "bad image", -2), -1);
  ASSERT_EQ(tabs.InsertItem(0, "only"), 0);
  EXPECT_FALSE(tabs.DeleteItem(1));
  EXPECT_FALSE(tabs.SetCurSel(1));
  EXPECT_FALSE(tabs.SetItemText(5, "x"));
  EXPECT_EQ(tabs.ItemText(5), "");
  EXPECT_EQ(tabs.ItemImage(-1), -1);
  // Images need the bar's image list.
  EXPECT_FALSE(tabs.SetItemImage(0, 2));
  tabs.SetImageList(QNImageList(25008, 16));
  EXPECT_TRUE(tabs.SetItemImage(0, 2));
  EXPECT_EQ(tabs.ItemImage(0), 2);
  EXPECT_FALSE(tabs.SetItemImage(0, -2));
  // An invalid list is no list.
  tabs.SetImageList(QNImageList(0, 16));
  EXPECT_FALSE(tabs.SetItemImage(0, 1));
}

TEST(TabControl, BarShownIsSeparateFromTheTabs) {
  QNDialogState state;
  QNTabControl& tabs = *state.Models().Tab(kTabs);
  // A new bar starts hidden, and hiding it again must leave its tabs in place.
  EXPECT_FALSE(tabs.IsBarShown());
  tabs.InsertItem(-1, "one");
  tabs.ShowBar(true);
  EXPECT_TRUE(tabs.IsBarShown());
  tabs.ShowBar(false);
  EXPECT_EQ(tabs.Count(), 1);
}

TEST(TabControl, ControlSetKeepsOneKindPerId) {
  QNDialogState state;
  // The first request fixes the kind of id 7 as a tree, so asking for a tab there yields null and
  // does not replace the tree.
  ASSERT_NE(state.Models().Tree(7), nullptr);
  EXPECT_EQ(state.Models().Tab(7), nullptr);
  // FindTab only looks: it stays null until Tab has created the model, then returns that same
  // object.
  EXPECT_EQ(state.Models().FindTab(kTabs), nullptr);
  QNTabControl* tabs = state.Models().Tab(kTabs);
  EXPECT_EQ(state.Models().FindTab(kTabs), tabs);
  EXPECT_EQ(state.Models().FindTree(kTabs), nullptr);
}

}  // namespace
