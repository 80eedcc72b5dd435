// The step player of `qnhost pick`'s offscreen window.
#include "pick_step_player.h"

#include "qtview/offscreen.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

namespace {

// Why a step cannot be played on the window, as a reason after "control N".
using StepRefusal = std::string;

// A check box's check set by clicks, as a user sets it (a radio button takes
// one click to be set and none to be cleared).
StepRefusal SetCheckByClicks(QNOffscreenDialog& window, const QNDialogStep& step) {
  static constexpr int kClicksThroughEveryCheck = 3;  // unchecked, checked, indeterminate
  if (window.Check(step.control) < 0) return "is no check box or radio button";
  for (int i = 0; i < kClicksThroughEveryCheck && window.Check(step.control) != step.value; ++i)
    if (!window.Click(step.control)) return "cannot be clicked";
  return window.Check(step.control) == step.value ? "" : "cannot take the check " + std::to_string(step.value);
}

// A check mark toggled as a user toggles it: the node clicked, then Space.
StepRefusal ToggleMark(QNOffscreenDialog& window, const QNDialogStep& step) {
  const QNTreeControl* tree = window.State().Models().FindTree(step.control);
  if (tree == nullptr) return "is no tree";
  if (!tree->HasCheckMarks()) return "is a tree without check marks";
  if (!tree->IsNode(step.value)) return "has no node " + std::to_string(step.value);
  const bool before = tree->IsChecked(step.value);
  if (!window.Select(step.control, step.value) || !window.Key(step.control, QNOffscreenKey::Space))
    return "cannot take a click and a key";
  return tree->IsChecked(step.value) != before ? "" : "refused to toggle the mark of node " + std::to_string(step.value);
}

// A drag between two trees of the window. The kit drives no drag of the
// mouse: the logic hears the drop the window would report, as it does for a
// scripted one. A drop onto the tree the drag came from is refused by the
// view, with no event.
StepRefusal Drop(QNOffscreenDialog& window, QNDialogLogic& logic, const QNDialogStep& step) {
  if (step.source == step.control) return "";
  const QNDialogState& state = window.State();
  const QNTreeControl* target = state.Models().FindTree(step.control);
  const QNTreeControl* source = state.Models().FindTree(step.source);
  if (target == nullptr || source == nullptr)
    return "takes no drop from control " + std::to_string(step.source) + ": both must be trees";
  if (!QNTreeAcceptsDrop(state, step.source, step.control))
    return "takes no drop from control " + std::to_string(step.source) +
           ": both trees must take drags and the source must have a selection";
  if (step.value != -1 && !target->IsNode(step.value)) return "has no node " + std::to_string(step.value);
  QNDispatchDialogEvent(logic, window.State(),
                        {.kind = QNDialogEvent::Kind::Notify, .control = step.control, .code = kQNNotifyTreeDrop,
                         .detail = step.value, .source = step.source});
  window.Sync();
  return "";
}

StepRefusal Refused(bool played, const char* what) { return played ? "" : what; }

}  // namespace

std::string QNHostPlayOffscreenStep(QNOffscreenDialog& window, QNDialogLogic& logic, const QNDialogStep& step) {
  if (step.action == QNDialogStep::Action::Click && step.control == kQNControlCancel && !window.Has(step.control)) {
    // The close box that every window has.
    window.Close();
    return "";
  }
  if (step.action == QNDialogStep::Action::Drop) {
    if (!window.Has(step.control) || !window.Has(step.source)) return "is missing";
    return Drop(window, logic, step);
  }
  if (!window.Has(step.control)) return "is missing";
  if (!window.IsEnabled(step.control) || !window.IsVisible(step.control)) return "is disabled or hidden";
  switch (step.action) {
    case QNDialogStep::Action::Click:
      return Refused(window.Click(step.control), "cannot be clicked");
    case QNDialogStep::Action::SetText:
      return Refused(window.Type(step.control, step.text.view()), "takes no typing");
    case QNDialogStep::Action::SetCheck:
      return SetCheckByClicks(window, step);
    case QNDialogStep::Action::Spin:
      return Refused(window.Spin(step.control, step.value), "is no number field");
    case QNDialogStep::Action::DoubleClick:
      // On the current item or node, as a script's double click.
      return Refused(window.DoubleClick(step.control, window.CurrentIndex(step.control)),
                     "has no current item to double-click");
    case QNDialogStep::Action::Activate:
      return Refused(window.Key(step.control, QNOffscreenKey::Enter, step.value == kQNActivateCtrlEnter),
                     "takes no key");
    case QNDialogStep::Action::Select:
      if (step.value >= 0 && !step.extend) return Refused(window.Select(step.control, step.value), "has no such item");
      // No click of the kit clears or adds to a selection: the logic hears
      // what a script's step (or a Ctrl+click) would tell it.
      QNDispatchDialogEvent(logic, window.State(),
                            {.kind = step.extend ? QNDialogEvent::Kind::Notify : QNDialogEvent::Kind::Select,
                             .control = step.control, .code = kQNNotifyTreeSelect, .detail = step.value});
      window.Sync();
      return "";
    case QNDialogStep::Action::Notify:
      // No click of the kit adds to a selection: the logic hears what a
      // Ctrl+click would tell it, and the window shows the result.
      QNDispatchDialogEvent(logic, window.State(),
                            {.kind = QNDialogEvent::Kind::Notify, .control = step.control, .code = step.value,
                             .detail = step.detail});
      window.Sync();
      return "";
    case QNDialogStep::Action::ToggleMark:
      return ToggleMark(window, step);
    case QNDialogStep::Action::Drop:
      break;  // played above
    case QNDialogStep::Action::SelectPath:
    case QNDialogStep::Action::PaneClick:
    case QNDialogStep::Action::PaneDoubleClick:
    case QNDialogStep::Action::PaneMenu:
    case QNDialogStep::Action::PaneDrop:
      break;  // the picker has no panes, and its nodes are chosen by index
  }
  return "cannot take the step";
}

