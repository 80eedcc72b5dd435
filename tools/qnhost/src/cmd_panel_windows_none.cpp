// The windows of `qnhost panel` in a build without the windows layer.
#include "cmd_panel_windows.h"

namespace {
constexpr const char* kNoWindows = "this qnhost was built without the windows layer (qtview): use --script FILE";
}  // namespace

bool QNHostPanelOnDisplay(const std::function<void()>&, std::string& error) {
  error = kNoWindows;
  return false;
}

bool QNHostPanelOffscreen(const std::function<void()>&, QNHostPanelSessions&, const std::string&, std::string& error) {
  error = kNoWindows;
  return false;
}
