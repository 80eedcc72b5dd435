// Tests of binding a logic to its controls, the default handling of OK and
// Cancel, and how the UI service prepares a dialog's state.
#include <gtest/gtest.h>

#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

TEST(DialogBind, OnAStateWithoutTemplateTheLogicMakesItsControls) {
  QNDialogState state;
  EXPECT_TRUE(state.Bind({1, 1004, 57670}));
  EXPECT_EQ(state.ControlIds(), (std::vector<int>{1, 1004, 57670}));
}

TEST(DialogBind, OnAStateFromATemplateAMissingControlFails) {
  QNDialogState state;
  state.SetTemplate(24104);
  state.AddControl(1, QNControlKind::Button);
  state.AddControl(1004, QNControlKind::Static);
  EXPECT_TRUE(state.Bind({1, 1004}));
  EXPECT_FALSE(state.Bind({1, 1005, 1004}));
  EXPECT_FALSE(state.Has(1005));  // nothing is made up
  EXPECT_EQ(state.Kind(1), QNControlKind::Button);
  EXPECT_EQ(state.Kind(1005), QNControlKind::Unknown);
}

class Recorder : public QNDialogLogic {
 public:
  explicit Recorder(bool handles) : handles_(handles) {}
  QNString Title() const override { return "Recorder"; }
  int TemplateId() const override { return templateId; }
  bool OnInit(QNDialogState& state) override { return state.Bind({kQNControlOK, 1000}); }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return handles_; }
  int templateId = 0;

 private:
  bool handles_;
};

TEST(DialogDispatch, OKAndCancelEndTheDialogUnlessTheLogicHandlesThePress) {
  struct Case {
    const char* name;
    bool handles;
    QNDialogEvent::Kind kind;
    int control;
    bool ended;
    int code;
  };
  const Case cases[] = {
      {"OK pressed", false, QNDialogEvent::Kind::Click, kQNControlOK, true, 1},
      {"Cancel pressed", false, QNDialogEvent::Kind::Click, kQNControlCancel, true, 2},
      {"another button", false, QNDialogEvent::Kind::Click, 1000, false, 0},
      {"OK handled by the logic", true, QNDialogEvent::Kind::Click, kQNControlOK, false, 0},
      {"OK's text changed", false, QNDialogEvent::Kind::Change, kQNControlOK, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder logic(c.handles);
    QNDialogState state;
    QNDialogEvent event;
    event.kind = c.kind;
    event.control = c.control;
    event.code = kQNNotifyPress;
    QNDispatchDialogEvent(logic, state, event);
    EXPECT_EQ(state.IsEnded(), c.ended);
    EXPECT_EQ(state.EndCode(), c.code);
  }
}

TEST(DialogPrepare, StartsFromAFreshState) {
  Recorder logic(false);
  QNDialogState state;
  state.SetText(4242, "left over");
  state.End(9);
  ASSERT_TRUE(QNUI::PrepareDialog(logic, state));
  EXPECT_FALSE(state.Has(4242));
  EXPECT_FALSE(state.IsEnded());
  EXPECT_TRUE(state.Has(1000));
}

// A template number no library defines builds no window: the logic's own
// controls make the dialog, as without a template.
TEST(DialogPrepare, ATemplateNumberNoLibraryDefinesLeavesTheControlsToTheLogic) {
  Recorder logic(false);
  logic.templateId = 2147480001;
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(logic, state));
  EXPECT_EQ(state.TemplateId(), 0);
  EXPECT_TRUE(state.Has(1000));
}

}  // namespace
