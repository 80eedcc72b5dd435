// The condition edit's step machine on the sample retail universe: a new
// condition goes through the operators and the operand kinds, each kind's
// handler gives its operand a value (typed, from a list of values, a prompt,
// an object of the tree, the host), the edit ends once the last value is
// given, and an operand that stops being a sub-query takes its request's
// tabs with it.
#include "query_panel_steps_fixture.h"

#include "qpan/condition_code_tables.h"
#include "qpan/condition_wizard.h"
#include "qpan/panel_list_host.h"
#include "qpan/query_frame.h"
#include "qpan/value_choice.h"
#include "utilkit/regional_settings.h"
#include "valuekit/variables.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tab_control.h"
#include "viewkit/wizard.h"

namespace qpan_steps_test {
namespace {

// Drives the panel's condition edit from outside and checks where each step leaves it. A test
// opens the panel on a query, takes or makes a condition, then chooses an operator and an operand
// kind through the panel's lists. After a step it reads the condition's operands, the item's
// marks, the edit step and the editor mode. Answers for the in-place editor and the dialogs are
// queued in script_ before the call that asks for them, and TearDown fails on leftovers. What the
// host and the list-of-values providers were asked is read from host_ and lov_.
class ConditionSteps : public QueryPanelSteps {
 protected:
  // The edit is over: no current item, step 0, the classes and objects shown.
  void ExpectEnded(const QNConditionPaneItem* item) {
    EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
    EXPECT_EQ(Panel().GetEditStep(), kQNEditStepNone);
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
    // The item outlives the edit, so its marks can still be read after it stops being current. A
    // null item skips this check.
    if (item) {
      EXPECT_EQ(item->MarkBits(), kQNMarkNone);
    }
  }
  // Counts the tabs of the frame's control, while Panel().GetTabCount() gives the panel's own
  // count. The sub-query test compares both, so a tab dropped on one side but kept on the other is
  // noticed.
  int TabCount() { return Panel().GetFrame()->TabControl()->Count(); }
};

TEST_F(ConditionSteps, ANewConditionGoesThroughTheOperatorsAndOperandKindsToItsValue) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
  EXPECT_EQ(item->MarkBits(), kQNMarkOperator);
  // A condition starts without an operator: the item's mark asks for one, and no operand can be
  // given before it is chosen.
  EXPECT_EQ(condition->GetOperator(), kQNOpNoOperator);

  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
  // The step and the mark differ here: the step still names the operator just set, while the mark
  // already shows the first operand as the part to fill next.
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepOperator);
  EXPECT_EQ(item->MarkBits(), kQNMarkFirstOperand);
  EXPECT_EQ(Panel().GetCurrentItem(), item);

  // Drops what was recorded while the condition and its operator were set, so the last call
  // checked below comes from giving the value.
  host_.calls.clear();
  // Queued before the kind is chosen, because choosing a constant runs the in-place editor inside
  // that call. Queued afterwards, the text would come too late for it.
  TypeNext("2024");
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant);
  EXPECT_EQ(Joined(Values(*condition, 0)), "2024");
  ExpectEnded(item);
  // The host is told that the edit is over (close any chooser).
  ASSERT_FALSE(host_.calls.empty());
  EXPECT_EQ(host_.calls.back().code, kQNPanelCallbackHostChooser);
  // The same code opens the host's chooser when it carries a request and closes it when it carries
  // none, so the missing extra is what makes this a close.
  EXPECT_FALSE(host_.calls.back().withExtra);
}

TEST_F(ConditionSteps, NullAndNotNullEndTheEditAtOnceWithoutOperands) {
  struct Case {
    int32_t listCode;
    int32_t op;
  };
  for (const Case& c : {Case{kQNListOperatorIsNull, kQNOpNull}, Case{kQNListOperatorIsNotNull, kQNOpNotNull}}) {
    SCOPED_TRACE(c.op);
    OpenWithHost(QueryWithoutConditions());
    QNConditionPaneItem* item = NewCondition(kCountry);
    ASSERT_NE(item, nullptr);
    // No operand kind is chosen after this: setting either operator leaves zero operands, so
    // nothing remains to ask for and this one call also ends the edit.
    ASSERT_EQ(ChooseOperator(c.listCode), 1);
    EXPECT_EQ(item->GetCondition()->GetOperator(), c.op);
    EXPECT_EQ(item->GetCondition()->GetOperandCount(), 0);
    ExpectEnded(item);
    // gtest sets the fixture up once per test, so a loop over cases renews it by hand. TearDown
    // checks this case's script and resets the host and the provider script, and SetUp prepares
    // the next round. The order keeps the pairs matched: gtest's own TearDown closes the last
    // SetUp, also when an ASSERT leaves the loop early.
    TearDown();
    SetUp();
  }
}

TEST_F(ConditionSteps, BetweenStaysOpenAfterItsFirstConstantAndEndsAfterTheSecond) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  ASSERT_EQ(ChooseOperator(kQNListOperatorBetween), 1);
  // Both operands exist as soon as the operator is set, before either has a value, so the edit can
  // tell after the first bound that one is still empty.
  ASSERT_EQ(condition->GetOperandCount(), 2);

  TypeNext("2020");
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  EXPECT_EQ(Panel().GetCurrentItem(), item) << "the second bound is still to come";
  // After a typed bound the step stays at the first operand while the mark moves on to the second.
  // The operand kinds are shown again because the second bound chooses its own kind.
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepFirstOperand);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
  EXPECT_EQ(item->MarkBits(), kQNMarkSecondOperand);
  EXPECT_EQ(Joined(Values(*condition, 0)), "2020");

  TypeNext("2024");
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  // The first bound is read again after the second is given: choosing the same kind twice must
  // fill operand 1 and leave operand 0 at 2020.
  EXPECT_EQ(Joined(Values(*condition, 0)), "2020");
  EXPECT_EQ(Joined(Values(*condition, 1)), "2024");
  ExpectEnded(item);
}

TEST_F(ConditionSteps, TheEditorPanesListActivationRunsEachStepOnce) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  // The notification the editor's list sends on Enter, built by hand. The same event serves the
  // operators and the operand kinds, since the panel's current editor mode decides which list it
  // acts on.
  QNDialogEvent enter;
  enter.kind = QNDialogEvent::Kind::Notify;
  enter.control = kQNEditorListControl;
  enter.code = kQNNotifyTreeActivate;
  enter.detail = kQNActivateEnter;

  // Just selects the entry. The ChooseOperator helper would also run the step itself, and then the
  // delivered event would no longer be the one thing that sets the operator.
  ASSERT_TRUE(Panel().GetOperatorList()->SelectOperator(kQNListOperatorBetween));
  (void)Panel().Deliver(enter);
  EXPECT_EQ(condition->GetOperator(), kQNOpBetween);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
  // One in-place edit per bound: a step run twice would ask for a third.
  for (const char* bound : {"2020", "2024"}) {
    SCOPED_TRACE(bound);
    ASSERT_TRUE(Panel().GetOperandList()->SelectOperand(kQNListOperandConstant));
    TypeNext(bound);
    (void)Panel().Deliver(enter);
    // Checked after each bound rather than at the end: one queued edit must be used up by one
    // delivery, so a miscount shows at the bound where it happens.
    EXPECT_EQ(script_.Remaining(), 0);
  }
  EXPECT_EQ(Joined(Values(*condition, 0)), "2020");
  EXPECT_EQ(Joined(Values(*condition, 1)), "2024");
  ExpectEnded(item);
}

TEST_F(ConditionSteps, EachValueTakesItsTwoValuesInOneOperand) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  ASSERT_EQ(ChooseOperator(kQNListOperatorBoth), 1);
  // The list entry and the stored operator carry different names: the entry for "both" is stored
  // as the each-value operator.
  EXPECT_EQ(condition->GetOperator(), kQNOpEachValue);
  ASSERT_EQ(condition->GetOperandCount(), 1);
  // The typed text is split at the list separator of the regional settings, so the test asks for
  // it instead of writing a comma. With a semicolon the text is "2023;2024", which becomes two
  // values and is read back through Joined as "2023|2024".
  TypeNext("2023" + QNLocale::ListSeparator().str() + "2024");
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  EXPECT_EQ(condition->GetOperandCount(), 1) << "no second operand is made";
  EXPECT_EQ(Joined(Values(*condition, 0)), "2023|2024");
  ExpectEnded(item);
}

TEST_F(ConditionSteps, AnEditorCancelledLeavesTheEditOpenWhereItWas) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  EscapeNext();
  // The step answers 1 although Escape gave no value: the result says that the kind was handled,
  // not that the operand was filled. Whether the edit goes on has to be read from the current item
  // and its mark.
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  EXPECT_EQ(Panel().GetCurrentItem(), item);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
  EXPECT_EQ(item->MarkBits(), kQNMarkFirstOperand);
  EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "");
}

TEST_F(ConditionSteps, AnObjectOperandWaitsForTheTree) {
  struct Case {
    const char* name;
    int32_t listCode;
    std::vector<int32_t> objects;  // taken from the tree in turn
  };
  const Case cases[] = {
      {"EQUAL", kQNListOperatorEqual, {kMonth}},
      {"BETWEEN", kQNListOperatorBetween, {kMonth, kDay}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions());
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    _QNReqCondition* condition = item->GetCondition();
    ASSERT_EQ(ChooseOperator(c.listCode), 1);
    // The kind is chosen once, even for BETWEEN. The second operand takes the object type when its
    // object is set, without going back to the list of kinds.
    ASSERT_EQ(ChooseKind(kQNListOperandObject), 1);
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
    EXPECT_EQ(Panel().GetCurrentItem(), item) << "the value comes from the tree";
    EXPECT_EQ(condition->GetOperandType(0), kQNOperandObject);
    // The type is set at once and the value comes later, so in between the operand is an object
    // operand with zero values. Code that reads it in this state must not expect an object id.
    EXPECT_EQ(condition->OperandAt(0)->GetValueCount(), 0);

    for (size_t k = 0; k < c.objects.size(); ++k) {
      SCOPED_TRACE(k);
      const bool last = k + 1 == c.objects.size();
      SelectObject(c.objects[k]);
      ASSERT_EQ(Panel().SetObjectOperand(static_cast<int>(k)), 1);
      EXPECT_EQ(condition->GetOperandType(static_cast<int>(k)), kQNOperandObject);
      // An object operand keeps its object by id, so its value read as text is the id's digits and
      // not the object's name.
      EXPECT_EQ(Joined(Values(*condition, static_cast<int>(k))), std::to_string(c.objects[k]));
      if (last) {
        ExpectEnded(item);
      } else {
        EXPECT_EQ(Panel().GetCurrentItem(), item);
        // Unlike after a typed bound, the step is already at the second operand here, because the
        // panel goes on waiting for the tree instead of asking for a kind.
        EXPECT_EQ(Panel().GetEditStep(), kQNEditStepSecondOperand);
        EXPECT_EQ(item->MarkBits(), kQNMarkSecondOperand);
      }
    }
    TearDown();
    SetUp();
  }
}

// A sub-query made in the panel, given its result object, completes the
// query: the operand names its sub-request, as a stored query's does.
TEST_F(ConditionSteps, ASubQueryMadeInThePanelCompletesTheQuery) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  ASSERT_EQ(ChooseOperator(kQNListOperatorInList), 1);
  ASSERT_EQ(ChooseKind(kQNListOperandSubQueryList), 1);
  // Choosing a sub-query kind opens a tab for the sub-request and makes it current, so the result
  // pane used below belongs to the sub-query and not to the main query.
  ASSERT_EQ(Panel().GetCurrentTab(), 1);
  // The operand gets the name of its sub-request when the request is made, before that has any
  // result object. A filled operand is therefore no sign of a complete query.
  EXPECT_EQ(Joined(Values(*condition, 0)), "1.1");
  EXPECT_EQ(Panel().IsQueryComplete(), 0) << "the sub-query has no result object yet";
  Results().AddObject(kYear, 0);
  // Goes back to the main query through the frame's tab event, as a click on the first tab would,
  // so the switch runs through the panel's own handling.
  Panel().GetFrame()->OnTabEvent(kQNTabClick, 0);
  ASSERT_EQ(Panel().GetCurrentTab(), 0);
  EXPECT_EQ(Panel().IsQueryComplete(), 1);
}

TEST_F(ConditionSteps, AnOperandThatStopsBeingASubQueryTakesItsTabsAlong) {
  // Three ways for an operand to stop being a sub-query: it takes another kind, its operator
  // changes to one without operands, or the condition gets another object and loses its operands.
  // They run through different panel calls, and each has to remove the sub-request and its tab.
  enum class Way { OtherKind, OperatorWithoutOperands, OtherObject };
  struct Case {
    const char* name;
    Way way;
  };
  for (const Case& c : {Case{"another kind", Way::OtherKind}, Case{"NULL", Way::OperatorWithoutOperands},
                        Case{"another object", Way::OtherObject}}) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions());
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    _QNReqCondition* condition = item->GetCondition();
    ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
    ASSERT_EQ(ChooseKind(kQNListOperandSubQueryAny), 1);
    // The sub-query's tab is open and current; it gets its result object.
    ASSERT_EQ(Panel().GetTabCount(), 2);
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(Panel().GetCurrentTab(), 1);
    // Opening the sub-query's tab leaves no condition being edited. That is why the cases below
    // first click a part of the condition to open the edit again.
    EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
    ASSERT_NE(condition->GetSubRequest(), nullptr);
    Results().AddObject(kYear, 0);

    Panel().GetFrame()->OnTabEvent(kQNTabClick, 0);
    ASSERT_EQ(Panel().GetCurrentTab(), 0);
    const int index = LeafItem(kYear);
    ASSERT_GE(index, 0);
    switch (c.way) {
      case Way::OtherKind:
        ClickPart(index, kQNPartOperand, 0);
        // A click on the operand brings the kinds back with the present one selected, so the user
        // sees what is about to be replaced.
        EXPECT_EQ(Panel().GetOperandList()->GetSelectedOperand(), kQNListOperandSubQueryAny);
        TypeNext("2024");
        ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
        EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant);
        EXPECT_EQ(Joined(Values(*condition, 0)), "2024");
        break;
      case Way::OperatorWithoutOperands:
        ClickPart(index, kQNPartOperator);
        ASSERT_EQ(ChooseOperator(kQNListOperatorIsNull), 1);
        EXPECT_EQ(condition->GetOperandCount(), 0);
        break;
      case Way::OtherObject:
        ClickPart(index, kQNPartObject);
        SelectObject(kMonth);
        // The replacement clears the old operands along with the operator, and the sub-request has
        // to go with them although no operand was edited directly.
        ASSERT_EQ(Panel().ChangeConditionObject(), 1);
        EXPECT_EQ(condition->GetObjectId(), kMonth);
        EXPECT_EQ(condition->GetOperandCount(), 0);
        break;
    }
    EXPECT_EQ(Request().GetSubRequestCount(), 0) << "no sub-request is left keyed by the condition";
    EXPECT_EQ(Panel().GetTabCount(), 1);
    // Both counts must fall back to one, the panel's list of tabs and the tabs shown in the frame.
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(Panel().GetCurrentTab(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(ConditionSteps, ReplacingTheObjectClearsTheOperatorAndUnbindsItsPrompts) {
  // Asks for the resource because the prompts live in the provider's variables, and those are
  // reached through it.
  OpenWithHost(StandardQuery(), 0, true);
  QNVKVariables* variables = nullptr;
  ASSERT_TRUE(provider_->GetVariables(variables).IsSuccess());
  ASSERT_NE(variables, nullptr);
  QNVKPromptBinding binding;
  binding.objectName = QNString("Geography\\Country");
  binding.valueSource = binding.objectName;
  ASSERT_TRUE(variables->Bind(QNString("Which country?"), binding).IsSuccess());
  const int index = LeafItem(kCountry);
  ASSERT_GE(index, 0);
  QNConditionPaneItem* item = ConditionItems().ConditionItem(index);
  _QNReqCondition* condition = item->GetCondition();
  // Turns the stored condition into a prompt condition directly, without the lists. The prompt's
  // text is the one link between the operand and the variable bound above, so both must use the
  // same string.
  condition->SetOperandType(kQNOperandPrompt, 0);
  ASSERT_TRUE(condition->SetOperandValues(QNStringList{QNString("Which country?")}, 0));

  ClickPart(index, kQNPartObject);
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepObject);
  SelectObject(kGender);
  ASSERT_EQ(Panel().ChangeConditionObject(), 1);
  EXPECT_EQ(condition->GetObjectId(), kGender);
  EXPECT_EQ(condition->GetOperator(), kQNOpNoOperator);
  EXPECT_EQ(condition->GetOperandCount(), 0);
  // The prompt itself stays among the variables and loses just its object: it is still found by
  // name, with an empty object name.
  ASSERT_NE(variables->Find(QNString("Which country?")), nullptr);
  EXPECT_EQ(variables->Find(QNString("Which country?"))->objectName, "");
  // The new object's operator comes next.
  EXPECT_EQ(Panel().GetCurrentItem(), item);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
  EXPECT_EQ(item->MarkBits(), kQNMarkOperator);

  // A class is no object to put in its place.
  ClickPart(index, kQNPartObject);
  SelectClass(kClassTime);
  // With a class selected the call answers 0 and changes nothing, so the condition keeps the
  // object put in before.
  EXPECT_EQ(Panel().ChangeConditionObject(), 0);
  EXPECT_EQ(condition->GetObjectId(), kGender);
}

TEST_F(ConditionSteps, TheSameObjectTakenAgainKeepsTheOperatorAndValues) {
  OpenWithHost(StandardQuery());
  const int index = LeafItem(kCountry);
  ASSERT_GE(index, 0);
  _QNReqCondition* condition = ConditionItems().ConditionItem(index)->GetCondition();
  ClickPart(index, kQNPartObject);
  SelectObject(kCountry);
  // Answers 1 as for a real change, but with the same id nothing is cleared: the operator stays
  // equal and the value stays "France". The edit still moves on to the operators.
  ASSERT_EQ(Panel().ChangeConditionObject(), 1);
  EXPECT_EQ(condition->GetOperator(), kQNOpEqual);
  EXPECT_EQ(Joined(Values(*condition, 0)), "France");
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
}

TEST_F(ConditionSteps, ANewPromptIsBoundToItsObjectAndFollowsTheOperatorsListFlag) {
  OpenWithHost(QueryWithoutConditions(), 0, true);
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorInList), 1);
  // The typed text becomes the prompt's name, under which it is looked up below, and not a value
  // of the operand.
  TypeNext("Which years?");
  ASSERT_EQ(ChooseKind(kQNListOperandNewPrompt), 1);
  ExpectEnded(item);
  EXPECT_EQ(item->GetCondition()->GetOperandType(0), kQNOperandPrompt);
  QNVKVariables* variables = nullptr;
  ASSERT_TRUE(provider_->GetVariables(variables).IsSuccess());
  const QNVKPrompt* prompt = variables->Find(QNString("Which years?"));
  ASSERT_NE(prompt, nullptr);
  // The rest of the prompt comes from its surroundings: class and object name from the condition's
  // object, the reference from the provider's resource, several values from the in-list operator
  // and the number type from the year object.
  EXPECT_EQ(prompt->objectName, "Time\\Year");
  EXPECT_EQ(prompt->universeRef, "retail");
  EXPECT_TRUE(prompt->options.severalValues);
  EXPECT_EQ(prompt->options.valueType, QNVKPromptValueType::Number);

  // Another operator without a list: the prompt takes one value from now on.
  ClickPart(LeafItem(kYear), kQNPartOperator);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  // Looked up again instead of read through the earlier pointer, so the check does not depend on
  // the prompt staying in place while the operator changes. The operand was not edited; changing
  // the operator alone turned the flag off.
  EXPECT_FALSE(variables->Find(QNString("Which years?"))->options.severalValues);
}

TEST_F(ConditionSteps, AnExistingPromptIsChosenFromTheProvidersPrompts) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    OpenWithHost(QueryWithoutConditions(), 0, true);
    QNVKVariables* variables = nullptr;
    ASSERT_TRUE(provider_->GetVariables(variables).IsSuccess());
    ASSERT_NE(variables, nullptr);
    ASSERT_TRUE(variables->Bind(QNString("Which year?"), QNVKPromptBinding{}).IsSuccess());
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
    // The entry is selected in the Cancel case too, so that case shows that a selection is dropped
    // unless OK confirms it.
    script_.RunDialog({QNDialogStep::Select(CQPChoiceListDialog::kControlList, 0),
                       QNDialogStep::Click(ok ? kQNControlOK : kQNControlCancel)});
    ASSERT_EQ(ChooseKind(kQNListOperandExistingPrompt), 1);
    _QNReqCondition* condition = item->GetCondition();
    // Holds for both answers: the operand's type becomes prompt even when the chooser is
    // cancelled, and just the value is missing then.
    EXPECT_EQ(condition->GetOperandType(0), kQNOperandPrompt);
    if (ok) {
      EXPECT_EQ(Joined(Values(*condition, 0)), "Which year?");
      ExpectEnded(item);
    } else {
      EXPECT_EQ(Joined(Values(*condition, 0)), "") << "a cancelled chooser leaves the operand as it was";
      EXPECT_EQ(Panel().GetCurrentItem(), item);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ConditionSteps, ACancelledWizardLeavesTheOperandAndTheEditOpen) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kRevenue);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorGreater), 1);
  script_.RunDialog({QNDialogStep::Click(kQNControlCancel)});
  // The wizard runs inside this call and, like a cancelled in-place editor, a cancelled wizard
  // still answers 1.
  ASSERT_EQ(ChooseKind(kQNListOperandWizard), 1);
  _QNReqCondition* condition = item->GetCondition();
  EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant) << "the wizard's kind sets no type of its own";
  EXPECT_EQ(Joined(Values(*condition, 0)), "");
  EXPECT_EQ(Panel().GetCurrentItem(), item);
  EXPECT_EQ(item->MarkBits(), kQNMarkFirstOperand);
}

TEST_F(ConditionSteps, AFinishedWizardGivesTheOperandItsTypeAndEndsTheEdit) {
  OpenWithHost(QueryWithoutConditions());
  QNConditionPaneItem* item = NewCondition(kRevenue);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorGreater), 1);
  // An aggregate object compared with nothing further: the wizard needs no
  // function, no grouping and no comparison.
  script_.RunDialog({QNDialogStep::SelectPath(kQPWizardTree, "Sales Measures\\Revenue"), QNWizardStep::Next(),
                     QNWizardStep::Next(), QNWizardStep::Next(), QNWizardStep::Finish()});
  ASSERT_EQ(ChooseKind(kQNListOperandWizard), 1);
  _QNReqCondition* condition = item->GetCondition();
  // The operand was a constant until the wizard finished, and the type it then gets depends on the
  // wizard's choices. The test accepts the whole aggregate range, both ends included, rather than
  // one member of it.
  const int32_t type = condition->GetOperandType(0);
  EXPECT_GE(type, kQNOperandAggregateSum) << "the wizard sets an aggregate sub-query's type";
  EXPECT_LE(type, kQNOperandAggregateNone);
  ASSERT_EQ(condition->OperandAt(0)->GetValueCount(), 1);
  // The wizard's operand holds the object's id as its single value, and the label checked below is
  // made from that object.
  EXPECT_EQ(condition->OperandAt(0)->GetValueObjectId(0), kRevenue);
  // Nothing is left to give: the edit ends and the tree comes back.
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepNone);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(item->MarkBits(), 0);
  EXPECT_EQ(item->GetOperandText(0, false), QNString("Revenue")) << "the label names the wizard's object";
  EXPECT_EQ(Panel().GetKeepSQL(), 0);
}

TEST_F(ConditionSteps, ANewPromptInADocumentsContextStaysTheProvidersOwn) {
  QNVKCalculationContext context;
  OpenWithHost(QueryWithoutConditions(), 0, true);
  ASSERT_TRUE(provider_->SetVariableContext(&context).IsSuccess());
  QNConditionPaneItem* item = NewCondition(kCountry);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  TypeNext("Which country?");
  ASSERT_EQ(ChooseKind(kQNListOperandNewPrompt), 1);
  QNVKVariables* variables = nullptr;
  ASSERT_TRUE(provider_->GetVariables(variables).IsSuccess());
  ASSERT_NE(variables, nullptr);
  // One prompt is expected in two places: in the context, where the document finds it, and among
  // the provider's own prompts, which it stores. Either check alone would pass with the other half
  // missing.
  ASSERT_NE(context.Prompts().Find(QNString("Which country?")), nullptr) << "the context holds the prompt";
  std::vector<QNString> own;
  for (const QNVKPrompt& prompt : variables->OwnPrompts()) own.push_back(prompt.name);
  EXPECT_EQ(own, std::vector<QNString>{QNString("Which country?")}) << "and the provider stores it";
  // The context is a local of this test and is gone before TearDown runs, while the provider lives
  // on until then. So the panel is closed first and the context is taken from the provider here.
  ClosePanel();
  ASSERT_TRUE(provider_->SetVariableContext(nullptr).IsSuccess());
}

TEST_F(ConditionSteps, AListOfValuesGivesOneValueSeveralOrGoesBackToTheOperandKinds) {
  struct Case {
    const char* name;
    int32_t listCode;
    int32_t answer;
    QNStringList chosen;
    int32_t mode;          // the selection mode the list is shown in
    const char* expected;  // the operand's values afterwards
    bool ends;
  };
  const Case cases[] = {
      {"one", kQNListOperatorEqual, kQNLOVChosen, {QNString("2023")}, kQNLOVSingle, "2023", true},
      {"several", kQNListOperatorInList, kQNLOVChosen, {QNString("2022"), QNString("2023")}, kQNLOVMultiple,
       "2022|2023", true},
      {"cancel", kQNListOperatorEqual, kQNLOVCancelled, {}, kQNLOVSingle, "", false},
      {"failure", kQNListOperatorEqual, kQNLOVFailed, {}, kQNLOVSingle, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions(), 0, true);
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ChooseOperator(c.listCode), 1);
    // Set before the kind is chosen, because the provider is created, asked and given back within
    // that one call.
    lov_.answer = c.answer;
    lov_.values = c.chosen;
    // Queued for the failure alone: a cancelled list shows no message, and an unused answer would
    // make TearDown fail.
    if (c.answer == kQNLOVFailed) script_.AnswerMessage(kQNAnswerOK, "no values could be read");
    ASSERT_EQ(ChooseKind(kQNListOperandListOfValues), 1);
    EXPECT_EQ(lov_.objects, std::vector<int32_t>{kYear});
    // Comparing the whole vector also checks that the list was shown exactly once. The mode
    // follows the operator: single for equal, multiple for in-list.
    EXPECT_EQ(lov_.modes, std::vector<int32_t>{c.mode});
    ASSERT_EQ(lov_.references.size(), 1u);
    EXPECT_EQ(lov_.references[0], "retail");
    // Holds for every case, so the panel must give the provider back after a cancel or a failure
    // as well as after a choice.
    EXPECT_EQ(ScriptedProviders().HandedOut(), 0) << "the provider goes back to the service";
    EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), c.expected);
    if (c.ends) {
      ExpectEnded(item);
    } else {
      EXPECT_EQ(Panel().GetCurrentItem(), item);
      EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
      EXPECT_EQ(item->MarkBits(), kQNMarkFirstOperand);
    }
    TearDown();
    SetUp();
  }
}

// A list of values that cannot be shown says so, and the edit stays where it
// was: no service answers, or the list fails without saying why.
TEST_F(ConditionSteps, AListOfValuesThatCannotBeShownSaysWhy) {
  struct Case {
    const char* name;
    bool service;
    const char* message;
  };
  const Case cases[] = {
      {"no service", false, "no list-of-values service"},
      {"a failure without a reason", true, "could not be shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithHost(QueryWithoutConditions(), 0, true);
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
    // Taken away after the operator is set, when the operand kinds are already listed. The entry
    // can still be chosen, and the missing service shows up when the list is asked for.
    if (!c.service) QNSwitchboard::Instance().UnregisterService(kQNServiceListOfValues);
    lov_.answer = kQNLOVFailed;
    // Makes the provider's last error empty, so the message has to come from the panel itself.
    // Without a service no provider exists, and these two settings have no effect.
    lov_.silent = true;
    script_.AnswerMessage(kQNAnswerOK, c.message);
    ASSERT_EQ(ChooseKind(kQNListOperandListOfValues), 1);
    EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "");
    EXPECT_EQ(Panel().GetCurrentItem(), item) << "the edit stays open";
    EXPECT_EQ(ScriptedProviders().HandedOut(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(ConditionSteps, WithoutTheListsOfValuesRightNoListIsAskedFor) {
  // Withdrawn before the panel opens, so the panel works without the right from its start.
  owner_.rights[kQNRightListsOfValues] = 0;
  OpenWithHost(QueryWithoutConditions(), 0, true);
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  EXPECT_EQ(Panel().GetOperandList()->SelectOperand(kQNListOperandListOfValues), 0) << "no entry offered";
  // Calls the handler directly, past the list that no longer offers the kind: the right is checked
  // there too, and the provider is not shown.
  EXPECT_EQ(Panel().ChooseFromListOfValues(*item, 0), 0);
  EXPECT_TRUE(lov_.modes.empty());
}

// ---- the host's values ----------------------------------------------------------

TEST_F(ConditionSteps, AHostListEntryBecomesTheValueAndTheHostIsTold) {
  // This provider kind makes the operand list offer the host's kinds; with the default kind of 0
  // the choices below would not be set up for a host.
  OpenWithHost(QueryWithoutConditions(), kQNHostModeCallback);
  // Set before the host list is chosen, since the callback copies these values when the panel asks
  // it to fill the list.
  host_.values = {QNString("Spain"), QNString("Italy")};
  QNConditionPaneItem* item = NewCondition(kCountry);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  ASSERT_EQ(ChooseKind(kQNListOperandHostList), 1);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeHostList);
  EXPECT_EQ(Panel().GetCurrentItem(), item) << "the value comes from the host's list";
  EXPECT_EQ(item->GetCondition()->GetOperandType(0), kQNOperandHostList);
  EXPECT_EQ(host_.Last(kQNPanelCallbackFillHostList).record.provider, provider_.get());

  QNTreeControl& list = *Panel().GetHostList()->Tree();
  list.ClearSelection();
  // An entry's data is its position in the host's list, counted from zero, so 1 is "Italy". The
  // selection is cleared first so that this entry is the one taken.
  ASSERT_TRUE(list.Select(list.FindData(1)));
  host_.calls.clear();
  ASSERT_EQ(Panel().SetHostListValue(0), 1);
  EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "Italy");
  // The order matters as well as the calls: the host first hears which value was stored, then that
  // the edit is over.
  EXPECT_EQ(host_.Codes(), (std::vector<int32_t>{kQNPanelCallbackHostValueStored, kQNPanelCallbackHostChooser}));
  const QNPanelCallbackRecord told = host_.Last(kQNPanelCallbackHostValueStored).record;
  EXPECT_EQ(told.value, "Italy");
  EXPECT_EQ(told.chooserNumber, 0);
  EXPECT_EQ(told.origin, kQNPanelValueFromHostList);
  // The record describes the condition to the host: equal takes one value, so this is 0, and a
  // country is not a number, so the data type is the general one.
  EXPECT_EQ(told.severalValues, 0);
  EXPECT_EQ(told.dataType, kQNPanelDataTypeOther);
  EXPECT_EQ(told.provider, provider_.get());
  ExpectEnded(item);
}

TEST_F(ConditionSteps, AHostListEntryGoesToTheBoundOfBetweenBeingEdited) {
  OpenWithHost(QueryWithoutConditions(), kQNHostModeCallback);
  host_.values = {QNString("2019"), QNString("2025")};
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  _QNReqCondition* condition = item->GetCondition();
  ASSERT_EQ(ChooseOperator(kQNListOperatorBetween), 1);
  TypeNext("2020");
  ASSERT_EQ(ChooseKind(kQNListOperandConstant), 1);
  ASSERT_EQ(item->MarkBits(), kQNMarkSecondOperand);
  // The two bounds may differ in kind: the first stays a typed constant while the second is taken
  // from the host's list.
  ASSERT_EQ(ChooseKind(kQNListOperandHostList), 1);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeHostList);
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepSecondOperand);
  EXPECT_EQ(item->MarkBits(), kQNMarkSecondOperand) << "the bound waits for its entry";

  QNTreeControl& list = *Panel().GetHostList()->Tree();
  list.ClearSelection();
  ASSERT_TRUE(list.Select(list.FindData(1)));
  // The 0 passed here does not pick the operand. The value goes to the bound being edited, so 2025
  // lands in operand 1 and 2020 stays in operand 0.
  ASSERT_EQ(Panel().SetHostListValue(0), 1);
  EXPECT_EQ(Joined(Values(*condition, 0)), "2020");
  EXPECT_EQ(Joined(Values(*condition, 1)), "2025");
  EXPECT_EQ(condition->GetOperandType(1), kQNOperandHostList);
  ExpectEnded(item);
}

TEST_F(ConditionSteps, TheHostsChooserAnswersThroughTheRequestItWasHanded) {
  OpenWithHost(QueryWithoutConditions(), kQNHostModeCallback);
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorInList), 1);
  host_.calls.clear();
  ASSERT_EQ(ChooseKind(kQNListOperandHostValue), 1);
  const HostCall open = host_.Last(kQNPanelCallbackHostChooser);
  EXPECT_TRUE(open.withExtra);
  // The request carries the panel and a reply function, and the host hands that same panel back
  // with its answer. The recording callback keeps a copy, so the reply can be made after the call
  // has returned.
  ASSERT_EQ(host_.chooser.panel, &Panel());
  ASSERT_NE(host_.chooser.reply, nullptr);
  EXPECT_EQ(item->GetCondition()->GetOperandType(0), kQNOperandHostValue);
  EXPECT_EQ(Panel().GetCurrentItem(), item) << "the value comes from the host";

  host_.calls.clear();
  // The reply returns what the callback answers to the stored-value notice, and the recording
  // callback answers 0 to codes it has no case for. The 7 is the chooser's number, passed through
  // to the record checked below.
  EXPECT_EQ(host_.chooser.reply(host_.chooser.panel, QNString("2021"), 7), 0) << "the host's own answer";
  EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "2021");
  // A single call, with no closing one: a value from the chooser leaves the edit open, so the host
  // may send more until EndEdit is called.
  ASSERT_EQ(host_.Codes(), std::vector<int32_t>{kQNPanelCallbackHostValueStored});
  const QNPanelCallbackRecord told = host_.calls[0].record;
  EXPECT_EQ(told.value, "2021");
  EXPECT_EQ(told.chooserNumber, 7);
  EXPECT_EQ(told.origin, kQNPanelValueEntered);
  EXPECT_EQ(told.severalValues, 1);
  EXPECT_EQ(told.dataType, kQNPanelDataTypeNumber);

  // Once the edit is over nobody takes the answer.
  Panel().EndEdit();
  // The host can keep its request longer than the edit lasts, so a late reply must be harmless: it
  // gets -1 and the value stays 2021. A null panel gets the same answer.
  EXPECT_EQ(host_.chooser.reply(host_.chooser.panel, QNString("2022"), 0), -1);
  EXPECT_EQ(QNQueryPanel::ReceiveHostValue(nullptr, QNString("2022"), 0), -1);
  EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "2021");
}

TEST_F(ConditionSteps, ATypedHostValueIsStoredOnlyWhenTheHostAcceptsIt) {
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    OpenWithHost(QueryWithoutConditions(), kQNHostModeCallback);
    // The answer to the check callback: with 0 the typed 2030 is refused and the operand stays
    // empty, with 1 it is stored and the host is told.
    host_.checkAnswer = answer;
    QNConditionPaneItem* item = NewCondition(kYear);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
    host_.calls.clear();
    TypeNext("2030");
    ASSERT_EQ(ChooseKind(kQNListOperandHostEdited), 1);
    const HostCall check = host_.Last(kQNPanelCallbackCheckHostValue);
    EXPECT_EQ(check.record.value, "2030");
    EXPECT_EQ(check.record.origin, kQNPanelValueEntered);
    const std::vector<int32_t> codes = host_.Codes();
    // Searches the codes by hand because Last() reports a test failure when the code is missing,
    // which is the expected outcome for a refused value.
    const bool told = std::find(codes.begin(), codes.end(), kQNPanelCallbackHostValueStored) != codes.end();
    if (answer == 0) {
      EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "") << "a refused value never reaches the operand";
      EXPECT_FALSE(told);
    } else {
      EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "2030");
      ASSERT_TRUE(told);
      EXPECT_EQ(host_.Last(kQNPanelCallbackHostValueStored).record.dataType, kQNPanelDataTypeNumber);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(ConditionSteps, WithoutAHostTheHostsKindsGiveNothing) {
  // The provider is of the host kind but the panel gets no callback, so the host's handlers are
  // reachable with nobody to answer them.
  OpenWithHost(StandardQuery(), kQNHostModeCallback, false, std::nullopt, false);
  QNConditionPaneItem* item = NewCondition(kYear);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(ChooseOperator(kQNListOperatorEqual), 1);
  // The failure values differ by call: opening the chooser and receiving a value answer -1,
  // editing a host value answers 0. In each case the operand stays empty.
  EXPECT_EQ(Panel().OpenHostChooser(), -1);
  EXPECT_EQ(Panel().EditHostValue(*item, 0), 0);
  EXPECT_EQ(QNQueryPanel::ReceiveHostValue(&Panel(), QNString("1"), 0), -1);
  EXPECT_EQ(Joined(Values(*item->GetCondition(), 0)), "");
}

}  // namespace
}  // namespace qpan_steps_test
