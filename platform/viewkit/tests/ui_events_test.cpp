// Tests of the events scripted steps raise: every event carries the
// notification code of its control's kind and its detail, and the step
// changes the control as the user's action would.
#include <gtest/gtest.h>

#include <vector>

#include "viewkit/controls.h"
#include "viewkit/modeless.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// The ids start at 100 to stay clear of the built-in buttons such as Cancel, which is control 2.
enum Control : int {
  kButton = 100,
  kRadio = 101,
  kCheck = 102,
  kList = 103,
  kTree = 104,
  kEdit = 105,
  kNumber = 106,
  kTab = 107,
  kCombo = 108,
};

// A dialog with one control of each kind that records what reaches it.
class KindsDialog : public QNDialogLogic {
 public:
  QNString Title() const override { return "Kinds"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    // OK is added by hand and Cancel is left out on purpose: the test of the close command needs a
    // dialog without it.
    state.AddControl(kQNControlOK, QNControlKind::Button);
    state.AddControl(kButton, QNControlKind::Button);
    state.AddControl(kRadio, QNControlKind::Radio);
    state.AddControl(kCheck, QNControlKind::CheckBox);
    state.AddControl(kList, QNControlKind::ListBox);
    // Three items make 0 to 2 the valid selections, with -1 for none. The error test uses 3 and
    // -2, the nearest values outside.
    state.SetItems(kList, {"a", "b", "c"});
    // A plain control without a tree model, so there are no nodes to check a selection against,
    // and the table below can select node 7 without an error. ModelsDialog has a model, and there
    // a missing node is an error.
    state.AddControl(kTree, QNControlKind::Tree);
    state.AddControl(kEdit, QNControlKind::Edit);
    state.AddControl(kNumber, QNControlKind::NumberField);
    state.SetNumberRange(kNumber, 0, 10);
    state.AddControl(kTab, QNControlKind::Tab);
    state.AddControl(kCombo, QNControlKind::Combo);
    state.SetItems(kCombo, {"x", "y"});
    return true;
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    events.push_back(event);
    // Read while the event is being handled, which shows whether the step changed the control
    // before or after telling the logic. The table expects 0 for controls that have no check.
    checks.push_back(state.Check(event.control));
    return false;
  }
  std::vector<QNDialogEvent> events;
  std::vector<int> checks;  // the control's check as the logic saw it
};

using Step = QNDialogStep;
using Kind = QNDialogEvent::Kind;

// Runs each step in a dialog of its own and compares the one event it raises with the row. To
// cover a new kind of step, add a row; a step that raises no event or several does not fit this
// table.
TEST(UIEvents, EveryStepCarriesItsNotificationCodeAndDetail) {
  struct Case {
    const char* name;
    QNDialogStep step;
    Kind kind;
    int code;
    int detail;
    // The check the logic saw during the event, not the one left when the dialog closed.
    int checkSeen;
  };
  // The detail depends on the kind of control. A check box reports its new check, so setting it to
  // 2 gives detail 2, while a radio button reports 0 although its check is 1. A double click
  // reports the selected item, which is -1 here because nothing was selected before it.
  const Case cases[] = {
      {"button press", Step::Click(kButton), Kind::Click, kQNNotifyPress, 0, 0},
      {"radio click turns it on", Step::Click(kRadio), Kind::Click, kQNNotifyRadio, 0, 1},
      {"radio set", Step::SetCheck(kRadio, 1), Kind::Click, kQNNotifyRadio, 0, 1},
      {"check box click toggles", Step::Click(kCheck), Kind::Click, kQNNotifyCheck, 1, 1},
      {"check box set indeterminate", Step::SetCheck(kCheck, 2), Kind::Click, kQNNotifyCheck, 2, 2},
      {"list selection", Step::Select(kList, 2), Kind::Select, kQNNotifyListSelect, 2, 0},
      {"list selection cleared", Step::Select(kList, -1), Kind::Select, kQNNotifyListSelect, -1, 0},
      {"combo selection", Step::Select(kCombo, 1), Kind::Select, kQNNotifyListSelect, 1, 0},
      {"list double click", Step::DoubleClick(kList), Kind::DoubleClick, kQNNotifyListActivate, -1, 0},
      {"tree selection", Step::Select(kTree, 7), Kind::Select, kQNNotifyTreeSelect, 7, 0},
      {"tree double click", Step::DoubleClick(kTree), Kind::DoubleClick, kQNNotifyTreeExpand, -1, 0},
      {"tree Enter", Step::Activate(kTree), Kind::Activate, kQNNotifyTreeActivate, kQNActivateEnter, 0},
      {"tree Ctrl+Enter", Step::Activate(kTree, true), Kind::Activate, kQNNotifyTreeActivate, kQNActivateCtrlEnter,
       0},
      {"edit text", Step::SetText(kEdit, "North"), Kind::Change, kQNNotifyEditChange, 0, 0},
      {"number spin", Step::Spin(kNumber, 3), Kind::Change, kQNNotifyEditChange, 0, 0},
      {"tab press", Step::Click(kTab), Kind::Click, kQNNotifyPress, -1, 0},
      {"free notification", Step::Notify(kTree, 1308, 4), Kind::Notify, 1308, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    // The added click on OK ends the dialog, so each case gives exactly two events: the step's own
    // and this press.
    script.RunDialog({c.step, Step::Click(kQNControlOK)});
    QNUIScriptScope scope(script);
    KindsDialog dialog;
    EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
    EXPECT_TRUE(script.Errors().empty());
    // An ASSERT, because the lines below index both recorded lists.
    ASSERT_EQ(dialog.events.size(), 2u);
    const QNDialogEvent& event = dialog.events[0];
    EXPECT_EQ(event.control, c.step.control);
    EXPECT_EQ(event.kind, c.kind);
    EXPECT_EQ(event.code, c.code);
    EXPECT_EQ(event.detail, c.detail);
    EXPECT_EQ(dialog.checks[0], c.checkSeen);
    EXPECT_EQ(dialog.events[1].code, kQNNotifyPress);
  }
}

// The steps share one dialog, so each builds on the one before. Events 0 to 5 match the six steps
// in order: select, double click, spin, two check box clicks, OK.
TEST(UIEvents, TheStepChangesTheControlBeforeTheLogicSeesIt) {
  QNUIScript script;
  script.RunDialog({Step::Select(kList, 1), Step::DoubleClick(kList), Step::Spin(kNumber, 4), Step::Click(kCheck),
                    Step::Click(kCheck), Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  KindsDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  ASSERT_EQ(dialog.events.size(), 6u);
  EXPECT_EQ(dialog.events[1].detail, 1);  // the double click names the selected item
  // The check box starts at 0. The first click, event 3, makes it 1 and the second, event 4, makes
  // it 0 again.
  EXPECT_EQ(dialog.checks[3], 1);
  EXPECT_EQ(dialog.checks[4], 0);  // a second click clears it again
  EXPECT_EQ(dialog.events[4].detail, 0);
}

// The close command (the close box, Escape) is a press on control 2, which
// every dialog has even when no Cancel button is placed.
TEST(UIEvents, TheCloseCommandReachesADialogWithoutCancelButton) {
  QNUIScript script;
  // No click on OK is needed, since this press ends the dialog by itself.
  script.RunDialog({Step::Click(kQNControlCancel)});
  QNUIScriptScope scope(script);
  KindsDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlCancel);
  ASSERT_EQ(dialog.events.size(), 1u);
  EXPECT_EQ(dialog.events[0].code, kQNNotifyPress);
  EXPECT_TRUE(script.Errors().empty());
}

TEST(UIEvents, StepsTheUserCouldNotDoAreErrors) {
  QNUIScript script;
  // The list has items 0 to 2, so 3 is one too far; -2 lies below the -1 that clears a selection;
  // an edit field cannot be spun; and there is no control 999.
  script.RunDialog({Step::Select(kList, 3), Step::Select(kCombo, -2), Step::Spin(kEdit, 1), Step::DoubleClick(999),
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  KindsDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  // A step that cannot be done is recorded as an error and skipped. The steps after it still run,
  // which is how OK closes the dialog.
  EXPECT_EQ(script.Errors().size(), 4u);
  EXPECT_EQ(dialog.events.size(), 1u);  // only OK reached the logic
}

// A dialog whose tree and list are models, as templates make them.
class ModelsDialog : public QNDialogLogic {
 public:
  // One flag sets both the tree and the list, so a test picks single or multiple selection for the
  // whole dialog.
  explicit ModelsDialog(bool multiple) : multiple_(multiple) {}
  QNString Title() const override { return "Models"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    QNTreeControl* tree = state.Models().Tree(kTree);
    QNListControl* list = state.Models().List(kList);
    // Without both models OnInit fails and the dialog does not open; the lines below use the
    // pointers unchecked.
    if (!tree || !list) return false;
    tree->SetMultipleSelection(multiple_);
    const int root = tree->InsertLast(-1, "Customer");  // node 0, its children 1 and 2
    tree->InsertLast(root, "Name");
    tree->InsertLast(root, "City");
    tree->InsertLast(-1, "Sales");  // node 3
    list->SetMultipleSelection(multiple_);
    for (const char* item : {"a", "b", "c"}) list->AddString(item);
    return state.Bind({kQNControlOK});
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    events.push_back(event);
    const QNTreeControl* tree = state.Models().FindTree(kTree);
    const QNListControl* list = state.Models().FindList(kList);
    // Both models and the root's state are recorded on every event, whichever control raised it.
    // All the lists therefore share one index: entry 4 of each belongs to event 4.
    treeSelections.push_back(tree->SelectedNodes().values());
    listSelections.push_back(list->SelectedItems().values());
    rootExpanded.push_back(tree->IsExpanded(0));
    return false;
  }
  std::vector<QNDialogEvent> events;
  std::vector<std::vector<int32_t>> treeSelections;
  std::vector<std::vector<int32_t>> listSelections;
  std::vector<bool> rootExpanded;

 private:
  bool multiple_;
};

// Gives a braced list its vector type. EXPECT_EQ cannot deduce a type from bare braces, and
// Ints({}) stands for an empty selection.
std::vector<int32_t> Ints(std::initializer_list<int32_t> values) { return values; }

TEST(UIEvents, ASelectionReachesTheTreeModelAndADoubleClickOpensTheNode) {
  QNUIScript script;
  // The two double clicks name no node; they act on the selected one, which is node 0 after the
  // second step. It has children and starts closed, so the first opens it and the second closes
  // it.
  script.RunDialog({Step::Select(kTree, 2), Step::Select(kTree, 0), Step::DoubleClick(kTree),
                    Step::DoubleClick(kTree), Step::Select(kTree, -1), Step::Select(kTree, 4),
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  ModelsDialog dialog(false);
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  ASSERT_EQ(script.Errors().size(), 1u);  // node 4 does not exist
  // Seven steps give six events, because selecting the missing node 4 raises none.
  ASSERT_EQ(dialog.events.size(), 6u);
  EXPECT_EQ(dialog.treeSelections[0], Ints({2}));
  EXPECT_EQ(dialog.treeSelections[1], Ints({0}));  // single selection: replaced
  EXPECT_EQ(dialog.events[2].code, kQNNotifyTreeExpand);
  EXPECT_EQ(dialog.events[2].detail, 0);
  EXPECT_TRUE(dialog.rootExpanded[2]);
  EXPECT_FALSE(dialog.rootExpanded[3]);  // the second double click closes it
  EXPECT_EQ(dialog.events[4].detail, -1);
  // Selecting -1 clears the selection in the model too, besides giving the event its detail.
  EXPECT_EQ(dialog.treeSelections[4], Ints({}));
}

// The same three moves on the tree and then on the list. The tree goes from {1} to {1, 3} by
// extending, then to {2} by a plain selection; the list goes from {0} to {0, 2} to {1}. The list's
// steps are events 3 to 5.
TEST(UIEvents, ExtendAddsToAMultipleSelection) {
  QNUIScript script;
  script.RunDialog({Step::Select(kTree, 1), Step::Select(kTree, 3, true), Step::Select(kTree, 2),
                    Step::Select(kList, 0), Step::Select(kList, 2, true), Step::Select(kList, 1),
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  ModelsDialog dialog(true);
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(dialog.events.size(), 7u);
  EXPECT_EQ(dialog.treeSelections[1], Ints({1, 3}));
  EXPECT_EQ(dialog.treeSelections[2], Ints({2}));  // a plain click selects only that node
  EXPECT_EQ(dialog.listSelections[4], Ints({0, 2}));
  EXPECT_EQ(dialog.listSelections[5], Ints({1}));
  EXPECT_EQ(dialog.events[5].code, kQNNotifyListSelect);
  EXPECT_EQ(dialog.events[5].detail, 1);
}

// A tree where the same label lies under two parents: a path names one.
class PathDialog : public QNDialogLogic {
 public:
  QNString Title() const override { return "Paths"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    // Lets the error test aim a path at a control that exists but is not a tree.
    state.AddControl(kList, QNControlKind::ListBox);
    QNTreeControl* tree = state.Models().Tree(kTree);
    const int customer = tree->InsertLast(-1, "Customer");  // 0: Name 1, City 2
    tree->InsertLast(customer, "Name");
    tree->InsertLast(customer, "City");
    const int product = tree->InsertLast(-1, "Product");  // 3: Name 4, Lines 5: Price 6
    tree->InsertLast(product, "Name");
    // The inner call returns the new node Lines, 5, which becomes the parent of Price, 6. The path
    // cases depend on these numbers, so a node added earlier would shift them.
    tree->InsertLast(tree->InsertLast(product, "Lines"), "Price");
    return state.Bind({kQNControlOK});
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    events.push_back(event);
    const QNTreeControl* tree = state.Models().FindTree(kTree);
    selected.push_back(tree->SelectedNode());
    // The detail is used as a node number, so -1 must be ruled out first. The entry for the OK
    // press says nothing about the selection.
    shown.push_back(event.detail >= 0 && tree->IsShown(event.detail));
    return false;
  }
  std::vector<QNDialogEvent> events;
  std::vector<int> selected;
  std::vector<bool> shown;
};

// A path gives the labels from the top level down, parted by a backslash. "Name" lies under both
// parents, so the first label decides: Product\Name is node 4 and Customer\Name is node 1.
TEST(UIEvents, APathOfLabelsSelectsItsNodeOpeningItsParents) {
  struct Case {
    const char* path;
    int node;
  };
  const Case cases[] = {{"Product\\Name", 4}, {"Customer\\Name", 1}, {"Product", 3}, {"Product\\Lines\\Price", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    QNUIScript script;
    script.RunDialog({Step::SelectPath(kTree, c.path), Step::Click(kQNControlOK)});
    QNUIScriptScope scope(script);
    PathDialog dialog;
    EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
    EXPECT_TRUE(script.Errors().empty());
    ASSERT_EQ(dialog.events.size(), 2u);
    EXPECT_EQ(dialog.events[0].kind, Kind::Select);
    EXPECT_EQ(dialog.events[0].code, kQNNotifyTreeSelect);
    EXPECT_EQ(dialog.events[0].detail, c.node);
    // The event's detail and the model's selection must agree, so a step that reported the node
    // without selecting it would fail here.
    EXPECT_EQ(dialog.selected[0], c.node);
    EXPECT_TRUE(dialog.shown[0]) << "its parents are open";
  }
}

TEST(UIEvents, APathThatNamesNoNodeAndPaneStepsOutsideAPanelAreErrors) {
  QNUIScript script;
  // City lies under Customer, not Product; Name is not at the top level; Name has no children to
  // go down to; the trailing backslash leaves an empty last label; and kList is no tree. The two
  // pane steps fail because this dialog has no panes.
  script.RunDialog({Step::SelectPath(kTree, "Product\\City"), Step::SelectPath(kTree, "Name"),
                    Step::SelectPath(kTree, "Customer\\Name\\More"), Step::SelectPath(kTree, "Product\\"),
                    Step::SelectPath(kList, "Customer"), Step::PaneClick(QNPanePlace::Item(101, 0)),
                    Step::PaneDrop(QNPanePlace::Tree(), QNPanePlace::Item(101, -1)), Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  PathDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  // Errors are kept in step order, so index 0 is the first path and index 5 the pane click. The
  // ASSERT guards those two lookups.
  ASSERT_EQ(script.Errors().size(), 7u);
  EXPECT_NE(script.Errors()[0].Find("no node Product\\City"), std::string::npos) << script.Errors()[0].c_str();
  EXPECT_NE(script.Errors()[5].Find("pane_click step: the window has no panes"), std::string::npos)
      << script.Errors()[5].c_str();
  EXPECT_EQ(dialog.events.size(), 1u) << "only OK reached the logic";
  // The one event is the OK press, so this is the selection after all the failed steps. Product
  // was found on the way to Product\City and still must not stay selected.
  EXPECT_EQ(dialog.selected[0], -1) << "nothing was selected on the way";
}

TEST(UIEvents, PaneStepsOnAModelessWindowAreErrors) {
  QNUIScript script;
  // Queued for the window titled "Paths", the title PathDialog returns. Nothing runs until
  // PumpEvents is called, so the window has to be opened before that.
  script.AtPump("Paths", {Step::PaneMenu(QNPanePlace::Item(102, -1)), Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  PathDialog dialog;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(dialog));
  QNUI::PumpEvents();
  // One error for two steps: the click on OK is valid in a modeless window and ends it.
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_NE(script.Errors()[0].Find("pane_menu step in a window without panes"), std::string::npos)
      << script.Errors()[0].c_str();
  EXPECT_FALSE(window.IsOpen()) << "the steps after it still ran";
}

}  // namespace
