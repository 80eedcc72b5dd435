// The condition-editor form view: made by its class name on template 25003,
// and the rule that lays its controls out when the view is resized (the
// four buttons in one row at the bottom, centred on it, the list filling
// the rest).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "panelbase/panel.h"
#include "qpan/query_panes.h"
#include "viewkit/templates.h"

namespace {

constexpr int kMargin = 5;  // three dialog units

// A form as a dialog unit layout would place it: the label on top, the list
// under it, and the row of buttons (the radio buttons lower than the
// pictures) somewhere in the middle, as before the first resize.
std::map<int, QNRect> SampleForm() {
  return {
      {kQNEditorListLabel, {7, 4, 120, 17}},
      {kQNEditorListControl, {7, 20, 200, 150}},
      {kQNEditorObjectsButton, {7, 160, 80, 174}},        // 14 high
      {kQNEditorObjectsPicture, {85, 158, 101, 178}},     // 20 high
      {kQNEditorConditionsButton, {110, 161, 190, 175}},  // 14 high
      {kQNEditorConditionsPicture, {195, 158, 211, 178}},
  };
}

int CentreY(const QNRect& r) { return r.top + r.Height() / 2; }

TEST(BrowserFormLayout, ButtonsGoToOneRowAtTheBottomAndTheListFillsTheRest) {
  const QNSize view{300, 400};
  const std::map<int, QNRect> before = SampleForm();
  std::map<int, QNRect> form = before;
  ASSERT_TRUE(QNLayoutBrowserForm(view, kMargin, form));

  // The row is as high as the taller picture and ends one margin above the
  // view's bottom; the lower buttons are centred on it.
  const int rowHeight = 20;
  const int rowTop = view.height - rowHeight - kMargin;
  EXPECT_EQ(form[kQNEditorObjectsPicture].top, rowTop);
  EXPECT_EQ(form[kQNEditorConditionsPicture].top, rowTop);
  EXPECT_EQ(form[kQNEditorObjectsButton].top, rowTop + 3);
  EXPECT_EQ(form[kQNEditorConditionsButton].top, rowTop + 3);
  for (int id : {kQNEditorObjectsButton, kQNEditorObjectsPicture, kQNEditorConditionsButton,
                 kQNEditorConditionsPicture}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(CentreY(form[id]), CentreY(form[kQNEditorObjectsPicture]));
    EXPECT_EQ(form[id].left, before.at(id).left);
    EXPECT_EQ(QNRectSize(form[id]), QNRectSize(before.at(id)));
    EXPECT_LE(form[id].bottom, view.height - kMargin);
  }

  // The list keeps its corner, leaves as much room right as left, and ends
  // above the row by a margin and the label's top offset.
  const QNRect& list = form[kQNEditorListControl];
  EXPECT_EQ(QNRectTopLeft(list), QNRectTopLeft(before.at(kQNEditorListControl)));
  EXPECT_EQ(list.right, view.width - list.left);
  EXPECT_EQ(list.bottom, rowTop - kMargin - before.at(kQNEditorListLabel).top);
  EXPECT_LT(list.bottom, form[kQNEditorObjectsPicture].top);
  // The label does not move.
  EXPECT_EQ(form[kQNEditorListLabel], before.at(kQNEditorListLabel));
}

TEST(BrowserFormLayout, TheShorterOfButtonAndPictureIsCentredWhicheverItIs) {
  struct Case {
    const char* name;
    int buttonHeight;
    int pictureHeight;
    int buttonOffset;  // below the row's top
    int pictureOffset;
  };
  const Case cases[] = {
      {"picture taller", 14, 20, 3, 0},
      {"button taller", 15, 10, 0, 2},  // an odd difference rounds down
      {"same height", 16, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, QNRect> form = SampleForm();
    form[kQNEditorObjectsButton] = {7, 50, 80, 50 + c.buttonHeight};
    form[kQNEditorObjectsPicture] = {85, 60, 101, 60 + c.pictureHeight};
    ASSERT_TRUE(QNLayoutBrowserForm({300, 200}, kMargin, form));
    const int rowTop = 200 - std::max(c.buttonHeight, c.pictureHeight) - kMargin;
    EXPECT_EQ(form[kQNEditorObjectsButton].top, rowTop + c.buttonOffset);
    EXPECT_EQ(form[kQNEditorObjectsPicture].top, rowTop + c.pictureOffset);
    // The second pair takes the first pair's vertical positions.
    EXPECT_EQ(form[kQNEditorConditionsButton].top, form[kQNEditorObjectsButton].top);
    EXPECT_EQ(form[kQNEditorConditionsPicture].top, form[kQNEditorObjectsPicture].top);
  }
}

TEST(BrowserFormLayout, ResizingAgainGivesTheSameLayoutAsResizingOnce) {
  std::map<int, QNRect> once = SampleForm();
  ASSERT_TRUE(QNLayoutBrowserForm({320, 480}, kMargin, once));
  std::map<int, QNRect> twice = SampleForm();
  ASSERT_TRUE(QNLayoutBrowserForm({120, 90}, kMargin, twice));
  ASSERT_TRUE(QNLayoutBrowserForm({320, 480}, kMargin, twice));
  EXPECT_EQ(once, twice);
}

TEST(BrowserFormLayout, AMissingControlLeavesTheFormAsItWas) {
  for (int missing : {kQNEditorObjectsButton, kQNEditorObjectsPicture, kQNEditorListLabel, kQNEditorListControl}) {
    SCOPED_TRACE(missing);
    std::map<int, QNRect> form = SampleForm();
    form.erase(missing);
    const std::map<int, QNRect> before = form;
    EXPECT_FALSE(QNLayoutBrowserForm({300, 400}, kMargin, form));
    EXPECT_EQ(form, before);
  }
}

TEST(BrowserFormLayout, TheSecondButtonAndPictureAreOptional) {
  std::map<int, QNRect> form = SampleForm();
  form.erase(kQNEditorConditionsButton);
  form.erase(kQNEditorConditionsPicture);
  ASSERT_TRUE(QNLayoutBrowserForm({300, 400}, kMargin, form));
  EXPECT_EQ(form.count(kQNEditorConditionsButton), 0U);
  EXPECT_EQ(form[kQNEditorObjectsPicture].top, 400 - 20 - kMargin);
}

TEST(BrowserFormLayout, AViewTooSmallLeavesTheListEmptyNotInsideOut) {
  std::map<int, QNRect> form = SampleForm();
  ASSERT_TRUE(QNLayoutBrowserForm({10, 30}, kMargin, form));
  const QNRect& list = form[kQNEditorListControl];
  EXPECT_GE(list.right, list.left);
  EXPECT_GE(list.bottom, list.top);
  EXPECT_TRUE(QNRectIsEmpty(list));
}

TEST(BrowserView, IsMadeByItsClassNameOnTheEditorForm) {
  QNPanelBase panel("QN", "Classes and Objects");
  QNPanelView* view = panel.CreateView("CQPBrowserView", {0, 0, 0, 0}, nullptr);
  ASSERT_NE(view, nullptr);
  auto* browser = dynamic_cast<CQPBrowserView*>(view);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->FormTemplate(), kQNBrowserFormTemplate);
  ASSERT_NE(QNFindTemplate(kQNBrowserFormTemplate), nullptr);
  std::vector<int> controls = view->FormControls();
  std::sort(controls.begin(), controls.end());
  const std::vector<int> expected{kQNEditorListLabel,      kQNEditorListControl,       kQNEditorObjectsButton,
                                  kQNEditorConditionsButton, kQNEditorObjectsPicture, kQNEditorConditionsPicture};
  EXPECT_EQ(controls, expected);
}

TEST(BrowserView, OnSizeTakesTheNewSizeAndLaysTheFormOut) {
  CQPBrowserView view;
  view.SetRect({4, 6, 10, 10});
  std::map<int, QNRect> form = SampleForm();
  ASSERT_TRUE(view.OnSize({300, 400}, kMargin, form));
  EXPECT_EQ(view.Rect(), (QNRect{4, 6, 304, 406}));
  std::map<int, QNRect> expected = SampleForm();
  ASSERT_TRUE(QNLayoutBrowserForm({300, 400}, kMargin, expected));
  EXPECT_EQ(form, expected);
}

}  // namespace
