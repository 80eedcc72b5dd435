// Scripts of the UI service: their expectations, how scripted steps change
// a dialog and raise its events, and how a scripted in-place edit plays.
#include <algorithm>

#include "ui_internal.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

// Holds the script side of the UI service: expectations are queued in order, and Take hands out
// the next one for each box that appears. For dialogs, MakeStepEvent first changes the state and
// the control models as the user's action would, then fills in the event for the caller to
// dispatch. In-place edits are played key by key on an editor instead. Whatever does not fit is
// added to the script's errors and the run goes on. Pump actions are kept apart from the queue,
// and beeps and help topics are only recorded.
const char* qn_viewkit_ui::KindName(QNBoxKind kind) {
  switch (kind) {
    case QNBoxKind::Message: return "message";
    case QNBoxKind::Question: return "question";
    case QNBoxKind::OpenFile: return "open file";
    case QNBoxKind::SaveFile: return "save file";
    case QNBoxKind::Dialog: return "dialog";
    case QNBoxKind::InPlaceEdit: return "in-place edit";
    case QNBoxKind::Modeless: return "modeless window";
    case QNBoxKind::Beep: return "beep";
    case QNBoxKind::PopupMenu: return "popup menu";
    case QNBoxKind::Help: return "help";
  }
  // Reached only by a value outside the listed kinds; the cases above return directly.
  return "box";
}

const char* qn_viewkit_ui::StepName(QNDialogStep::Action action) {
  using A = QNDialogStep::Action;
  switch (action) {
    case A::SetText: return "set_text";
    case A::SetCheck: return "set_check";
    case A::Select: return "select";
    case A::Spin: return "spin";
    case A::Click: return "click";
    case A::DoubleClick: return "double_click";
    case A::Notify: return "notify";
    case A::Activate: return "activate";
    case A::ToggleMark: return "toggle_mark";
    case A::Drop: return "drop";
    case A::SelectPath: return "select_path";
    case A::PaneClick: return "pane_click";
    case A::PaneDoubleClick: return "pane_double_click";
    case A::PaneMenu: return "pane_menu";
    case A::PaneDrop: return "pane_drop";
  }
  return "step";
}

namespace {

// Either sign is enough: a control of another kind counts as a tree once it has a tree model, and
// a Tree control counts without one.
bool IsTree(QNDialogState& state, int id) {
  return state.Kind(id) == QNControlKind::Tree || state.Models().FindTree(id) != nullptr;
}

// Selects item `index` (-1: none) as a click does, or with extend as a
// Ctrl+click adds it to a multiple selection; the control's tree or list
// model follows. False when the control has no such item.
bool SelectItem(QNDialogState& state, int id, int index, bool extend) {
  if (QNTreeControl* tree = state.Models().FindTree(id)) {
    // -1 is let past the node test because it asks for no selection, which clears the tree below.
    if (index != -1 && !tree->IsNode(index)) return false;
    if (index == -1) tree->ClearSelection();
    else tree->Select(index, true, extend && tree->IsMultipleSelection());
    // The model and the state each keep a selection, so both are set; otherwise later steps that
    // read the state would see the old one.
    state.SetSelection(id, index);
    return true;
  }
  if (IsTree(state, id)) {  // a tree without model: only the state knows
    // Without a model there are no nodes to check against, so any index from -1 up is accepted.
    if (index < -1) return false;
    state.SetSelection(id, index);
    return true;
  }
  // With three items, -1 to 2 pass and 3 is refused.
  if (index < -1 || index >= state.Items(id).Count()) return false;
  // An index of -1 skips this branch even on a multiple selection list and goes to SetCurSel
  // below, where extend plays no part.
  if (QNListControl* list = state.Models().FindList(id); list && list->IsMultipleSelection() && index >= 0) {
    if (!extend) list->SetCurSel(-1);  // a plain click leaves only this item selected
    list->SetSel(index, true);
    return true;
  }
  // The model's own result is passed on, so a selection it refuses becomes the step's error.
  if (QNItemsControl* items = state.Models().FindList(id)) return items->SetCurSel(index);
  if (QNItemsControl* items = state.Models().FindCombo(id)) return items->SetCurSel(index);
  state.SetSelection(id, index);
  return true;
}

// A drop of the source tree's selected nodes onto the target: an error when
// the user could not drag them there (a control that is no tree with drag
// and drop, an empty selection, no such target node); a drop onto the tree
// the drag came from is refused as a tree view refuses it, with no event.
bool MakeDropEvent(const QNString& title, QNDialogState& state, const QNDialogStep& step, QNUIScript& script,
                   QNDialogEvent& event) {
  // Refused without a script error, so the step simply has no effect.
  if (step.source == step.control) return false;
  const QNTreeControl* source = state.Models().FindTree(step.source);
  const QNTreeControl* target = state.Models().FindTree(step.control);
  const bool sourceUsable = source && state.IsEnabled(step.source) && state.IsVisible(step.source);
  // The order matters: target is not tested for null here and is used only after QNTreeAcceptsDrop
  // has approved the pair. A value of -1 means a drop on no particular node and skips the node
  // test.
  if (!sourceUsable || !QNTreeAcceptsDrop(state, step.source, step.control) ||
      (step.value != -1 && !target->IsNode(step.value))) {
    script.AddError(QNString::Format("dialog \"%b\": no drag from control %d onto node %d of control %d", title,
                                     step.source, step.value, step.control));
    return false;
  }
  event.kind = QNDialogEvent::Kind::Notify;
  event.code = kQNNotifyTreeDrop;
  // The detail is the node dropped on and the source is the control dragged from; the caller has
  // already put the target's id in event.control.
  event.detail = step.value;
  event.source = step.source;
  return true;
}

// The node reached from the top level by the path of labels, -1 when a
// label matches no child.
int NodeOfPath(const QNTreeControl& tree, std::string_view path) {
  constexpr char kSeparator = '\\';
  // Having no node as parent means the top level, so the first label is looked up among the roots.
  int parent = kQNTreeNoNode;
  size_t start = 0;
  while (true) {
    // For the path Root\Leaf the first round finds the separator at 4, takes "Root" and sets start
    // to 5; the second finds none, takes "Leaf" and returns its node.
    const size_t end = path.find(kSeparator, start);
    const std::string_view label = path.substr(start, end == std::string_view::npos ? end : end - start);
    // Siblings are tried in order with an exact comparison, so the first of several equal labels
    // wins.
    int child = tree.FirstChild(parent);
    while (child != kQNTreeNoNode && tree.Text(child).view() != label) child = tree.NextSibling(child);
    if (child == kQNTreeNoNode) return kQNTreeNoNode;
    parent = child;
    if (end == std::string_view::npos) return parent;
    start = end + 1;
  }
}

}  // namespace

bool qn_viewkit_ui::MakeStepEvent(const QNString& title, QNDialogState& state, const QNDialogStep& step, QNUIScript& script,
                   QNDialogEvent& event) {
  // Modal dialogs hand pane steps to their logic before they get here, so this refusal meets those
  // scripted for modeless windows.
  if (step.IsPaneStep()) {
    script.AddError(QNString::Format("dialog \"%b\": %s step in a window without panes", title,
                                     StepName(step.action)));
    return false;
  }
  const int id = step.control;
  // Must come before the check below, which would report the absent control as missing. A dialog
  // that does have a cancel control goes through that check, so a disabled one cannot be clicked.
  if (id == kQNControlCancel && step.action == QNDialogStep::Action::Click && !state.Has(id)) {
    // The close command (the close box, Escape) that every dialog has.
    event.control = id;
    event.kind = QNDialogEvent::Kind::Click;
    event.code = kQNNotifyPress;
    return true;
  }
  // The user could not reach such a control either, so the step fails before the state is touched.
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
      // A check box reports its new value, while a radio button reports 0 whatever the step's
      // value.
      event.detail = kind == QNControlKind::Radio ? 0 : step.value;
      break;
    case QNDialogStep::Action::Select:
      if (!SelectItem(state, id, step.value, step.extend)) {
        script.AddError(QNString::Format("dialog \"%b\": control %d has no item %d", title, id, step.value));
        return false;
      }
      event.kind = QNDialogEvent::Kind::Select;
      // Uses the same IsTree test as SelectItem, so the code sent agrees with the way the
      // selection was made.
      event.code = IsTree(state, id) ? kQNNotifyTreeSelect : kQNNotifyListSelect;
      event.detail = step.value;
      break;
    case QNDialogStep::Action::Spin:
      // A control without number data is refused before Spin, leaving the state as it was.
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
        // A radio button is set rather than toggled, so clicking a checked one leaves it checked.
        state.SetCheck(id, 1);
        event.code = kQNNotifyRadio;
      } else if (kind == QNControlKind::CheckBox) {
        // 1 becomes 0 and any other value becomes 1, so a box at 2 goes to 1.
        state.SetCheck(id, state.Check(id) == 1 ? 0 : 1);
        event.code = kQNNotifyCheck;
        // Read back after the change, so the logic receives the new value and not the one before
        // the click.
        event.detail = state.Check(id);
      } else if (kind == QNControlKind::Tab) {
        // The click itself does not switch the tab; it reports the selection the state already
        // has.
        event.detail = state.Selection(id);
      }
      break;
    case QNDialogStep::Action::DoubleClick:
      event.kind = QNDialogEvent::Kind::DoubleClick;
      event.code = IsTree(state, id) ? kQNNotifyTreeExpand : kQNNotifyListActivate;
      // A double click does not move the selection, so a script selects the item in an earlier
      // step.
      event.detail = state.Selection(id);
      if (QNTreeControl* tree = state.Models().FindTree(id)) {
        // With a tree model its selected node replaces the state's value; a negative one, for no
        // selection, skips the expanding below.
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
      // The code and detail go out exactly as the script gives them, which lets it raise
      // notifications that have no step of their own.
      event.code = step.value;
      event.detail = step.detail;
      break;
    case QNDialogStep::Action::ToggleMark: {
      QNTreeControl* tree = state.Models().FindTree(id);
      // The toggle happens inside the test, so a true result means the mark has already changed
      // when the event goes out.
      if (!tree || !tree->ToggleCheck(step.value)) {
        script.AddError(QNString::Format("dialog \"%b\": control %d has no check mark on node %d", title, id, step.value));
        return false;
      }
      event.kind = QNDialogEvent::Kind::Change;
      event.code = kQNNotifyTreeCheck;
      event.detail = step.value;
      break;
    }
    case QNDialogStep::Action::Drop:
      // Returns directly because MakeDropEvent fills in the rest of the event and logs its own
      // errors.
      return MakeDropEvent(title, state, step, script, event);
    case QNDialogStep::Action::SelectPath: {
      QNTreeControl* tree = state.Models().FindTree(id);
      // A control without a tree model and a path that matches nothing both end as no node, so
      // they share one error.
      const int node = tree ? NodeOfPath(*tree, step.text.view()) : kQNTreeNoNode;
      if (node == kQNTreeNoNode) {
        script.AddError(QNString::Format("dialog \"%b\": control %d has no node %b", title, id, step.text));
        return false;
      }
      tree->EnsureVisible(node);
      // The result can be ignored because the node was just found in this same tree. With extend
      // false it replaces an earlier selection.
      SelectItem(state, id, node, false);
      event.kind = QNDialogEvent::Kind::Select;
      event.code = kQNNotifyTreeSelect;
      event.detail = node;
      break;
    }
    case QNDialogStep::Action::PaneClick:
    case QNDialogStep::Action::PaneDoubleClick:
    case QNDialogStep::Action::PaneMenu:
    case QNDialogStep::Action::PaneDrop:
      return false;  // refused above
  }
  return true;
}


// Feeds the scripted keys to an editor built on the request's text and the caller's logic, so the
// logic takes part as the edit is played.
QNInPlaceEditResult qn_viewkit_ui::PlayEdit(const QNUIScript::Expectation& e, const QNInPlaceEditRequest& request,
                             QNInPlaceEditLogic& logic, QNUIScript& script) {
  QNInPlaceEditor editor(logic, request.text.view());
  for (const QNInPlaceStep& step : e.keys) {
    // Checked before each key, so steps left over after the edit has ended give one error and are
    // not played.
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
  // An edit the keys did not finish is reported, and the editor's result is still returned.
  if (!editor.IsDone())
    script.AddError(QNString::Format("in-place edit of \"%b\" still open after its steps", request.text));
  return editor.Result();
}


using qn_viewkit_ui::KindName;

const QNUIScript::Expectation* QNUIScript::Take(QNBoxKind kind, std::string_view text) {
  // With an empty queue the box is reported as unexpected, and a null return leaves the caller to
  // its default answer.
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
  // An empty text accepts any box of the right kind; otherwise the match is case-sensitive and may
  // lie anywhere in the text.
  if (!e.textContains.IsEmpty() && text.find(e.textContains.view()) == std::string_view::npos) {
    AddError(QNString::Format("expected a %s containing \"%b\", got: %b", KindName(kind),
                              e.textContains, QNString(text)));
    return nullptr;
  }
  // Points into queue_ and is not a copy, so callers must be done with it before the queue
  // changes.
  return &e;
}

// The answer is not checked here because the buttons are known only once the box appears;
// MessageBox does it then.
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
// An empty path is accepted here, but QNUI::ChooseFile logs an error for it and answers as
// cancelled.
void QNUIScript::ChooseFile(bool open, std::string_view path, int filterIndex) {
  Expectation e;
  e.kind = open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  e.file.confirmed = true;
  e.file.path = QNString(path);
  e.file.filterIndex = filterIndex;
  Expect(std::move(e));
}
// Leaves e.file at its defaults, which QNUI::ChooseFile then returns as the answer.
void QNUIScript::CancelFile(bool open) {
  Expectation e;
  e.kind = open ? QNBoxKind::OpenFile : QNBoxKind::SaveFile;
  Expect(std::move(e));
}
// With an empty step list RunModal reports the dialog as still open, unless its OnInit has already
// ended it.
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
// Kept in pumps_ and not in the queue, so these actions do not depend on the order of the boxes.
// With skipPumps 2, the first two pumps that find the window open only count down and the third
// plays the steps.
void QNUIScript::AtPump(std::string_view titleContains, std::vector<QNDialogStep> steps, int skipPumps) {
  PumpAction action;
  action.titleContains = QNString(titleContains);
  // A negative count is raised to 0, which plays the steps at the first pump that finds the
  // window.
  action.skipPumps = std::max(skipPumps, 0);
  action.steps = std::move(steps);
  pumps_.push_back(std::move(action));
}
// Needs no queued expectation, so a beep cannot put later boxes out of step.
void QNUIScript::RecordBeep() {
  ++beeps_;
  QNUIRecord record;
  record.kind = QNBoxKind::Beep;
  Record(std::move(record));
}

void QNUIScript::RecordHelp(int context, QNString text) {
  QNUIRecord record;
  record.kind = QNBoxKind::Help;
  record.text = std::move(text);
  // The context number is stored as the answer, which is where HelpTopics reads it back.
  record.answer = context;
  Record(std::move(record));
}

// Gives the topics in the order shown_ holds them, with repeats kept.
std::vector<int> QNUIScript::HelpTopics() const {
  std::vector<int> topics;
  for (const QNUIRecord& record : shown_)
    if (record.kind == QNBoxKind::Help) topics.push_back(record.answer);
  return topics;
}
