// The worker thread of a cursor: runs one middleware operation at a time off
// the caller's thread, so that a long statement answers "still running" after
// one poll slice and can be cancelled from the caller's side.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "groundlib/success.h"

class QNSqnWorker {
 public:
  // What a pending job is, so that a poll of another operation is refused.
  enum class Job { None, Prepare, Execute, ExecuteDirect, Fetch, NextResult };

  QNSqnWorker() = default;
  ~QNSqnWorker();
  QNSqnWorker(const QNSqnWorker&) = delete;
  QNSqnWorker& operator=(const QNSqnWorker&) = delete;

  // Starts `work` unless a job of this kind is already pending, then waits at
  // most `slice` for it; answers its status, or Fail(kQNSqnRunning).
  QNSuccess Run(Job kind, std::function<QNSuccess()> work, std::chrono::milliseconds slice);
  // The kind of the job started and not yet collected (None when idle).
  [[nodiscard]] Job Pending() const;
  // Blocks until the pending job is done and drops its answer (for Reset and
  // Close, after a cancel).
  void Drain();

 private:
  void Loop();

  mutable std::mutex lock_;
  std::condition_variable wake_;  // a job was handed over, or stop
  std::condition_variable done_;  // the job finished
  std::thread thread_;
  std::function<QNSuccess()> work_;
  Job pending_ = Job::None;
  bool running_ = false;  // the worker holds work_
  // Set under the lock, also read without it: both sides spin on them for a
  // short while before sleeping, which saves two thread wake-ups per packet
  // (speed only; the condition variables keep it correct).
  std::atomic<bool> finished_{false};
  std::atomic<bool> hasWork_{false};
  bool stop_ = false;
  QNSuccess result_;
};
