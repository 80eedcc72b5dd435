// The UI service: batch mode, the test script, the window backend and the
// headless default, in that order, answer every box, file chooser, dialog,
// in-place edit and modeless window.
#include "viewkit/ui.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "groundlib/trace.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "utilkit/uithread.h"
#include "viewkit/control_makers.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui_backend.h"

namespace {

std::mutex g_scriptMutex;
QNUIScript* g_script = nullptr;
QNUIBackend* g_backend = nullptr;
std::atomic<int> g_waitDepth{0};
std::atomic<int> g_beeps{0};

// A modeless window: its logic (not owned), its state, and the backend that
// shows it (null when none does).
struct ModelessEntry {
  QNDialogLogic* logic = nullptr;
  QNDialogState state;
  QNUIBackend* shownBy = nullptr;
  bool open = true;
};
// Used on the UI thread only; entries are shared so that a logic may close
// its own window from inside an event.
std::map<QNModelessId, std::shared_ptr<ModelessEntry>> g_modeless;
QNModelessId g_nextModeless = 1;

const char* KindName(QNBoxKind kind) {
  switch (kind) {
    case QNBoxKind::Message: return "message";
    case QNBoxKind::Question: return "question";
    case QNBoxKind::OpenFile: return "open file";
    case QNBoxKind::SaveFile: return "save file";
    case QNBoxKind::Dialog: return "dialog";
    case QNBoxKind::InPlaceEdit: return "in-place edit";
    case QNBoxKind::Modeless: return "modeless window";
    case QNBoxKind::Beep: return "beep";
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

QNUIBackend* CurrentBackend() {
  std::lock_guard lock(g_scriptMutex);
  return g_backend;
}

bool IsTree(QNDialogState& state, int id) {
  return state.Kind(id) == QNControlKind::Tree || state.Models().FindTree(id) != nullptr;
}

// Selects item `index` (-1: none) as a click does, or with extend as a
// Ctrl+click adds it to a multiple selection; the control's tree or list
// model follows. False when the control has no such item.
bool SelectItem(QNDialogState& state, int id, int index, bool extend) {
  if (QNTreeControl* tree = state.Models().FindTree(id)) {
    if (index != -1 && !tree->IsNode(index)) return false;
    if (index == -1) tree->ClearSelection();
    else tree->Select(index, true, extend && tree->IsMultipleSelection());
    state.SetSelection(id, index);
    return true;
  }
  if (IsTree(state, id)) {  // a tree without model: only the state knows
    if (index < -1) return false;
    state.SetSelection(id, index);
    return true;
  }
  if (index < -1 || index >= state.Items(id).Count()) return false;
  if (QNListControl* list = state.Models().FindList(id); list && list->IsMultipleSelection() && index >= 0) {
    if (!extend) list->SetCurSel(-1);  // a plain click leaves only this item selected
    list->SetSel(index, true);
    return true;
  }
  if (QNItemsControl* items = state.Models().FindList(id)) return items->SetCurSel(index);
  if (QNItemsControl* items = state.Models().FindCombo(id)) return items->SetCurSel(index);
  state.SetSelection(id, index);
  return true;
}

// Builds the event of a scripted step (changing the state as the user's
// action would); false (with an error) when the user could not do it.
bool MakeStepEvent(const QNString& title, QNDialogState& state, const QNDialogStep& step, QNUIScript& script,
                   QNDialogEvent& event) {
  const int id = step.control;
  if (id == kQNControlCancel && step.action == QNDialogStep::Action::Click && !state.Has(id)) {
    // The close command (the close box, Escape) that every dialog has.
    event.control = id;
    event.kind = QNDialogEvent::Kind::Click;
    event.code = kQNNotifyPress;
    return true;
  }
  if (!state.Has(id) || !state.IsEnabled(id) || !state.IsVisible(id)) {
    script.AddError(QNString::Format("dialog \"%b\": control %d is missing, disabled or hidden", title, id));
    return false;
  }
  event.control = id;
  const QNControlKind kind = state.Kind(id);
  switch (step.action) {
    case QNDialogStep::Action::SetText:
      state.SetText(id, step.text.view());
      event.kind = QNDialogEvent::Kind::Change;
      event.code = kQNNotifyEditChange;
      break;
    case QNDialogStep::Action::SetCheck:
      state.SetCheck(id, step.value);
      event.kind = QNDialogEvent::Kind::Click;
      event.code = kind == QNControlKind::Radio ? kQNNotifyRadio : kQNNotifyCheck;
      event.detail = kind == QNControlKind::Radio ? 0 : step.value;
      break;
    case QNDialogStep::Action::Select:
      if (!SelectItem(state, id, step.value, step.extend)) {
        script.AddError(QNString::Format("dialog \"%b\": control %d has no item %d", title, id, step.value));
        return false;
      }
      event.kind = QNDialogEvent::Kind::Select;
      event.code = IsTree(state, id) ? kQNNotifyTreeSelect : kQNNotifyListSelect;
      event.detail = step.value;
      break;
    case QNDialogStep::Action::Spin:
      if (!state.Number(id)) {
        script.AddError(QNString::Format("dialog \"%b\": control %d is not a number field", title, id));
        return false;
      }
      state.Spin(id, step.value);
      event.kind = QNDialogEvent::Kind::Change;
      event.code = kQNNotifyEditChange;
      break;
    case QNDialogStep::Action::Click:
      event.kind = QNDialogEvent::Kind::Click;
      event.code = kQNNotifyPress;
      if (kind == QNControlKind::Radio) {
        state.SetCheck(id, 1);
        event.code = kQNNotifyRadio;
      } else if (kind == QNControlKind::CheckBox) {
        state.SetCheck(id, state.Check(id) == 1 ? 0 : 1);
        event.code = kQNNotifyCheck;
        event.detail = state.Check(id);
      } else if (kind == QNControlKind::Tab) {
        event.detail = state.Selection(id);
      }
      break;
    case QNDialogStep::Action::DoubleClick:
      event.kind = QNDialogEvent::Kind::DoubleClick;
      event.code = IsTree(state, id) ? kQNNotifyTreeExpand : kQNNotifyListActivate;
      event.detail = state.Selection(id);
      if (QNTreeControl* tree = state.Models().FindTree(id)) {
        event.detail = tree->SelectedNode();
        // A double click opens or closes the node, as a tree view does.
        if (event.detail >= 0 && tree->ChildCount(event.detail) > 0)
          tree->Expand(event.detail, !tree->IsExpanded(event.detail));
      }
      break;
    case QNDialogStep::Action::Activate:
      event.kind = QNDialogEvent::Kind::Activate;
      event.code = kQNNotifyTreeActivate;
      event.detail = step.value;
      break;
    case QNDialogStep::Action::Notify:
      event.kind = QNDialogEvent::Kind::Notify;
      event.code = step.value;
      event.detail = step.detail;
      break;
  }
  return true;
}

// Runs one scripted step on a modal dialog.
void RunStep(QNDialogLogic& dialog, QNDialogState& state, const QNDialogStep& step, QNUIScript& script) {
  QNDialogEvent event;
  if (MakeStepEvent(dialog.Title(), state, step, script, event)) QNDispatchDialogEvent(dialog, state, event);
}

// Plays a scripted in-place edit; the result is cancelled unless the steps
// commit.
QNInPlaceEditResult PlayEdit(const QNUIScript::Expectation& e, const QNInPlaceEditRequest& request,
                             QNInPlaceEditLogic& logic, QNUIScript& script) {
  QNInPlaceEditor editor(logic, request.text.view());
  for (const QNInPlaceStep& step : e.keys) {
    if (editor.IsDone()) {
      script.AddError(QNString::Format("in-place edit of \"%b\" ended before its last step", request.text));
      break;
    }
    using A = QNInPlaceStep::Action;
    switch (step.action) {
      case A::Type: editor.TypeText(step.text.view()); break;
      case A::Backspace: editor.Type(kQNKeyBackspace); break;
      case A::Delete: editor.Type(kQNKeyDelete); break;
      case A::Home: editor.Home(); break;
      case A::End: editor.End(); break;
      case A::Left: editor.Left(); break;
      case A::Right: editor.Right(); break;
      case A::SelectAll: editor.SelectAll(); break;
      case A::Enter: editor.Enter(); break;
      case A::Escape: editor.Escape(); break;
      case A::Elsewhere: editor.CommitElsewhere(); break;
    }
  }
  if (!editor.IsDone())
    script.AddError(QNString::Format("in-place edit of \"%b\" still open after its steps", request.text));
  return editor.Result();
}

std::shared_ptr<ModelessEntry> FindModeless(QNModelessId id) {
  auto it = g_modeless.find(id);
  return it == g_modeless.end() ? nullptr : it->second;
}

// Takes an ended window off the screen; its state stays until Close.
void EndModeless(QNModelessId id, ModelessEntry& entry) {
  entry.open = false;
  if (QNUIBackend* backend = entry.shownBy) {
    entry.shownBy = nullptr;
    backend->CloseModeless(id);
  }
}

// Runs the first pending pump action of the script when its window is open.
void RunDuePump(QNUIScript& script) {
  QNUIScript::PumpAction* action = script.NextPump();
  if (!action) return;
  for (QNModelessId id : QNUI::OpenModelessWindows()) {
    std::shared_ptr<ModelessEntry> entry = FindModeless(id);
    const QNString title = entry->logic->Title();
    if (title.view().find(action->titleContains.view()) == std::string_view::npos) continue;
    if (action->skipPumps > 0) {
      --action->skipPumps;
      return;
    }
    const std::vector<QNDialogStep> steps = action->steps;
    script.Pumped();
    for (const QNDialogStep& step : steps) {
      if (!entry->open) {
        script.AddError(QNString::Format("modeless window \"%b\" closed before its last step", title));
        break;
      }
      QNDialogEvent event;
      if (MakeStepEvent(title, entry->state, step, script, event)) QNUI::DispatchModeless(id, event);
    }
    return;
  }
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
void QNUIScript::RunDialog(std::vector<QNDialogStep> steps, std::string_view titleContains) {
  Expectation e;
  e.kind = QNBoxKind::Dialog;
  e.textContains = QNString(titleContains);
  e.steps = std::move(steps);
  Expect(std::move(e));
}
void QNUIScript::EditInPlace(std::vector<QNInPlaceStep> keys, std::string_view textContains) {
  Expectation e;
  e.kind = QNBoxKind::InPlaceEdit;
  e.textContains = QNString(textContains);
  e.keys = std::move(keys);
  Expect(std::move(e));
}
void QNUIScript::AtPump(std::string_view titleContains, std::vector<QNDialogStep> steps, int skipPumps) {
  PumpAction action;
  action.titleContains = QNString(titleContains);
  action.skipPumps = std::max(skipPumps, 0);
  action.steps = std::move(steps);
  pumps_.push_back(std::move(action));
}
void QNUIScript::RecordBeep() {
  ++beeps_;
  QNUIRecord record;
  record.kind = QNBoxKind::Beep;
  Record(std::move(record));
}

int QNUI::MessageBox(const QNMessageBox& box) {
  const int fallback = DefaultAnswer(box);
  if (QNBatchMode::IsOn()) return fallback;
  const QNStringList buttons = ButtonsOf(box);
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) {
      const int answer = backend->MessageBox(box);
      return IsButtonAnswer(answer, buttons.Count()) ? answer : fallback;
    }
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
    if (QNUIBackend* backend = CurrentBackend()) {
      QNFileAnswer answer = backend->ChooseFile(request);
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
  state = QNDialogState();
  if (const int number = dialog.TemplateId(); number != 0) {
    const QNTemplate* dialogTemplate = QNFindTemplate(number);
    if (!dialogTemplate) {
      // No window can be built; only the logic's own controls exist then.
      QNTrace::Printf("UI dialog \"%b\": no template %d, its logic makes the controls", dialog.Title(), number);
    } else {
      QNCreateTemplateControls(*dialogTemplate, state);
      for (const QNTemplateControl& line : dialogTemplate->Controls()) {
        if (line.kind != QNControlKind::Custom || state.Maker(line.id)) continue;
        if (QNMakeCustomControl(state, line.id, line.className) == 0) {
          QNTrace::Printf("UI dialog \"%b\": no control maker %b for control %d", dialog.Title(),
                          QNString(line.className), line.id);
          return false;
        }
      }
    }
  }
  return dialog.OnInit(state);
}

int QNUI::RunModal(QNDialogLogic& dialog, int defaultEndCode) {
  if (QNBatchMode::IsOn()) return defaultEndCode;
  const QNString title = dialog.Title();
  QNDialogState state;
  if (!PrepareDialog(dialog, state)) {
    QNTrace::Printf("UI dialog not opened (a control is missing): %b", title);
    return kQNDialogNotOpened;
  }
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) return backend->RunModal(dialog, state);
    QNTrace::Printf("UI dialog (ended %d): %b", defaultEndCode, title);
    return state.IsEnded() ? state.EndCode() : defaultEndCode;
  }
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

QNInPlaceEditResult QNUI::EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) {
  if (QNBatchMode::IsOn()) return {};
  QNUIScript* script = CurrentScript();
  if (!script) {
    if (QNUIBackend* backend = CurrentBackend()) {
      QNInPlaceEditResult result = backend->EditInPlace(request, logic);
      if (!result.committed) result.text = QNString();
      return result;
    }
    QNTrace::Printf("UI in-place edit (cancelled): %b", request.text);
    return {};
  }
  QNInPlaceEditResult result;
  if (const QNUIScript::Expectation* e = script->Take(QNBoxKind::InPlaceEdit, request.text.view()))
    result = PlayEdit(*e, request, logic, *script);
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
  if (QNUIScript* script = CurrentScript()) {
    RunDuePump(*script);
  } else if (QNUIBackend* backend = CurrentBackend()) {
    backend->PumpEvents();
  }
}

QNModelessId QNUI::OpenModeless(QNDialogLogic& dialog) {
  auto entry = std::make_shared<ModelessEntry>();
  entry->logic = &dialog;
  if (!PrepareDialog(dialog, entry->state)) {
    QNTrace::Printf("UI modeless window not opened (a control is missing): %b", dialog.Title());
    return kQNNoModeless;
  }
  const QNModelessId id = g_nextModeless++;
  g_modeless[id] = entry;
  if (entry->state.IsEnded()) entry->open = false;
  if (QNBatchMode::IsOn() || !entry->open) return id;
  if (QNUIScript* script = CurrentScript()) {
    QNUIRecord record;
    record.kind = QNBoxKind::Modeless;
    record.title = dialog.Title();
    script->Record(std::move(record));
  } else if (QNUIBackend* backend = CurrentBackend()) {
    entry->shownBy = backend;
    backend->OpenModeless(id, dialog, entry->state);
  } else {
    QNTrace::Printf("UI modeless window: %b", dialog.Title());
  }
  return id;
}

QNDialogState* QNUI::ModelessState(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  return entry ? &entry->state : nullptr;
}

bool QNUI::IsModelessOpen(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  return entry && entry->open;
}

void QNUI::Refresh(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  if (!entry || !entry->open) return;
  if (entry->state.IsEnded()) EndModeless(id, *entry);
  else if (entry->shownBy) entry->shownBy->RefreshModeless(id);
}

void QNUI::Close(QNModelessId id) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);
  if (!entry) return;
  EndModeless(id, *entry);
  g_modeless.erase(id);
}

std::vector<QNModelessId> QNUI::OpenModelessWindows() {
  std::vector<QNModelessId> ids;
  for (const auto& [id, entry] : g_modeless)
    if (entry->open) ids.push_back(id);
  return ids;
}

void QNUI::DispatchModeless(QNModelessId id, const QNDialogEvent& event) {
  std::shared_ptr<ModelessEntry> entry = FindModeless(id);  // kept alive if the logic closes it
  if (!entry || !entry->open) return;
  QNDispatchDialogEvent(*entry->logic, entry->state, event);
  if (entry->state.IsEnded() && entry->open) EndModeless(id, *entry);
}

void QNUI::SetBackend(QNUIBackend* backend) {
  QNUIBackend* previous = CurrentBackend();
  if (previous == backend) return;
  // The windows the old backend shows go with it; their states stay, so
  // their callers carry on as without a screen.
  for (const auto& [id, entry] : g_modeless) {
    if (entry->shownBy != previous) continue;
    entry->shownBy = nullptr;
    previous->CloseModeless(id);
  }
  std::lock_guard lock(g_scriptMutex);
  g_backend = backend;
}

QNUIBackend* QNUI::Backend() { return CurrentBackend(); }

void QNUI::SetScript(QNUIScript* script) {
  std::lock_guard lock(g_scriptMutex);
  g_script = script;
}

QNUIScript* QNUI::Script() { return CurrentScript(); }

namespace {
// The wait cursor is the backend's, shown from the UI thread only.
void ShowWaitCursor(bool on) {
  if (QNBatchMode::IsOn() || !QNIsUIThread()) return;
  if (QNUIBackend* backend = CurrentBackend()) backend->ShowWaitCursor(on);
}
}  // namespace

int QNUI::WaitDepth() { return g_waitDepth.load(); }
void QNUI::BeginWait() {
  if (++g_waitDepth == 1) ShowWaitCursor(true);
}
void QNUI::EndWait() {
  int depth = g_waitDepth.load();
  while (depth > 0 && !g_waitDepth.compare_exchange_weak(depth, depth - 1)) {
  }
  if (depth == 1) ShowWaitCursor(false);
}
