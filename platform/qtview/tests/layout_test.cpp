// The grid a template lays out: cells in their rows and columns, spans,
// minimum widths in characters, the extra space going to [grow] controls
// when the window is resized, and the title.
#include "dialog_window.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "gallery.h"
#include "qtview/offscreen.h"

using namespace gallery;

namespace {

// The gallery's custom control asks for a width of its own.
class WideMaker : public QNControlMaker {
  QN_DECLARE_CLASS(WideMaker)

 public:
  static constexpr int kCharacters = 40;
  // The maker adds a combo box under the given id and ignores the rectangle, so size and place are
  // left to the layout. The 1 it returns is the value the custom control test expects from
  // QNMakeCustomControl.
  int Create(QNDialogState& dialog, const QNRect&, int controlId) override {
    dialog.AddControl(controlId, QNControlKind::Combo);
    SetControl(controlId);
    return 1;
  }
  int GetDefaultSize() const override { return kCharacters; }
};
QN_IMPLEMENT_CLASS(WideMaker, QNControlMaker::classRecord())

constexpr QNTemplateControl kWideLines[] = {
    Line(0, Kind::Unknown, 0, 0, "Wide"),
    Line(kCustom, Kind::Custom, 0, 0, {}, 0, 1, 0, "WideMaker"),
    Line(kOK, Kind::Button, 1, 0, "OK"),
};

class Layout : public ::testing::Test {
 protected:
  // The template's controls go into the state first, then OnInit works on them, and the window is
  // built from the result. Waiting for exposure matters because the tests read geometry, which is
  // settled once the window is shown.
  void SetUp() override {
    QNOffscreenSession();
    QNCreateTemplateControls(kTemplate, state);
    ASSERT_TRUE(logic.OnInit(state));
    window = std::make_unique<QNQtDialogWindow>(logic, state, kQNNoModeless, nullptr, &kTemplate);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The rectangle is relative to the widget's parent, so two places compare directly when both
  // widgets share one parent.
  [[nodiscard]] QRect Place(int id) const { return window->View(id)->Widget()->geometry(); }

  Logic logic;
  QNDialogState state;
  // Declared last and so destroyed first, before the logic and the state it was built on.
  std::unique_ptr<QNQtDialogWindow> window;
};

}  // namespace

TEST_F(Layout, ControlsSitInTheirCells) {
  // Rows go down, columns go right.
  EXPECT_LT(Place(kTab).bottom(), Place(kRadioA).top());
  // A strict comparison still allows cells that touch: QRect's bottom() is top + height - 1, so a
  // control at 0 of height 20 ends at 19 and its neighbour may start at 20.
  EXPECT_LT(Place(kRadioA).bottom(), Place(kCheck).top());
  EXPECT_LT(Place(kEdit).bottom(), Place(kList).top());
  EXPECT_LT(Place(kList).bottom(), Place(kCombo).top());
  EXPECT_LT(Place(kNumber).bottom(), Place(kOK).top());
  EXPECT_LT(Place(kRadioA).right(), Place(kRadioB).left());
  EXPECT_LT(Place(kRadioB).right(), Place(kRadioC).left());
  EXPECT_LT(Place(kApply).right(), Place(kOK).left());
  EXPECT_LT(Place(kOK).right(), Place(kCancel).left());
  // Cells of one column line up; a span covers the columns it names.
  EXPECT_EQ(Place(kRadioA).left(), Place(kCheck).left());
  EXPECT_EQ(Place(kEdit).left(), Place(kRadioA).left());
  // The edit starts at the first radio button's left edge and reaches at least the third's, so it
  // covers all three radio columns.
  EXPECT_GE(Place(kEdit).right(), Place(kRadioC).left());
  EXPECT_GE(Place(kTree).right(), Place(kRadioC).left());
  EXPECT_LT(Place(kTree).left(), Place(kRadioC).left());
}

TEST_F(Layout, MinimumWidthsAreInAverageCharacters) {
  // The expected pixels come from the window's own font, so the test doesn't depend on a
  // platform's metrics. With an average of 7 pixels the edit needs 210 and the window 420.
  const int character = window->fontMetrics().averageCharWidth();
  EXPECT_GE(Place(kEdit).width(), 30 * character);
  EXPECT_GE(window->width(), 60 * character);
}

TEST_F(Layout, ExtraSpaceGoesToTheGrowingControls) {
  // The places are copied before the resize, since Place reads the live geometry.
  const QRect list = Place(kList);
  const QRect tree = Place(kTree);
  const QRect ok = Place(kOK);
  const QRect alone = Place(kRadioC);
  window->resize(window->width() + 200, window->height() + 150);
  // Lets the pending layout work run before the places are read again.
  QCoreApplication::processEvents();
  EXPECT_GT(Place(kList).height(), list.height() + 100);
  EXPECT_GT(Place(kTree).width(), tree.width() + 50);
  EXPECT_EQ(Place(kOK).height(), ok.height());
  // The last column holds no growing control of its own: it keeps its width.
  EXPECT_EQ(Place(kRadioC).width(), alone.width());
}

TEST_F(Layout, TheTemplatesTextStandsInForAMissingTitle) {
  // It differs from the gallery's logic in its empty title alone, so the caption must come from
  // the template.
  struct Untitled : Logic {
    QNString Title() const override { return {}; }
  } untitled;
  QNDialogState other;
  QNCreateTemplateControls(kTemplate, other);
  ASSERT_TRUE(untitled.OnInit(other));
  QNQtDialogWindow named(untitled, other, kQNNoModeless, nullptr, &kTemplate);
  EXPECT_EQ(named.windowTitle(), "Gallery");
  EXPECT_EQ(window->windowTitle(), "Gallery");
}

TEST(LayoutCustom, ACustomControlWithoutAWidthTakesItsMakersSize) {
  // This test has no fixture, so it opens the offscreen session itself before making a widget.
  QNOffscreenSession();
  struct WideLogic : QNDialogLogic {
    QNString Title() const override { return "Wide"; }
    int TemplateId() const override { return 0; }
    bool OnInit(QNDialogState& s) override { return s.Bind({kCustom, kOK}); }
    bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
  } logic;
  QNTemplate layout;
  layout.number = 64002;
  layout.lines = kWideLines;
  QNDialogState state;
  QNCreateTemplateControls(layout, state);
  // The control is made before OnInit, whose Bind names kCustom.
  ASSERT_EQ(QNMakeCustomControl(state, kCustom, "WideMaker"), 1);
  ASSERT_TRUE(logic.OnInit(state));
  QNQtDialogWindow window(logic, state, kQNNoModeless, nullptr, &layout);
  QWidget* custom = window.View(kCustom)->Widget();
  EXPECT_STREQ(custom->metaObject()->className(), "QComboBox");
  // The template line leaves the width at 0, so the 40 characters of GetDefaultSize count: at 7
  // pixels a character, at least 280.
  EXPECT_GE(custom->minimumWidth(), WideMaker::kCharacters * custom->fontMetrics().averageCharWidth());
}
