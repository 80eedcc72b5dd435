// The batch-mode switch: while it is on, nothing of the system shows a
// dialog, a message box or a question (the UI service answers without
// showing, and callers skip their boxes). Off by default; a host running
// unattended jobs turns it on. Thread-safe.
#pragma once

class QNBatchMode {
 public:
  [[nodiscard]] static bool IsOn();
  static void Set(bool on);
};

// Turns batch mode on or off for a scope and puts the previous state back.
class QNBatchModeScope {
 public:
  explicit QNBatchModeScope(bool on) : previous_(QNBatchMode::IsOn()) { QNBatchMode::Set(on); }
  ~QNBatchModeScope() { QNBatchMode::Set(previous_); }
  QNBatchModeScope(const QNBatchModeScope&) = delete;
  QNBatchModeScope& operator=(const QNBatchModeScope&) = delete;

 private:
  bool previous_;
};
