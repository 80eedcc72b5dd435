// Bounded waits: a condition met by another thread ends the wait; one that
// is never met fails it once the bound passes, naming what was awaited.
#include "testkit/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(TestWait, EndsWhenAnotherThreadMeetsTheCondition) {
  std::atomic<bool> ready{false};
  std::thread other([&] { ready = true; });
  EXPECT_TRUE(QNTestWaitUntil("the other thread", [&] { return ready.load(); }));
  other.join();
}

TEST(TestWait, RunsTheStepBeforeEachLook) {
  int steps = 0;
  EXPECT_TRUE(QNTestWaitUntil("three steps", [&] { return steps == 3; }, [&] { ++steps; }));
  EXPECT_EQ(steps, 3);
}

TEST(TestWait, FailsWithWhatItAwaitedOnceTheBoundPasses) {
  const ::testing::AssertionResult r =
      QNTestWaitUntil("a flag nobody sets", [] { return false; }, std::chrono::milliseconds(20));
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("a flag nobody sets"), std::string::npos) << r.message();
}
