// The Qt session of a process: the application object and the window
// backend of the UI service.
//
// While a QNQtSession lives, QNUI's calls that batch mode and a test's script
// leave unanswered are answered by real windows (QNQtBackend). One session
// per process; it runs on the thread that creates it, which becomes the UI
// thread. The header has no Qt types, so its clients need no Qt headers.
#pragma once

#include <memory>

class QNQtBackend;

enum class QNQtPlatform {
  Desktop,    // the display of DISPLAY or WAYLAND_DISPLAY
  Offscreen,  // no display: windows are drawn into memory (tests, PNGs)
};

class QNQtSession {
 public:
  // Creates the application (or takes the one that exists) and installs the
  // backend. Check IsReady(): without a display a desktop session fails.
  explicit QNQtSession(QNQtPlatform platform = QNQtPlatform::Desktop);
  ~QNQtSession();
  QNQtSession(const QNQtSession&) = delete;
  QNQtSession& operator=(const QNQtSession&) = delete;

  [[nodiscard]] bool IsReady() const;
  // The installed backend (qtview's own code and its test kit); null when
  // the session is not ready.
  [[nodiscard]] QNQtBackend* Backend() const;
  [[nodiscard]] QNQtPlatform Platform() const { return platform_; }

  // True when DISPLAY or WAYLAND_DISPLAY is set, so a desktop session can
  // open windows.
  [[nodiscard]] static bool HasDisplay();
  // The living session, or null.
  [[nodiscard]] static QNQtSession* Current();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  QNQtPlatform platform_;
};
