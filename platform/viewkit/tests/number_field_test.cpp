// Tests of the number field: the value stays in its range whatever is typed
// or spun, the text always shows it, and the script's Spin step reaches the
// dialog as a change.
#include <gtest/gtest.h>

#include <climits>

#include "viewkit/dialog.h"
#include "viewkit/ui.h"

namespace {

constexpr int kField = 1040;

TEST(NumberField, TypedTextIsReadIntoTheRange) {
  struct Case {
    const char* typed;
    int32_t expected;
  };
  // Range 0..500, value 120 before each typing.
  const Case cases[] = {
      {"250", 250},       {"  42 ", 42},     {"+7", 7},         {"0", 0},
      {"500", 500},       {"501", 500},      {"-3", 0},         {"99999999999999999999999", 500},
      {"-99999999999999999999999", 0},       {"", 120},         {"abc", 120},      {"12x", 120},
      {"1.5", 120},       {"-", 120},        {"+", 120},        {"\t300\t", 300},
  };
  for (const Case& c : cases) {
    QNDialogState state;
    state.SetNumberRange(kField, 0, 500);
    state.SetNumber(kField, 120);
    state.SetText(kField, c.typed);
    EXPECT_EQ(state.NumberValue(kField), c.expected) << '"' << c.typed << '"';
    EXPECT_EQ(state.Text(kField), QNString::FromLong(c.expected)) << '"' << c.typed << '"';
  }
}

TEST(NumberField, RangeStepAndSpinKeepTheValueInside) {
  QNDialogState state;
  state.SetNumberRange(kField, 300, -200);  // reversed ends are swapped
  const QNNumberField* field = state.Number(kField);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->minimum, -200);
  EXPECT_EQ(field->maximum, 300);
  EXPECT_EQ(field->step, 1);

  state.SetNumberStep(kField, 100);
  state.Spin(kField, 2);
  EXPECT_EQ(state.NumberValue(kField), 200);
  state.Spin(kField, 5);  // stops at the top
  EXPECT_EQ(state.NumberValue(kField), 300);
  state.Spin(kField, INT_MIN);  // no overflow on a huge count
  EXPECT_EQ(state.NumberValue(kField), -200);
  EXPECT_EQ(state.Text(kField), "-200");

  state.SetNumberStep(kField, 0);  // taken as 1
  state.Spin(kField, 3);
  EXPECT_EQ(state.NumberValue(kField), -197);

  state.SetNumber(kField, INT_MAX);
  EXPECT_EQ(state.NumberValue(kField), 300);
  state.SetNumberRange(kField, 0, 50);  // a narrower range brings the value in
  EXPECT_EQ(state.NumberValue(kField), 50);
  EXPECT_EQ(state.Text(kField), "50");
}

TEST(NumberField, OtherControlsAreNoNumberFields) {
  QNDialogState state;
  state.SetText(kField, "12x");  // a plain edit box keeps any text
  EXPECT_EQ(state.Text(kField), "12x");
  state.SetNumber(kField, 5);
  state.Spin(kField, 1);
  state.SetNumberStep(kField, 10);
  EXPECT_EQ(state.Number(kField), nullptr);
  EXPECT_EQ(state.NumberValue(kField), 0);
  EXPECT_EQ(state.Text(kField), "12x");
  EXPECT_EQ(state.Number(4242), nullptr);
}

// A dialog with a count field (0..1000, step 50) and a plain edit box.
class CountDialog : public QNDialogLogic {
 public:
  [[nodiscard]] QNString Title() const override { return "Count"; }
  [[nodiscard]] int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    state.SetNumberRange(kField, 0, 1000);
    state.SetNumberStep(kField, 50);
    state.SetText(1000, "");
    state.SetText(kQNControlOK, "OK");
    return true;
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    if (event.kind != QNDialogEvent::Kind::Change || event.control != kField) return false;
    changes.push_back(state.NumberValue(kField));
    return true;
  }
  std::vector<int32_t> changes;
};

TEST(NumberField, ScriptSpinsAndTypesWithAChangeEach) {
  using Step = QNDialogStep;
  QNUIScript script;
  script.RunDialog({Step::Spin(kField, 3), Step::Spin(kField, -1), Step::SetText(kField, "5000"),
                    Step::Spin(1000, 1),  // not a number field: refused
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  CountDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_EQ(dialog.changes, (std::vector<int32_t>{150, 100, 1000}));
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_NE(script.Errors()[0].view().find("not a number field"), std::string_view::npos);
}

}  // namespace
