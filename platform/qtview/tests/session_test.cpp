// The session: one application per process, the backend installed while it lives.
#include "qtview/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

TEST(QtSession, ADesktopSessionWithoutADisplayIsNotReady) {
  SKIP_WHEN_A_SESSION_LIVES();
  // The variables a desktop session looks at, put back afterwards.
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    unsetenv(name);
  }
  EXPECT_FALSE(QNQtSession::HasDisplay());
  {
    QNQtSession session(QNQtPlatform::Desktop);
    EXPECT_FALSE(session.IsReady());
    EXPECT_EQ(QNQtSession::Current(), nullptr);
    EXPECT_EQ(session.Backend(), nullptr);
  }
  for (size_t i = 0; i < saved.size(); ++i)
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
}
