// Bounded waits for tests that watch another thread: a condition is polled
// until it holds or a generous bound passes, so that a fault shows as a
// failed test with a message instead of a test that never ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <concepts>
#include <string_view>
#include <thread>

// Long enough for a loaded machine or a sanitizer build; a wait that needs
// more is a fault.
inline constexpr std::chrono::seconds kQNTestWaitBound{60};

// Calls step, then done, until done answers true; fails when the bound
// passes first. step lets the waiting side do its own work while it waits
// (refresh a window, pump messages); without one the thread yields.
template <typename Done, std::invocable Step>
[[nodiscard]] ::testing::AssertionResult QNTestWaitUntil(std::string_view what, Done done, Step step,
                                                         std::chrono::steady_clock::duration bound = kQNTestWaitBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    step();
    if (done()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure()
             << "waited " << std::chrono::duration_cast<std::chrono::seconds>(bound).count()
             << " s for " << what << ", in vain";
  }
}

template <typename Done>
[[nodiscard]] ::testing::AssertionResult QNTestWaitUntil(std::string_view what, Done done,
                                                         std::chrono::steady_clock::duration bound = kQNTestWaitBound) {
  return QNTestWaitUntil(what, done, [] { std::this_thread::yield(); }, bound);
}
