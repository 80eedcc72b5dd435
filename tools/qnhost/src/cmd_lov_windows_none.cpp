// The windows of `qnhost lov` in a build without the windows layer.
#include "cmd_lov_windows.h"

namespace {
constexpr const char* kNoWindows = "this qnhost was built without the windows layer (qtview): use --script FILE";
}  // namespace

bool QNHostLOVOnDisplay(const std::function<int()>&, int&, std::string& error) {
  error = kNoWindows;
  return false;
}

bool QNHostLOVOffscreen(const std::function<int()>&, const std::string&, const std::string&, int&,
                        std::string& error) {
  error = kNoWindows;
  return false;
}
