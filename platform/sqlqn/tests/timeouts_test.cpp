// The network's time bounds: read from the settings ("Network") and applied
// by the ODBC layer, so that a server that accepts the connection and never
// answers fails the connect with the timeout's state instead of hanging it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "layer.h"
#include "network_settings.h"
#include "settingslib/settings.h"
#include "support.h"
#include "testkit/wait.h"

namespace {

// Points the settings at a fresh folder for the test and back afterwards.
class NetworkSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("QN_CONFIG_DIR")) saved_ = old;
    ASSERT_EQ(setenv("QN_CONFIG_DIR", QNTestTempDir("sqlqn-settings").c_str(), 1), 0);
  }
  void TearDown() override {
    if (saved_) setenv("QN_CONFIG_DIR", saved_->c_str(), 1);
    else unsetenv("QN_CONFIG_DIR");
  }
  static void Clear() {
    QNRegisterySection section = QNPrf_GetRootSection().SubSection(kQNSqnNetworkSection);
    if (section.Exists()) {
      ASSERT_TRUE(section.DeleteSection().IsSuccess());
    }
  }
  static void Set(std::string_view key, std::string_view value) {
    QNRegisterySection section = QNPrf_GetRootSection().SubSection(kQNSqnNetworkSection);
    ASSERT_TRUE(section.SetString(key, value).IsSuccess()) << key;
  }
  static std::string Pending(QNSqnDiagnostics& d) {
    std::string all;
    QNString message, state;
    int32_t native = 0;
    while (d.Pop(message, state, native).IsSuccess()) all += std::string(state.view()) + " " + message.c_str() + "\n";
    return all;
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(NetworkSettings, ValuesAndDefaultsReachTheConnectParameters) {
  struct Case {
    const char* login;    // nullptr: not set
    const char* connect;  // nullptr: not set
    int32_t loginSeconds, connectSeconds;
  };
  const Case cases[] = {
      {nullptr, nullptr, kQNSqnDefaultTimeoutSeconds, kQNSqnDefaultTimeoutSeconds},
      {"2", nullptr, 2, kQNSqnDefaultTimeoutSeconds},
      {nullptr, "40", kQNSqnDefaultTimeoutSeconds, 40},
      {"1", "3600", 1, kQNSqnMaxTimeoutSeconds},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login ? c.login : "-") + " / " + (c.connect ? c.connect : "-"));
    Clear();
    if (c.login) Set(kQNSqnLoginTimeoutKey, c.login);
    if (c.connect) Set(kQNSqnConnectTimeoutKey, c.connect);
    QNSqnTimeouts t;
    t.loginSeconds = t.connectSeconds = -1;
    QNSqnDiagnostics d;
    EXPECT_TRUE(QNSqnReadTimeouts(t, d).IsSuccess()) << Pending(d);
    EXPECT_TRUE(d.Empty());
    EXPECT_EQ(t.loginSeconds, c.loginSeconds);
    EXPECT_EQ(t.connectSeconds, c.connectSeconds);
  }
}

TEST_F(NetworkSettings, AValueThatIsNoBoundIsRefusedNamingTheSetting) {
  for (const char* bad : {"0", "-5", "3601", "abc", "2s", "99999999999"}) {
    SCOPED_TRACE(bad);
    Clear();
    Set(kQNSqnConnectTimeoutKey, bad);
    Set(kQNSqnLoginTimeoutKey, "7");
    QNSqnTimeouts t;
    QNSqnDiagnostics d;
    EXPECT_EQ(QNSqnReadTimeouts(t, d), QNSuccess::Fail(kQNSqnError));
    const std::string errors = Pending(d);
    EXPECT_NE(errors.find("HY024 the setting Network\\ConnectTimeout"), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::string("\"") + bad + "\""), std::string::npos) << errors;
    // The good value is still read and the bad one keeps its default.
    EXPECT_EQ(t.loginSeconds, 7);
    EXPECT_EQ(t.connectSeconds, kQNSqnDefaultTimeoutSeconds);
  }
}

// A TCP server on 127.0.0.1 (an ephemeral port) that accepts every
// connection and never sends a byte. Stop closes what it accepted, which
// ends any connect still waiting, so a failed test cannot hang on it.
class SilentServer {
 public:
  SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, kBacklog) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "cannot listen on 127.0.0.1";
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  ~SilentServer() { Stop(); }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> g(lock_);
    for (int fd : accepted_) close(fd);
    accepted_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }
  [[nodiscard]] int Port() const { return port_; }
  [[nodiscard]] size_t Accepted() {
    std::lock_guard<std::mutex> g(lock_);
    return accepted_.size();
  }

 private:
  static constexpr int kBacklog = 8;
  static constexpr int kPollMilliseconds = 50;

  void Accept() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, kPollMilliseconds) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> g(lock_);
      accepted_.push_back(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<int> accepted_;
};

// Generous for a loaded sanitizer build, yet well short of "forever".
constexpr std::chrono::seconds kConnectEndsWithin{30};

struct ConnectResult {
  QNSuccess status;
  std::string errors;
};

// Connects through the ODBC layer with psqlODBC to the silent server, on a
// thread of its own so that the test can bound the wait.
ConnectResult ConnectToSilentServer(SilentServer& server) {
  QNTestOdbcConfigure();
  const std::string connect =
      "Driver=QNPostgreSQL;Server=127.0.0.1;Port=" + std::to_string(server.Port()) + ";Database=none;SSLMode=disable;";
  QNTestSession session;
  std::atomic<bool> done{false};
  ConnectResult result;
  std::thread connecting([&] {
    result.status = session.Open("ODBC", connect, "nobody/nothing");
    done = true;
  });
  EXPECT_TRUE(QNTestWaitUntil("the connect to a server that never answers to end", [&] { return done.load(); },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, kConnectEndsWithin));
  server.Stop();
  connecting.join();
  result.errors = session.ConnectionErrors();
  return result;
}

TEST_F(NetworkSettings, AServerThatNeverAnswersFailsTheConnectWithTheTimeout) {
  struct Case {
    const char* setting;  // nullptr: the default
    int32_t seconds;
  };
  // The default takes its full 15 s: it is the bound most connections run with.
  for (const Case c : {Case{"2", 2}, Case{nullptr, kQNSqnDefaultTimeoutSeconds}}) {
    SCOPED_TRACE(c.seconds);
    Clear();
    if (c.setting) Set(kQNSqnLoginTimeoutKey, c.setting);
    SilentServer server;
    const ConnectResult r = ConnectToSilentServer(server);
    EXPECT_EQ(r.status, QNSuccess::Fail(kQNSqnError));
    // The bound's own message comes first, before the driver's.
    const std::string first = r.errors.substr(0, r.errors.find('\n'));
    EXPECT_EQ(first.rfind("0 HYT00 login timeout expired", 0), 0u) << r.errors;
    EXPECT_NE(first.find("within " + std::to_string(c.seconds) + " s (setting Network\\LoginTimeout)"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find("08001"), std::string::npos) << "the driver's own message follows: " << r.errors;
  }
}

TEST_F(NetworkSettings, ABadBoundRefusesTheConnectBeforeAnythingGoesOut) {
  Set(kQNSqnLoginTimeoutKey, "never");
  SilentServer server;
  const ConnectResult r = ConnectToSilentServer(server);
  EXPECT_EQ(r.status, QNSuccess::Fail(kQNSqnError));
  EXPECT_NE(r.errors.find("HY024 the setting Network\\LoginTimeout"), std::string::npos) << r.errors;
  EXPECT_EQ(server.Accepted(), 0u);
}

TEST_F(NetworkSettings, AServerThatRefusesAtOnceIsNoTimeout) {
  Set(kQNSqnLoginTimeoutKey, "5");
  std::string connect;
  {
    // A port that was just free: nothing listens on it any more.
    SilentServer gone;
    connect = "Driver=QNPostgreSQL;Server=127.0.0.1;Port=" + std::to_string(gone.Port()) + ";Database=none;";
  }
  QNTestOdbcConfigure();
  QNTestSession session;
  EXPECT_EQ(session.Open("ODBC", connect, "nobody/nothing"), QNSuccess::Fail(kQNSqnError));
  const std::string errors = session.ConnectionErrors();
  EXPECT_NE(errors.find("08001"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("HYT00"), std::string::npos) << errors;
}

}  // namespace
