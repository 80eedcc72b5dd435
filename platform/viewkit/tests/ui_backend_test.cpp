// Tests of the window backend's place in the UI service: batch mode, then a
// script, then the backend, then the headless default answer every call; a
// dialog reaches the backend prepared, and one whose OnInit fails never
// opens.
#include "viewkit/ui_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"

namespace {

// An in-place edit request over nothing in particular, with its text.
QNInPlaceEditRequest EditOf(std::string_view text) {
  QNInPlaceEditRequest request;
  request.text = QNString(text);
  return request;
}

// Records every call and answers what the test set.
class RecordingBackend : public QNUIBackend {
 public:
  // Logs the call and its text, then gives the preset answer unchecked, so a test can answer with
  // a button the box does not have.
  int MessageBox(const QNMessageBox& box) override {
    calls.push_back("message " + std::string(box.text.view()));
    return messageAnswer;
  }
  QNFileAnswer ChooseFile(const QNFileRequest& request) override {
    calls.push_back("file " + std::string(request.title.view()));
    return fileAnswer;
  }
  // Stands in for a window's event loop. The service has already run OnInit on the state, so this
  // sends one press and reads how the state ended.
  int RunModal(QNDialogLogic& dialog, QNDialogState& state) override {
    calls.push_back("modal " + std::string(dialog.Title().view()));
    // Press OK as a window would, through the shared dispatch.
    QNDialogEvent press;
    press.control = kQNControlOK;
    press.code = kQNNotifyPress;
    QNDispatchDialogEvent(dialog, state, press);
    // A press that left the state open comes back as Cancel, so the tests expecting kQNControlOK
    // would fail on it.
    return state.IsEnded() ? state.EndCode() : kQNControlCancel;
  }
  QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic&) override {
    calls.push_back("edit " + std::string(request.text.view()));
    // The committed flag keeps its initial value, which the tests below read as a cancelled edit.
    QNInPlaceEditResult result;
    result.text = "leaked";  // a backend's text of a cancelled edit is dropped
    return result;
  }
  void ShowHelp(int context) override { calls.push_back("help " + std::to_string(context)); }
  void Beep() override { calls.push_back("beep"); }
  void PumpEvents() override { calls.push_back("pump"); }
  void ShowWaitCursor(bool on) override { calls.push_back(on ? "wait on" : "wait off"); }
  // Keeps the id so a test can compare it with the one the window object reports.
  void OpenModeless(QNModelessId id, QNDialogLogic& dialog, QNDialogState&) override {
    calls.push_back("open " + std::string(dialog.Title().view()));
    lastModeless = id;
  }
  void RefreshModeless(QNModelessId) override { calls.push_back("refresh"); }
  void CloseModeless(QNModelessId) override { calls.push_back("close"); }

  std::vector<std::string> calls;
  // On a Yes/No box the second button is kQNAnswerNo, the answer the first test expects.
  int messageAnswer = kQNAnswerSecond;
  QNFileAnswer fileAnswer;
  QNModelessId lastModeless = kQNNoModeless;
};

// A dialog that can be told to fail its OnInit. It counts the OnInit calls, so a test can tell a
// dialog that failed to open (1) from one that was never started (0).
class OkDialog : public QNDialogLogic {
 public:
  explicit OkDialog(bool opens = true) : opens_(opens) {}
  QNString Title() const override { return "Confirm"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    ++inits;
    // With opens_ false nothing is bound, and the false result is what keeps the dialog from
    // opening.
    return opens_ && state.Bind({kQNControlOK, kQNControlCancel});
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent& event) override {
    events.push_back(event);
    // False leaves the press to the shared handling, which ends the dialog with the pressed
    // button's id.
    return false;
  }
  int inits = 0;
  std::vector<QNDialogEvent> events;

 private:
  bool opens_;
};

TEST(UIBackend, AnswersWhenNeitherBatchModeNorAScriptDoes) {
  RecordingBackend backend;
  // The scope is declared after the backend, so it ends first and the backend is still alive when
  // it is taken out of the service.
  QNUIBackendScope scope(backend);
  backend.fileAnswer.confirmed = true;
  backend.fileAnswer.path = "/tmp/x.csv";
  backend.fileAnswer.filterIndex = 2;

  EXPECT_EQ(QNUI::Ask("Replace?", "", QNButtonsYesNo()), kQNAnswerNo);
  QNFileRequest request;
  request.open = false;
  request.title = "Export";
  const QNFileAnswer file = QNUI::ChooseFile(request);
  EXPECT_TRUE(file.confirmed);
  EXPECT_EQ(file.path, "/tmp/x.csv");
  OkDialog dialog;
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  QNAcceptAllEditLogic logic;
  const QNInPlaceEditResult edit = QNUI::EditInPlace(EditOf("12"), logic);
  EXPECT_FALSE(edit.committed);
  EXPECT_TRUE(edit.text.IsEmpty());  // a cancelled edit never hands text back
  QNUI::Beep();
  QNUI::PumpEvents();
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"message Replace?", "file Export", "modal Confirm", "edit 12",
                                                     "beep", "pump"}));
  // The single event is the press that RecordingBackend::RunModal dispatched, so a backend's
  // events do reach the logic.
  ASSERT_EQ(dialog.events.size(), 1u);
  EXPECT_EQ(dialog.events[0].code, kQNNotifyPress);
}

// The service checks what a backend returns. 64 is replaced by the default passed to Ask, and a
// confirmed file answer without a path counts as not confirmed.
TEST(UIBackend, AnAnswerThatIsNoButtonOfTheBoxGivesTheDefault) {
  RecordingBackend backend;
  backend.messageAnswer = 64;  // no such button
  QNUIBackendScope scope(backend);
  EXPECT_EQ(QNUI::Ask("Go?", "", QNButtonsYesNo(), kQNAnswerNo), kQNAnswerNo);
  backend.fileAnswer.confirmed = true;  // confirmed without a path
  EXPECT_FALSE(QNUI::ChooseFile(QNFileRequest()).confirmed);
}

// The backend stays installed through both blocks, so the empty call list checked after them
// covers batch mode and the script alike.
TEST(UIBackend, BatchModeAndScriptsComeFirst) {
  RecordingBackend backend;
  QNUIBackendScope scope(backend);
  {
    QNBatchModeScope batch(true);
    EXPECT_EQ(QNUI::Message("quiet"), kQNAnswerOK);
    OkDialog dialog;
    // Batch mode returns the caller's second argument, here 5, without running OnInit. Code that
    // relies on what OnInit sets up gets none of it in batch mode.
    EXPECT_EQ(QNUI::RunModal(dialog, 5), 5);
    EXPECT_EQ(dialog.inits, 0);
    QNAcceptAllEditLogic logic;
    const QNInPlaceEditResult edit = QNUI::EditInPlace(EditOf("12"), logic);
    EXPECT_FALSE(edit.committed);
    EXPECT_TRUE(edit.text.IsEmpty());
    OkDialog shown;
    // Declared after its dialog, so the window is destroyed while the logic it was opened with
    // still exists.
    QNModelessWindow window;
    ASSERT_TRUE(window.Open(shown));  // its state lives, nothing is shown
    QNUI::Beep();
    QNUI::PumpEvents();
  }
  QNUIScript script;
  // Three expectations for the three calls below that need an answer. Opening the modeless window,
  // the beep and the pump use up none, which is why Remaining() ends at 0.
  script.AnswerMessage(kQNAnswerOK);
  // Cancel is chosen because the backend would press OK: a result of kQNControlCancel can come
  // from the script alone.
  script.RunDialog({QNDialogStep::Click(kQNControlCancel)});
  // The edit starts with "12", the typed 3 is added to it, and Enter commits "123".
  script.EditInPlace({QNInPlaceStep::Type("3"), QNInPlaceStep::Key(QNInPlaceStep::Action::Enter)});
  {
    QNUIScriptScope scripted(script);
    EXPECT_EQ(QNUI::Message("scripted"), kQNAnswerOK);
    OkDialog dialog;
    EXPECT_EQ(QNUI::RunModal(dialog), kQNControlCancel);
    QNAcceptAllEditLogic logic;
    const QNInPlaceEditResult edit = QNUI::EditInPlace(EditOf("12"), logic);
    EXPECT_TRUE(edit.committed);
    EXPECT_EQ(edit.text, "123");
    OkDialog shown;
    QNModelessWindow window;
    ASSERT_TRUE(window.Open(shown));
    QNUI::Beep();
    QNUI::PumpEvents();
  }
  EXPECT_TRUE(backend.calls.empty());
  // One, not two: the beep in batch mode came before this script was installed.
  EXPECT_EQ(script.Beeps(), 1);
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(script.Remaining(), 0);
  std::vector<QNBoxKind> kinds;
  for (const QNUIRecord& r : script.Shown()) kinds.push_back(r.kind);
  // The records follow the order of the calls. PumpEvents leaves none, so the beep is the last
  // entry.
  EXPECT_EQ(kinds, (std::vector<QNBoxKind>{QNBoxKind::Message, QNBoxKind::Dialog, QNBoxKind::InPlaceEdit,
                                           QNBoxKind::Modeless, QNBoxKind::Beep}));
}

TEST(UIBackend, ADialogWhoseInitFailsNeverOpens) {
  RecordingBackend backend;
  {
    QNUIBackendScope scope(backend);
    OkDialog dialog(false);
    EXPECT_EQ(QNUI::RunModal(dialog), kQNDialogNotOpened);
    // OnInit did run here, unlike in batch mode; its false result is what stopped the dialog.
    EXPECT_EQ(dialog.inits, 1);
  }
  EXPECT_TRUE(backend.calls.empty());

  // Under a script the expectation stays for the next dialog.
  QNUIScript script;
  // A failed OnInit must not use this up, or the script would be one expectation short for the
  // next dialog that opens.
  script.RunDialog({QNDialogStep::Click(kQNControlOK)});
  QNUIScriptScope scripted(script);
  OkDialog failing(false);
  EXPECT_EQ(QNUI::RunModal(failing), kQNDialogNotOpened);
  EXPECT_EQ(script.Remaining(), 1);
  EXPECT_TRUE(script.Shown().empty());
  // Headless (no script, no backend) it does not open either.
  QNUI::SetScript(nullptr);
  OkDialog headless(false);
  EXPECT_EQ(QNUI::RunModal(headless), kQNDialogNotOpened);
  // Puts back the script taken away above, so its scope ends with the same script set as when it
  // began.
  QNUI::SetScript(&script);
}

// Calls from a second thread are kept from the backend first, then from a script. Each thread is
// joined before its effects are read, since the recorded lists have no locking of their own.
TEST(UIBackend, OtherThreadsNeverReachTheWindows) {
  RecordingBackend backend;
  QNUIBackendScope scope(backend);
  // The count runs on across tests, so the check below compares it with this starting value and
  // not with zero.
  const int beeps = QNUI::BeepCount();
  std::thread worker([] {
    QNUI::Beep();
    QNUI::PumpEvents();
    QNWaitCursor wait;
  });
  worker.join();
  // The worker's beep is counted although the backend never heard of it.
  EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
  EXPECT_TRUE(backend.calls.empty());

  QNUIScript script;
  // These steps wait for a pump on the UI thread. The pumper thread's call must leave them
  // waiting, so the count of pending pumps stays 1.
  script.AtPump("", {QNDialogStep::Click(kQNControlOK)});
  QNUIScriptScope scripted(script);
  OkDialog dialog;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(dialog));
  std::thread pumper([] {
    QNUI::PumpEvents();
    QNUI::Beep();
  });
  pumper.join();
  EXPECT_EQ(script.PendingPumps(), 1);
  EXPECT_EQ(script.Beeps(), 0);
  // The same call from the test's own thread runs the steps: the click on OK ends the window and
  // the pending count drops from 1 to 0.
  QNUI::PumpEvents();
  EXPECT_EQ(script.PendingPumps(), 0);
  EXPECT_FALSE(window.IsOpen());
}

// Help asks for no answer: a script records the topic and keeps its
// expectations for the boxes that follow.
TEST(UIHelp, BatchModeThenTheScriptThenTheBackendAndNeverOffTheUIThread) {
  RecordingBackend backend;
  QNUIBackendScope scope(backend);
  {
    QNBatchModeScope batch(true);
    QNUI::ShowHelp(6448);
  }
  EXPECT_TRUE(backend.calls.empty());

  QNUIScript script;
  // Queued ahead of the two help calls: had either of them taken it, the Message call after them
  // would find no answer.
  script.AnswerMessage(kQNAnswerOK, "after help");
  {
    QNUIScriptScope scripted(script);
    QNUI::ShowHelp(6448);
    QNUI::ShowHelp(0);
    EXPECT_EQ(QNUI::Message("after help"), kQNAnswerOK);
  }
  EXPECT_EQ(script.HelpTopics(), (std::vector<int>{6448, 0}));
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(script.Remaining(), 0) << "help took no expectation";
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::Help);
  // A help record carries its topic number in the answer field.
  EXPECT_EQ(script.Shown()[0].answer, 6448);
  EXPECT_EQ(script.Shown()[0].text, "Help topic 6448");
  EXPECT_TRUE(backend.calls.empty());

  std::thread worker([] { QNUI::ShowHelp(17); });
  worker.join();
  EXPECT_TRUE(backend.calls.empty());
  // The worker made the same call with the same topic, so the thread alone decides whether the
  // backend is told.
  QNUI::ShowHelp(17);
  EXPECT_EQ(backend.calls, std::vector<std::string>{"help 17"});
  EXPECT_EQ(QNUI::HelpTopicText(17), "Help topic 17");
}

// The service counts nested waits and tells the backend about the outermost one. From a depth of
// 0, going to 1 logs "wait on", the steps to 2 and back to 1 log nothing, and the return to 0 logs
// "wait off".
TEST(UIBackend, TheWaitCursorFollowsTheOutermostWait) {
  RecordingBackend backend;
  QNUIBackendScope scope(backend);
  const int before = QNUI::WaitDepth();
  {
    QNWaitCursor outer;
    {
      QNWaitCursor inner;
      EXPECT_EQ(QNUI::WaitDepth(), before + 2);
    }
    EXPECT_EQ(QNUI::WaitDepth(), before + 1);
  }
  EXPECT_EQ(QNUI::WaitDepth(), before);
  QNUI::EndWait();  // unbalanced: stays at 0, tells the backend nothing
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"wait on", "wait off"}));
}

TEST(UIBackend, ShowsModelessWindowsUntilClosed) {
  RecordingBackend backend;
  QNUIBackendScope scope(backend);
  OkDialog dialog;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(dialog));
  EXPECT_EQ(backend.lastModeless, window.Id());
  // Changing the state does not reach the backend by itself; the Refresh after it logs the single
  // "refresh".
  window.State()->SetText(kQNControlOK, "Stop");
  window.Refresh();
  // A press the backend delivers ends the window: it is taken away, its
  // state stays readable until Close.
  QNDialogEvent press;
  press.control = kQNControlOK;
  press.code = kQNNotifyPress;
  QNUI::DispatchModeless(window.Id(), press);
  EXPECT_FALSE(window.IsOpen());
  ASSERT_NE(window.State(), nullptr);
  EXPECT_EQ(window.State()->EndCode(), kQNControlOK);
  window.Refresh();  // nothing to refresh any more
  // Releases the state. The backend was told to close when the press ended the window, so no
  // second "close" follows.
  window.Close();
  EXPECT_EQ(window.State(), nullptr);
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"open Confirm", "refresh", "close"}));
}

TEST(UIBackend, ABackendTakesItsModelessWindowsAlongWhenReplaced) {
  OkDialog dialog;
  QNModelessWindow window;
  // Kept outside the block because the backend is destroyed at the end of it, before the calls are
  // compared.
  std::vector<std::string> calls;
  {
    RecordingBackend backend;
    QNUIBackendScope scope(backend);
    ASSERT_TRUE(window.Open(dialog));
    calls = backend.calls;
    {
      QNUIBackendScope same(backend);  // the same backend again changes nothing
    }
    // Compared after the inner scope has ended, so neither installing the same backend again nor
    // leaving that scope closed the window.
    EXPECT_EQ(backend.calls, calls);
    // Taking the backend out is what closes its windows: "close" is logged here, while the backend
    // is still alive.
    QNUI::SetBackend(nullptr);
    calls = backend.calls;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"open Confirm", "close"}));
  // The window's state outlives its backend; refreshing and closing it
  // reach no backend any more.
  EXPECT_TRUE(window.IsOpen());
  window.State()->SetText(kQNControlOK, "Stop");
  // The backend object no longer exists here, so a window still holding on to it would call into a
  // destroyed object.
  window.Refresh();
  window.Close();
}

// A window belongs to the backend that was there when it opened. This one had none, so neither the
// Refresh under the new backend nor the later Close is passed on.
TEST(UIBackend, AWindowOpenedWithoutBackendStaysItsOwnWhenOneComes) {
  OkDialog dialog;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(dialog));  // headless
  RecordingBackend backend;
  {
    QNUIBackendScope scope(backend);
    window.Refresh();
    EXPECT_TRUE(window.IsOpen());
  }
  window.Close();
  EXPECT_TRUE(backend.calls.empty());
}

}  // namespace
