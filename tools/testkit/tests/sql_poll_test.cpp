// The middleware's polling loop, bounded: it counts the "still running"
// answers, answers the first other status, and fails the test with a
// message when a statement keeps running past the bound.
#include "testkit/sql_poll.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(TestSqlPoll, CountsTheRunningAnswersAndAnswersTheLastStatus) {
  int answers = 0;
  int polls = -1;
  const QNSuccess s = QNTestPoll(
      [&] { return ++answers < 4 ? QNSuccess::Fail(kQNSqnRunning) : QNSuccess::Fail(kQNSqnNoData); }, &polls);
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
  EXPECT_EQ(polls, 3);
}

TEST(TestSqlPoll, AStatementThatKeepsRunningFailsTheTestOnceTheBoundPasses) {
  QNSuccess s = QNSuccess::Ok();
  EXPECT_NONFATAL_FAILURE(
      s = QNTestPoll([] { return QNSuccess::Fail(kQNSqnRunning); }, nullptr, std::chrono::milliseconds(20)),
      "still running");
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnRunning));
}
