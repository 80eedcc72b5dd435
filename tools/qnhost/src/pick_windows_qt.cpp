// The windows of `qnhost pick` through qtview: the picker in a window on the
// display, or drawn offscreen into DIR/pick.png, with a script's steps
// played on the window as a user's clicks and keys.
#include <filesystem>
#include <string>
#include <system_error>

#include "pick_dialog.h"
#include "pick_step_player.h"
#include "pick_windows.h"
#include "qtview/offscreen.h"
#include "qtview/session.h"
#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

namespace {

constexpr const char* kPictureName = "pick.png";

// Plays the script's entry for this window's title. It succeeds only if the window has ended by
// then: a script that selects a node but never confirms or cancels is an error.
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
    // Once a step has ended the window, the remaining steps are skipped without an error.
    if (window.IsEnded()) break;
    const std::string refusal = QNHostPlayOffscreenStep(window, dialog, step);
    if (!refusal.empty()) {
      error = "the script does not fit the picker: control " + std::to_string(step.control) + " " + refusal;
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
  // The session is a local declared before this call, so it lasts until the modal run has
  // returned.
  endCode = QNUI::RunModal(dialog);
  return true;
}

// True means endCode is set, false means error is; neither failure path touches endCode.
bool QNHostPickOffscreen(QNPickDialog& dialog, const std::string& folder, const std::string& scriptPath, int& endCode,
                         std::string& error) {
  std::error_code fsError;
  // The error_code overload reports a failed lookup as false instead of throwing. The folder is
  // not created here.
  if (!std::filesystem::is_directory(folder, fsError)) {
    error = "no folder " + folder + " to write the picture in";
    return false;
  }
  (void)QNOffscreenSession();
  QNOffscreenDialog window(dialog);
  if (!window.IsOpen()) {
    // A picker that did not open is reported through endCode, with error left as it was.
    endCode = kQNDialogNotOpened;
    return true;
  }
  const std::string picture = (std::filesystem::path(folder) / kPictureName).string();
  // Checked before saving, so a blank window writes no picture.
  if (!window.Judge().hasContent) {
    error = "the picker's window is blank";
    return false;
  }
  // Saved before the script runs: the picture shows the picker before any step, and it stays on
  // disk even if a step is refused later.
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
