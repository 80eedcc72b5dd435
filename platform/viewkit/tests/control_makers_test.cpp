// Tests of control makers created by class name.
#include "viewkit/control_makers.h"

#include <gtest/gtest.h>

namespace {

// A maker that makes a drop-down with its first entry selected.
class PickerMaker : public QNControlMaker {
  QN_DECLARE_CLASS(PickerMaker)

 public:
  int Create(QNDialogState& dialog, const QNRect& rect, int controlId) override {
    if (rect.Width() < 0) return 0;
    QNControlState& control = dialog.AddControl(controlId, QNControlKind::Combo);
    control.items = {"1", "2"};
    control.selection = 0;
    SetControl(controlId);
    return 1;
  }
  int GetDefaultSize() const override { return 30; }
};
QN_IMPLEMENT_CLASS(PickerMaker, QNControlMaker::classRecord())

// A registered class that is no control maker.
class NotAMaker : public QNObject {
  QN_DECLARE_CLASS(NotAMaker)
};
QN_IMPLEMENT_CLASS(NotAMaker, QNObject::classQNObject)

TEST(ControlMakers, AreCreatedByClassName) {
  std::unique_ptr<QNControlMaker> maker = QNCreateControlMaker("PickerMaker");
  ASSERT_NE(maker, nullptr);
  EXPECT_EQ(maker->GetDefaultSize(), 30);
  EXPECT_EQ(QNCreateControlMaker("NotAMaker"), nullptr);
  EXPECT_EQ(QNCreateControlMaker("QNControlMaker"), nullptr);  // abstract
  EXPECT_EQ(QNCreateControlMaker("NoSuchMaker"), nullptr);
  EXPECT_EQ(QNCreateControlMaker(""), nullptr);
}

TEST(ControlMakers, MakeTheCustomControlAndStayWithTheDialog) {
  QNDialogState state;
  EXPECT_EQ(QNMakeCustomControl(state, 42144, "PickerMaker"), 1);
  EXPECT_EQ(state.Kind(42144), QNControlKind::Combo);
  EXPECT_EQ(state.Find(42144)->className, "PickerMaker");
  EXPECT_EQ(state.Selection(42144), 0);
  ASSERT_NE(state.Maker(42144), nullptr);
  EXPECT_EQ(state.Maker(42144)->ControlId(), 42144);

  // A maker that cannot make its control, or no maker: nothing is kept.
  EXPECT_EQ(QNMakeCustomControl(state, 7, "PickerMaker", QNRect{10, 0, 0, 0}), 0);
  EXPECT_EQ(QNMakeCustomControl(state, 8, "NotAMaker"), 0);
  EXPECT_EQ(state.Maker(7), nullptr);
  EXPECT_EQ(state.Maker(8), nullptr);
  EXPECT_FALSE(state.Has(8));

  // The maker moves with the state.
  QNDialogState moved = std::move(state);
  EXPECT_NE(moved.Maker(42144), nullptr);
}

}  // namespace
