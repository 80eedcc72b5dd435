// The editor modes of the condition-editor pane (the list each shows, its
// caption and the mode buttons), what a click or a double-click on the
// panes selects or changes, the help texts and the result objects' wrapping,
// on the sample retail universe.
#include <algorithm>

#include "panelbase/item_list.h"
#include "qpan/condition_code_tables.h"
#include "qpan/condition_pane_texts.h"
#include "qpan/panel_list_host.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel_texts.h"
#include "query_panel_steps_fixture.h"
#include "utilkit/restext.h"

namespace qpan_steps_test {
namespace {

constexpr int32_t kNumberOfOrders = 205;  // an object with a description

// The helpers fetch the pane, the list and the help bar through the panel at each call and keep no
// pointers, so they go on working when a test tears the fixture down and sets it up again between
// cases. They do not check for null: a panel with its editor pane must be open first.
class EditorModes : public QueryPanelSteps {
 protected:
  QNDialogState& EditorState() { return *Panel().GetEditorPane()->State(); }
  QNString Caption() { return EditorState().Control(kQNEditorListLabel).text; }
  // The modes share one list control, so this counts tree nodes, operators, operand kinds or host
  // values, depending on the mode that is set.
  int ListCount() { return Panel().GetListControl()->Count(); }
  QNString HelpText() { return Panel().GetFrame()->HelpBar()->Text(); }
  static bool Has(const QNIntArray& codes, int32_t code) {
    for (int i = 0; i < codes.Count(); ++i)
      if (codes[i] == code) return true;
    return false;
  }
  // A query of Year BETWEEN 2020 AND 2024 and Country = France.
  std::unique_ptr<_QNQuery> BetweenQuery() {
    std::unique_ptr<_QNQuery> query = QueryWithoutConditions();
    _QNReqConditionElement* root = query->RequestAt(0)->ConditionPart()->RootElement();
    _QNReqConditionElement* between = AddLeaf(root, kYear, kQNOpBetween, {QNString("2020")});
    // AddLeaf was given the lower bound alone. Operand index 1 takes the upper one, which gives
    // the tests a second operand to click on.
    EXPECT_TRUE(between->Condition()->SetOperandValues({QNString("2024")}, 1));
    (void)AddLeaf(root, kCountry, kQNOpEqual, {QNString("France")});
    return query;
  }
};

// SetEditorMode answers 0 when it refuses a mode and 1 when it takes it. A refusal must leave
// everything as it was, so the mode, the number of rows and the caption are compared with what was
// there before.
TEST_F(EditorModes, OperatorsAndOperandKindsWithoutACurrentConditionChangeNothing) {
  OpenWithHost(StandardQuery());
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  const int nodes = ListCount();
  const QNString caption = Caption();
  // With an empty tree, the comparison of row counts below would also hold for a list that had
  // been cleared.
  ASSERT_GT(nodes, 0);
  for (const int mode : {kQNEditorModeOperators, kQNEditorModeOperands}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Panel().SetEditorMode(mode, 0), 0);
    EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
    EXPECT_EQ(ListCount(), nodes) << "the tree stays shown";
    EXPECT_EQ(Caption(), caption);
  }
  // A predefined condition has no object to offer operators for.
  const int web = LeafItem(kWebOrders);
  ASSERT_GE(web, 0);
  // This time there is a current item, so the refusal comes from what the item is and not from its
  // absence.
  Panel().SetCurrentItem(ConditionItems().ConditionItem(web));
  EXPECT_EQ(Panel().SetEditorMode(kQNEditorModeOperators, 0), 0);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  Panel().SetCurrentItem(nullptr);
}

TEST_F(EditorModes, EachModeShowsItsListWithItsCaptionAndButtons) {
  OpenWithHost(StandardQuery(), kQNHostModeCallback);
  // The value is set when the window is already open, so the last case passes only if the host is
  // asked for its values after opening. One value also explains the count of 1 there.
  host_.values = {QNString("Spain")};
  // This click makes the Country condition current. Without it the operator and operand modes are
  // refused, as the test above shows, and the loop would stop at its third case.
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  ASSERT_NE(Panel().GetCurrentItem(), nullptr);
  struct Case {
    int mode;
    int32_t caption;
    bool buttons;  // both mode buttons enabled
    int objectsPressed;
    int conditionsPressed;
  };
  const Case cases[] = {
      {kQNEditorModeObjects, kQNTextCaptionObjects, true, 1, 0},
      {kQNEditorModeConditions, kQNTextCaptionConditions, true, 0, 1},
      {kQNEditorModeOperators, kQNTextCaptionOperators, false, 0, 0},
      {kQNEditorModeOperands, kQNTextCaptionOperands, false, 0, 0},
      {kQNEditorModeHostList, kQNTextCaptionHostList, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The second argument is an index in the operator list and not an operator code, hence the
    // conversion. It matters for the operand mode, where the kinds offered depend on the operator:
    // Equal gives several, while Null leaves a single placeholder row.
    ASSERT_EQ(Panel().SetEditorMode(c.mode, QNOperatorCodeToListIndex(kQNOpEqual)), 1);
    EXPECT_EQ(Panel().GetEditorMode(), c.mode);
    EXPECT_EQ(Caption(), QNResourceString(c.caption));
    EXPECT_EQ(EditorState().Control(kQNEditorObjectsButton).enabled, c.buttons);
    EXPECT_EQ(EditorState().Control(kQNEditorConditionsButton).enabled, c.buttons);
    EXPECT_EQ(EditorState().Control(kQNEditorObjectsButton).check, c.objectsPressed);
    EXPECT_EQ(EditorState().Control(kQNEditorConditionsButton).check, c.conditionsPressed);
    switch (c.mode) {
      case kQNEditorModeObjects:
      case kQNEditorModeConditions:
        EXPECT_EQ(Panel().GetModeList(), Panel().GetTree());
        // Objects and conditions are two displays of the same tree, so GetModeList cannot tell
        // them apart; the display mode, 0 or 1, does.
        EXPECT_EQ(Tree().DisplayMode(), c.mode == kQNEditorModeObjects ? 0 : 1);
        ASSERT_GT(ListCount(), 0);
        EXPECT_NE(Tree().NodeItem(0), nullptr) << "the control holds the tree's nodes";
        break;
      case kQNEditorModeOperators:
        EXPECT_EQ(Panel().GetModeList(), Panel().GetOperatorList());
        EXPECT_EQ(ListCount(), Panel().GetOperatorList()->Codes().Count());
        break;
      case kQNEditorModeOperands: {
        EXPECT_EQ(Panel().GetModeList(), Panel().GetOperandList());
        const QNIntArray& codes = Panel().GetOperandList()->Codes();
        EXPECT_EQ(ListCount(), codes.Count());
        // The length is asserted first because the checks index the first and the last entry,
        // which must exist and be different ones.
        ASSERT_GE(codes.Count(), 3);
        EXPECT_EQ(codes[0], kQNListOperandConstant);
        // The host's kinds come last with a host that supplies values.
        EXPECT_EQ(codes[codes.Count() - 1], kQNListOperandHostList);
        break;
      }
      default:
        EXPECT_EQ(Panel().GetModeList(), Panel().GetHostList());
        EXPECT_EQ(ListCount(), 1);
        EXPECT_EQ(Panel().GetListControl()->Text(0), "Spain");
        break;
    }
  }
}

TEST_F(EditorModes, BackFromAConditionsPartsTheTreeHasItsSelectionAgain) {
  OpenWithHost(StandardQuery());
  // The object selected here is not the one in the condition clicked next. If the tree came back
  // on Country, it would have followed the condition instead of keeping its own selection, which
  // the operators had replaced in the shared list control.
  SelectObject(kNumberOfOrders);
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  QNUniverseItem* selected = nullptr;
  ASSERT_EQ(Tree().GetSelectedObject(selected), 1);
  EXPECT_EQ(selected->GetId(), kNumberOfOrders);
}

TEST_F(EditorModes, ThePatternOperatorsAreOfferedForCharacterObjectsOnly) {
  OpenWithHost(StandardQuery());
  struct Case {
    int32_t object;
    bool patterns;
  };
  // Both conditions are clicked in the same window, so the second click must refill an operator
  // list that is already showing.
  for (const Case& c : {Case{kCountry, true}, Case{kYear, false}}) {
    SCOPED_TRACE(c.object);
    ClickPart(LeafItem(c.object), kQNPartOperator);
    ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
    const QNIntArray& codes = Panel().GetOperatorList()->Codes();
    EXPECT_EQ(Has(codes, kQNListOperatorMatch), c.patterns);
    EXPECT_EQ(Has(codes, kQNListOperatorNotMatch), c.patterns);
    // Equal is expected for both objects. Otherwise an empty list would pass the Year case, where
    // the pattern operators have to be absent.
    EXPECT_TRUE(Has(codes, kQNListOperatorEqual));
  }
}

TEST_F(EditorModes, TheListOfValuesKindNeedsTheRightAndAnObjectThePanelDoesNotDefine) {
  struct Case {
    const char* name;
    bool denied;
    std::optional<int32_t> excluded;
    bool offered;
  };
  // The last two cases belong together: the condition clicked is always the one on Country, so
  // excluding Country removes the kind while excluding Year must not.
  const Case cases[] = {
      {"offered", false, std::nullopt, true},
      {"right denied", true, std::nullopt, false},
      {"the panel's own object", false, kCountry, false},
      {"another object excluded", false, kYear, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right is taken away before the window opens. The last case expects the kind to be
    // offered again, so the denial must not outlive its own case.
    if (c.denied) owner_.rights[kQNRightListsOfValues] = 0;
    OpenWithHost(StandardQuery(), 0, false, c.excluded);
    ClickPart(LeafItem(kCountry), kQNPartOperand, 0);
    ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeOperands);
    EXPECT_EQ(Has(Panel().GetOperandList()->Codes(), kQNListOperandListOfValues), c.offered);
    // Each case gets a fresh fixture, with rights, provider and panel made anew. The loop ends on
    // SetUp because the test framework runs TearDown once more after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(EditorModes, AClickOnAPartOfAConditionEditsThatPart) {
  struct Case {
    const char* name;
    int part;
    int operand;
    int step;
    int mode;
    int mark;
  };
  const Case cases[] = {
      {"object", kQNPartObject, 0, kQNEditStepObject, kQNEditorModeObjects, kQNMarkObject},
      {"operator", kQNPartOperator, 0, kQNEditStepOperator, kQNEditorModeOperators, kQNMarkOperator},
      {"first operand", kQNPartOperand, 0, kQNEditStepFirstOperand, kQNEditorModeOperands, kQNMarkFirstOperand},
      {"second operand", kQNPartOperand, 1, kQNEditStepSecondOperand, kQNEditorModeOperands, kQNMarkSecondOperand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // BETWEEN is used because it has two operands; with Equal there would be no second operand for
    // the last case to click. The query is built anew for each case, since the panel takes it
    // over.
    OpenWithHost(BetweenQuery());
    const int index = LeafItem(kYear);
    ASSERT_GE(index, 0);
    // The item is fetched before the click and compared by address afterwards, so the click must
    // not rebuild the pane's items.
    QNConditionPaneItem* item = ConditionItems().ConditionItem(index);
    ClickPart(index, c.part, c.operand);
    EXPECT_EQ(Panel().GetCurrentItem(), item);
    EXPECT_EQ(Panel().GetEditStep(), c.step);
    EXPECT_EQ(Panel().GetEditorMode(), c.mode);
    // The bits are compared as a whole, so a mark left on another part fails the case as well.
    EXPECT_EQ(item->MarkBits(), c.mark);
    EXPECT_TRUE(item->IsSelected());
    // Beyond the right list being shown, its selection must stand on what the clicked part holds
    // now: Year in the tree, Between among the operators, and the constant kind for both operands,
    // as 2020 and 2024 are plain values.
    switch (c.part) {
      case kQNPartObject: {
        QNUniverseItem* selected = nullptr;
        ASSERT_EQ(Tree().GetSelectedObject(selected), 1);
        EXPECT_EQ(selected->GetId(), kYear);
        break;
      }
      case kQNPartOperator:
        EXPECT_EQ(Panel().GetOperatorList()->GetSelectedOperator(), kQNListOperatorBetween);
        break;
      default:
        EXPECT_EQ(Panel().GetOperandList()->GetSelectedOperand(), kQNListOperandConstant);
        break;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(EditorModes, AClickBesideThePartsOfAConditionMarksNothing) {
  OpenWithHost(BetweenQuery());
  const int index = LeafItem(kYear);
  QNConditionPaneItem* item = ConditionItems().ConditionItem(index);
  // Clicking the operator first sets an edit step and a mark. The later checks for none then show
  // that the second click cleared them, and not merely that nothing had been set.
  ClickPart(index, kQNPartOperator);
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
  // Inside the item's frame, before its text begins.
  const QNRect rect = item->Rect();
  (void)PaneSet().ConditionPane()->OnClick({rect.left + 1, rect.top + rect.Height() / 2});
  // The condition stays current although none of its parts is being edited.
  EXPECT_EQ(Panel().GetCurrentItem(), item);
  EXPECT_EQ(Panel().GetEditStep(), kQNEditStepNone);
  EXPECT_EQ(item->MarkBits(), kQNMarkNone);
}

TEST_F(EditorModes, AClickOnAPredefinedConditionAConnectorOrAResultObjectSelectsIt) {
  std::unique_ptr<_QNQuery> query = StandardQuery();
  // The added object becomes the last result item, which is why the step on result objects looks
  // at Count() - 1.
  query->RequestAt(0)->ResultPart()->AddObject(kNumberOfOrders, 0);
  OpenWithHost(std::move(query));
  // The click on Country gives the panel a current condition. It is repeated before the later
  // steps that expect none, since a null current item would prove nothing if it had been null all
  // along.
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  ASSERT_NE(Panel().GetCurrentItem(), nullptr);

  // A predefined condition: its class's conditions, itself selected in the tree.
  const int web = LeafItem(kWebOrders);
  PaneSet().OnItemClick({}, ConditionItem(web));
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeConditions);
  EXPECT_EQ(PaneSet().SelectedIndex(), web);
  EXPECT_EQ(Tree().GetSelectionType(), kQNItemCondition);
  EXPECT_EQ(Tree().NodeItem(Tree().CurrentNode()), Dictionary().GetCondition(kWebOrders));

  // A connector: the classes and objects.
  const int connector = ConnectorItem(kQNLinkOr);
  // LeafItem and ConnectorItem answer a negative index when nothing matches, so the index is
  // checked before it is used.
  ASSERT_GE(connector, 0);
  PaneSet().OnItemClick({}, ConditionItem(connector));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(PaneSet().SelectedIndex(), connector);

  // A result object: its description in the help bar.
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  const int last = ResultItems().Count() - 1;
  ASSERT_EQ(ResultItems().Item(last)->Object(), kNumberOfOrders);
  // The result item is selected before the handler is called directly. The checks then show that
  // the click drops the current condition but leaves the result pane's selection in place.
  ASSERT_TRUE(PaneSet().SelectItem(*PaneSet().ResultPane(), last));
  PaneSet().OnItemClick({}, ResultItem(last));
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(PaneSet().SelectedPane(), PaneSet().ResultPane());
  EXPECT_EQ(HelpText(), Dictionary().GetObject(kNumberOfOrders)->GetDescription());
  // Two empty texts would also be equal, so the description must be shown to have content.
  EXPECT_FALSE(HelpText().IsEmpty());

  // Off the items of the conditions pane: nothing stays selected.
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  PaneSet().OnItemClick({}, ConditionPaneOff());
  EXPECT_EQ(Panel().GetCurrentItem(), nullptr);
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(PaneSet().SelectedPane(), nullptr);
}

// The flip is its own inverse: OR becomes AND, and a second double-click brings OR back. The node
// and its pane item are the same throughout, so the operator and the label are read through
// pointers taken before the first double-click.
TEST_F(EditorModes, ADoubleClickOnTheConnectorOfTwoConditionsFlipsItsOperator) {
  OpenWithHost(StandardQuery());
  const int orConnector = ConnectorItem(kQNLinkOr);
  ASSERT_GE(orConnector, 0);
  QNConditionPaneItem* item = ConditionItems().ConditionItem(orConnector);
  _QNReqConditionElement* node = item->GetElement();
  // The count decides what a double-click does. With two children the node's operator is switched
  // in place; with three, as in the next test, a new node is made for two of them.
  ASSERT_EQ(node->GetChildCount(), 2);
  PaneSet().OnItemDoubleClick(ConditionItem(orConnector));
  EXPECT_EQ(node->GetOperator(), kQNLinkAnd);
  EXPECT_EQ(item->Label(), QNResourceString(kQNTextConnectorAnd));
  PaneSet().OnItemDoubleClick(ConditionItem(orConnector));
  EXPECT_EQ(node->GetOperator(), kQNLinkOr);
  EXPECT_EQ(item->Label(), QNResourceString(kQNTextConnectorOr));
  EXPECT_EQ(node->GetChildCount(), 2);
}

TEST_F(EditorModes, ADoubleClickInANodeOfThreeGroupsTheTwoBesideTheConnector) {
  // Country AND (Year OR Month OR Day).
  std::unique_ptr<_QNQuery> query = QueryWithoutConditions();
  _QNReqConditionElement* root = query->RequestAt(0)->ConditionPart()->RootElement();
  (void)AddLeaf(root, kCountry, kQNOpEqual, {QNString("France")});
  _QNReqConditionElement* year = AddLeaf(root, kYear, kQNOpEqual, {QNString("2024")});
  _QNReqConditionElement* month = AddLeaf(root, kMonth, kQNOpEqual, {QNString("1")});
  _QNReqConditionElement* day = AddLeaf(root, kDay, kQNOpNull, {});
  // The root starts with Country, Year, Month, Day. The new node takes Year and Month, giving
  // Country, (Year, Month), Day; Day is then moved in by hand to reach three children.
  auto* node = static_cast<_QNReqConditionElement*>(root->AddSubLevel(1, 1));
  ASSERT_NE(node, nullptr);
  // Moving a child takes three steps, because the link is kept on both sides: the old parent's
  // list, the new parent's list and the child's own parent id. Leaving one out would make the tree
  // contradict itself.
  ASSERT_TRUE(root->RemoveChildId(day->GetId()));
  node->AddChildId(day->GetId());
  day->SetParentId(node->GetId());
  // The ids are noted before the query is handed over, so the checks after the double-click
  // compare by id and do not go through the elements built here.
  const QNNodeId yearId = year->GetId(), monthId = month->GetId(), dayId = day->GetId();
  ASSERT_EQ(node->GetChildCount(), 3);
  OpenWithHost(std::move(query));

  _QNReqConditionElement* orNode = Conditions().ElementAt(node->GetId());
  ASSERT_NE(orNode, nullptr);
  // A node of three children has two OR connectors. Number 0 stands between Year and Month, so
  // those two are the ones to be grouped.
  const int first = ConnectorItem(kQNLinkOr, 0);
  ASSERT_GE(first, 0);
  QNConditionPaneItem* connector = ConditionItems().ConditionItem(first);
  ASSERT_EQ(connector->GetConnectorIndex(), 0);
  PaneSet().OnItemDoubleClick(ConditionItem(first));
  // Year OR Month OR Day has become (Year AND Month) OR Day. The new node takes the place of its
  // two children, so the count falls from 3 to 2, with the group at position 0 and Day moved up to
  // position 1.
  ASSERT_EQ(orNode->GetChildCount(), 2);
  auto* group = static_cast<_QNReqConditionElement*>(orNode->GetChild(0));
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->IsLeaf());
  EXPECT_EQ(group->GetOperator(), kQNLinkAnd) << "the other operator";
  ASSERT_EQ(group->GetChildCount(), 2);
  EXPECT_EQ(group->GetChildId(0), yearId);
  EXPECT_EQ(group->GetChildId(1), monthId);
  EXPECT_EQ(orNode->GetChildId(1), dayId);
  EXPECT_EQ(connector->GetElement(), group) << "the connector shows the new node";
  EXPECT_EQ(connector->Label(), QNResourceString(kQNTextConnectorAnd));
}

TEST_F(EditorModes, WithoutTheEditRightADoubleClickChangesNothing) {
  // The right is refused before the window opens. Two gestures are then tried, one on a connector
  // and one on a sort mark, as each changes a different part of the query.
  owner_.rights[kQNRightEditQuery] = 0;
  OpenWithHost(StandardQuery());
  const int orConnector = ConnectorItem(kQNLinkOr);
  ASSERT_GE(orConnector, 0);
  _QNReqConditionElement* node = ConditionItems().ConditionItem(orConnector)->GetElement();
  PaneSet().OnItemDoubleClick(ConditionItem(orConnector));
  EXPECT_EQ(node->GetOperator(), kQNLinkOr);
  // The whole list of sort keys is saved, so a key added, removed or reordered would be noticed as
  // well as a changed one.
  const std::vector<std::pair<int32_t, int32_t>> sorts = SortKeys();
  PaneSet().OnItemDoubleClick(ResultMark(0, kQNSortKindOrder));
  EXPECT_EQ(SortKeys(), sorts);
}

TEST_F(EditorModes, ADoubleClickOnASortMarkTurnsTheSortRound) {
  OpenWithHost(StandardQuery());
  // Year has to be the first result item, because the mark at index 0 is the one clicked and the
  // first sort key is the one checked.
  ASSERT_EQ(ResultItems().Item(0)->Object(), kYear);
  PaneSet().OnItemDoubleClick(ResultMark(0, kQNSortKindOrder));
  // The same pair is expected again after the double-click on the item itself, so a handler that
  // turned the sort for a hit anywhere on the item would fail there.
  EXPECT_EQ(SortKeys().front(), (std::pair<int32_t, int32_t>{kYear, 2}));
  // Elsewhere on the item nothing turns.
  PaneSet().OnItemDoubleClick(ResultItem(0));
  EXPECT_EQ(SortKeys().front(), (std::pair<int32_t, int32_t>{kYear, 2}));
}

TEST_F(EditorModes, TheHelpBarDescribesTheTreesSelection) {
  OpenWithHost(StandardQuery());
  SelectObject(kNumberOfOrders);
  Panel().ShowTreeHelp();
  EXPECT_EQ(HelpText(), Dictionary().GetObject(kNumberOfOrders)->GetDescription());
  EXPECT_FALSE(HelpText().IsEmpty());
  SelectClass(kClassCustomers);
  Panel().ShowTreeHelp();
  EXPECT_EQ(HelpText(), Dictionary().GetClass(kClassCustomers)->GetDescription());
  // The tree still has the class selected at this point, so the object's text can only come from
  // the id passed in.
  Panel().ShowObjectHelp(kNumberOfOrders);
  EXPECT_EQ(HelpText(), Dictionary().GetObject(kNumberOfOrders)->GetDescription());
  Panel().ShowObjectHelp(kYear);
  EXPECT_EQ(HelpText(), Dictionary().GetObject(kYear)->GetDescription());
}

TEST_F(EditorModes, ThePlaceholderOfAnEmptyOperandListIsNoChoice) {
  OpenWithHost(StandardQuery());
  ClickPart(LeafItem(kCountry), kQNPartOperator);
  // Null takes no operand, so the list has no kinds to offer and shows one placeholder row instead
  // of staying empty.
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeOperands, QNOperatorCodeToListIndex(kQNOpNull)), 1);
  ASSERT_EQ(ListCount(), 1);
  ASSERT_TRUE(Panel().GetListControl()->Select(0));
  // The control lets the row be selected, so the panel itself has to tell it from a real choice:
  // the choice counts as invalid and setting the operand kind from it is refused with 0.
  EXPECT_EQ(Panel().IsListChoiceValid(), 0);
  EXPECT_EQ(Panel().SetOperandKindFromList(), 0);
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  // Back on the tree the choice counts as valid again, so the refusal belonged to the placeholder
  // row and did not stick to the panel.
  EXPECT_EQ(Panel().IsListChoiceValid(), 1);
}

TEST_F(EditorModes, WrappingSwitchesTheResultObjectsList) {
  OpenWithHost(StandardQuery());
  // The panel's own answer and the state of the result list are read after each switch, since the
  // two could drift apart if one of them were not updated.
  EXPECT_EQ(Panel().GetWrap(), 0);
  Panel().SetWrap();
  EXPECT_EQ(Panel().GetWrap(), 1);
  EXPECT_TRUE(ResultItems().IsWrapping());
  Panel().ClearWrap();
  EXPECT_EQ(Panel().GetWrap(), 0);
  EXPECT_FALSE(ResultItems().IsWrapping());
}

}  // namespace
}  // namespace qpan_steps_test
