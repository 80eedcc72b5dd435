// The windows of `qnhost pick` in a build without the windows layer.
#include "pick_windows.h"

namespace {
constexpr const char* kNoWindows =
    "this qnhost was built without the windows layer (qtview): use --script FILE";
}  // namespace

bool QNHostPickOnDisplay(QNPickDialog&, int&, std::string& error) {
  error = kNoWindows;
  return false;
}

bool QNHostPickOffscreen(QNPickDialog&, const std::string&, const std::string&, int&, std::string& error) {
  error = kNoWindows;
  return false;
}
