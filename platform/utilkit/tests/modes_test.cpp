// Tests of batch mode, the user-interface thread, the service for other
// threads and the proxy lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "utilkit/batchmode.h"
#include "utilkit/lock.h"
#include "utilkit/uithread.h"

namespace {

TEST(BatchMode, OffByDefaultAndScoped) {
  EXPECT_FALSE(QNBatchMode::IsOn());
  {
    QNBatchModeScope on(true);
    EXPECT_TRUE(QNBatchMode::IsOn());
    {
      QNBatchModeScope off(false);
      // The inner scope overrides the outer one, and its end brings back the outer setting, not
      // the default.
      EXPECT_FALSE(QNBatchMode::IsOn());
    }
    EXPECT_TRUE(QNBatchMode::IsOn());
  }
  EXPECT_FALSE(QNBatchMode::IsOn());
}

TEST(UIThread, IsTheLoadingThreadUnlessSet) {
  EXPECT_TRUE(QNIsUIThread());
  bool otherIsUI = true;
  std::thread([&] { otherIsUI = QNIsUIThread(); }).join();
  EXPECT_FALSE(otherIsUI);

  std::thread worker;
  std::atomic<bool> ready{false}, checked{false};
  bool workerIsUI = false;
  // The worker waits for the flag so that its id is registered before it asks which thread it is.
  worker = std::thread([&] {
    while (!ready) std::this_thread::yield();
    workerIsUI = QNIsUIThread();
    checked = true;
  });
  QNUIThread::SetForTest(worker.get_id());
  EXPECT_FALSE(QNIsUIThread());
  ready = true;
  worker.join();
  EXPECT_TRUE(workerIsUI);
  // Without the reset, later tests would still see the finished worker as the user-interface
  // thread.
  QNUIThread::Reset();
  EXPECT_TRUE(QNIsUIThread());
}

TEST(UIThread, ServiceForOtherThreadsCallsTheHook) {
  int calls = 0;
  QNSetOtherThreadService([&] { ++calls; });
  QNServiceOtherThread();
  QNServiceOtherThread();
  // An empty function removes the hook, so the third call counts nothing; the hook refers to a
  // local variable and must not outlast this test.
  QNSetOtherThreadService({});
  QNServiceOtherThread();
  EXPECT_EQ(calls, 2);
}

TEST(Lock, GuardsValuesSharedBetweenThreads) {
  QNLock lock;
  int64_t total = 0;
  auto add = [&] {
    for (int i = 0; i < 20000; ++i) {
      // The guard covers one increment at a time, so the threads can interleave; unguarded,
      // increments could be lost and the total fall short of 40000.
      QNLockGuard guard(lock);
      ++total;
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(total, 40000);
  {
    QNLockGuard guard(lock);
    bool other = true;
    // The attempt comes from a second thread and is joined while this one still holds the guard.
    std::thread([&] { other = lock.TryLock(); }).join();
    EXPECT_FALSE(other);
  }
  // Success shows the guard released the lock at the block's end; TryLock now holds it, hence the
  // Unlock.
  EXPECT_TRUE(lock.TryLock());
  lock.Unlock();
}

}  // namespace
