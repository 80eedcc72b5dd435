// The UI service: batch mode, the test script and the headless default, in
// that order, answer every box, file chooser and modal dialog.
#include "viewkit/ui.h"

#include <atomic>
#include <mutex>

#include "groundlib/trace.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"

namespace {

std::mutex g_scriptMutex;
QNUIScript* g_script = nullptr;
std::atomic<int> g_waitDepth{0};

const char* KindName(QNBoxKind kind) {
  switch (kind) {
    case QNBoxKind::Message: return "message";
    case QNBoxKind::Question: return "question";
    case QNBoxKind::OpenFile: return "open file";
    case QNBoxKind::SaveFile: return "save file";
    case QNBoxKind::Dialog: return "dialog";
  }
  return "box";
}

QNStringList ButtonsOf(const QNMessageBox& box) { return box.buttons.IsEmpty() ? QNButtonsOK() : box.buttons; }

bool IsButtonAnswer(int answer, int buttonCount) {
  for (int i = 0; i < buttonCount; ++i)
    if (QNAnswerOfButton(i) == answer) return true;
  return false;
}

int DefaultAnswer(const QNMessageBox& box) {
  return IsButtonAnswer(box.defaultAnswer, ButtonsOf(box).Count()) ? box.defaultAnswer : kQNAnswerFirst;
}

QNUIScript* CurrentScript() {
  std::lock_guard lock(g_scriptMutex);
  return g_script;
}

// Runs one scripted step; false (with an error) when the user could not do it.
bool RunStep(QNDialogLogic& dialog, QNDialogState& state, const QNDialogStep& step,
             QNUIScript& script) {
  if (!state.Has(step.control) || !state.IsEnabled(step.control) || !state.IsVisible(step.control)) {
    script.AddError(QNString::Format("dialog \"%b\": control %d is missing, disabled or hidden",
                                      dialog.Title(), step.control));
    return false;
  }
  QNDialogEvent event;
  event.control = step.control;
  switch (step.action) {
    case QNDialogStep::Action::SetText:
      state.SetText(step.control, step.text.view());
      event.kind = QNDialogEvent::Kind::Change;
      break;
    case QNDialogStep::Action::SetCheck:
      state.SetCheck(step.control, step.value);
      event.kind = QNDialogEvent::Kind::Click;
      break;
    case QNDialogStep::Action::Select:
      if (step.value < -1 || step.value >= state.Items(step.control).Count()) {
        script.AddError(QNString::Format("dialog \"%b\": control %d has no item %d", dialog.Title(),
                                          step.control, step.value));
        return false;
      }
      state.SetSelection(step.control, step.value);
      event.kind = QNDialogEvent::Kind::Select;
      break;
    case QNDialogStep::Action::Spin:
      if (!state.Number(step.control)) {
        script.AddError(QNString::Format("dialog \"%b\": control %d is not a number field", dialog.Title(),
                                          step.control));
        return false;
      }
      state.Spin(step.control, step.value);
      event.kind = QNDialogEvent::Kind::Change;
      break;
    case QNDialogStep::Action::Click: event.kind = QNDialogEvent::Kind::Click; break;
    case QNDialogStep::Action::DoubleClick: event.kind = QNDialogEvent::Kind::DoubleClick; break;
    case QNDialogStep::Action::Notify:
      event.kind = QNDialogEvent::Kind::Notify;
      event.code = step.value;
      break;
  }
  if (!dialog.OnEvent(state, event) && event.kind == QNDialogEvent::Kind::Click) {
    if (step.control == kQNControlOK) state.End(kQNControlOK);
    else if (step.control == kQNControlCancel) state.End(kQNControlCancel);
  }
  return true;
}

}  // namespace

const QNUIScript::Expectation* QNUIScript::Take(QNBoxKind kind, std::string_view text) {
  if (Remaining() == 0) {
    AddError(QNString::Format("unexpected %s: %b", KindName(kind), QNString(text)));
    return nullptr;
  }
  const Expectation& e = queue_[next_++];  // consumed even on a mismatch, so later boxes stay in step
  if (e.kind != kind) {
    AddError(QNString::Format("expected a %s, got a %s: %b", KindName(e.kind), KindName(kind),
                              QNString(text)));
    return nullptr;
  }
  if (!e.textContains.IsEmpty() && text.find(e.textContains.view()) == std::string_view::npos) {
    AddError(QNString::Format("expected a %s containing \"%b\", got: %b", KindName(kind),
                              e.textContains, QNString(text)));
    return nullptr;
  }
  return &e;
}

QNStringList QNButtonsOK() { return {QNResourceString(1001)}; }
QNStringList QNButtonsOKCancel() { return {QNResourceString(1001), QNResourceString(1003)}; }
QNStringList QNButtonsYesNo() { return {QNResourceString(1002), QNResourceString(1004)}; }
QNStringList QNButtonsYesNoCancel() {
  return {QNResourceString(1002), QNResourceString(1004), QNResourceString(1003)};
}

void QNUIScript::AnswerMessage(int answer, std::string_view textContains) {
  Expectation e;
  e.kind = QNBoxKind::Message;
  e.textContains = QNString(textContains);
  e.answer = answer;
  Expect(std::move(e));
}
void QNUIScript::AnswerQuestion(int answer, std::string_view textContains) {
  Expectation e;
  e.kind = QNBoxKind::Question;
  e.textContains = QNString(textContains);
  e.answer = answer;
  Expect(std::move(e));
}
void QNUIScript::ChooseFile(bool open, std::string_view path, int filterIndex) {
  Expectation e;
  e.kind = open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  e.file.confirmed = true;
  e.file.path = QNString(path);
  e.file.filterIndex = filterIndex;
  Expect(std::move(e));
}
void QNUIScript::CancelFile(bool open) {
  Expectation e;
  e.kind = open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  Expect(std::move(e));
}
void QNUIScript::RunDialog(std::vector<QNDialogStep> steps) {
  Expectation e;
  e.kind = QNBoxKind::Dialog;
  e.steps = std::move(steps);
  Expect(std::move(e));
}

int QNUI::MessageBox(const QNMessageBox& box) {
  const int fallback = DefaultAnswer(box);
  if (QNBatchMode::IsOn()) return fallback;
  const QNStringList buttons = ButtonsOf(box);
  QNUIScript* script = CurrentScript();
  if (!script) {
    QNTrace::Printf("UI %s (answered %d): %b: %b", KindName(box.kind), fallback, box.title, box.text);
    return fallback;
  }
  int answer = fallback;
  if (const QNUIScript::Expectation* e = script->Take(box.kind, box.text.view())) {
    if (IsButtonAnswer(e->answer, buttons.Count())) {
      answer = e->answer;
    } else {
      script->AddError(QNString::Format("answer %d is not a button of: %b", e->answer, box.text));
    }
  }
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
  box.buttons = buttons.IsEmpty() ? QNButtonsYesNo() : std::move(buttons);
  box.defaultAnswer = defaultAnswer;
  return MessageBox(box);
}

QNFileAnswer QNUI::ChooseFile(const QNFileRequest& request) {
  const QNBoxKind kind = request.open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  if (QNBatchMode::IsOn()) return {};
  QNUIScript* script = CurrentScript();
  if (!script) {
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

int QNUI::RunModal(QNDialogLogic& dialog, int defaultEndCode) {
  if (QNBatchMode::IsOn()) return defaultEndCode;
  QNDialogState state;
  dialog.OnInit(state);
  QNUIScript* script = CurrentScript();
  if (!script) {
    QNTrace::Printf("UI dialog (ended %d): %b", defaultEndCode, dialog.Title());
    return state.IsEnded() ? state.EndCode() : defaultEndCode;
  }
  const QNString title = dialog.Title();
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::Dialog, title.view())) {
    for (const QNDialogStep& step : e->steps) {
      if (state.IsEnded()) {
        script->AddError(QNString::Format("dialog \"%b\" ended before its last step", title));
        break;
      }
      RunStep(dialog, state, step, *script);
    }
    if (!state.IsEnded())
      script->AddError(QNString::Format("dialog \"%b\" still open after its steps", title));
  }
  const int code = state.IsEnded() ? state.EndCode() : defaultEndCode;
  QNUIRecord record;
  record.kind = QNBoxKind::Dialog;
  record.title = title;
  record.answer = code;
  script->Record(std::move(record));
  return code;
}

void QNUI::SetScript(QNUIScript* script) {
  std::lock_guard lock(g_scriptMutex);
  g_script = script;
}

QNUIScript* QNUI::Script() { return CurrentScript(); }

int QNUI::WaitDepth() { return g_waitDepth.load(); }
void QNUI::BeginWait() { ++g_waitDepth; }
void QNUI::EndWait() {
  int depth = g_waitDepth.load();
  while (depth > 0 && !g_waitDepth.compare_exchange_weak(depth, depth - 1)) {
  }
}
