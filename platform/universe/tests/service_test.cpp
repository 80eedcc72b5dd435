// The "UNIVERS" service: get by name and by container, release, presence,
// and refusal of names and containers that are not plain universe files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "switchboard/switchboard.h"
#include "universe_json/service.h"
#include "universe/universe_message.h"

namespace fs = std::filesystem;

namespace {

// Sends requests through the switchboard to the universe service, which SetUp registers over a
// temporary folder. Get stamps a request code on a message and sends it, while release and
// presence messages are sent directly. Results are checked in three places: the returned success,
// the message itself, and the repository's open count. The switchboard is shared by the whole
// process, so each test must leave the service unregistered for the next one.
class UniversService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("qn_univers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    fs::copy_file(FixturePath("sales.json"), dir / "sales.json");
    // This file really exists, so refusing "sub/other" is about where it lies, not about a missing
    // file.
    fs::copy_file(FixturePath("sales.json"), dir / "sub" / "other.json");
    repo = std::make_unique<QNFileUniverseRepository>(dir.string());
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(QNRegisterUniverseService(*repo).IsSuccess());
  }
  void TearDown() override {
    // Unregister first: the switchboard hands out this repository's address until then, so it must
    // not be destroyed earlier.
    QNUnregisterUniverseService();
    repo.reset();
    fs::remove_all(dir);
  }
  QNSuccess Get(QNUniverseMessage& m, int32_t code) {
    m.SetCode(code);
    return QNSwitchboard::Instance().Send(m);
  }
  fs::path dir;
  std::unique_ptr<QNFileUniverseRepository> repo;
  QNBusClient client;
};

TEST_F(UniversService, GetsAndReleasesByName) {
  QNUniverseMessage get(&client);
  get.SetUniverseName("sales");
  ASSERT_TRUE(Get(get, kQNRequestGet).IsSuccess());
  QNUniverse* u = get.GetUniverse();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetOptions()->GetUniverseName(), "sales");
  EXPECT_EQ(u->GetSender(), &client);
  EXPECT_EQ(repo->OpenCount(), 1);
  EXPECT_EQ(QNSwitchboard::Instance().GetUniverseRepository(), repo.get());

  QNUniverseMessage release(&client);
  release.SetRelease(u);
  EXPECT_TRUE(QNSwitchboard::Instance().Send(release).IsSuccess());
  EXPECT_EQ(release.GetObject(), nullptr);
  EXPECT_EQ(repo->OpenCount(), 0);
  // The pointer is set again because the successful release cleared it from the message.
  release.SetRelease(u);  // twice: the service no longer holds it
  EXPECT_EQ(QNSwitchboard::Instance().Send(release).Code(), kQNUniverseNotOpened);
}

TEST_F(UniversService, RequestsThatCannotBeServed) {
  // The ".." path resolves to sales.json directly in the folder and is served; the sub-folder and
  // fixture paths name existing files but are refused.
  struct Case {
    const char* what;
    int32_t code;
    std::string name;
    std::string container;
    uint16_t failure;  // 0: success
  } cases[] = {
      {"by container", kQNRequestGetWithArgument, "", (dir / "sales.json").string(), 0},
      {"container through ..", kQNRequestGetWithArgument, "", (dir / "sub" / ".." / "sales.json").string(), 0},
      {"container in a sub-folder", kQNRequestGetWithArgument, "", (dir / "sub" / "other.json").string(),
       kQNUniverseBadName},
      {"container elsewhere", kQNRequestGetWithArgument, "", FixturePath("sales.json"), kQNUniverseBadName},
      {"name with a separator", kQNRequestGet, "sub/other", "", kQNUniverseBadName},
      {"name climbing out", kQNRequestGet, "../sales", "", kQNUniverseBadName},
      {"unknown name", kQNRequestGet, "nothing", "", kQNUniverseNotFound},
      {"empty name", kQNRequestGet, "", "", kQNUniverseBadName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNUniverseMessage m(&client);
    m.SetUniverseName(c.name);
    m.SetContainer(c.container);
    QNSuccess s = Get(m, c.code);
    if (c.failure == 0) {
      // ASSERT leaves the whole test, so later cases do not run after a failure here.
      ASSERT_TRUE(s.IsSuccess());
      ASSERT_NE(m.GetUniverse(), nullptr);
      QNUniverseMessage release(&client);
      release.SetRelease(m.GetUniverse());
      EXPECT_TRUE(QNSwitchboard::Instance().Send(release).IsSuccess());
    } else {
      EXPECT_EQ(s.Code(), c.failure);
      EXPECT_EQ(m.GetUniverse(), nullptr);
    }
  }
  // Served cases released their universe and refused ones must not have opened any, so nothing
  // stays open.
  EXPECT_EQ(repo->OpenCount(), 0);
}

TEST_F(UniversService, PresenceAndSecondRegistration) {
  QNUniverseMessage present(&client);
  present.SetIsPresent();
  EXPECT_TRUE(QNSwitchboard::Instance().Send(present).IsSuccess());
  // Even a repository over the same folder is refused. It dies at the end of this body, before
  // TearDown, so the switchboard must keep pointing to the first.
  QNFileUniverseRepository other(dir.string());
  EXPECT_EQ(QNRegisterUniverseService(other).Code(), kQNBusDuplicate);
  EXPECT_EQ(QNSwitchboard::Instance().GetUniverseRepository(), repo.get());
}

}  // namespace
