// The session: one application per process, the backend installed while it lives.
#include "qtview/session.h"

#include <gtest/gtest.h>

TEST(QtSession, OffscreenSessionIsReadyAndTheOnlyOne) {
  QNQtSession session(QNQtPlatform::Offscreen);
  ASSERT_TRUE(session.IsReady());
  EXPECT_EQ(QNQtSession::Current(), &session);

  QNQtSession second(QNQtPlatform::Offscreen);
  EXPECT_FALSE(second.IsReady());
  EXPECT_EQ(QNQtSession::Current(), &session);
}

TEST(QtSession, CurrentIsClearedWhenTheSessionEnds) {
  {
    QNQtSession session(QNQtPlatform::Offscreen);
    ASSERT_TRUE(session.IsReady());
  }
  EXPECT_EQ(QNQtSession::Current(), nullptr);
}
