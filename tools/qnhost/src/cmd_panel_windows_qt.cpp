// The windows of `qnhost panel` through qtview: the query panel in a window
// on the display, or offscreen, where the panel's window is staged and drawn
// into PNG files (cmd_panel_pictures.h) and then closed as cancelled.
#include <filesystem>
#include <system_error>

#include "cmd_panel_pictures.h"
#include "cmd_panel_session.h"
#include "cmd_panel_windows.h"
#include "cmd_windows_pictures.h"
#include "qtview/offscreen.h"
#include "qtview/session.h"

bool QNHostPanelOnDisplay(const std::function<void()>& show, std::string& error) {
  if (!QNQtSession::HasDisplay()) {
    error = "no display to show the panel on (DISPLAY or WAYLAND_DISPLAY): use --script FILE or --offscreen DIR";
    return false;
  }
  QNQtSession session(QNQtPlatform::Desktop);
  if (!session.IsReady()) {
    error = "the display cannot be opened";
    return false;
  }
  show();
  return true;
}

bool QNHostPanelOffscreen(const std::function<void()>& show, QNHostPanelSessions& sessions, const std::string& folder,
                          std::string& error) {
  std::error_code fsError;
  if (!std::filesystem::is_directory(folder, fsError)) {
    error = "no folder " + folder + " to write the pictures in";
    return false;
  }
  QNHostPictureFolder pictures(folder);
  (void)QNOffscreenSession();
  std::string stageError;
  bool drawn = false;
  QNOffscreenOnModal onModal([&](QNOffscreenModal& modal) {
    QNQueryPanel* panel = sessions.Running();
    if (panel == nullptr) {
      stageError = "a window other than the query panel opened: \"" + std::string(modal.Title().c_str()) + "\"";
    } else {
      drawn = QNHostDrawQueryPanel(modal, *panel, pictures, stageError);
    }
    // The panel closes as cancelled, so nothing runs after the pictures.
    if (QNOffscreenDialog* window = modal.Dialog(); window != nullptr && !window->IsEnded()) {
      window->Close();
    } else if (window == nullptr) {
      modal.Cancel();
    }
  });
  show();
  if (!stageError.empty()) {
    error = stageError;
    return false;
  }
  if (!onModal.Seen() || sessions.Opened() == 0) {
    error = sessions.Built() == 0 ? "no query panel could be made" : "the query panel did not open";
    return false;
  }
  if (!drawn) {
    error = "the query panel was not drawn";
    return false;
  }
  return true;
}
