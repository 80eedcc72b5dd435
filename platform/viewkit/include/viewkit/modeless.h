// Modeless windows: a dialog logic shown beside the application's other
// windows (progress indicators, a stop button) while the caller goes on
// working. The caller changes the window's state directly and calls Refresh
// to show the change; events the user raises reach the logic as in a modal
// run, whenever events are pumped (QNUI::PumpEvents). A logic that ends its
// state (QNDialogState::End) closes the window; the state stays readable
// until Close.
//
// Who shows it, in the UI service's order: in batch mode nothing is shown;
// under a test's script the window is recorded and the script presses its
// controls between pumps (QNUIScript::AtPump); with a window backend the
// backend shows it; headless the state is only kept.
#pragma once

#include "viewkit/dialog.h"

using QNModelessId = int;  // 0: no window
inline constexpr QNModelessId kQNNoModeless = 0;

// Owns one open modeless window and closes it at the end of its life.
class QNModelessWindow {
 public:
  QNModelessWindow() = default;
  ~QNModelessWindow() { Close(); }
  QNModelessWindow(const QNModelessWindow&) = delete;
  QNModelessWindow& operator=(const QNModelessWindow&) = delete;

  // Opens the logic (not owned; it must outlive the window). False when its
  // OnInit failed; an open window is closed first.
  bool Open(QNDialogLogic& logic);
  // True between Open and Close while the logic has not ended it.
  [[nodiscard]] bool IsOpen() const;
  // Null when no window was opened or it is closed.
  [[nodiscard]] QNDialogState* State() const;
  // Shows the state's changes.
  void Refresh() const;
  void Close();
  [[nodiscard]] QNModelessId Id() const { return id_; }

 private:
  QNModelessId id_ = kQNNoModeless;
};
