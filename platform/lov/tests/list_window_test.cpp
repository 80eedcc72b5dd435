// The list-of-values window in a real Qt window offscreen: the values and
// the pre-selection shown, OK enabled only with a value selected, a click,
// a double click and Escape reaching the logic, and a picture that is not
// blank.
#include <gtest/gtest.h>

#include <string>

#include "lov_service/list_dialog.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"

namespace {

const QNStringList kValues{"Direct", "Phone", "Store", "Web"};

TEST(LOVListWindow, ShowsTheValuesAndTakesTheClickedOne) {
  (void)QNOffscreenSession();
  QNLOVListDialog dialog(kValues, false, {}, "Channel");
  QNOffscreenDialog window(dialog);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_NE(window.Title().Find("Channel"), QNString::npos) << window.Title().str();
  EXPECT_EQ(window.ItemCount(kQNLOVControlList), 4);
  EXPECT_EQ(window.ItemText(kQNLOVControlList, 3), "Web");
  EXPECT_FALSE(window.IsEnabled(kQNControlOK));
  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_TRUE(window.SavePng((QNTestTempDir("lov-window") / "lov.png").string()));

  ASSERT_TRUE(window.Select(kQNLOVControlList, 2));
  EXPECT_TRUE(window.IsEnabled(kQNControlOK));
  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  ASSERT_EQ(dialog.Chosen().Count(), 1);
  EXPECT_EQ(dialog.Chosen().At(0), "Store");
}

TEST(LOVListWindow, ADoubleClickTakesTheValueAndEscapeCancels) {
  (void)QNOffscreenSession();
  QNLOVListDialog chosen(kValues, false, {"Phone"}, "Channel");
  QNOffscreenDialog window(chosen);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.SelectedIndexes(kQNLOVControlList), (QNIntArray{1}));
  ASSERT_TRUE(window.DoubleClick(kQNLOVControlList, 3));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  ASSERT_EQ(chosen.Chosen().Count(), 1);
  EXPECT_EQ(chosen.Chosen().At(0), "Web");

  QNLOVListDialog cancelled(kValues, false, {"Phone"}, "Channel");
  QNOffscreenDialog second(cancelled);
  ASSERT_TRUE(second.IsOpen());
  second.Escape();
  EXPECT_TRUE(second.IsEnded());
  EXPECT_EQ(second.EndCode(), kQNControlCancel);
  EXPECT_TRUE(cancelled.Chosen().IsEmpty());
}

TEST(LOVListWindow, MultipleSelectionShowsEveryValueChosenBefore) {
  (void)QNOffscreenSession();
  QNLOVListDialog dialog(kValues, true, {"Web", "Direct", "not listed"}, "Channel");
  QNOffscreenDialog window(dialog);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.SelectedIndexes(kQNLOVControlList), (QNIntArray{0, 3}));
  EXPECT_TRUE(window.IsEnabled(kQNControlOK));
  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  ASSERT_EQ(dialog.Chosen().Count(), 2);
  EXPECT_EQ(dialog.Chosen().At(0), "Direct");
  EXPECT_EQ(dialog.Chosen().At(1), "Web");
}

}  // namespace
