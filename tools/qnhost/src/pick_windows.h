// The windows of `qnhost pick`: the picker on the display, or drawn
// offscreen into a PNG. Without the windows layer (qtview) in the build both
// fail with a message saying so.
#pragma once

#include <string>

class QNPickDialog;

// Runs the picker in a window on the display; false with the reason when
// there is no display or no windows layer.
[[nodiscard]] bool QNHostPickOnDisplay(QNPickDialog& dialog, int& endCode, std::string& error);
// Draws the picker offscreen into folder/pick.png; with a script, runs the
// script's steps on the window first. false with the reason on failure.
[[nodiscard]] bool QNHostPickOffscreen(QNPickDialog& dialog, const std::string& folder,
                                       const std::string& scriptPath, int& endCode, std::string& error);
