// Popup menus through the UI service: scripts choose an enabled command or
// dismiss the menu, a choice that is not an enabled entry is an error, batch
// mode and the headless default dismiss; a backend answers, and a command
// the menu does not offer is not passed on.
#include <gtest/gtest.h>

#include "utilkit/batchmode.h"
#include "viewkit/popup_menu.h"
#include "viewkit/ui.h"
#include "viewkit/ui_backend.h"
#include "viewkit/ui_script_json.h"

namespace {

// Of the three commands, 25316 and 25319 can be chosen and 25318 is added disabled. The tests
// below rely on this mix, so a changed id or enabled flag changes what they prove.
QNPopupMenu ConditionMenu() {
  QNPopupMenu menu;
  menu.title = QNString("Conditions");
  menu.Add(25316, "Delete").AddSeparator().Add(25318, "Group", false).Add(25319, "Ungroup", true, true);
  return menu;
}

TEST(PopupMenu, ScriptChoosesAnEnabledCommandAndRecordsTheMenu) {
  QNUIScript script;
  // Expectations answer the menus in the order they were queued. Command 0 stands for dismissing
  // the menu, so the second call returns 0 without an error.
  script.Expect(QNExpectMenuChoice(25319, "Ungroup"));
  script.Expect(QNExpectMenuChoice(0));
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 25319);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(script.Shown().size(), 2u);
  const QNUIRecord& record = script.Shown()[0];
  EXPECT_EQ(record.kind, QNBoxKind::PopupMenu);
  EXPECT_EQ(record.answer, 25319);
  // The separator leaves no trace in the record, while the disabled "Group" is recorded like the
  // others.
  EXPECT_EQ(record.buttons, (QNStringList{QNString("Delete"), QNString("Group"), QNString("Ungroup")}));
}

TEST(PopupMenu, ChoosingADisabledOrMissingEntryIsAScriptError) {
  struct Case {
    int command;
    const char* why;
  };
  // Each case has its own script, so the single error counted belongs to that case alone. The
  // refused choice comes back as 0, just like a dismissal.
  for (const Case& c : {Case{25318, "disabled"}, Case{4242, "not in the menu"}}) {
    QNUIScript script;
    script.Expect(QNExpectMenuChoice(c.command));
    QNUIScriptScope scope(script);
    EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0) << c.why;
    EXPECT_EQ(script.Errors().size(), 1u) << c.why;
  }
}

TEST(PopupMenu, ExpectationOfAnotherKindOrTextIsAnError) {
  QNUIScript script;
  // The first expectation is for a message box, not a menu. The second names an enabled command,
  // but "Sort" appears nowhere in the menu.
  script.AnswerMessage(kQNAnswerOK);
  script.Expect(QNExpectMenuChoice(25316, "Sort"));
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  EXPECT_EQ(script.Errors().size(), 2u);
}

TEST(PopupMenu, BatchModeAndHeadlessDismiss) {
  {
    // The inner block ends batch mode before the second call, which then runs with neither a
    // script nor a backend set up by this test.
    QNBatchModeScope batch(true);
    EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  }
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
}

// The call count lets a test tell a rejected answer from a menu the backend was never asked about.
class MenuBackend : public QNClosingUIBackend {
 public:
  int answer = 0;
  int menus = 0;
  int MessageBox(const QNMessageBox&) override { return 0; }
  int PopupMenu(const QNPopupMenu&) override {
    ++menus;
    return answer;
  }
};

TEST(PopupMenu, BackendAnswersOnlyWithAnEnabledEntry) {
  MenuBackend backend;
  QNUIBackendScope scope(backend);
  backend.answer = 25316;
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 25316);
  backend.answer = 25318;  // disabled: a backend must not choose it
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  // Both menus reached the backend, so the 0 above comes from checking its answer.
  EXPECT_EQ(backend.menus, 2);
}

TEST(PopupMenu, JsonScriptAnswersMenus) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(R"({"expect": [{"kind": "menu", "contains": "Delete", "command": 25316},
                                              {"kind": "menu", "command": 0}]})",
                              script, error))
      << error.c_str();
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 25316);
  EXPECT_EQ(QNUI::PopupMenu(ConditionMenu()), 0);
  EXPECT_TRUE(script.Errors().empty());

  // A menu entry needs a command, the command may not be negative, and an "answer" key beside it
  // is refused.
  for (const char* bad : {R"({"expect": [{"kind": "menu"}]})", R"({"expect": [{"kind": "menu", "command": -1}]})",
                          R"({"expect": [{"kind": "menu", "command": 1, "answer": 2}]})"}) {
    QNUIScript refused;
    EXPECT_FALSE(QNParseUIScript(bad, refused, error)) << bad;
  }
}

}  // namespace
