// The class-and-object tree in a real window, drawn offscreen: the picker
// template's tree shows every node of the list with its icon, follows a
// fill made after the window was built, and the picture is not blank.
#include <gtest/gtest.h>

#include <memory>

#include "picker_logic.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "tree_fixture.h"

namespace {

TEST(PickerWindow, TheTreeShowsEveryNodeWithItsIcon) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  PickerLogic logic(*retail);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  ASSERT_TRUE(logic.list);
  const QNTreeControl& tree = *logic.list->Tree();
  EXPECT_EQ(window.WidgetClass(kPickerTree), "QTreeView");
  EXPECT_EQ(window.TreeNodeCount(kPickerTree), tree.Count());
  EXPECT_EQ(window.ItemCount(kPickerTree), 9);  // the top-level classes
  EXPECT_EQ(window.ItemText(kPickerTree, 0), "Time");
  for (const char* text : {"Time", "Year", "Month Name", "Revenue", "Geography"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(window.HasImage(kPickerTree, NodeByText(tree, text)));
  }
  EXPECT_EQ(window.Text(kQNControlOK), "OK");
  EXPECT_EQ(window.Text(kQNControlCancel), "Cancel");

  // A click on a node reaches the list's selection and the logic.
  const int region = NodeByText(tree, "Region");
  ASSERT_TRUE(window.Select(kPickerTree, region));
  EXPECT_EQ(logic.lastSelected, region);
  EXPECT_EQ(logic.list->GetSelectionType(), kQNItemObject);
  EXPECT_EQ(logic.list->CurrentNode(), region);

  // The conditions mode, filled after the window was built, shows at once.
  logic.list->SetMode(1, 1);
  window.Sync();
  EXPECT_EQ(window.TreeNodeCount(kPickerTree), 14);

  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_TRUE(window.SavePng((QNTestTempDir("objpick-picker") / "picker.png").string()));
}

}  // namespace
