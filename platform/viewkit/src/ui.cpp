// The UI service: batch mode, the test script, the window backend and the
// headless default, in that order, answer every box, file chooser, dialog
// and in-place edit; beeps, pumps and the wait cursor go the same way.
// Scripts are in ui_script.cpp, modeless windows in ui_modeless.cpp.
#include "viewkit/ui.h"

#include <atomic>
#include <mutex>

#include "groundlib/trace.h"
#include "ui_internal.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "utilkit/uithread.h"
#include "viewkit/control_makers.h"
#include "viewkit/templates.h"

using qn_viewkit_ui::CurrentBackend;
using qn_viewkit_ui::CurrentScript;
using qn_viewkit_ui::KindName;

namespace {

// Each request method fetches the installed script, or failing that the backend, and calls it
// after the lock is released, so the mutex guards the two pointers and not the objects behind
// them. Both pointers are borrowed; nothing here deletes them. Answers from either source are
// checked before they reach the caller, and a script also gets a record of what was shown.
// PrepareDialog builds the state that a modal run works on before its first step. The wait depth
// and beep count are atomic because they may change off the UI thread.
std::mutex g_scriptMutex;
QNUIScript* g_script = nullptr;
QNUIBackend* g_backend = nullptr;
std::atomic<int> g_waitDepth{0};
std::atomic<int> g_beeps{0};

QNStringList ButtonsOf(const QNMessageBox& box) { return box.buttons.IsEmpty() ? QNButtonsOK() : box.buttons; }

// Tests the answer against the code of each button position the box has, so with a count of 0
// nothing matches.
bool IsButtonAnswer(int answer, int buttonCount) {
  for (int i = 0; i < buttonCount; ++i)
    if (QNAnswerOfButton(i) == answer) return true;
  return false;
}

// A default that fits none of the buttons gives way to the first one: a box with two buttons and
// the third button's code as its default answers kQNAnswerFirst.
int DefaultAnswer(const QNMessageBox& box) {
  return IsButtonAnswer(box.defaultAnswer, ButtonsOf(box).Count()) ? box.defaultAnswer : kQNAnswerFirst;
}

// Runs one scripted step on a modal dialog.
void RunStep(QNDialogLogic& dialog, QNDialogState& state, const QNDialogStep& step, QNUIScript& script) {
  // Pane steps go straight to the logic and raise no event here; a refusal becomes a script error
  // carrying the logic's own message.
  if (step.IsPaneStep()) {
    QNString error;
    if (!dialog.RunPaneStep(state, step, error))
      script.AddError(QNString::Format("dialog \"%b\": %s step: %b", dialog.Title(),
                                       qn_viewkit_ui::StepName(step.action), error));
    return;
  }
  QNDialogEvent event;
  // MakeStepEvent has already changed the state when it returns true, so the logic reads the new
  // values while it handles the event. On false nothing is dispatched.
  if (qn_viewkit_ui::MakeStepEvent(dialog.Title(), state, step, script, event))
    QNDispatchDialogEvent(dialog, state, event);
}

}  // namespace

QNUIScript* qn_viewkit_ui::CurrentScript() {
  std::lock_guard lock(g_scriptMutex);
  return g_script;
}

QNUIBackend* qn_viewkit_ui::CurrentBackend() {
  std::lock_guard lock(g_scriptMutex);
  return g_backend;
}

QNStringList QNButtonsOK() { return {QNResourceString(1001)}; }
// A button's place in the list decides its answer code through QNAnswerOfButton, so reordering
// these strings changes what callers receive.
QNStringList QNButtonsOKCancel() { return {QNResourceString(1001), QNResourceString(1003)}; }
QNStringList QNButtonsYesNo() { return {QNResourceString(1002), QNResourceString(1004)}; }
QNStringList QNButtonsYesNoCancel() {
  return {QNResourceString(1002), QNResourceString(1004), QNResourceString(1003)};
}

int QNUI::MessageBox(const QNMessageBox& box) {
  const int fallback = DefaultAnswer(box);
  if (QNBatchMode::IsOn()) return fallback;
  const QNStringList buttons = ButtonsOf(box);
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) {
      const int answer = backend->MessageBox(box);
      // A backend code that matches no button is replaced, so callers need not handle codes
      // outside the box's own buttons.
      return IsButtonAnswer(answer, buttons.Count()) ? answer : fallback;
    }
    QNTrace::Printf("UI %s (answered %d): %b: %b", KindName(box.kind), fallback, box.title, box.text);
    return fallback;
  }
  int answer = fallback;
  // A null result means Take has already logged the error. The box then gets the fallback answer
  // and is still recorded.
  if (const QNUIScript::Expectation* e = script->Take(box.kind, box.text.view())) {
    if (IsButtonAnswer(e->answer, buttons.Count())) {
      answer = e->answer;
    } else {
      script->AddError(QNString::Format("answer %d is not a button of: %b", e->answer, box.text));
    }
  }
  // Filled in after the check above, so the record holds the answer the caller really gets, not a
  // rejected scripted one.
  QNUIRecord record;
  record.kind = box.kind;
  record.title = box.title;
  record.text = box.text;
  record.buttons = buttons;
  record.answer = answer;
  script->Record(std::move(record));
  return answer;
}

int QNUI::Message(std::string_view text, std::string_view title) {
  QNMessageBox box;
  box.title = QNString(title);
  box.text = QNString(text);
  return MessageBox(box);
}

int QNUI::Ask(std::string_view text, std::string_view title, QNStringList buttons, int defaultAnswer) {
  QNMessageBox box;
  box.kind = QNBoxKind::Question;
  box.title = QNString(title);
  box.text = QNString(text);
  // The Yes/No default has to be set here, since MessageBox would give an empty list a single OK
  // button.
  box.buttons = buttons.IsEmpty() ? QNButtonsYesNo() : std::move(buttons);
  box.defaultAnswer = defaultAnswer;
  return MessageBox(box);
}

QNFileAnswer QNUI::ChooseFile(const QNFileRequest& request) {
  const QNBoxKind kind = request.open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  if (QNBatchMode::IsOn()) return {};
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) {
      QNFileAnswer answer = backend->ChooseFile(request);
      // The whole answer is reset, not just the flag, so a confirmed answer that leaves here has a
      // path.
      if (answer.confirmed && answer.path.IsEmpty()) answer = {};
      return answer;
    }
    QNTrace::Printf("UI %s (cancelled): %b", KindName(kind), request.title);
    return {};
  }
  QNFileAnswer answer;
  if (const QNUIScript::Expectation* e = script->Take(kind, request.title.view())) {
    answer = e->file;
    if (answer.confirmed && answer.path.IsEmpty()) {
      script->AddError(QNString::Format("%s confirmed without a path", KindName(kind)));
      answer = {};
    }
  }
  QNUIRecord record;
  record.kind = kind;
  record.title = request.title;
  record.file = request;
  record.fileAnswer = answer;
  script->Record(std::move(record));
  return answer;
}

bool QNUI::PrepareDialog(QNDialogLogic& dialog, QNDialogState& state) {
  // Starts from an empty state, so nothing left from an earlier use of the same object reaches the
  // new dialog.
  state = QNDialogState();
  if (const int number = dialog.TemplateId(); number != 0) {
    const QNTemplate* dialogTemplate = QNFindTemplate(number);
    if (!dialogTemplate) {
      // No window can be built; only the logic's own controls exist then.
      QNTrace::Printf("UI dialog \"%b\": no template %d, its logic makes the controls", dialog.Title(), number);
    } else {
      QNCreateTemplateControls(*dialogTemplate, state);
      for (const QNTemplateControl& line : dialogTemplate->Controls()) {
        // A custom control whose id already has a maker in the state is left alone, so it is not
        // made a second time.
        if (line.kind != QNControlKind::Custom || state.Maker(line.id)) continue;
        if (QNMakeCustomControl(state, line.id, line.className) == 0) {
          QNTrace::Printf("UI dialog \"%b\": no control maker %b for control %d", dialog.Title(),
                          QNString(line.className), line.id);
          return false;
        }
      }
    }
  }
  // Runs last so that the logic finds the template's controls in place. Its false stops the
  // opening just as a missing control maker does.
  return dialog.OnInit(state);
}

int QNUI::RunModal(QNDialogLogic& dialog, int defaultEndCode) {
  // Returns before PrepareDialog, so in batch mode the logic's OnInit does not run.
  if (QNBatchMode::IsOn()) return defaultEndCode;
  const QNString title = dialog.Title();
  QNDialogState state;
  if (!PrepareDialog(dialog, state)) {
    QNTrace::Printf("UI dialog not opened (a control is missing): %b", title);
    // The script has not been asked yet, so an expectation queued for this dialog stays queued and
    // no record is made.
    return kQNDialogNotOpened;
  }
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) return backend->RunModal(dialog, state);
    QNTrace::Printf("UI dialog (ended %d): %b", defaultEndCode, title);
    // OnInit may already have ended the dialog; its end code then wins over the default.
    return state.IsEnded() ? state.EndCode() : defaultEndCode;
  }
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::Dialog, title.view())) {
    for (const QNDialogStep& step : e->steps) {
      // Checked before each step: if the second of three steps ends the dialog, the third is not
      // played and one error is logged.
      if (state.IsEnded()) {
        script->AddError(QNString::Format("dialog \"%b\" ended before its last step", title));
        break;
      }
      RunStep(dialog, state, step, *script);
    }
    if (!state.IsEnded())
      script->AddError(QNString::Format("dialog \"%b\" still open after its steps", title));
  }
  // A dialog the steps left open returns the default end code, in addition to the error logged
  // above.
  const int code = state.IsEnded() ? state.EndCode() : defaultEndCode;
  QNUIRecord record;
  record.kind = QNBoxKind::Dialog;
  record.title = title;
  record.answer = code;
  script->Record(std::move(record));
  return code;
}

QNInPlaceEditResult QNUI::EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) {
  if (QNBatchMode::IsOn()) return {};
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) {
      QNInPlaceEditResult result = backend->EditInPlace(request, logic);
      // Text typed before a cancel is dropped, so a caller cannot take it for a result.
      if (!result.committed) result.text = QNString();
      return result;
    }
    QNTrace::Printf("UI in-place edit (cancelled): %b", request.text);
    return {};
  }
  QNInPlaceEditResult result;
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::InPlaceEdit, request.text.view()))
    result = qn_viewkit_ui::PlayEdit(*e, request, logic, *script);
  QNUIRecord record;
  record.kind = QNBoxKind::InPlaceEdit;
  record.title = request.text;
  record.text = result.text;
  record.answer = result.committed ? 1 : 2;
  script->Record(std::move(record));
  return result;
}

void QNUI::Beep() {
  if (QNBatchMode::IsOn()) return;
  // Counted before the thread check, so beeps from other threads are included while those in batch
  // mode are not.
  ++g_beeps;
  if (!QNIsUIThread()) {
    // Scripts and windows belong to the UI thread.
    QNTrace::Printf("UI beep (off the UI thread)");
  } else if (QNUIScript* script = CurrentScript()) {
    script->RecordBeep();
  } else if (QNUIBackend* backend = CurrentBackend()) {
    backend->Beep();
  } else {
    QNTrace::Printf("UI beep");
  }
}

int QNUI::BeepCount() { return g_beeps.load(); }

void QNUI::PumpEvents() {
  if (QNBatchMode::IsOn()) return;
  if (!QNIsUIThread()) return;  // only the UI thread's windows have events to pump
  // An installed script takes the pump even when it has no action due; the backend's events are
  // then not pumped.
  if (QNUIScript* script = CurrentScript()) {
    qn_viewkit_ui::RunDuePump(*script);
  } else if (QNUIBackend* backend = CurrentBackend()) {
    backend->PumpEvents();
  }
}

void QNUI::SetBackend(QNUIBackend* backend) {
  QNUIBackend* previous = CurrentBackend();
  if (previous == backend) return;
  // The windows the old backend shows go with it; their states stay, so
  // their callers carry on as without a screen.
  if (previous) qn_viewkit_ui::TakeModelessFrom(*previous);
  // Locked only now because closing windows above may call back into CurrentBackend, which takes
  // the same mutex. std::mutex is not recursive, so holding it across that call could deadlock.
  std::lock_guard lock(g_scriptMutex);
  g_backend = backend;
}

QNUIBackend* QNUI::Backend() { return CurrentBackend(); }

// Null removes the script. The caller keeps ownership and must keep the object alive while it is
// installed.
void QNUI::SetScript(QNUIScript* script) {
  std::lock_guard lock(g_scriptMutex);
  g_script = script;
}

QNUIScript* QNUI::Script() { return CurrentScript(); }

namespace {
// The wait cursor is the backend's, shown from the UI thread only.
void ShowWaitCursor(bool on) {
  // The script is not consulted: the cursor goes to the backend even while a script is installed.
  if (QNBatchMode::IsOn() || !QNIsUIThread()) return;
  if (QNUIBackend* backend = CurrentBackend()) backend->ShowWaitCursor(on);
}
}  // namespace

int QNUI::WaitDepth() { return g_waitDepth.load(); }
void QNUI::BeginWait() {
  // Only the step from 0 to 1 shows the cursor; nested waits just raise the depth.
  if (++g_waitDepth == 1) ShowWaitCursor(true);
}
void QNUI::EndWait() {
  int depth = g_waitDepth.load();
  // Lowers the depth without letting it pass below 0. A failed exchange reloads depth, so after
  // the loop it holds the value that was replaced: from 2 the cursor stays, from 1 it is hidden,
  // and an unmatched call at 0 changes nothing.
  while (depth > 0 && !g_waitDepth.compare_exchange_weak(depth, depth - 1)) {
  }
  if (depth == 1) ShowWaitCursor(false);
}
