// The progress of a fetch on a terminal: the fetch engine tells the status
// reporter how many rows it has stored; once a fetch has lasted a second,
// this reporter shows the rows, the rows per second and the time elapsed
// on one line of standard error that it rewrites. When standard error is
// not a terminal (a file, a pipe) it shows nothing, so logs stay clean.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

#include "dataaccess/status.h"

class QNHostProgressMeter final : public QNAppDAStatus {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Shows progress only when `terminal`; `clock` answers the time (tests set it).
  QNHostProgressMeter(std::FILE* out, bool terminal, Clock clock = &std::chrono::steady_clock::now);
  // The meter for qnhost's standard error.
  static QNHostProgressMeter ForStandardError();

  void SetMinMaxTime(int32_t, int32_t) override {}
  void SetMinMaxRows(int32_t, int32_t) override {}
  void SetCurrentState(tagQNDAState) override {}
  void SetCurrentTime(int32_t) override {}
  void SetCurrentRow(int32_t rows) override;
  void SetEndingRowTime(int32_t, int32_t) override {}
  QNBool IsCancelled() override { return QNFalse; }
  void Delete() override {}  // owned by the command

  // Ends the progress line, when one was shown.
  void Finish();
  // Whether the progress line was ever shown.
  [[nodiscard]] bool Shown() const { return shown_; }

 private:
  std::FILE* out_;
  bool terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
  bool shown_ = false;
  bool finished_ = false;
};
