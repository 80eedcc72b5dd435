// The windows of `qnhost lov` through qtview: the list of values in a window
// on the display, or offscreen, where the list's modal window is drawn into
// DIR/lov.png and the script's steps are played on it as a user's clicks.
#include <filesystem>
#include <system_error>

#include "cmd_lov_windows.h"
#include "lov/provider.h"
#include "qtview/offscreen.h"
#include "qtview/session.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

namespace {

constexpr const char* kPictureName = "lov.png";

// One scripted step on the list's window; false when the window cannot take it.
bool PlayStep(QNOffscreenDialog& window, const QNDialogStep& step) {
  switch (step.action) {
    case QNDialogStep::Action::Click:
      if (step.control == kQNControlCancel && !window.Has(step.control)) {
        window.Close();
        return true;
      }
      return window.Click(step.control);
    case QNDialogStep::Action::DoubleClick:
      return window.DoubleClick(step.control, window.CurrentIndex(step.control));
    case QNDialogStep::Action::Select:
      if (!step.extend) return window.Select(step.control, step.value);
      // The kit has no Ctrl+click: the step adds the item to the list's
      // selection as one would, and the window shows it.
      if (QNListControl* list = window.State().Models().FindList(step.control)) {
        if (!list->SetSel(step.value, true)) return false;
        window.Sync();
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

bool QNHostLOVOnDisplay(const std::function<int()>& show, int& answer, std::string& error) {
  if (!QNQtSession::HasDisplay()) {
    error = "no display to show the list on (DISPLAY or WAYLAND_DISPLAY): use --script FILE or --offscreen DIR";
    return false;
  }
  QNQtSession session(QNQtPlatform::Desktop);
  if (!session.IsReady()) {
    error = "the display cannot be opened";
    return false;
  }
  answer = show();
  return true;
}

bool QNHostLOVOffscreen(const std::function<int()>& show, const std::string& folder, const std::string& scriptPath,
                        int& answer, std::string& error) {
  std::error_code fsError;
  if (!std::filesystem::is_directory(folder, fsError)) {
    error = "no folder " + folder + " to write the picture in";
    return false;
  }
  QNUIScript script;
  if (!scriptPath.empty()) {
    QNString parseError;
    if (!QNLoadUIScript(scriptPath, script, parseError)) {
      error = parseError.c_str();
      return false;
    }
  }
  const std::string picture = (std::filesystem::path(folder) / kPictureName).string();
  (void)QNOffscreenSession();
  std::string stepError;
  QNOffscreenOnModal onModal([&](QNOffscreenModal& modal) {
    QNOffscreenDialog* window = modal.Dialog();
    if (window == nullptr) {
      stepError = "the list of values did not open as a dialog";
      modal.Cancel();
      return;
    }
    if (!window->Judge().hasContent) {
      stepError = "the list's window is blank";
    } else if (!window->SavePng(picture)) {
      stepError = "cannot write " + picture;
    }
    if (stepError.empty() && !scriptPath.empty()) {
      const QNUIScript::Expectation* expectation = script.Take(QNBoxKind::Dialog, window->Title().view());
      if (expectation == nullptr) {
        stepError = "the script does not fit the list: it expects no dialog titled \"" +
                    std::string(window->Title().c_str()) + "\"";
      } else {
        for (const QNDialogStep& step : expectation->steps) {
          if (window->IsEnded()) break;
          if (!PlayStep(*window, step)) {
            stepError = "the script does not fit the list: control " + std::to_string(step.control) +
                        " cannot take a step offscreen";
            break;
          }
        }
        if (stepError.empty() && !window->IsEnded())
          stepError = "the script does not fit the list: it is still open after the script's steps";
      }
    }
    if (!window->IsEnded()) window->Close();
  });
  answer = show();
  if (!stepError.empty()) {
    error = stepError;
    return false;
  }
  // A list whose values cannot be read never opens: the caller reports why.
  if (!onModal.Seen() && answer != kQNLOVFailed) {
    error = "the list of values never opened";
    return false;
  }
  return true;
}
