// Tests of binding a logic to its controls, the default handling of OK and
// Cancel, and how the UI service prepares a dialog's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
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

// A logic on a template of the built table that binds every control the
// template places, and optionally one more it does not.
class OnTemplate : public QNDialogLogic {
 public:
  OnTemplate(const QNTemplate& t, int extra) : template_(t), extra_(extra) {}
  QNString Title() const override { return "On a template"; }
  int TemplateId() const override { return template_.number; }
  bool OnInit(QNDialogState& state) override {
    ++inits;
    for (const QNTemplateControl& c : template_.Controls())
      if (!state.Bind({c.id})) return false;
    return extra_ == 0 || state.Bind({extra_});
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
  int inits = 0;

 private:
  const QNTemplate& template_;
  int extra_;
};

// The first template of the built table without custom controls (their
// makers live in other libraries).
const QNTemplate* PlainTemplate() {
  for (const QNTemplate& t : QNAllTemplates()) {
    bool custom = false;
    for (const QNTemplateControl& c : t.Controls()) custom = custom || c.kind == QNControlKind::Custom;
    if (!custom) return &t;
  }
  return nullptr;
}

// An id the template does not place.
int UnplacedId(const QNTemplate& t) {
  int id = 1;
  for (const QNTemplateControl& c : t.Controls()) id = std::max(id, c.id + 1);
  return id;
}

TEST(DialogPrepare, TheStateHoldsTheTemplatesControlsWithKindAndText) {
  ASSERT_NE(PlainTemplate(), nullptr);
  const QNTemplate& t = *PlainTemplate();
  OnTemplate logic(t, 0);
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(logic, state));
  EXPECT_EQ(state.TemplateId(), t.number);
  std::vector<int> ids;
  for (const QNTemplateControl& c : t.Controls()) {
    ids.push_back(c.id);
    EXPECT_EQ(state.Kind(c.id), c.kind) << c.id;
    EXPECT_EQ(state.Text(c.id), c.Text()) << c.id;
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(state.ControlIds(), ids);
}

TEST(DialogPrepare, AControlTheTemplateLacksKeepsTheDialogClosedEverywhere) {
  ASSERT_NE(PlainTemplate(), nullptr);
  const QNTemplate& t = *PlainTemplate();
  OnTemplate logic(t, UnplacedId(t));
  QNDialogState state;
  EXPECT_FALSE(QNUI::PrepareDialog(logic, state));
  EXPECT_FALSE(state.Has(UnplacedId(t)));

  EXPECT_EQ(QNUI::RunModal(logic), kQNDialogNotOpened);  // headless
  QNUIScript script;
  script.RunDialog({QNDialogStep::Click(kQNControlCancel)});
  {
    QNUIScriptScope scope(script);
    EXPECT_EQ(QNUI::RunModal(logic), kQNDialogNotOpened);
    EXPECT_EQ(QNUI::OpenModeless(logic), kQNNoModeless);
  }
  EXPECT_EQ(script.Remaining(), 1);
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(logic.inits, 4);

  // The same template with only its own controls opens and closes by the
  // close command, which every dialog has.
  OnTemplate fitting(t, 0);
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::RunModal(fitting), kQNControlCancel);
  EXPECT_TRUE(script.Errors().empty());
}

}  // namespace
