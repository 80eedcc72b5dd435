// The panes carrying edits through their own events, as the window delivers
// them: the condition-editor pane's list control and mode buttons (Enter and
// Ctrl+Enter on the list, a selection change, a mode button) and the result
// pane's context menu, never a direct call of the controller's actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qpan/panel_list_host.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_frame.h"
#include "qpan/query_panes_texts.h"
#include "query_panel_steps_fixture.h"
#include "viewkit/notify_codes.h"

namespace qpan_steps_test {
namespace {

constexpr int32_t kNumberOfOrders = 205;  // an object with a description

// The helpers send list and button events through Deliver and hand back its answer, so a test can
// assert that the event was handled. An event carries no entry of the list: the selection has to
// be made first, and the pane reads it when the event arrives.
class EditorPaneEvents : public QueryPanelSteps {
 protected:
  bool Notify(int control, int code, int detail = 0) {
    QNDialogEvent event;
    event.kind = QNDialogEvent::Kind::Notify;
    event.control = control;
    event.code = code;
    event.detail = detail;
    return Panel().Deliver(event);
  }
  // Enter and Ctrl+Enter arrive with the same code and differ in the detail alone, so the detail
  // decides between them.
  bool Enter() { return Notify(kQNEditorListControl, kQNNotifyTreeActivate, kQNActivateEnter); }
  bool CtrlEnter() { return Notify(kQNEditorListControl, kQNNotifyTreeActivate, kQNActivateCtrlEnter); }
  bool SelectionChanged() { return Notify(kQNEditorListControl, kQNNotifyTreeSelect); }
  bool PressMode(int button) { return Notify(button, kQNNotifyRadio); }

  // Ctrl+Enter on an object of the tree: a new condition on it, current.
  QNConditionPaneItem* NewConditionByKey(int32_t objectId) {
    SelectObject(objectId);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void and
    // this one returns the item. The callers test the pointer for null themselves.
    EXPECT_TRUE(CtrlEnter());
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
    return Panel().GetCurrentItem();
  }
  // Works only while the operator list is up: it selects the row there and then sends Enter, which
  // takes the selected row. A failed ASSERT leaves this helper alone, and the calling test runs
  // on.
  void EnterOperator(int32_t listCode) {
    ASSERT_TRUE(Panel().GetOperatorList()->SelectOperator(listCode)) << listCode;
    ASSERT_TRUE(Enter());
  }
  // The same two steps on the list of operand kinds, which follows once an operator has been
  // entered.
  void EnterKind(int32_t kind) {
    ASSERT_TRUE(Panel().GetOperandList()->SelectOperand(kind)) << kind;
    ASSERT_TRUE(Enter());
  }
  // A finished edit shows in three places at once: no current item, no step, and the list back on
  // the objects. The mode alone would not tell, since the tree is also up while an object operand
  // is being chosen.
  void ExpectEnded() {
    EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
    EXPECT_EQ(Panel().GetEditStep(), kQNEditStepNone);
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  }
  QNString HelpText() { return Panel().GetFrame()->HelpBar()->Text(); }
};

TEST_F(EditorPaneEvents, EnterTakesObjectOperandsFromTheTreeUntilTheLastEndsTheEdit) {
  struct Case {
    const char* name;
    int32_t listCode;
    std::vector<int32_t> objects;  // the operands, one Enter each
  };
  const Case cases[] = {
      {"EQUAL", kQNListOperatorEqual, {kMonth}},
      {"BETWEEN", kQNListOperatorBetween, {kMonth, kDay}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions());
    const std::vector<int32_t> results = ResultIds();
    QNConditionPaneItem* item = NewConditionByKey(kYear);
    ASSERT_NE(item, nullptr);
    // Kept from here on, because after the last Enter there is no current item left to ask for its
    // condition.
    _QNReqCondition* condition = item->GetCondition();
    EnterOperator(c.listCode);
    EnterKind(kQNListOperandObject);
    ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
    // The step makes the difference: the tree looks as it does outside an edit, but Enter now
    // fills the operand instead of adding a result object.
    ASSERT_EQ(Panel().GetEditStep(), kQNEditStepFirstOperand);
    for (size_t k = 0; k < c.objects.size(); ++k) {
      SCOPED_TRACE(k);
      SelectObject(c.objects[k]);
      ASSERT_TRUE(Enter());
      EXPECT_EQ(Joined(Values(*condition, static_cast<int>(k))), std::to_string(c.objects[k]));
      // Checked while an operand is still to come. BETWEEN has two objects, so after k = 0 the
      // step is the second operand and after k = 1 the edit is over; EQUAL has one and skips this.
      if (k + 1 < c.objects.size()) {
        EXPECT_EQ(Panel().GetCurrentItem(), item);
        EXPECT_EQ(Panel().GetEditStep(), kQNEditStepSecondOperand);
      }
    }
    ExpectEnded();
    EXPECT_EQ(ResultIds(), results) << "an operand taken from the tree is no result object";
    // The edit over, Enter on an object adds it to the result objects.
    SelectObject(kMonth);
    ASSERT_TRUE(Enter());
    EXPECT_EQ(ResultIds().back(), kMonth);
    // gtest runs SetUp and TearDown once per test, so each case renews the fixture by hand. The
    // last SetUp is paired with gtest's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(EditorPaneEvents, EnterOnTheObjectStepReplacesTheConditionsObject) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewConditionByKey(kYear);
  ASSERT_NE(item, nullptr);
  EnterOperator(kQNListOperatorEqual);
  // The text must be waiting before the constant kind is entered, since that Enter asks for the
  // value at once: the edit is over when EnterKind returns.
  TypeNext("2020");
  EnterKind(kQNListOperandConstant);
  ExpectEnded();
  const int index = LeafItem(kYear);
  ASSERT_GE(index, 0);

  // A class is no object: the condition keeps its own.
  ClickPart(index, kQNPartObject);
  ASSERT_EQ(Panel().GetEditStep(), kQNEditStepObject);
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  SelectClass(kClassTime);
  // True means the key was handled, not that something was taken: the object and the operator
  // checked below are still the old ones.
  ASSERT_TRUE(Enter());
  _QNReqCondition* condition = Panel().GetCurrentItem()->GetCondition();
  EXPECT_EQ(condition->GetObjectId(), kYear);
  EXPECT_EQ(condition->GetOperator(), kQNOpEqual);

  // Another object: it replaces the condition's, whose operator is chosen again.
  SelectObject(kMonth);
  ASSERT_TRUE(Enter());
  // Read anew through the item that is current after Enter. The null test lets the ASSERT below
  // report an edit that ended too early instead of crashing here.
  condition = Panel().GetCurrentItem() ? Panel().GetCurrentItem()->GetCondition() : nullptr;
  ASSERT_NE(condition, nullptr) << "the edit goes on";
  EXPECT_EQ(condition->GetObjectId(), kMonth);
  EXPECT_EQ(condition->GetOperator(), kQNOpNoOperator);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
}

TEST_F(EditorPaneEvents, EnterOnAHostListEntryStoresItAndGoesBackToTheObjects) {
  OpenWithHost(QueryWithoutConditions(), kQNHostModeCallback);
  host_.values = {QNString("Spain"), QNString("Italy")};
  QNConditionPaneItem* item = NewConditionByKey(kCountry);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  EnterOperator(kQNListOperatorEqual);
  EnterKind(kQNListOperandHostList);
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeHostList);
  QNTreeControl& list = *Panel().GetHostList()->Tree();
  // Makes sure that nothing is selected, whatever the list selects when it comes up.
  list.ClearSelection();
  // Nothing chosen: Enter takes nothing and the list stays.
  ASSERT_TRUE(Enter());
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeHostList);
  EXPECT_EQ(Panel().GetCurrentItem(), item);
  // The entry's data is its zero-based place among the host's values: Spain is 0 and Italy is 1.
  ASSERT_TRUE(list.Select(list.FindData(1)));
  ASSERT_TRUE(Enter());
  EXPECT_EQ(Joined(Values(*condition, 0)), "Italy");
  ExpectEnded();
}

TEST_F(EditorPaneEvents, ModeButtonsAndTheTreesSelectionShowTheTreesHelp) {
  OpenWithHost(QueryWithoutConditions());
  const QNString description = Dictionary().GetObject(kNumberOfOrders)->GetDescription();
  // With an empty description the help comparisons below could pass without any help being shown.
  ASSERT_FALSE(description.IsEmpty());
  SelectObject(kNumberOfOrders);
  ASSERT_TRUE(SelectionChanged());
  EXPECT_EQ(HelpText(), description);

  // Another list is up: its selection says nothing about the tree.
  ASSERT_NE(NewConditionByKey(kYear), nullptr);
  // A marker text: the selection change is handled, yet it must leave this text standing while the
  // operators are listed.
  Panel().GetFrame()->SetHelpText("operators");
  ASSERT_TRUE(SelectionChanged());
  EXPECT_EQ(HelpText().str(), "operators");

  // A mode button brings the tree back with its help.
  Panel().EndEdit();
  Panel().GetFrame()->SetHelpText("");
  ASSERT_TRUE(PressMode(kQNEditorObjectsButton));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  SelectObject(kNumberOfOrders);
  // Pressed with the objects already up: the mode stays, and the help still has to follow the
  // tree's selection.
  ASSERT_TRUE(PressMode(kQNEditorObjectsButton));
  EXPECT_EQ(HelpText(), description);
}

// ---- the result pane's menu ------------------------------------------------------

TEST_F(EditorPaneEvents, ResultMenusListOfValuesMakesAConditionOfTheChosenValues) {
  struct Case {
    const char* name;
    std::vector<const char*> values;
    int32_t op;
  };
  // The number of chosen values picks the operator: one value gives equality, two give a list.
  const Case cases[] = {{"one value", {"2024"}, kQNOpEqual}, {"several", {"2023", "2024"}, kQNOpInList}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions(), 0, /*resource=*/true);
    lov_.values = QNStringList();
    for (const char* value : c.values) lov_.values.Append(QNString(value));
    const QNPanelItem* year = ResultItems().Item(0);
    ASSERT_NE(year, nullptr);
    ASSERT_EQ(year->Object(), kYear);
    const QNRect& r = year->Rect();
    // Scripted before the call, because the menu runs inside OnContextMenu and takes its choice
    // there.
    script_.Expect(QNExpectMenuChoice(kQNTextResultMenuListOfValues));
    ASSERT_TRUE(PaneSet().ResultPane()->OnContextMenu({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    EXPECT_EQ(lov_.objects, std::vector<int32_t>{kYear});
    // The query opened without conditions, so the single child of the root is the one the menu
    // made.
    ASSERT_EQ(Conditions().RootElement()->GetChildCount(), 1);
    const _QNReqCondition* condition = Conditions().RootElement()->Child(0)->Condition();
    EXPECT_EQ(condition->GetObjectId(), kYear);
    EXPECT_EQ(condition->GetOperator(), c.op);
    EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant);
    std::string expected;
    // Builds the form Joined gives, with a bar between the values: 2023 and 2024 become
    // "2023|2024", a single 2024 stays as it is.
    for (const char* value : c.values) expected += (expected.empty() ? "" : "|") + std::string(value);
    EXPECT_EQ(Joined(Values(*condition, 0)), expected);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace qpan_steps_test
