// The in-memory login of the RDBMS data access: handed to the middleware
// when it connects (PostgreSQL, with a connect string that carries no
// credentials), refused when it could not be told apart, absent from the
// "RDBLINK" stream, and overwritten when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "access_fixture.h"
#include "login.h"
#include "testkit/postgres.h"

namespace {

// The test server's connect string without its credentials.
std::string ConnectWithoutLogin() {
  std::string s;
  for (const auto& [key, value] : QNTestPgParameters())
    if (key != "user" && key != "password") s += key + "='" + value + "' ";
  return s;
}

// Keeps the middleware's environment login out of a test, and puts it back.
class NoEnvironmentLogin {
 public:
  NoEnvironmentLogin() {
    for (size_t i = 0; i < 2; ++i) {
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
      unsetenv(kNames[i]);
    }
  }
  ~NoEnvironmentLogin() {
    for (size_t i = 0; i < 2; ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
    }
  }

 private:
  static constexpr const char* kNames[2] = {"QN_SQN_USER", "QN_SQN_PASSWORD"};
  std::optional<std::string> saved_[2];
};

std::vector<uint8_t> StreamBytes(QNStorage& storage, const std::string& name) {
  std::shared_ptr<QNStream> stream;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(storage.OpenStream(name, stream).IsSuccess()) << name;
  if (stream) {
    EXPECT_TRUE(stream->ReadAll(bytes).IsSuccess());
  }
  return bytes;
}

bool Holds(const std::vector<uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class RdbLoginTest : public RdbAccessTest {};

TEST_F(RdbLoginTest, TheLoginInMemoryConnectsWhereTheConnectStringHasNone) {
  QN_REQUIRE_PG(pg);
  NoEnvironmentLogin noEnvironment;
  Make("PostgreSQL", ConnectWithoutLogin(), "SELECT 41 + 1 AS ANSWER");

  ASSERT_TRUE(access->SetLogin(pg.user, "qn-wrong-password").IsSuccess());
  EXPECT_TRUE(access->Execute(10, 0).IsFailure());
  QNString message;
  (void)access->GetRDBMSMessage(message);
  EXPECT_EQ(message.Find("qn-wrong-password"), QNString::npos) << "a password reached a message";

  ASSERT_TRUE(access->SetLogin(pg.user, pg.password).IsSuccess());
  ASSERT_TRUE(access->Execute(10, 0).IsSuccess());
  EXPECT_EQ(Rows("DA#1"), (std::vector<std::vector<std::string>>{{"42"}}));

  // Cleared, the login is gone for the next connection too.
  access->ClearLogin();
  EXPECT_FALSE(access->HasLogin());
  EXPECT_TRUE(access->Execute(10, 0).IsFailure());
}

TEST_F(RdbLoginTest, TheStoredDataAccessHoldsNoTraceOfTheLogin) {
  const std::string user = "qn_login_user_7f3a";
  const std::string password = "qn-secret-9c41e2";
  Make("PostgreSQL", "host=localhost dbname=qn_test", "SELECT 1");
  access->SetFirstText("first text in the clear");
  auto saveInto = [&](const char* name) {
    std::shared_ptr<QNStorage> dac;
    EXPECT_TRUE(document->Root()->OpenOrCreateStorage(name, dac).IsSuccess());
    EXPECT_TRUE(access->Save(dac.get()).IsSuccess());
    return dac;
  };
  const std::vector<uint8_t> without = StreamBytes(*saveInto("DAC1"), "RDBLINK");
  ASSERT_TRUE(access->SetLogin(user, password).IsSuccess());
  std::shared_ptr<QNStorage> dac = saveInto("DAC2");
  const std::vector<uint8_t> with = StreamBytes(*dac, "RDBLINK");

  // The login changes no byte of the stream.
  EXPECT_EQ(with, without);
  EXPECT_TRUE(Holds(with, "first text in the clear"));  // the search finds what is there
  EXPECT_FALSE(Holds(with, user));
  EXPECT_FALSE(Holds(with, password));

  QNSQLDataAccessImpl reloaded(nullptr, nullptr);
  ASSERT_TRUE(reloaded.Load(dac.get()).IsSuccess());
  EXPECT_FALSE(reloaded.HasLogin());
  EXPECT_TRUE(access->HasLogin());  // saving leaves the login in memory
}

TEST_F(RdbLoginTest, ALoginThatCannotBeHandedOnWholeIsRefused) {
  Make("PostgreSQL", "host=localhost", "SELECT 1");
  const struct {
    const char* what;
    std::string user;
    std::string password;
    bool accepted;
    bool kept;
  } cases[] = {
      {"user and password", "qn", "pw/with/slashes", true, true},
      {"user alone", "qn", "", true, true},
      {"no user clears", "", "pw", true, false},
      {"user with a slash", "a/b", "pw", false, false},
      {"user with a zero byte", std::string("a\0b", 3), "pw", false, false},
      {"password with a zero byte", "qn", std::string("p\0w", 3), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(access->SetLogin("previous", "previous").IsSuccess());
    EXPECT_EQ(access->SetLogin(c.user, c.password).IsSuccess(), c.accepted);
    EXPECT_EQ(access->HasLogin(), c.kept);
  }
}

TEST(RdbLoginWipe, EveryByteUpToTheCapacityIsOverwritten) {
  std::string secret = "a longer secret that the heap must hold";
  secret = "short";  // the longer text's tail stays in the buffer
  const char* buffer = secret.data();
  const size_t capacity = secret.capacity();
  rdblink::WipeText(secret);
  EXPECT_TRUE(secret.empty());
  ASSERT_EQ(secret.data(), buffer) << "the buffer was given back before it was wiped";
  EXPECT_TRUE(std::all_of(buffer, buffer + capacity, [](char c) { return c == '\0'; }));
}

}  // namespace
