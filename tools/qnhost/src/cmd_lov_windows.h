// The windows of `qnhost lov`: the list of values on the display, or drawn
// offscreen into a PNG with a script's steps played on the real window.
// Without the windows layer (qtview) in the build both fail with a message
// saying so.
#pragma once

#include <functional>
#include <string>

// Runs show (which opens the list through the UI service) with the display's
// windows; false with the reason when there is none.
[[nodiscard]] bool QNHostLOVOnDisplay(const std::function<int()>& show, int& answer, std::string& error);
// Runs show offscreen: the list's window is drawn into folder/lov.png and
// then answered by the script's steps (without a script it is closed, as
// cancelled). False with the reason on failure.
[[nodiscard]] bool QNHostLOVOffscreen(const std::function<int()>& show, const std::string& folder,
                                      const std::string& scriptPath, int& answer, std::string& error);
