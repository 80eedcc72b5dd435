// The cursor's worker thread: a job answers within its slice or "still
// running", a resumed poll collects the answer of the job started first, a
// job of another kind is refused while one is pending, and Drain and the
// destructor wait for a job that still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "sqlqn/sqlqn.h"
#include "worker.h"

namespace {

using Job = QNSqnWorker::Job;
using std::chrono::milliseconds;

// Generous: a job that is ready is never answered "still running" on a
// loaded machine or a sanitizer build.
constexpr milliseconds kLongSlice{30000};
constexpr milliseconds kShortSlice{5};

// A job that blocks until the test opens the gate.
class Gate {
 public:
  Gate() : opened_(open_.get_future().share()) {}
  void Open() { open_.set_value(); }
  void Wait() const { opened_.wait(); }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_;
};

TEST(SqnWorker, AReadyJobAnswersItsOwnStatusAndLeavesTheWorkerIdle) {
  QNSqnWorker worker;
  EXPECT_EQ(worker.Pending(), Job::None);
  EXPECT_EQ(worker.Run(Job::Execute, [] { return QNSuccess::Ok(); }, kLongSlice), QNSuccess::Ok());
  EXPECT_EQ(worker.Pending(), Job::None);
  EXPECT_EQ(worker.Run(Job::Fetch, [] { return QNSuccess::Fail(kQNSqnNoData); }, kLongSlice),
            QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(worker.Run(Job::Prepare, [] { return QNSuccess::Ok(kQNSqnInfo); }, kLongSlice),
            QNSuccess::Ok(kQNSqnInfo));
  EXPECT_EQ(worker.Pending(), Job::None);
}

TEST(SqnWorker, ALongJobIsStillRunningUntilItEndsAndAPollCollectsItsAnswer) {
  QNSqnWorker worker;
  Gate gate;
  std::atomic<int> started{0};
  auto blocked = [&] {
    ++started;
    gate.Wait();
    return QNSuccess::Fail(kQNSqnError);
  };
  for (int poll = 0; poll < 3; ++poll)
    EXPECT_EQ(worker.Run(Job::Execute, blocked, kShortSlice), QNSuccess::Fail(kQNSqnRunning)) << poll;
  EXPECT_EQ(worker.Pending(), Job::Execute);
  // Another operation is refused while the statement runs.
  EXPECT_EQ(worker.Run(Job::Fetch, [] { return QNSuccess::Ok(); }, kShortSlice), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(worker.Pending(), Job::Execute);
  gate.Open();
  // The poll that resumes the call hands over a job too; the first one's answer is collected.
  bool resumedJobRan = false;
  EXPECT_EQ(worker.Run(Job::Execute, [&] { resumedJobRan = true; return QNSuccess::Ok(); }, kLongSlice),
            QNSuccess::Fail(kQNSqnError));
  EXPECT_FALSE(resumedJobRan);
  EXPECT_EQ(started.load(), 1);
  EXPECT_EQ(worker.Pending(), Job::None);
  EXPECT_EQ(worker.Run(Job::Fetch, [] { return QNSuccess::Ok(); }, kLongSlice), QNSuccess::Ok());
}

TEST(SqnWorker, DrainWaitsForTheRunningJobAndDropsItsAnswer) {
  QNSqnWorker worker;
  Gate gate;
  std::atomic<bool> finished{false};
  EXPECT_EQ(worker.Run(Job::Fetch, [&] { gate.Wait(); finished = true; return QNSuccess::Fail(kQNSqnError); },
                       kShortSlice),
            QNSuccess::Fail(kQNSqnRunning));
  std::thread opener([&] {
    std::this_thread::sleep_for(milliseconds(20));
    gate.Open();
  });
  worker.Drain();
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(worker.Pending(), Job::None);
  opener.join();
  // The dropped answer does not reach the next job's caller.
  EXPECT_EQ(worker.Run(Job::Execute, [] { return QNSuccess::Ok(); }, kLongSlice), QNSuccess::Ok());
  worker.Drain();  // nothing pending: returns at once
}

TEST(SqnWorker, DestroyingTheWorkerWaitsForAJobThatStillRuns) {
  Gate gate;
  std::atomic<bool> finished{false};
  std::thread opener;
  {
    QNSqnWorker worker;
    EXPECT_EQ(worker.Run(Job::Execute, [&] { gate.Wait(); finished = true; return QNSuccess::Ok(); }, kShortSlice),
              QNSuccess::Fail(kQNSqnRunning));
    opener = std::thread([&] {
      std::this_thread::sleep_for(milliseconds(20));
      gate.Open();
    });
  }
  EXPECT_TRUE(finished.load());
  opener.join();
}

TEST(SqnWorker, AWorkerThatNeverRanAJobIsDestroyedAtOnce) {
  QNSqnWorker worker;
  worker.Drain();
  EXPECT_EQ(worker.Pending(), Job::None);
}

// Many short jobs back to back, as a fetch hands over one per packet: every
// answer reaches its own call, none is lost or delivered twice.
TEST(SqnWorker, BackToBackJobsEachAnswerTheirOwnCall) {
  constexpr int kJobs = 20000;
  QNSqnWorker worker;
  int last = -1;
  for (int i = 0; i < kJobs; ++i) {
    int seen = -1;
    const QNSuccess s = worker.Run(Job::Fetch, [&, i] {
      seen = i;
      return i % 3 == 0 ? QNSuccess::Ok(kQNSqnInfo) : QNSuccess::Ok();
    }, kLongSlice);
    ASSERT_EQ(s, i % 3 == 0 ? QNSuccess::Ok(kQNSqnInfo) : QNSuccess::Ok()) << i;
    ASSERT_EQ(seen, i);
    last = seen;
  }
  EXPECT_EQ(last, kJobs - 1);
}

}  // namespace
