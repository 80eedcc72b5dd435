// Tests of the list, combo, edit, progress and picture models and of the
// control set: values shared with the dialog state, selections that follow
// item changes, limits and ranges that hold, and models made by id.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "viewkit/controls.h"
#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kList = 1007;
constexpr int kCombo = 1008;
constexpr int kEdit = 1006;
constexpr int kTree = 1009;

TEST(ControlSet, ModelsAreMadeByIdOnceAndOfOneKind) {
  QNDialogState state;
  QNTreeControl* tree = state.Models().Tree(kTree);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(state.Models().Tree(kTree), tree);
  EXPECT_TRUE(state.Has(kTree));  // the control exists for the logic's lookups
  EXPECT_EQ(state.Kind(kTree), QNControlKind::Tree);
  // The id holds a tree: no other model there.
  EXPECT_EQ(state.Models().List(kTree), nullptr);
  EXPECT_EQ(state.Models().FindList(kTree), nullptr);
  // A control already of another kind refuses a model of this one.
  state.AddControl(5, QNControlKind::Button);
  EXPECT_EQ(state.Models().Edit(5), nullptr);
  // A custom control's maker may back it with any model.
  state.AddControl(6, QNControlKind::Custom);
  ASSERT_NE(state.Models().Combo(6), nullptr);
  EXPECT_EQ(state.Kind(6), QNControlKind::Custom);

  EXPECT_EQ(state.Models().FindTree(99), nullptr);
  EXPECT_FALSE(state.Has(99));  // a lookup makes nothing
  EXPECT_EQ(state.Models().Ids(), std::vector<int>({6, kTree}));
  EXPECT_TRUE(state.Models().Remove(6));
  EXPECT_FALSE(state.Models().Remove(6));
  EXPECT_TRUE(state.Has(6));

  // An unattached set makes nothing.
  QNControlSet loose;
  EXPECT_EQ(loose.Tree(1), nullptr);
}

TEST(ControlSet, ModelsSurviveAMoveOfTheirState) {
  QNDialogState first;
  first.Models().List(kList)->AddString("kept");
  QNDialogState moved(std::move(first));
  QNListControl* list = moved.Models().FindList(kList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ItemText(0).view(), "kept");
  list->AddString("added");
  EXPECT_EQ(moved.Items(kList).Count(), 2);  // still the moved state's items
  // New models go to the moved state too.
  moved.Models().Edit(kEdit)->SetText("x");
  EXPECT_EQ(moved.Text(kEdit).view(), "x");
}

TEST(ListControl, TheSelectionFollowsItemChanges) {
  QNDialogState state;
  QNListControl& list = *state.Models().List(kList);
  for (const char* t : {"a", "b", "c"}) list.AddString(t);
  EXPECT_EQ(state.Items(kList).Count(), 3);  // one value for scripts and views
  ASSERT_TRUE(list.SetCurSel(1));
  EXPECT_EQ(list.InsertString(0, "first"), 0);
  EXPECT_EQ(list.CurSel(), 2);  // still "b"
  EXPECT_EQ(list.InsertString(-1, "last"), 4);
  EXPECT_EQ(list.InsertString(9, "beyond"), -1);
  ASSERT_TRUE(list.DeleteString(0));
  EXPECT_EQ(list.CurSel(), 1);
  EXPECT_EQ(state.Selection(kList), 1);
  ASSERT_TRUE(list.DeleteString(1));
  EXPECT_EQ(list.CurSel(), -1);  // the selected item went
  EXPECT_FALSE(list.DeleteString(7));
  EXPECT_FALSE(list.SetCurSel(3));
  EXPECT_EQ(list.FindExact("LAST"), 2);
  EXPECT_EQ(list.FindExact("none"), -1);
  EXPECT_TRUE(list.ItemText(-1).IsEmpty());

  // Items replaced through the state leave no selection beyond them.
  list.SetCurSel(2);
  state.Control(kList).items = QNStringList{"only"};
  EXPECT_EQ(list.CurSel(), -1);
  list.ResetContent();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ListControl, MultipleSelection) {
  QNDialogState state;
  QNListControl& list = *state.Models().List(kList);
  for (const char* t : {"a", "b", "c", "d"}) list.AddString(t);
  list.SetCurSel(1);
  list.SetMultipleSelection(true);
  EXPECT_EQ(list.SelectedItems(), QNIntArray({1}));  // the single selection carried over
  list.SetSel(3, true);
  list.SetSel(0, true);
  EXPECT_EQ(list.SelectedItems(), QNIntArray({0, 1, 3}));
  EXPECT_EQ(list.CurSel(), 0);  // the caret
  list.SetSel(1, false);
  list.InsertString(0, "new");
  EXPECT_EQ(list.SelectedItems(), QNIntArray({1, 4}));
  list.DeleteString(1);
  EXPECT_EQ(list.SelectedItems(), QNIntArray({3}));
  EXPECT_FALSE(list.SetSel(9, true));
  list.SetCurSel(-1);
  EXPECT_TRUE(list.SelectedItems().IsEmpty());
  list.SetSel(2, true);
  list.SetMultipleSelection(false);
  EXPECT_EQ(list.SelectedItems(), QNIntArray({2}));
  EXPECT_TRUE(list.SetSel(2, false));
  EXPECT_EQ(list.CurSel(), -1);
}

// A multiple-selection list whose items carry the caller's values: the
// values follow their items through inserts and deletes, so the selection
// reads back as the values chosen.
TEST(ListControl, ItemDataMovesWithItsItem) {
  QNDialogState state;
  QNListControl& list = *state.Models().List(kList);
  list.SetMultipleSelection(true);
  std::intptr_t value = 100;
  for (const char* t : {"a", "b", "c"}) EXPECT_TRUE(list.SetItemData(list.AddString(t), ++value));
  EXPECT_EQ(list.ItemData(2), 103);
  list.SetSel(0, true);
  list.SetSel(2, true);
  list.InsertString(1, "new");  // no value of its own
  EXPECT_EQ(list.ItemData(1), 0);
  EXPECT_EQ(list.FindData(103), 3);
  list.DeleteString(0);
  std::vector<std::intptr_t> chosen;
  for (int item : list.SelectedItems()) chosen.push_back(list.ItemData(item));
  EXPECT_EQ(chosen, (std::vector<std::intptr_t>{103}));
  EXPECT_EQ(list.FindData(101), -1);
  // Out of range: refused, and nothing is stored for a later item.
  EXPECT_FALSE(list.SetItemData(3, 7));
  EXPECT_FALSE(list.SetItemData(-1, 7));
  EXPECT_EQ(list.ItemData(3), 0);
  EXPECT_EQ(list.AddString("d"), 3);
  EXPECT_EQ(list.ItemData(3), 0);
  list.ResetContent();
  EXPECT_EQ(list.AddString("e"), 0);
  EXPECT_EQ(list.ItemData(0), 0);
  // Combo boxes share the items and their values.
  QNComboControl& combo = *state.Models().Combo(kCombo);
  combo.SetItemData(combo.AddString("x"), -5);
  combo.InsertString(0, "y");
  EXPECT_EQ(combo.FindData(-5), 1);
}

TEST(ComboControl, DropDownListAndEditable) {
  QNDialogState state;
  QNComboControl& combo = *state.Models().Combo(kCombo);
  for (const char* t : {"All", "1", "2"}) combo.AddString(t);
  // A drop-down list shows only its items.
  ASSERT_TRUE(combo.SetCurSel(2));
  EXPECT_EQ(combo.Text().view(), "2");
  EXPECT_FALSE(combo.SetText("7"));
  EXPECT_EQ(combo.Text().view(), "2");
  EXPECT_TRUE(combo.SetText("all"));
  EXPECT_EQ(combo.CurSel(), 0);
  EXPECT_EQ(combo.Text().view(), "All");
  combo.DeleteString(0);
  EXPECT_TRUE(combo.Text().IsEmpty());  // its item went
  // An editable combo box takes any text and selects what equals it.
  combo.SetEditable(true);
  EXPECT_TRUE(combo.SetText("7"));
  EXPECT_EQ(combo.CurSel(), -1);
  EXPECT_EQ(state.Text(kCombo).view(), "7");
  EXPECT_TRUE(combo.SetText("1"));
  EXPECT_EQ(combo.CurSel(), 0);
  combo.ResetContent();
  EXPECT_EQ(combo.Text().view(), "1");  // typed text stays
}

TEST(EditControl, TheLimitCutsWholeCharacters) {
  QNDialogState state;
  QNEditControl& edit = *state.Models().Edit(kEdit);
  edit.SetText("Grüße aus Köln");
  edit.SetLimit(4);
  EXPECT_EQ(edit.Text().view(), "Grüß");
  edit.SetText("ééééé");
  EXPECT_EQ(state.Text(kEdit).view(), "éééé");
  edit.SetLimit(-3);  // taken as no limit
  EXPECT_EQ(edit.Limit(), 0);
  edit.SetText("no limit now");
  EXPECT_EQ(edit.Text().view(), "no limit now");
}

TEST(ProgressControl, ThePositionStaysInTheRange) {
  QNProgressControl bar;
  EXPECT_EQ(bar.Maximum(), 100);
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetRange(500, 0);  // reversed ends are swapped
  EXPECT_EQ(bar.Minimum(), 0);
  EXPECT_EQ(bar.Maximum(), 500);
  bar.SetPosition(125);
  EXPECT_EQ(bar.Permille(), 250);
  bar.Offset(INT32_MAX);
  EXPECT_EQ(bar.Position(), 500);
  bar.Offset(INT32_MIN);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetPosition(300);
  bar.SetRange(0, 200);
  EXPECT_EQ(bar.Position(), 200);
  bar.SetRange(INT32_MIN, INT32_MAX);
  bar.SetPosition(INT32_MAX);
  EXPECT_EQ(bar.Permille(), 1000);
  bar.SetRange(7, 7);
  EXPECT_EQ(bar.Permille(), 0);
}

TEST(PictureControl, APictureOrOneImageOfAList) {
  QNPictureControl picture;
  EXPECT_EQ(picture.PictureId(), 0);
  ASSERT_TRUE(picture.SetPicture(24033));
  EXPECT_EQ(picture.PictureId(), 24033);
  EXPECT_FALSE(picture.SetPicture(70000));
  EXPECT_FALSE(picture.SetPicture(-1));
  EXPECT_EQ(picture.PictureId(), 24033);

  const QNImageList images(4000, 16);
  ASSERT_TRUE(picture.SetImage(images, 2));
  EXPECT_EQ(picture.PictureId(), 0);
  EXPECT_EQ(picture.ImageBitmapId(), 4000);
  EXPECT_EQ(picture.ImageWidth(), 16);
  EXPECT_EQ(picture.ImageIndex(), 2);
  EXPECT_FALSE(picture.SetImage(images, -1));
  EXPECT_FALSE(picture.SetImage(QNImageList(4000, 0), 1));
  picture.SetPicture(24023);
  EXPECT_EQ(picture.ImageIndex(), -1);
}

TEST(ImageList, ValidOnlyWithABitmapAndAWidth) {
  struct Case {
    int32_t bitmap, width;
    bool valid;
  };
  const Case cases[] = {{7002, 16, true}, {1, 1, true},      {65535, 16, true}, {0, 16, false},
                        {65536, 16, false}, {7002, 0, false}, {7002, -16, false}};
  for (const Case& c : cases) {
    const QNImageList list(c.bitmap, c.width);
    EXPECT_EQ(list.IsValid(), c.valid) << c.bitmap << " " << c.width;
    EXPECT_EQ(list.BitmapId(), c.bitmap);
    EXPECT_EQ(list.ImageWidth(), c.width);
  }
}

}  // namespace
