// The query panel's panes on an open panel over the sample retail universe:
// the pane set's panes, the result pane's context menu and clicks, the sort
// ranks the result items show, tree-node descriptions, and the
// condition-editor pane's initial update and list events by editor mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qpan/panel_list_operators.h"
#include "query_panel_edit_fixture.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/popup_menu.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

namespace qpan_edit_test {
namespace {

using nlohmann::json;

// The command ids stand here as numbers, so the menu tests also hold the pane to these values: an
// id changed in the menu alone fails them.
constexpr int kMenuDelete = 25320;
constexpr int kMenuListOfValues = 25324;
constexpr int kMenuAscending = 25322;
constexpr int kMenuDescending = 25323;
// Compared with the pictures the two picture controls hold after the editor pane's initial update.
constexpr int kPictureOfObjects = 25005;
constexpr int kPictureOfConditions = 25006;
// An object of the sample universe that the standard query neither shows
// nor tests.
constexpr int32_t kQuarter = 102;

// The panel over a copy of the sample universe in which Customer may not be
// sorted and Revenue may not be used in a condition.
class QueryPanes : public QueryPanelEdit {
 protected:
  void SetUp() override {
    QueryPanelEdit::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before its directory and universe are used.
    if (HasFatalFailure()) return;
    std::ifstream in(QN_RETAIL_UNIVERSE);
    json universe = json::parse(in);
    for (json& object : universe["objects"]) {
      // The braced pair becomes a JSON object, so this writes "usage": {"sort": false} and
      // replaces any usage the object already had.
      if (object["id"] == kCustomer) object["usage"] = {{"sort", false}};
      if (object["id"] == kRevenue) object["usage"] = {{"condition", false}};
    }
    const std::filesystem::path file = dir_ / "retail.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before FromFile reads it.
    std::ofstream(file) << universe.dump();
    QNString error;
    // Lets go of the universe the base loaded and puts the restricted one in its place. No panel
    // is open yet, so the ones the tests open work on the restricted universe.
    universe_.reset();
    ASSERT_TRUE(QNFileUniverse::FromFile(file.string(), {}, universe_, error).IsSuccess()) << error.str();
  }

  // Opens the standard query again on a new panel (the rights are read
  // when the panel is made).
  void Reopen() { OpenStandard(); }
  // Has to come before the panel is opened: one that is already open keeps the rights it has read.
  void Deny(int32_t right) { owner_.rights[right] = 0; }

  QNResultPane& ResultPane() { return *PaneSet().ResultPane(); }
  // The middle of result item `index`, or a point off every item.
  QNPoint PointOnResult(int index) {
    const QNPanelItem* item = ResultItems().Item(index);
    // EXPECT reports a missing item but does not stop the function. The test after it returns an
    // empty point, so an index of -1 from ResultItemOf does not end in a null dereference.
    EXPECT_NE(item, nullptr);
    if (!item) return {};
    const QNRect& r = item->Rect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  QNPoint PointOffResults() {
    // A fixed point that lies off the items only as long as they stay short of it. The hit test
    // below checks this on each use, so a changed layout is reported here.
    const QNPoint point{590, 390};
    EXPECT_EQ(ResultItems().HitTest(point), -1);
    return point;
  }
  // Gives the item's place in the result pane, the index that PointOnResult, GetSortRank and
  // SelectedIndex work with, or -1 when the object is not shown.
  int ResultItemOf(int32_t objectId) {
    for (int i = 0; i < ResultItems().Count(); ++i)
      if (ResultItems().Item(i)->Object() == objectId) return i;
    return -1;
  }
  // Goes through the panel's own delivery, so the list's events take the way they take in a
  // window. The answer tells whether the event was handled.
  bool SendToList(int code, int detail = 0) {
    QNDialogEvent event;
    event.kind = QNDialogEvent::Kind::Notify;
    event.control = kQNEditorListControl;
    event.code = code;
    event.detail = detail;
    return Panel().Deliver(event);
  }
  bool PressModeButton(int control) {
    QNDialogEvent event;
    event.control = control;
    event.code = kQNNotifyRadio;
    return Panel().Deliver(event);
  }

};

// ---- pane set -----------------------------------------------------------------

TEST_F(QueryPanes, PaneSetHoldsTheResultAndConditionsPanesInOrder) {
  OpenStandard();
  ASSERT_EQ(PaneSet().PaneCount(), 2);
  // The order is more than looks: GetSortRank takes the pane by this index, 0 for the results and
  // 1 for the conditions.
  EXPECT_EQ(PaneSet().Pane(0), PaneSet().ResultPane());
  EXPECT_EQ(PaneSet().Pane(1), static_cast<QNPane*>(PaneSet().ConditionPane()));
  EXPECT_EQ(PaneSet().PaneById(kQNResultPaneId), PaneSet().ResultPane());
  EXPECT_EQ(ResultPane().Zone(), kQNResultPaneZone);
  EXPECT_EQ(PaneSet().ConditionPane()->Id(), kQNConditionPaneId);
  EXPECT_EQ(PaneSet().ConditionPane()->Zone(), kQNConditionPaneZone);
  EXPECT_EQ(ResultPane().Title(), QNString("Result Objects"));
  EXPECT_EQ(Panel().ActivePaneSet(), &PaneSet());

  // The result objects' list: sort marks, one row, draggable, not wrapping;
  // each item draggable, taking a sort and showing its rank.
  QNItemList& list = ResultItems();
  EXPECT_TRUE(list.HasSortMarks());
  EXPECT_FALSE(list.IsVertical());
  EXPECT_TRUE(list.DragsItems());
  EXPECT_FALSE(list.IsWrapping());
  ASSERT_EQ(list.Count(), 3);
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(i);
    for (int feature : {kQNItemDraggable, kQNItemTakesSort, kQNItemShowsRank})
      EXPECT_TRUE(list.Item(i)->HasFeature(feature)) << feature;
  }
}

TEST_F(QueryPanes, SortRankFollowsTheOrderOfTheRequestsSorts) {
  OpenStandard();
  // Looked up by object and not assumed, so the ranks below do not depend on the order in which
  // the items are shown.
  const int year = ResultItemOf(kYear);
  const int customer = ResultItemOf(kCustomer);
  const int revenue = ResultItemOf(kRevenue);
  ASSERT_GE(year, 0);
  ASSERT_GE(customer, 0);
  ASSERT_GE(revenue, 0);
  // Sorts: Year, then Revenue; Customer has none.
  EXPECT_EQ(PaneSet().GetSortRank(0, year, 0), 1);
  // Ranks count from 1 in the order of the sort keys, and -1 stands for no sort.
  EXPECT_EQ(PaneSet().GetSortRank(0, revenue, 0), 2);
  EXPECT_EQ(PaneSet().GetSortRank(0, customer, 0), -1);
  // The items show the same ranks once laid out.
  ResultPane().Arrange();
  EXPECT_EQ(ResultItems().Item(year)->SortRank(), 1);
  EXPECT_EQ(ResultItems().Item(revenue)->SortRank(), 2);
  EXPECT_EQ(ResultItems().Item(customer)->SortRank(), -1);

  // Revenue becomes the first key: the ranks turn round.
  Sorts().MoveSort(1, 0);
  // Moving key 1 to place 0 turns Year, Revenue into Revenue, Year. The pane set gives the new
  // ranks at once, before any layout, while the items are asked only after the Arrange below.
  EXPECT_EQ(PaneSet().GetSortRank(0, revenue, 0), 1);
  EXPECT_EQ(PaneSet().GetSortRank(0, year, 0), 2);
  ResultPane().Arrange();
  EXPECT_EQ(ResultItems().Item(revenue)->SortRank(), 1);
  EXPECT_EQ(ResultItems().Item(year)->SortRank(), 2);

  // No rank for the second-sort flag, another pane or an item outside.
  EXPECT_EQ(PaneSet().GetSortRank(0, year, 1), -1);
  EXPECT_EQ(PaneSet().GetSortRank(1, year, 0), -1);
  // Count() is one past the last item, the nearest index that must be turned down. The line after
  // it does the same for the pane index at the low end.
  EXPECT_EQ(PaneSet().GetSortRank(0, ResultItems().Count(), 0), -1);
  EXPECT_EQ(PaneSet().GetSortRank(-1, year, 0), -1);
}

TEST_F(QueryPanes, PaneSetWithoutControllerAnswersNoRankAndLeavesDescriptionsAlone) {
  // The set still has its result pane without a controller, as the menu check at the end of this
  // test needs.
  QNQueryPaneSet alone(nullptr);
  EXPECT_EQ(alone.GetSortRank(0, 0, 0), -1);
  QNTreeNodeDescription description;
  description.name = QNString("kept");
  description.id = 7;
  alone.DescribeTreeNode(0, description);
  EXPECT_EQ(description.name, QNString("kept"));
  EXPECT_EQ(description.id, 7);
  // The description starts with -1 here, so this value shows that the call did not write to the
  // field.
  EXPECT_EQ(description.qualification, -1);
  // Without a controller the result pane shows no menu.
  QNUIScript script;
  // The script holds no choice. A menu that went up would be listed in Shown, so an empty list
  // proves that the pane refused before showing one.
  QNUIScriptScope scope(script);
  EXPECT_FALSE(alone.ResultPane()->OnContextMenu({1, 1}));
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(QueryPanes, DescribeTreeNodeGivesObjectsAndConditionsOnly) {
  OpenStandard();
  struct Case {
    const char* name;
    bool condition;  // a predefined condition (the tree in its conditions mode)
    int32_t id;
    bool described;
    const char* label;
    // 0 for a dimension, 1 for a detail, 2 for a measure. A predefined condition has none and
    // keeps -1.
    int qualification;
  };
  const Case cases[] = {
      {"dimension", false, kYear, true, "Year", 0},
      {"detail", false, kGender, true, "Gender", 1},
      {"measure", false, kRevenue, true, "Revenue", 2},
      {"predefined condition", true, kWebOrders, true, "Web Orders", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set before the node is looked up, because objects and predefined conditions are
    // each found in the mode that lists them.
    if (c.condition)
      Tree().ShowConditions();
    else
      Tree().ShowObjects();
    const QNUniverseItem* item = c.condition ? Dictionary().GetCondition(c.id) : Dictionary().GetObject(c.id);
    const int32_t node = NodeOf(item);
    ASSERT_GE(node, 0);
    // A new description for each case, so that a call that writes nothing cannot pass on the
    // values of the case before.
    QNTreeNodeDescription description;
    PaneSet().DescribeTreeNode(node, description);
    EXPECT_EQ(description.name, QNString(c.label));
    EXPECT_EQ(description.id, c.id);
    EXPECT_EQ(description.qualification, c.qualification);
  }
  // A class node is left as it was.
  Tree().ShowObjects();
  const int32_t classNode = NodeOf(Dictionary().GetClass(kClassTime));
  ASSERT_GE(classNode, 0);
  QNTreeNodeDescription description;
  description.name = QNString("kept");
  PaneSet().DescribeTreeNode(classNode, description);
  EXPECT_EQ(description.name, QNString("kept"));
  // Still the starting value, as is the qualification: for a class no field is written, not even
  // the id.
  EXPECT_EQ(description.id, 0);
  EXPECT_EQ(description.qualification, -1);
}

// ---- result pane --------------------------------------------------------------

TEST_F(QueryPanes, ResultMenuEntriesFollowWhatTheObjectUnderThePointMayDo) {
  OpenStandard();
  struct Case {
    const char* name;
    int32_t object;  // 0: the empty part of the pane
    // Which entries are enabled. Ascending and descending share one flag, since both depend on
    // whether the object may be sorted.
    bool remove, listOfValues, sort;
  };
  // Customer loses the two sort entries, and Revenue loses the list of values, because the values
  // chosen there become a condition. Deleting needs neither permission.
  const Case cases[] = {
      {"empty part", 0, false, false, false},
      {"may do everything", kYear, true, true, true},
      {"may not be sorted", kCustomer, true, true, false},
      {"may not be in a condition", kRevenue, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QNPoint point = c.object == 0 ? PointOffResults() : PointOnResult(ResultItemOf(c.object));
    // Builds the menu without showing it, so no script has to answer.
    const QNPopupMenu menu = ResultPane().BuildContextMenu(point);
    // The menu keeps its five entries, the separator among them, for each case: what the object
    // may not do is disabled, not left out.
    ASSERT_EQ(menu.items.size(), 5U);
    EXPECT_TRUE(menu.items[1].IsSeparator());
    EXPECT_EQ(menu.items[0].command, kMenuDelete);
    EXPECT_EQ(menu.items[2].command, kMenuListOfValues);
    EXPECT_EQ(menu.items[3].command, kMenuAscending);
    EXPECT_EQ(menu.items[4].command, kMenuDescending);
    EXPECT_EQ(menu.Find(kMenuDelete)->enabled, c.remove);
    EXPECT_EQ(menu.Find(kMenuListOfValues)->enabled, c.listOfValues);
    EXPECT_EQ(menu.Find(kMenuAscending)->enabled, c.sort);
    EXPECT_EQ(menu.Find(kMenuDescending)->enabled, c.sort);
    EXPECT_FALSE(menu.Find(kMenuDelete)->text.IsEmpty());
  }
}

TEST_F(QueryPanes, ResultMenuChoicesDeleteAndSort) {
  // The standard query with Country shown too, a sortable object without a
  // sort.
  const std::vector<int32_t> all{kYear, kCustomer, kRevenue, kCountry};
  struct Case {
    const char* name;
    int32_t object;
    int choice;
    std::vector<int32_t> results;                     // the visible result objects after
    // Pairs of object and direction, 1 for ascending and 2 for descending, in key order.
    std::vector<std::pair<int32_t, int32_t>> sorts;  // the sort keys after
  };
  // A new key goes to the end, while an object that is already a key changes direction in its
  // place: Year descending gives Year 2, Revenue 2, not Revenue first. Deleting Year removes its
  // key too, and Revenue moves up.
  const Case cases[] = {
      {"delete", kCustomer, kMenuDelete, {kYear, kRevenue, kCountry}, {{kYear, 1}, {kRevenue, 2}}},
      {"delete a sorted object takes its sort", kYear, kMenuDelete, {kCustomer, kRevenue, kCountry},
       {{kRevenue, 2}}},
      {"ascending on a new key", kCountry, kMenuAscending, all, {{kYear, 1}, {kRevenue, 2}, {kCountry, 1}}},
      {"descending on a new key", kCountry, kMenuDescending, all, {{kYear, 1}, {kRevenue, 2}, {kCountry, 2}}},
      {"descending on an ascending key", kYear, kMenuDescending, all, {{kYear, 2}, {kRevenue, 2}}},
      {"ascending on a descending key", kRevenue, kMenuAscending, all, {{kYear, 1}, {kRevenue, 1}}},
      {"dismissed", kYear, 0, all, {{kYear, 1}, {kRevenue, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<_QNQuery> query = StandardQuery();
    // Country is added before the query is handed over: Open takes ownership, and the local
    // pointer is empty afterwards.
    static_cast<_QNRequest*>(query->GetRequest(0))->ResultPart()->AddObject(kCountry, 0);
    Open(std::move(query));
    QNUIScript script;
    // Declared after the script and so destroyed before it: the scope does not outlive the script
    // it refers to.
    QNUIScriptScope scope(script);
    script.Expect(QNExpectMenuChoice(c.choice));
    const bool handled = ResultPane().OnContextMenu(PointOnResult(ResultItemOf(c.object)));
    // Choice 0 dismisses the menu. That counts as not handled, and the last case expects results
    // and sorts unchanged.
    EXPECT_EQ(handled, c.choice != 0);
    // gtest evaluates the streamed text only when the check fails, and then there is a first error
    // to show.
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
    // The scripted choice has been used up, so the menu did ask for it.
    EXPECT_EQ(script.Remaining(), 0);
    ASSERT_EQ(script.Shown().size(), 1U);
    EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::PopupMenu);
    EXPECT_EQ(ResultIds(), c.results);
    // Checked besides the query's own result objects: the pane has to show the change as soon as
    // the menu returns, with no Arrange by the test.
    EXPECT_EQ(ResultItemIds(), c.results);
    EXPECT_EQ(SortKeys(), c.sorts);
  }
}

TEST_F(QueryPanes, ResultMenuRefusesToSortAnObjectThatMayNotBeSorted) {
  OpenStandard();
  for (int choice : {kMenuAscending, kMenuDescending}) {
    SCOPED_TRACE(choice);
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.Expect(QNExpectMenuChoice(choice));
    // Customer's sort entries are disabled. The script cannot choose them and records an error,
    // and the pane reports nothing done.
    EXPECT_FALSE(ResultPane().OnContextMenu(PointOnResult(ResultItemOf(kCustomer))));
    EXPECT_FALSE(script.Errors().empty());
    // The inner parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(SortKeys(), (std::vector<std::pair<int32_t, int32_t>>{{kYear, 1}, {kRevenue, 2}}));
  }
}

TEST_F(QueryPanes, ResultMenuOnTheEmptyPartOffersNothingToChoose) {
  OpenStandard();
  QNUIScript script;
  QNUIScriptScope scope(script);
  // A script that tries to delete finds the entry disabled.
  script.Expect(QNExpectMenuChoice(kMenuDelete));
  EXPECT_FALSE(ResultPane().OnContextMenu(PointOffResults()));
  EXPECT_FALSE(script.Errors().empty());
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kYear, kCustomer, kRevenue}));
}

TEST_F(QueryPanes, ResultMenuIsNotShownWithoutTheEditRight) {
  // Denied before the panel is opened, or the panel would still have the right.
  Deny(kQNRightEditQuery);
  OpenStandard();
  ASSERT_EQ(Panel().CanEditQuery(), 0);
  QNUIScript script;
  QNUIScriptScope scope(script);
  EXPECT_FALSE(ResultPane().OnContextMenu(PointOnResult(ResultItemOf(kYear))));
  // Empty means that no menu came up at all, unlike on the empty part of the pane, where one is
  // shown with its entries disabled.
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kYear, kCustomer, kRevenue}));
}

TEST_F(QueryPanes, ResultMenuListOfValuesSelectsTheItemForTheCommand) {
  // Without the lists-of-values right the command refuses: the item is
  // selected for it, and no condition is made.
  Deny(kQNRightListsOfValues);
  OpenStandard();
  const int conditionsBefore = ConditionItems().Count();
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.Expect(QNExpectMenuChoice(kMenuListOfValues));
  const int customer = ResultItemOf(kCustomer);
  // True although no condition results: the choice was made and passed on, and the refusal comes
  // from the command.
  EXPECT_TRUE(ResultPane().OnContextMenu(PointOnResult(customer)));
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(PaneSet().SelectedPane(), &ResultPane());
  EXPECT_EQ(PaneSet().SelectedIndex(), customer);
  EXPECT_EQ(ConditionItems().Count(), conditionsBefore);
}

TEST_F(QueryPanes, ResultPaneClickOffTheItemsDeselectsItsItem) {
  OpenStandard();
  const int revenue = ResultItemOf(kRevenue);
  EXPECT_TRUE(ResultPane().OnClick(PointOnResult(revenue)));
  ASSERT_EQ(PaneSet().SelectedPane(), &ResultPane());
  EXPECT_EQ(PaneSet().SelectedIndex(), revenue);
  EXPECT_TRUE(ResultItems().Item(revenue)->IsSelected());

  // The click finds no item and answers false, yet it has an effect: the selection is cleared. The
  // return value alone does not tell whether something changed.
  EXPECT_FALSE(ResultPane().OnClick(PointOffResults()));
  EXPECT_EQ(PaneSet().SelectedItem(), nullptr);
  EXPECT_FALSE(ResultItems().Item(revenue)->IsSelected());
}

// ---- condition-editor pane ------------------------------------------------------

TEST_F(QueryPanes, InitialUpdateBindsTheFormAndEntersTheObjectsMode) {
  OpenStandard();
  QNConditionEditorPane& editor = *Panel().GetEditorPane();
  EXPECT_EQ(editor.State(), state_.get());
  ASSERT_NE(Panel().GetListControl(), nullptr);
  // The panel, the pane and the dialog state must share one list control. With a second one,
  // changes made by the panel would not reach the window.
  EXPECT_EQ(Panel().GetListControl(), state_->Models().FindTree(kQNEditorListControl));
  EXPECT_EQ(editor.ListControl(), Panel().GetListControl());
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(state_->Check(kQNEditorObjectsButton), 1);
  EXPECT_EQ(state_->Check(kQNEditorConditionsButton), 0);
  const QNPictureControl* objects = state_->Models().FindPicture(kQNEditorObjectsPicture);
  const QNPictureControl* conditions = state_->Models().FindPicture(kQNEditorConditionsPicture);
  ASSERT_NE(objects, nullptr);
  ASSERT_NE(conditions, nullptr);
  EXPECT_EQ(objects->PictureId(), kPictureOfObjects);
  EXPECT_EQ(conditions->PictureId(), kPictureOfConditions);
}

TEST_F(QueryPanes, EachEditorModeShowsItsOwnListsImagesAndSelection) {
  OpenStandard();
  // The same control serves the tree and the operator list, so this reference stays good while the
  // image list and the kind of selection change under it.
  QNTreeControl& control = *Panel().GetListControl();
  EXPECT_EQ(control.ImageList(), Tree().ImageList());
  EXPECT_TRUE(control.IsMultipleSelection());
  // A new condition on Quarter goes on to its operators.
  SelectObject(kQuarter);
  SendToList(kQNNotifyTreeActivate, kQNActivateCtrlEnter);
  ASSERT_EQ(Panel().GetEditorMode(), kQNEditorModeOperators);
  // Without this check the comparison below could pass with two null image lists.
  ASSERT_NE(Panel().GetOperatorList()->ImageList(), nullptr);
  EXPECT_EQ(control.ImageList(), Panel().GetOperatorList()->ImageList());
  EXPECT_FALSE(control.IsMultipleSelection());
  // Back to the tree.
  ASSERT_EQ(Panel().SetEditorMode(kQNEditorModeObjects, 0), 1);
  EXPECT_EQ(control.ImageList(), Tree().ImageList());
  EXPECT_TRUE(control.IsMultipleSelection());
  // No list belongs to mode 0, so there is nothing to attach and the answer is false.
  EXPECT_FALSE(Panel().GetEditorPane()->AttachModeList(0));
}

TEST_F(QueryPanes, EditorPaneLetsGoOfTheWindowWhenItCloses) {
  OpenStandard();
  // The reference is used after the window has closed: the pane outlives the window and must no
  // longer reach into its state.
  QNConditionEditorPane& editor = *Panel().GetEditorPane();
  ASSERT_NE(editor.State(), nullptr);
  Panel().CloseWindow();
  EXPECT_EQ(editor.State(), nullptr);
  EXPECT_EQ(editor.ListControl(), nullptr);
  EXPECT_FALSE(editor.BeginListDrag());
  QNDialogEvent event;
  event.control = kQNEditorConditionsButton;
  event.code = kQNNotifyRadio;
  // The state object still exists, but the pane is no longer bound to it: the event is turned down
  // and the mode stays as it was.
  EXPECT_FALSE(editor.OnEvent(*state_, event));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
}

TEST_F(QueryPanes, InitialUpdateWithAMissingControlAnswersFalse) {
  const QNTemplate* form = QNFindTemplate(kQNBrowserFormTemplate);
  ASSERT_NE(form, nullptr);
  for (int missing : {kQNEditorObjectsButton, kQNEditorConditionsButton, kQNEditorObjectsPicture,
                      kQNEditorConditionsPicture, kQNEditorListControl}) {
    SCOPED_TRACE(missing);
    provider_->SetQuery(StandardQuery());
    // A new panel for each missing control, so that each round starts with a pane that has not
    // been bound.
    MakePanel();
    QNDialogState state;
    state.SetTemplate(kQNBrowserFormTemplate);
    // Copies the template's controls into the state except the one under test, so that a failure
    // can be put down to that control.
    for (const QNTemplateControl& line : form->Controls())
      if (line.id != missing) state.AddControl(line.id, line.kind);
    EXPECT_FALSE(Panel().GetEditorPane()->OnInitialUpdate(state));
    EXPECT_EQ(Panel().GetListControl(), nullptr);
    // After a failed update the pane must not be left half bound: the state is local to this
    // round, and a pointer kept to it would dangle.
    EXPECT_EQ(Panel().GetEditorPane()->State(), nullptr);
  }
}

TEST_F(QueryPanes, EditorPaneWithoutControllerDoesNothing) {
  // With no controller there is nothing to act on, and the initial update, an event and a drag
  // must each answer false instead of using the null pointer.
  QNConditionEditorPane editor(nullptr, nullptr);
  QNDialogState state;
  for (int id : {kQNEditorObjectsButton, kQNEditorConditionsButton, kQNEditorObjectsPicture,
                 kQNEditorConditionsPicture, kQNEditorListControl})
    state.AddControl(id, QNControlKind::Button);
  EXPECT_FALSE(editor.OnInitialUpdate(state));
  QNDialogEvent event;
  event.control = kQNEditorObjectsButton;
  event.code = kQNNotifyRadio;
  EXPECT_FALSE(editor.OnEvent(state, event));
  EXPECT_FALSE(editor.BeginListDrag());
}

TEST_F(QueryPanes, ModeButtonsSwitchBetweenObjectsAndPredefinedConditions) {
  OpenStandard();
  EXPECT_TRUE(PressModeButton(kQNEditorConditionsButton));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeConditions);
  // A button changes two things together, the panel's mode and what the tree displays: nonzero for
  // the predefined conditions, 0 for the objects.
  EXPECT_NE(Tree().DisplayMode(), 0);
  EXPECT_TRUE(PressModeButton(kQNEditorObjectsButton));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
  EXPECT_EQ(Tree().DisplayMode(), 0);
}

TEST_F(QueryPanes, ListActivationInTheObjectsMode) {
  struct Case {
    const char* name;
    int code;
    int detail;
    bool granted;
    std::vector<int32_t> results;  // after activating with Quarter selected
    bool condition;                // a condition on Quarter was made
  };
  // A double-click arrives under the expand code, a key under the activate code with its detail.
  // Detail 0 is neither Enter nor Ctrl+Enter, so that case must change nothing.
  const Case cases[] = {
      {"double-click adds a result object", kQNNotifyTreeExpand, 0, true, {kYear, kCustomer, kRevenue, kQuarter}, false},
      {"Enter adds a result object", kQNNotifyTreeActivate, kQNActivateEnter, true,
       {kYear, kCustomer, kRevenue, kQuarter}, false},
      {"Ctrl+Enter makes a condition", kQNNotifyTreeActivate, kQNActivateCtrlEnter, true,
       {kYear, kCustomer, kRevenue}, true},
      {"another key does nothing", kQNNotifyTreeActivate, 0, true, {kYear, kCustomer, kRevenue}, false},
      {"nothing without the edit right", kQNNotifyTreeExpand, 0, false, {kYear, kCustomer, kRevenue}, false},
      {"nor a condition", kQNNotifyTreeActivate, kQNActivateCtrlEnter, false, {kYear, kCustomer, kRevenue}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rights stay in the owner from case to case, so all are granted again before one is
    // denied. Both steps come before Reopen, which makes the panel that reads them.
    owner_.rights = qpan_panel::AllRights();
    if (!c.granted) Deny(kQNRightEditQuery);
    Reopen();
    // The query must not test Quarter beforehand, or a condition found afterwards would prove
    // nothing.
    ASSERT_EQ(LeafItem(kQuarter), -1);
    SelectObject(kQuarter);
    // The answer is not checked, as the cases are about the effect: the result objects and the
    // conditions are compared instead.
    SendToList(c.code, c.detail);
    EXPECT_EQ(ResultIds(), c.results);
    EXPECT_EQ(LeafItem(kQuarter) >= 0, c.condition);
  }
}

TEST_F(QueryPanes, ListActivationInTheConditionsModeMakesAPredefinedCondition) {
  OpenStandard();
  ASSERT_TRUE(PressModeButton(kQNEditorConditionsButton));
  ASSERT_EQ(LeafItem(kYear2024), -1);
  SelectCondition(kYear2024);
  EXPECT_TRUE(SendToList(kQNNotifyTreeExpand));
  EXPECT_GE(LeafItem(kYear2024), 0);
  // A class selected instead makes nothing.
  const int count = ConditionItems().Count();
  SelectClass(kClassCustomers);
  // Whether the event counts as handled is left open here; what matters is that the number of
  // condition items stays the same.
  SendToList(kQNNotifyTreeExpand);
  EXPECT_EQ(ConditionItems().Count(), count);
}

TEST_F(QueryPanes, ListSelectionIsHandledAndOtherCodesAreNot) {
  OpenStandard();
  QNConditionEditorPane& editor = *Panel().GetEditorPane();
  QNDialogEvent event;
  event.control = kQNEditorListControl;
  event.code = kQNNotifyTreeSelect;
  // Calls the pane itself and not the panel's Deliver, so the answer is the pane's own and not
  // that of another handler.
  EXPECT_TRUE(editor.OnEvent(*state_, event));
  event.code = kQNNotifyListSelect;
  EXPECT_FALSE(editor.OnEvent(*state_, event));
  event.code = kQNNotifyTreeCheck;
  EXPECT_FALSE(editor.OnEvent(*state_, event));
  // A radio button that is no mode button is not the pane's.
  event.control = kQNEditorListLabel;
  event.code = kQNNotifyRadio;
  EXPECT_FALSE(editor.OnEvent(*state_, event));
  EXPECT_EQ(Panel().GetEditorMode(), kQNEditorModeObjects);
}

TEST_F(QueryPanes, ListDragStartsTowardsThePaneSet) {
  OpenStandard();
  SelectObject(kMonth);
  ASSERT_TRUE(Panel().GetEditorPane()->BeginListDrag());
  // Starting the drag changes no query yet: the pane set only notes the tree as the source and
  // waits for a drop or a cancel.
  EXPECT_EQ(PaneSet().Phase(), QNPaneContainer::DragPhase::Dragging);
  EXPECT_EQ(PaneSet().DragSource().owner, kQNDragOwnerTree);
  // Dropped on the result pane, the tree's object is appended.
  QNDragDescriptor target;
  target.owner = kQNResultPaneId;
  target.zone = kQNResultPaneZone;
  EXPECT_TRUE(PaneSet().CompleteDrop(target, {}));
  // The target names the pane and its zone but no item, so Month goes to the end.
  EXPECT_EQ(ResultIds(), (std::vector<int32_t>{kYear, kCustomer, kRevenue, kMonth}));
  // One drag at a time.
  ASSERT_TRUE(Panel().GetEditorPane()->BeginListDrag());
  // The completed drop has ended the first drag, which is why the second could start. This third
  // attempt finds the second still running and is refused.
  EXPECT_FALSE(Panel().GetEditorPane()->BeginListDrag());
  // Ends the drag that was never dropped, so the test does not finish with one under way.
  PaneSet().CancelDrag();
}

}  // namespace
}  // namespace qpan_edit_test
