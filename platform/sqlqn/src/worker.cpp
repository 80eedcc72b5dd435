// The cursor's worker thread: one persistent thread per cursor, started on
// the first job, handed jobs through a mutex and two condition variables.
// Notifications are sent after the lock is released, so that the woken side
// does not wake only to block on the mutex again.
#include "worker.h"

#include "sqlqn/sqlqn.h"

QNSqnWorker::~QNSqnWorker() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  handed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void QNSqnWorker::Loop() {
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    handed_.wait(g, [this] { return stop_ || work_; });
    // A job handed over before the stop still runs: its caller waits for it.
    if (!work_) return;
    auto work = std::move(work_);
    work_ = nullptr;
    g.unlock();
    const QNSuccess r = work();
    work = nullptr;  // whatever the job holds goes before it is reported done
    g.lock();
    result_ = r;
    done_ = true;
    g.unlock();
    finished_.notify_all();
    g.lock();
  }
}

QNSuccess QNSqnWorker::Collect() {
  pending_ = Job::None;
  done_ = false;
  return result_;
}

QNSuccess QNSqnWorker::Run(Job kind, std::function<QNSuccess()> work, std::chrono::milliseconds slice) {
  std::unique_lock<std::mutex> g(lock_);
  if (pending_ != Job::None && pending_ != kind) return QNSuccess::Fail(kQNSqnError);
  if (pending_ == Job::None) Hand(g, kind, std::move(work));
  if (!finished_.wait_for(g, slice, [this] { return done_; })) return QNSuccess::Fail(kQNSqnRunning);
  return Collect();
}

bool QNSqnWorker::Start(Job kind, std::function<QNSuccess()> work) {
  std::unique_lock<std::mutex> g(lock_);
  if (pending_ != Job::None) return false;
  Hand(g, kind, std::move(work));
  return true;
}

void QNSqnWorker::Hand(std::unique_lock<std::mutex>& g, Job kind, std::function<QNSuccess()> work) {
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  pending_ = kind;
  done_ = false;
  work_ = std::move(work);
  // Woken outside the lock, so that the thread does not wake only to wait for it.
  g.unlock();
  handed_.notify_one();
  g.lock();
}

bool QNSqnWorker::Adopt(Job from, Job to) {
  std::lock_guard<std::mutex> g(lock_);
  if (pending_ != from) return false;
  pending_ = to;
  return true;
}

bool QNSqnWorker::Settle(std::chrono::milliseconds slice) {
  std::unique_lock<std::mutex> g(lock_);
  return pending_ == Job::None || finished_.wait_for(g, slice, [this] { return done_; });
}

std::thread::id QNSqnWorker::Thread() {
  std::lock_guard<std::mutex> g(lock_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  return thread_.get_id();
}

QNSqnWorker::Job QNSqnWorker::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return pending_;
}

void QNSqnWorker::Drain() {
  std::unique_lock<std::mutex> g(lock_);
  if (pending_ == Job::None) return;
  finished_.wait(g, [this] { return done_; });
  (void)Collect();
}
