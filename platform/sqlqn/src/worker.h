// The worker thread of a cursor: runs one middleware operation at a time off
// the caller's thread, so that a long statement answers "still running" after
// one poll slice and can be cancelled from the caller's side.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "groundlib/success.h"

class QNSqnWorker {
 public:
  // What a pending job is, so that a poll of another operation is refused.
  // Prefetch is a fetch the worker runs ahead of the caller's next Fetch.
  enum class Job { None, Prepare, Execute, ExecuteDirect, Fetch, NextResult, Prefetch };

  QNSqnWorker() = default;
  ~QNSqnWorker();
  QNSqnWorker(const QNSqnWorker&) = delete;
  QNSqnWorker& operator=(const QNSqnWorker&) = delete;

  // Starts `work` unless a job of this kind is already pending, then waits at
  // most `slice` for it; answers its status, or Fail(kQNSqnRunning). A job is
  // a whole operation (a fetch fills a whole packet), so that the hand-off is
  // paid once per call, not once per row.
  QNSuccess Run(Job kind, std::function<QNSuccess()> work, std::chrono::milliseconds slice);
  // Hands `work` over without waiting for it; false (and nothing started)
  // when a job is pending.
  [[nodiscard]] bool Start(Job kind, std::function<QNSuccess()> work);
  // Makes the pending job of kind `from` one of kind `to` (its answer is
  // then collected by Run(to, ...)); false when no such job is pending.
  bool Adopt(Job from, Job to);
  // Waits at most `slice` for the pending job; true once none runs.
  bool Settle(std::chrono::milliseconds slice);
  // The kind of the job started and not yet collected (None when idle).
  [[nodiscard]] Job Pending() const;
  // The thread that runs the jobs (started when needed).
  std::thread::id Thread();
  // Blocks until the pending job is done and drops its answer (for Reset and
  // Close, after a cancel).
  void Drain();

 private:
  void Loop();
  // Collects the answer of the finished job; the lock is held.
  QNSuccess Collect();
  // Makes `work` the pending job and wakes the thread (started when needed);
  // `g` holds the lock on entry and on return, none may be pending.
  void Hand(std::unique_lock<std::mutex>& g, Job kind, std::function<QNSuccess()> work);

  // Both sides only ever block on the condition variables: no spinning, so
  // the CPU time of a fetch stays close to its wall time.
  mutable std::mutex lock_;
  std::condition_variable handed_;    // a job was handed over, or stop
  std::condition_variable finished_;  // the job finished
  std::thread thread_;
  std::function<QNSuccess()> work_;   // the job not yet taken by the thread
  Job pending_ = Job::None;
  bool done_ = false;                 // the pending job finished; result_ holds its answer
  bool stop_ = false;
  QNSuccess result_;
};
