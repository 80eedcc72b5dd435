// The drill-depth box's maker: created by its class name as viewkit does for
// a template's custom control, it makes the control a drop-down list with
// its first entry selected, and refuses a control already of another kind.
#include <gtest/gtest.h>

#include <memory>

#include "qpan/drill_depth.h"
#include "viewkit/controls.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kDepthBox = 42144;
constexpr const char* kClass = "QNDrillDepthComboBoxMaker";

TEST(DrillDepthComboBoxMaker, IsCreatedByItsClassName) {
  std::unique_ptr<QNControlMaker> maker = QNCreateControlMaker(kClass);
  ASSERT_NE(maker, nullptr);
  EXPECT_NE(dynamic_cast<QNDrillDepthComboBoxMaker*>(maker.get()), nullptr);
  EXPECT_STREQ(maker->ClassName(), kClass);
  EXPECT_EQ(maker->GetDefaultSize(), 30);
}

TEST(DrillDepthComboBoxMaker, MakesADropDownListWithItsFirstEntrySelected) {
  struct Case {
    const char* name;
    QNStringList items;  // the control's entries before the maker runs
    int selected;
  };
  const Case cases[] = {
      {"no entries yet", {}, -1},
      {"entries given first", {"1", "2", "3"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNDialogState dialog;
    dialog.AddControl(kDepthBox, QNControlKind::Custom);
    if (!c.items.IsEmpty()) dialog.SetItems(kDepthBox, c.items);
    ASSERT_EQ(QNMakeCustomControl(dialog, kDepthBox, kClass, QNRect{0, 0, 60, 20}), 1);

    QNComboControl* box = dialog.Models().FindCombo(kDepthBox);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsEditable());
    EXPECT_EQ(box->CurSel(), c.selected);
    ASSERT_NE(dialog.Maker(kDepthBox), nullptr);
    EXPECT_EQ(dialog.Maker(kDepthBox)->ControlId(), kDepthBox);
    EXPECT_EQ(dialog.Find(kDepthBox)->className, kClass);

    // The frame fills and reads it through the model; a drop-down list takes
    // no text that is not one of its entries.
    box->ResetContent();
    box->AddString("2");
    box->AddString("5");
    EXPECT_TRUE(box->SetText("5"));
    EXPECT_EQ(box->CurSel(), 1);
    EXPECT_FALSE(box->SetText("7"));
  }
}

TEST(DrillDepthComboBoxMaker, RefusesAControlThatIsAlreadyAnotherKind) {
  QNDialogState dialog;
  ASSERT_NE(dialog.Models().Tree(kDepthBox), nullptr);
  EXPECT_EQ(QNMakeCustomControl(dialog, kDepthBox, kClass), 0);
  EXPECT_EQ(dialog.Maker(kDepthBox), nullptr);
  EXPECT_EQ(dialog.Models().FindCombo(kDepthBox), nullptr);
}

}  // namespace
