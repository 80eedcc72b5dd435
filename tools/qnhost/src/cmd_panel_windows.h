// The windows of `qnhost panel`: the query panel on the display, or drawn
// offscreen into pictures. Without the windows layer (qtview) in the build
// both fail with a message saying so.
#pragma once

#include <functional>
#include <string>

class QNHostPanelSessions;

// Runs show (the panel-and-run loop) with the display's windows; false with
// the reason when there is none.
[[nodiscard]] bool QNHostPanelOnDisplay(const std::function<void()>& show, std::string& error);

// Runs show offscreen with held panels (sessions): the first panel that
// opens is drawn into PNG files of `folder` while it is staged as a user
// would leave it (cmd_panel_pictures.h), then closed as cancelled. False
// with the reason when the folder is missing, the panel never opened, a
// stage could not be set up or a picture came out blank or unwritten.
[[nodiscard]] bool QNHostPanelOffscreen(const std::function<void()>& show, QNHostPanelSessions& sessions,
                                        const std::string& folder, std::string& error);
