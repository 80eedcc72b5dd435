// The query panel as `qnhost panel` opens it, for the length of the command.
// Normally the panel comes from the factory QNRegisterQueryPanel installs,
// wrapped so that the host learns how each opening ended. For pictures the
// host builds the panel itself (held), so that it can stage what the
// pictures show while the panel's window is open. The factory in place
// before comes back when this goes.
#pragma once

#include <cstdint>

#include "qpan/panel.h"

class QNQueryPanel;

class QNHostPanelSessions {
 public:
  enum class Source { Registered, Held };

  explicit QNHostPanelSessions(Source source);
  ~QNHostPanelSessions();
  QNHostPanelSessions(const QNHostPanelSessions&) = delete;
  QNHostPanelSessions& operator=(const QNHostPanelSessions&) = delete;

  // How many panels the loop built and how many of them opened.
  [[nodiscard]] int Built() const { return built_; }
  [[nodiscard]] int Opened() const { return opened_; }
  // The exit code of the last panel that opened (0 before one did).
  [[nodiscard]] int32_t LastExitCode() const { return lastExitCode_; }
  // The panel whose modal run is under way (held panels only), else null.
  [[nodiscard]] QNQueryPanel* Running() const { return running_; }

 private:
  class RecordingSession;
  class HeldSession;

  QNQpanPanelFactory previous_;
  QNQpanPanelFactory registered_;
  int built_ = 0;
  int opened_ = 0;
  int32_t lastExitCode_ = 0;
  QNQueryPanel* running_ = nullptr;
};
