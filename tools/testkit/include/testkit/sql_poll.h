// The polling loop every caller of the SQL middleware runs, bounded for
// tests: a threaded call answers "still running" after each poll slice and
// is called again until it answers something else.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "sqlqn/sqlqn.h"
#include "testkit/wait.h"

// Calls op until it stops answering "still running" and answers its last
// status; polls counts the "still running" answers. When the bound passes
// first, the test fails with a message and the "still running" status is
// answered, so the caller's own check fails too.
template <typename Op>
QNSuccess QNTestPoll(Op op, int* polls = nullptr, std::chrono::steady_clock::duration bound = kQNTestWaitBound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  QNSuccess s = op();
  int n = 0;
  while (s.IsFailure() && s.Code() == kQNSqnRunning) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the statement was still running after "
                    << std::chrono::duration_cast<std::chrono::seconds>(bound).count() << " s (" << n << " polls)";
      break;
    }
    ++n;
    s = op();
  }
  if (polls) *polls = n;
  return s;
}

// All pending errors of a middleware object (connection or cursor), oldest
// first, one "native state message" line each.
template <typename Obj>
std::string QNTestSqnErrors(Obj* o) {
  std::string all;
  QNString message, state;
  int32_t native = 0;
  while (o && o->GetError(message, state, native).IsSuccess())
    all += std::to_string(native) + " " + state.str() + " " + message.str() + "\n";
  return all;
}
