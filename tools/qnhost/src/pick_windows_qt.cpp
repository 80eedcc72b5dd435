// The windows of `qnhost pick` through qtview: the picker in a window on the
// display, or drawn offscreen into DIR/pick.png, with a script's steps
// played on the window as a user's clicks and keys.
#include <filesystem>
#include <system_error>

#include "pick_dialog.h"
#include "pick_windows.h"
#include "qtview/offscreen.h"
#include "qtview/session.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

namespace {

constexpr const char* kPictureName = "pick.png";

// Plays one scripted step on the offscreen window; false when the window
// cannot take it.
bool PlayStep(QNOffscreenDialog& window, QNDialogLogic& logic, const QNDialogStep& step) {
  switch (step.action) {
    case QNDialogStep::Action::Click:
      if (step.control == kQNControlCancel && !window.Has(step.control)) {
        window.Close();
        return true;
      }
      return window.Click(step.control);
    case QNDialogStep::Action::Activate:
      return window.Key(step.control, QNOffscreenKey::Enter, step.value == kQNActivateCtrlEnter);
    case QNDialogStep::Action::Select:
      if (step.value >= 0) return window.Select(step.control, step.value);
      // No click clears a selection: the logic hears what a script's would say.
      QNDispatchDialogEvent(logic, window.State(),
                            {.kind = QNDialogEvent::Kind::Select, .control = step.control,
                             .code = kQNNotifyTreeSelect, .detail = -1});
      window.Sync();
      return true;
    case QNDialogStep::Action::Notify:
      // No click of the kit adds to a selection: the logic hears what a
      // Ctrl+click would tell it, and the window shows the result.
      QNDispatchDialogEvent(logic, window.State(),
                            {.kind = QNDialogEvent::Kind::Notify, .control = step.control, .code = step.value,
                             .detail = step.detail});
      window.Sync();
      return true;
    default:
      return false;
  }
}

bool PlaySteps(QNOffscreenDialog& window, QNPickDialog& dialog, const std::string& scriptPath, std::string& error) {
  QNUIScript script;
  QNString parseError;
  if (!QNLoadUIScript(scriptPath, script, parseError)) {
    error = parseError.c_str();
    return false;
  }
  const QNUIScript::Expectation* expectation = script.Take(QNBoxKind::Dialog, window.Title().view());
  if (expectation == nullptr) {
    error = "the script does not fit the picker: it expects no dialog titled \"" + std::string(window.Title().c_str()) +
            "\"";
    return false;
  }
  for (const QNDialogStep& step : expectation->steps) {
    if (window.IsEnded()) break;
    if (!PlayStep(window, dialog, step)) {
      error = "the script does not fit the picker: control " + std::to_string(step.control) +
              " cannot take a step offscreen";
      return false;
    }
  }
  if (!window.IsEnded()) {
    error = "the script does not fit the picker: it is still open after the script's steps";
    return false;
  }
  return true;
}

}  // namespace

bool QNHostPickOnDisplay(QNPickDialog& dialog, int& endCode, std::string& error) {
  if (!QNQtSession::HasDisplay()) {
    error = "no display to show the picker on (DISPLAY or WAYLAND_DISPLAY): use --script FILE or --offscreen DIR";
    return false;
  }
  QNQtSession session(QNQtPlatform::Desktop);
  if (!session.IsReady()) {
    error = "the display cannot be opened";
    return false;
  }
  endCode = QNUI::RunModal(dialog);
  return true;
}

bool QNHostPickOffscreen(QNPickDialog& dialog, const std::string& folder, const std::string& scriptPath, int& endCode,
                         std::string& error) {
  std::error_code fsError;
  if (!std::filesystem::is_directory(folder, fsError)) {
    error = "no folder " + folder + " to write the picture in";
    return false;
  }
  (void)QNOffscreenSession();
  QNOffscreenDialog window(dialog);
  if (!window.IsOpen()) {
    endCode = kQNDialogNotOpened;
    return true;
  }
  const std::string picture = (std::filesystem::path(folder) / kPictureName).string();
  if (!window.Judge().hasContent) {
    error = "the picker's window is blank";
    return false;
  }
  if (!window.SavePng(picture)) {
    error = "cannot write " + picture;
    return false;
  }
  if (scriptPath.empty()) {
    // Drawn, nothing chosen: the picture was what was asked for.
    endCode = kQNControlOK;
    return true;
  }
  if (!PlaySteps(window, dialog, scriptPath, error)) return false;
  endCode = window.EndCode();
  return true;
}
