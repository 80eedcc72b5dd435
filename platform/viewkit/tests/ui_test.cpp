// Tests of the UI service: script answers and records, mismatches are
// reported, batch mode shows nothing, the headless default traces, and
// dialog logic runs modally from scripted steps.
#include "viewkit/ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "groundlib/trace.h"
#include "utilkit/batchmode.h"

namespace {

TEST(UIButtons, StandardLabelsComeFromTheResourceTexts) {
  EXPECT_EQ(QNButtonsOK(), (QNStringList{"OK"}));
  EXPECT_EQ(QNButtonsOKCancel(), (QNStringList{"OK", "Cancel"}));
  EXPECT_EQ(QNButtonsYesNo(), (QNStringList{"Yes", "No"}));
  EXPECT_EQ(QNButtonsYesNoCancel(), (QNStringList{"Yes", "No", "Cancel"}));
  // Answers are powers of two counted from the button's position: button 0 gives 2, button 1 gives
  // 4 and button 2 gives 8. The label plays no part, so Cancel answers 4 in OK/Cancel but 8 in
  // Yes/No/Cancel.
  EXPECT_EQ(QNAnswerOfButton(0), 2);
  EXPECT_EQ(QNAnswerOfButton(1), 4);
  EXPECT_EQ(QNAnswerOfButton(2), 8);
}

TEST(UIScript, AnswersAndRecordsEveryBox) {
  QNUIScript script;
  // Expectations are used in the order they are queued, one for each box, so these three lines
  // match the three calls below.
  script.AnswerMessage(kQNAnswerOK, "failed");
  script.AnswerQuestion(kQNAnswerNo, "Delete");
  script.AnswerQuestion(kQNAnswerThird);
  QNUIScriptScope scope(script);

  EXPECT_EQ(QNUI::Message("The export failed.", "Export"), kQNAnswerOK);
  EXPECT_EQ(QNUI::Ask("Delete the variable \"Sales\"?", "Delete"), kQNAnswerNo);
  // The caller's own labels replace the standard ones, and the third of them gives 8, which is
  // kQNAnswerThird.
  EXPECT_EQ(QNUI::Ask("Cartesian product?", "", {"Run", "Edit", "Cancel"}), 8);

  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().c_str();
  EXPECT_EQ(script.Remaining(), 0);
  ASSERT_EQ(script.Shown().size(), 3u);
  const QNUIRecord& first = script.Shown()[0];
  EXPECT_EQ(first.kind, QNBoxKind::Message);
  EXPECT_EQ(first.title, "Export");
  EXPECT_EQ(first.text, "The export failed.");
  EXPECT_EQ(first.buttons, QNButtonsOK());
  const QNUIRecord& second = script.Shown()[1];
  EXPECT_EQ(second.kind, QNBoxKind::Question);
  // The call passed no buttons, so this also fixes Yes/No as the default of Ask.
  EXPECT_EQ(second.buttons, QNButtonsYesNo());
  EXPECT_EQ(second.answer, kQNAnswerNo);
  EXPECT_EQ(script.Shown()[2].buttons, (QNStringList{"Run", "Edit", "Cancel"}));
}

TEST(UIScript, MismatchesAreErrorsAndAnswerTheDefault) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*prepare)(QNUIScript&);
  };
  // Four ways to miss the same question. In the last one kind and text fit, but 8 would be a third
  // button and the question has only Yes and No.
  const Case cases[] = {
      {.name = "queue empty", .prepare = [](QNUIScript&) {}},
      {.name = "other kind", .prepare = [](QNUIScript& s) { s.AnswerMessage(kQNAnswerOK); }},
      {.name = "text not contained",
       .prepare = [](QNUIScript& s) { s.AnswerQuestion(kQNAnswerYes, "other"); }},
      {.name = "answer not a button", .prepare = [](QNUIScript& s) { s.AnswerQuestion(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    c.prepare(script);
    QNUIScriptScope scope(script);
    // The default answer is the caller's: the second button here.
    EXPECT_EQ(QNUI::Ask("Replace the file?", "Save", {}, kQNAnswerNo), kQNAnswerNo);
    EXPECT_EQ(script.Errors().size(), 1u);
    // An expectation that does not fit is used up all the same. Left in the queue, it would make
    // the boxes after it fail too.
    EXPECT_EQ(script.Remaining(), 0);
    // The box is recorded despite the mismatch, with the answer the caller really got.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].answer, kQNAnswerNo);
  }
}

TEST(UIScript, DefaultAnswerIsTheFirstButtonUnlessTheCallerNamesOne) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  // By position 16 would be a fourth button, but the default Yes/No has two, so the answer falls
  // back to the first.
  EXPECT_EQ(QNUI::Ask("A?", "", {}, 16), kQNAnswerFirst);  // 16 names no button
  EXPECT_EQ(QNUI::Ask("B?", "", QNButtonsYesNoCancel(), 8), 8);
  EXPECT_EQ(script.Errors().size(), 2u);  // both unexpected
}

TEST(UIScript, FileChoosersAnswerPathAndFilterOrCancel) {
  QNUIScript script;
  // The first argument tells an open chooser (true) from a save chooser (false).
  script.ChooseFile(true, "/data/sales.dbf", 5);
  script.CancelFile(false);
  script.ChooseFile(true, "/wrong/kind.txt");
  QNUIScriptScope scope(script);

  QNFileRequest open;
  open.title = "Personal data file";
  open.filter = "Text files (*.txt)|*.txt|dBASE files (*.dbf)|*.dbf||";
  open.initialPath = "/data/old.txt";
  QNFileAnswer a = QNUI::ChooseFile(open);
  EXPECT_TRUE(a.confirmed);
  EXPECT_EQ(a.path, "/data/sales.dbf");
  // The filter number comes back as scripted; it is not limited to the two filters the request
  // lists.
  EXPECT_EQ(a.filterIndex, 5);

  QNFileRequest save;
  // A request is for opening unless told otherwise: the one above left this field alone and
  // matched an open expectation.
  save.open = false;
  save.title = "Save SQL";
  EXPECT_FALSE(QNUI::ChooseFile(save).confirmed);
  // The third expectation is an open chooser: a save chooser does not fit.
  EXPECT_FALSE(QNUI::ChooseFile(save).confirmed);
  // Both save choosers came back unconfirmed, so only the error count tells the scripted cancel
  // from the mismatch.
  EXPECT_EQ(script.Errors().size(), 1u);

  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::OpenFile);
  EXPECT_EQ(script.Shown()[0].file.filter, open.filter);
  EXPECT_EQ(script.Shown()[0].file.initialPath, "/data/old.txt");
  EXPECT_EQ(script.Shown()[1].kind, QNBoxKind::SaveFile);
}

// A small dialog: a name field (1000) and OK enabled only with a name; a
// check box (1001); a list (1002) whose double click ends with 7.
class NameDialog : public QNDialogLogic {
 public:
  QNString Title() const override { return "New group"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    // Lets a test tell whether the dialog was set up at all: batch mode leaves this at 0, a
    // headless run makes it 1.
    ++inits;
    state.SetText(1000, "");
    // Fits the empty name set above; the Change branch of OnEvent keeps the two in step
    // afterwards.
    state.Enable(kQNControlOK, false);
    // Names Cancel without changing it, so that a scripted click finds the control.
    state.Control(kQNControlCancel);
    state.SetCheck(1001, 0);
    state.SetItems(1002, {"a", "b"});
    return true;
  }
  // True means the event is dealt with here; false leaves it to the default handling, which ends
  // the dialog with 1 for OK and 2 for Cancel.
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    if (event.kind == QNDialogEvent::Kind::Change && event.control == 1000) {
      state.Enable(kQNControlOK, !state.Text(1000).IsEmpty());
      return true;
    }
    if (event.kind == QNDialogEvent::Kind::Click && event.control == kQNControlOK) {
      // The fields are copied before returning, because the default handling then ends the dialog.
      name = state.Text(1000);
      checked = state.Check(1001);
      return false;  // the default ends with 1
    }
    if (event.kind == QNDialogEvent::Kind::DoubleClick && event.control == 1002) {
      // Ends with a result of its own; returning true keeps the default handling out of it.
      state.End(7);
      return true;
    }
    return false;
  }
  int inits = 0;
  QNString name;
  int checked = 0;
};

using Step = QNDialogStep;

TEST(UIDialog, RunsScriptedStepsUntilTheDialogEnds) {
  QNUIScript script;
  // Each RunDialog holds the steps for one RunModal call, in order.
  script.RunDialog({
      Step::Click(kQNControlOK),  // disabled: refused
      Step::SetText(1000, "North"),
      Step::SetCheck(1001, 1),
      Step::Click(kQNControlOK),
  });
  script.RunDialog({
      Step::Select(1002, 1),
      Step::DoubleClick(1002),
  });
  script.RunDialog({Step::Click(kQNControlCancel)});
  QNUIScriptScope scope(script);

  NameDialog first;
  // The first click is refused and reported, and the run goes on. Setting the text raises a Change
  // event, which enables OK, so the last click gets through, stores "North" and the check state,
  // and ends with 1.
  EXPECT_EQ(QNUI::RunModal(first), 1);
  EXPECT_EQ(first.name, "North");
  EXPECT_EQ(first.checked, 1);
  ASSERT_EQ(script.Errors().size(), 1u);  // the click on the disabled OK
  NameDialog second;
  EXPECT_EQ(QNUI::RunModal(second), 7);
  NameDialog third;
  EXPECT_EQ(QNUI::RunModal(third), 2);
  // Still the one error of the first dialog: the other two ran without any.
  EXPECT_EQ(script.Errors().size(), 1u);
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::Dialog);
  EXPECT_EQ(script.Shown()[0].title, "New group");
  EXPECT_EQ(script.Shown()[1].answer, 7);
}

TEST(UIDialog, BadStepsAndOpenEndsAreErrors) {
  QNUIScript script;
  script.RunDialog({Step::SetText(1000, "x")});
  // The dialog has no control 4242 and its list has only items 0 and 1. The first Cancel ends it,
  // which leaves the second with nothing to act on.
  script.RunDialog({Step::Click(4242), Step::Select(1002, 5), Step::Click(kQNControlCancel),
                    Step::Click(kQNControlCancel)});
  QNUIScriptScope scope(script);
  NameDialog open;
  // The second argument is the result to return when the steps run out before the dialog ends.
  EXPECT_EQ(QNUI::RunModal(open, 9), 9);  // still open after its steps
  EXPECT_EQ(script.Errors().size(), 1u);
  NameDialog bad;
  // Bad steps are reported and skipped, so the first Cancel still gives 2. Its three errors add to
  // the one from above, which makes four.
  EXPECT_EQ(QNUI::RunModal(bad), 2);
  // Missing control, missing item, and a step after the end.
  EXPECT_EQ(script.Errors().size(), 4u);
}

TEST(UIBatchMode, ShowsNothingAndAnswersDefaults) {
  QNUIScript script;
  script.AnswerMessage(kQNAnswerOK);
  script.RunDialog({Step::Click(kQNControlOK)});
  QNUIScriptScope scope(script);
  // Batch mode comes before the script: with both in force, the calls below neither ask the script
  // nor record anything.
  QNBatchModeScope batch(true);

  EXPECT_EQ(QNUI::Message("Shown?"), kQNAnswerOK);
  EXPECT_EQ(QNUI::Ask("Go on?", "", {}, kQNAnswerNo), kQNAnswerNo);
  QNFileRequest request;
  EXPECT_FALSE(QNUI::ChooseFile(request).confirmed);
  NameDialog dialog;
  // The given default comes back without the dialog being set up, so OnInit must not be relied on
  // in batch mode.
  EXPECT_EQ(QNUI::RunModal(dialog, 2), 2);
  EXPECT_EQ(dialog.inits, 0);

  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(script.Errors().empty());
  // Both queued expectations are still there, since no box reached them.
  EXPECT_EQ(script.Remaining(), 2);
}

TEST(UIHeadless, AnswersDefaultsAndWritesTheTrace) {
  // An installed script would answer in place of the headless default, so the test stops here if a
  // scope is still in force.
  ASSERT_EQ(QNUI::Script(), nullptr);
  // The process number keeps test runs at the same time from writing to one file.
  const std::string path = "/tmp/qn_viewkit_trace_" + std::to_string(getpid()) + ".txt";
  QNTrace::SetFile(path);
  QNTrace::Enable(true);
  EXPECT_EQ(QNUI::Ask("Headless question?", "Title", QNButtonsOKCancel(), kQNAnswerCancel),
            kQNAnswerCancel);
  NameDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog, 2), 2);
  // Unlike in batch mode, the dialog is set up once here, and then answers with the default since
  // nobody can operate it.
  EXPECT_EQ(dialog.inits, 1);
  QNUI::ShowHelp(4711);
  // The trace settings are shared by the whole process, so they are put back before the file is
  // read and before later tests run.
  QNTrace::Enable(false);
  QNTrace::SetFile({});
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The contents are already in memory, so the file can go before the checks.
  std::remove(path.c_str());
  EXPECT_NE(text.str().find("Headless question?"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("New group"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Help topic 4711"), std::string::npos) << text.str();
}

TEST(UIWait, CursorNests) {
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  {
    QNWaitCursor outer;
    QNWaitCursor inner;
    // Waits are counted, not just switched on or off, so an inner wait that ends does not end the
    // outer one.
    EXPECT_EQ(QNUI::WaitDepth(), 2);
  }
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  QNUI::EndWait();  // an unmatched end stays at 0
  EXPECT_EQ(QNUI::WaitDepth(), 0);
}

}  // namespace
