// A window command's run under a UI script file (`--script FILE`).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

// Runs `show` with the script of `path` answering; its answer in `answer`.
// False, with the reason, when the script cannot be read, does not fit what
// was shown ("the script does not fit the <what>: ..."), or has expectations
// left once the window closed, unless `mayLeaveSteps` says the answer (a
// window that never opened) leaves them unused.
[[nodiscard]] inline bool QNHostRunUnderScript(const std::string& path, std::string_view what,
                                               const std::function<int()>& show, int& answer, std::string& error,
                                               const std::function<bool(int)>& mayLeaveSteps = {}) {
  QNUIScript script;
  QNString parseError;
  if (!QNLoadUIScript(path, script, parseError)) {
    error = parseError.c_str();
    return false;
  }
  QNUIScriptScope scope(script);
  answer = show();
  if (!script.Errors().empty()) {
    error = "the script does not fit the " + std::string(what) + ": " + script.Errors().front().c_str();
    return false;
  }
  if (script.Remaining() != 0 && !(mayLeaveSteps && mayLeaveSteps(answer))) {
    error = "the script has expectations left after the " + std::string(what) + " closed";
    return false;
  }
  return true;
}
