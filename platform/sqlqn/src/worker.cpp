// The cursor's worker thread: one persistent thread per cursor, started on
// the first job, handed jobs through a mutex and two condition variables.
#include "worker.h"

#include "sqlqn/sqlqn.h"

namespace {

// How long each side spins before it sleeps: about the time one packet takes.
constexpr auto kSpin = std::chrono::microseconds(200);

template <typename Ready>
bool Spin(Ready ready) {
  const auto end = std::chrono::steady_clock::now() + kSpin;
  do {
    for (int i = 0; i < 64; ++i)
      if (ready()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < end);
  return ready();
}

}  // namespace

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
    if (!hasWork_.load(std::memory_order_acquire)) {
      g.unlock();
      Spin([this] { return hasWork_.load(std::memory_order_acquire); });
      g.lock();
    }
    wake_.wait(g, [this] { return stop_ || (work_ && !running_); });
    if (stop_ && !work_) return;
    running_ = true;
    hasWork_.store(false, std::memory_order_release);
    auto work = std::move(work_);
    g.unlock();
    QNSuccess r = work();
    g.lock();
    work_ = nullptr;
    running_ = false;
    result_ = r;
    finished_.store(true, std::memory_order_release);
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
    hasWork_.store(true, std::memory_order_release);
    wake_.notify_one();
    g.unlock();
    Spin([this] { return finished_.load(std::memory_order_acquire); });
    g.lock();
  }
  if (!done_.wait_for(g, slice, [this] { return finished_.load(); })) return QNSuccess::Fail(kQNSqnRunning);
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
  done_.wait(g, [this] { return finished_.load(); });
  pending_ = Job::None;
  finished_ = false;
}
