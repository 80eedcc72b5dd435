// Tests of a tree's check marks and of drag and drop between trees: the
// model's marks and their change events, the scripted toggle and drop steps
// (the events they raise, the steps the user could not take, the drop onto
// its own tree that is refused) and their JSON form.
#include <gtest/gtest.h>

#include <vector>

#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

namespace {

class ChangeLog : public QNTreeObserver {
 public:
  void Changed(int node, uint32_t what) override { changes.push_back({node, what}); }
  void OptionsChanged() override { ++options; }
  struct Change {
    int node;
    uint32_t what;
  };
  std::vector<Change> changes;
  int options = 0;
};

TEST(TreeMarks, MarksArePerNodeAndOnlyTheUsersToggleNeedsTheOption) {
  QNTreeControl tree;
  ChangeLog log;
  tree.AddObserver(&log);
  const int a = tree.InsertLast(-1, "Customer");
  const int b = tree.InsertLast(a, "City");

  // Without the option the logic may still keep marks; a user cannot toggle.
  EXPECT_FALSE(tree.ToggleCheck(a));
  EXPECT_FALSE(tree.IsChecked(a));
  EXPECT_TRUE(tree.SetCheck(b, true));
  EXPECT_TRUE(tree.IsChecked(b));
  EXPECT_FALSE(tree.IsChecked(a));

  tree.SetCheckMarks(true);
  EXPECT_TRUE(tree.HasCheckMarks());
  EXPECT_EQ(log.options, 1);
  tree.SetCheckMarks(true);  // no change, no event
  EXPECT_EQ(log.options, 1);

  log.changes.clear();
  EXPECT_TRUE(tree.ToggleCheck(a));
  EXPECT_TRUE(tree.IsChecked(a));
  EXPECT_TRUE(tree.ToggleCheck(b));
  EXPECT_FALSE(tree.IsChecked(b));
  EXPECT_TRUE(tree.SetCheck(a, true));  // already marked: nothing to tell
  ASSERT_EQ(log.changes.size(), 2u);
  EXPECT_EQ(log.changes[0].node, a);
  EXPECT_EQ(log.changes[0].what, kQNTreeChangedCheck);
  EXPECT_EQ(log.changes[1].node, b);

  // Missing nodes.
  EXPECT_FALSE(tree.SetCheck(7, true));
  EXPECT_FALSE(tree.ToggleCheck(-1));
  EXPECT_FALSE(tree.IsChecked(7));

  // A node made in a freed slot starts unmarked; switching the option off
  // keeps the marks.
  tree.DeleteNode(b);
  const int c = tree.InsertLast(a, "Region");
  EXPECT_FALSE(tree.IsChecked(c));
  tree.SetCheckMarks(false);
  EXPECT_TRUE(tree.IsChecked(a));
  tree.RemoveObserver(&log);
}

TEST(TreeMarks, MarksFollowTheirNodesThroughInsertsAbove) {
  QNTreeControl tree;
  tree.SetCheckMarks(true);
  tree.InsertLast(-1, "Sales");
  tree.SetCheck(0, true);
  tree.InsertAfter(-1, "First");  // Sales becomes node 1
  EXPECT_FALSE(tree.IsChecked(0));
  EXPECT_TRUE(tree.IsChecked(1));
}

enum : int { kObjects = 1000, kSorts = 1003, kPlain = 1010, kButton = 1020 };

// Two trees that take drags, one that does not, and a button; records the
// events and, on a mark toggle of node 0, sets the mark back as a logic that
// keeps an item marked does.
class TreesDialog : public QNDialogLogic {
 public:
  QNString Title() const override { return "Trees"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    for (int id : {kObjects, kSorts, kPlain}) {
      QNTreeControl* tree = state.Models().Tree(id);
      if (!tree) return false;
      tree->SetMultipleSelection(true);
      for (const char* text : {"Customer", "City", "Revenue"}) tree->InsertLast(-1, text);
    }
    state.Models().FindTree(kObjects)->SetDragDrop(true);
    state.Models().FindTree(kSorts)->SetDragDrop(true);
    state.Models().FindTree(kObjects)->SetCheckMarks(true);
    state.AddControl(kButton, QNControlKind::Button);
    return state.Bind({kQNControlOK});
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    events.push_back(event);
    QNTreeControl* objects = state.Models().FindTree(kObjects);
    marks.push_back(objects->IsChecked(event.detail));
    if (event.code == kQNNotifyTreeCheck && event.detail == 0) objects->SetCheck(0, true);
    return false;
  }
  std::vector<QNDialogEvent> events;
  std::vector<bool> marks;  // the toggled node's mark as the logic first saw it
};

using Step = QNDialogStep;

TEST(TreeMarks, AScriptedToggleChangesTheMarkThenTellsTheLogic) {
  QNUIScript script;
  script.RunDialog({Step::ToggleMark(kObjects, 1), Step::ToggleMark(kObjects, 0), Step::ToggleMark(kObjects, 1),
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  TreesDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(dialog.events.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dialog.events[i].control, kObjects);
    EXPECT_EQ(dialog.events[i].code, kQNNotifyTreeCheck);
    EXPECT_EQ(dialog.events[i].kind, QNDialogEvent::Kind::Change);
  }
  EXPECT_EQ(dialog.events[0].detail, 1);
  EXPECT_TRUE(dialog.marks[0]);   // marked before the logic heard of it
  EXPECT_TRUE(dialog.marks[1]);
  EXPECT_FALSE(dialog.marks[2]);  // the second toggle of node 1 unmarks it
}

TEST(TreeMarks, TogglesTheUserCouldNotDoAreErrors) {
  QNUIScript script;
  script.RunDialog({Step::ToggleMark(kSorts, 0),     // no check marks
                    Step::ToggleMark(kObjects, 9),   // no such node
                    Step::ToggleMark(kButton, 0),    // not a tree
                    Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  TreesDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_EQ(script.Errors().size(), 3u);
  EXPECT_EQ(dialog.events.size(), 1u);  // only OK
}

TEST(TreeDrag, ADropIsOneEventWithSourceTargetAndNode) {
  QNUIScript script;
  script.RunDialog({Step::Select(kObjects, 0), Step::Select(kObjects, 2, true), Step::Drop(kObjects, kSorts, 1),
                    Step::Select(kSorts, 2), Step::Drop(kSorts, kObjects), Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  TreesDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(dialog.events.size(), 6u);
  const QNDialogEvent& onto = dialog.events[2];
  EXPECT_EQ(onto.code, kQNNotifyTreeDrop);
  EXPECT_EQ(onto.kind, QNDialogEvent::Kind::Notify);
  EXPECT_EQ(onto.control, kSorts);
  EXPECT_EQ(onto.source, kObjects);
  EXPECT_EQ(onto.detail, 1);
  const QNDialogEvent& back = dialog.events[4];
  EXPECT_EQ(back.code, kQNNotifyTreeDrop);
  EXPECT_EQ(back.control, kObjects);
  EXPECT_EQ(back.source, kSorts);
  EXPECT_EQ(back.detail, -1);  // the empty area
}

TEST(TreeDrag, ADropOntoItsOwnTreeIsRefusedWithoutError) {
  QNUIScript script;
  script.RunDialog({Step::Select(kSorts, 0), Step::Drop(kSorts, kSorts, 2), Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  TreesDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(dialog.events.size(), 2u);  // the selection and OK: no drop
  EXPECT_EQ(dialog.events[1].code, kQNNotifyPress);
}

TEST(TreeDrag, DropsTheUserCouldNotDoAreErrors) {
  struct Case {
    const char* name;
    std::vector<QNDialogStep> steps;
  };
  const Case cases[] = {
      {"nothing selected to drag", {Step::Drop(kObjects, kSorts)}},
      {"source takes no drags", {Step::Select(kPlain, 0), Step::Drop(kPlain, kSorts)}},
      {"target takes no drops", {Step::Select(kObjects, 0), Step::Drop(kObjects, kPlain)}},
      {"no such target node", {Step::Select(kObjects, 0), Step::Drop(kObjects, kSorts, 3)}},
      {"source is no tree", {Step::Drop(kButton, kSorts)}},
      {"missing source", {Step::Drop(4242, kSorts)}},
      {"missing target", {Step::Select(kObjects, 0), Step::Drop(kObjects, 4242)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    std::vector<QNDialogStep> steps = c.steps;
    steps.push_back(Step::Click(kQNControlOK));
    script.RunDialog(steps);
    QNUIScriptScope scope(script);
    TreesDialog dialog;
    EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
    EXPECT_EQ(script.Errors().size(), 1u);
    for (const QNDialogEvent& event : dialog.events) EXPECT_NE(event.code, kQNNotifyTreeDrop);
  }
}

TEST(TreeDrag, TheDropRuleOnAState) {
  QNDialogState state;
  QNTreeControl* a = state.Models().Tree(1);
  QNTreeControl* b = state.Models().Tree(2);
  a->InsertLast(-1, "x");
  b->InsertLast(-1, "y");
  a->SetDragDrop(true);
  a->Select(0);
  EXPECT_FALSE(QNTreeAcceptsDrop(state, 1, 2));  // b takes no drops yet
  b->SetDragDrop(true);
  EXPECT_TRUE(QNTreeAcceptsDrop(state, 1, 2));
  EXPECT_FALSE(QNTreeAcceptsDrop(state, 2, 1));  // b has no selection
  EXPECT_FALSE(QNTreeAcceptsDrop(state, 1, 1));
  EXPECT_FALSE(QNTreeAcceptsDrop(state, 1, 3));
}

TEST(TreeSteps, JsonFormOfTheToggleAndTheDrop) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(R"({"expect": [{"kind": "dialog", "steps": [
      {"toggle_mark": 1001, "node": 3}, {"drop": 1003, "from": 1000, "node": 2}, {"drop": 1000, "from": 1003}]}]})",
                              script, error))
      << error.c_str();
  const QNUIScript::Expectation* dialog = script.Take(QNBoxKind::Dialog, "");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->steps.size(), 3u);
  EXPECT_EQ(dialog->steps[0].action, QNDialogStep::Action::ToggleMark);
  EXPECT_EQ(dialog->steps[0].control, 1001);
  EXPECT_EQ(dialog->steps[0].value, 3);
  EXPECT_EQ(dialog->steps[1].action, QNDialogStep::Action::Drop);
  EXPECT_EQ(dialog->steps[1].control, 1003);
  EXPECT_EQ(dialog->steps[1].source, 1000);
  EXPECT_EQ(dialog->steps[1].value, 2);
  EXPECT_EQ(dialog->steps[2].value, -1);

  const char* bad[][2] = {
      {R"({"expect": [{"kind": "dialog", "steps": [{"toggle_mark": 1001}]}]})", "missing \"node\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"drop": 1003, "node": 1}]}]})", "missing \"from\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"drop": 1003, "from": 1000, "onto": 1}]}]})",
       "unknown key \"onto\""},
  };
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    QNUIScript other;
    EXPECT_FALSE(QNParseUIScript(text, other, error));
    EXPECT_NE(error.Find(message), std::string::npos) << error.c_str();
  }
}

}  // namespace
