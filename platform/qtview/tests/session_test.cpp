// The session: one application per process, the backend installed while it lives.
#include "qtview/session.h"

#include <gtest/gtest.h>

namespace {

// These tests make the process's session themselves; a test of the kit run
// before them in the same process keeps its own (ctest runs each alone).
#define SKIP_WHEN_A_SESSION_LIVES()                                             \
  if (QNQtSession::Current() != nullptr) GTEST_SKIP() << "a session of this process lives already"

}  // namespace

TEST(QtSession, OffscreenSessionIsReadyAndTheOnlyOne) {
  SKIP_WHEN_A_SESSION_LIVES();
  QNQtSession session(QNQtPlatform::Offscreen);
  ASSERT_TRUE(session.IsReady());
  EXPECT_EQ(QNQtSession::Current(), &session);

  QNQtSession second(QNQtPlatform::Offscreen);
  EXPECT_FALSE(second.IsReady());
  EXPECT_EQ(QNQtSession::Current(), &session);
}

TEST(QtSession, CurrentIsClearedWhenTheSessionEnds) {
  SKIP_WHEN_A_SESSION_LIVES();
  {
    QNQtSession session(QNQtPlatform::Offscreen);
    ASSERT_TRUE(session.IsReady());
  }
  EXPECT_EQ(QNQtSession::Current(), nullptr);
}
