// The cursor's worker thread: one persistent thread per cursor, started on
// the first job, handed jobs through a mutex and two condition variables.
#include "worker.h"

#include "sqlqn/sqlqn.h"

QNSqnWorker::~QNSqnWorker() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void QNSqnWorker::Loop() {
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    wake_.wait(g, [this] { return stop_ || (work_ && !running_); });
    if (stop_ && !work_) return;
    running_ = true;
    auto work = std::move(work_);
    g.unlock();
    QNSuccess r = work();
    g.lock();
    work_ = nullptr;
    running_ = false;
    result_ = r;
    finished_ = true;
    done_.notify_all();
  }
}

QNSuccess QNSqnWorker::Run(Job kind, std::function<QNSuccess()> work, std::chrono::milliseconds slice) {
  std::unique_lock<std::mutex> g(lock_);
  if (pending_ != Job::None && pending_ != kind) return QNSuccess::Fail(kQNSqnError);
  if (pending_ == Job::None) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    pending_ = kind;
    finished_ = false;
    work_ = std::move(work);
    wake_.notify_one();
  }
  if (!done_.wait_for(g, slice, [this] { return finished_; })) return QNSuccess::Fail(kQNSqnRunning);
  pending_ = Job::None;
  finished_ = false;
  return result_;
}

QNSqnWorker::Job QNSqnWorker::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return pending_;
}

void QNSqnWorker::Drain() {
  std::unique_lock<std::mutex> g(lock_);
  if (pending_ == Job::None) return;
  done_.wait(g, [this] { return finished_; });
  pending_ = Job::None;
  finished_ = false;
}
