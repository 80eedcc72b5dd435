// The universe repository over a folder: plain names only, open, describe,
// access check, refresh and release, and the checking connection of every
// universe it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "universe_json/builder.h"
#include "universe_json/file_repository.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new object of this class for each test, so each one starts with the same two
// files: a good copy of the fixture and a broken one. Tests may overwrite or add files without
// touching the fixture itself.
class UniverseRepository : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    dir = fs::temp_directory_path() / ("qn_universe_repo_" + std::to_string(::getpid()));
    // Clears what a run that ended before TearDown may have left. It also matters for the copy
    // below, since copy_file fails when its target exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(FixturePath("sales.json"), dir / "sales.json");
    // The closing brace is left out, so the file exists but does not parse.
    Write("broken.json", "{\"format\": \"qn-universe\"");
  }
  // TearDown also runs after a failed ASSERT, so the folder goes away in that case too.
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a repository call on the next line reads the full text. Opening it truncates, so a
    // second Write under the same name replaces the content.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  fs::path dir;
};

// Single dots and spaces within a name are fine, but a leading dot, two dots in a row, slashes of
// either kind, control characters and a length of 129 are not. The explicit length 5 is needed for
// the NUL case: without it the string would end at "nul" and be an ordinary name.
TEST(UniverseNames, OnlyPlainNamesBecomeFileNames) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {{"sales", true},        {"Sales 2024", true},  {"efashion-v2.1", true}, {"", false},
               {"../etc/passwd", false}, {"a/b", false},      {"a\\b", false},         {"..", false},
               {"x..y", false},        {".hidden", false},    {"tab\tname", false},    {std::string("nul\0x", 5), false},
               {std::string(129, 'a'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QNIsPlainUniverseName(c.name), c.plain);
  }
}

// Constructing a repository on a folder that does not exist raises no error; that shows only when
// Initialise is called.
TEST_F(UniverseRepository, InitialiseNeedsTheFolder) {
  QNFileUniverseRepository missing((dir / "nope").string());
  EXPECT_FALSE(missing.IsInitialised());
  EXPECT_TRUE(missing.Initialise(nullptr).IsFailure());
  QNFileUniverseRepository repo(dir.string());
  EXPECT_TRUE(repo.Initialise(nullptr).IsSuccess());
  EXPECT_TRUE(repo.IsInitialised());
}

// Being there is not enough for access: broken.json exists but is refused because it cannot be
// loaded.
TEST_F(UniverseRepository, CheckAccessRefusesWhatCannotBeUsed) {
  QNFileUniverseRepository repo(dir.string());
  struct Case {
    const char* reference;
    int32_t answer;
  } cases[] = {{"sales", kQNUniverseAccessGranted},
               {"broken", kQNUniverseAccessRefused},
               {"missing", kQNUniverseAccessRefused},
               {"../sales", kQNUniverseAccessRefused},
               {"", kQNUniverseAccessRefused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(repo.CheckAccess(c.reference), c.answer);
  }
}

// References are names without the .json ending, which the repository adds. A malformed name and
// an absent file get separate codes.
TEST_F(UniverseRepository, DescribeOpenAndRelease) {
  QNFileUniverseRepository repo(dir.string());
  QNUniverseDescriptor d;
  ASSERT_TRUE(repo.Describe("sales", d).IsSuccess()) << repo.GetLastError().str();
  EXPECT_EQ(d.name, "sales");
  EXPECT_EQ(d.displayName, "Sales analysis");
  EXPECT_EQ(d.description, "Orders and returns");
  EXPECT_EQ(d.fileName, (dir / "sales.json").string());
  EXPECT_GT(d.stamp, 0);
  EXPECT_EQ(repo.Describe("a/b", d).Code(), kQNUniverseBadName);
  EXPECT_EQ(repo.Describe("missing", d).Code(), kQNUniverseNotFound);

  int requester = 0;
  // Only the address counts, since the test just compares it with what GetSender returns; there is
  // no QNObject behind it.
  QNObject* sender = reinterpret_cast<QNObject*>(&requester);
  QNUniverse* u = repo.Open("sales", sender);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetSender(), sender);
  EXPECT_EQ(repo.OpenCount(), 1);
  EXPECT_EQ(repo.Open("broken", nullptr), nullptr);
  EXPECT_NE(repo.GetLastError().Find("not valid JSON"), QNString::npos) << repo.GetLastError().str();
  EXPECT_TRUE(repo.Release(u).IsSuccess());
  // The count drops from 1 to 0 with a single release, so the failed open of "broken" left no
  // entry behind.
  EXPECT_EQ(repo.OpenCount(), 0);
  EXPECT_EQ(repo.Release(u).Code(), kQNUniverseNotOpened);
}

// The builder keeps its state between the two writes, so the second file is the first one without
// object 101, and any other difference after Refresh would come from the repository.
TEST_F(UniverseRepository, RefreshReadsTheFileAgainAndKeepsTheOldOnFailure) {
  QNUniverseBuilder b("shop");
  b.Table(1, "T").Class(10, "C").Object({.id = 100, .name = "A", .classId = 10, .select = "@T(T).A"})
      .Object({.id = 101, .name = "B", .classId = 10, .select = "@T(T).B"});
  Write("shop.json", b.ToJson().str());
  QNFileUniverseRepository repo(dir.string());
  QNUniverse* u = repo.Open("shop", nullptr);
  ASSERT_NE(u, nullptr);
  // Fetched before the refresh, so the test can read it once 101 is gone from the dictionary.
  QNUniverseItem* b101 = u->GetDictionary()->GetObject(101);
  ASSERT_NE(b101, nullptr);

  ASSERT_TRUE(b.RemoveItem(101));
  Write("shop.json", b.ToJson().str());
  ASSERT_TRUE(repo.Refresh(u).IsSuccess()) << repo.GetLastError().str();
  EXPECT_EQ(u->GetDictionary()->GetObject(101), nullptr);
  EXPECT_EQ(b101->GetName(1), "B");  // handed out before: still alive

  Write("shop.json", "not json");
  EXPECT_TRUE(repo.Refresh(u).IsFailure());
  // Object 100 is still found, so the unreadable file did not empty the open universe.
  EXPECT_NE(u->GetDictionary()->GetObject(100), nullptr);
  EXPECT_EQ(repo.Refresh(nullptr).Code(), kQNUniverseNotOpened);
  EXPECT_TRUE(repo.Release(u).IsSuccess());
}

// The options given to the constructor apply to Open, which takes no options of its own.
TEST_F(UniverseRepository, ProfileFromTheOptions) {
  QNUniverseLoadOptions options;
  options.profile = "postgresql";
  QNFileUniverseRepository repo(dir.string(), options);
  QNUniverse* u = repo.Open("sales", nullptr);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->GetParameters()->IsGroupByPosition());
  EXPECT_TRUE(repo.Release(u).IsSuccess());
}

// A checking connection that counts the living ones.
class CountedCheck final : public QNUniverseCheckConnection {
 public:
  // The counter belongs to the test and is held by reference, so it must outlive every connection.
  explicit CountedCheck(int& alive) : alive_(alive) { ++alive_; }
  ~CountedCheck() override { --alive_; }
  QNSuccess Reset() override { return QNSuccess::Ok(); }
  QNSuccess Prepare(std::string_view) override { return QNSuccess::Ok(); }
  QNSuccess Execute() override { return QNSuccess::Ok(); }
  [[nodiscard]] int32_t GetColumnCount() const override { return 0; }
  [[nodiscard]] QNString GetErrorText() const override { return {}; }

 private:
  int& alive_;
};

// The maker is called once for each Open and is handed the new universe, which then owns the
// connection.
TEST_F(UniverseRepository, EveryOpenedUniverseGetsACheckingConnectionOfTheMaker) {
  // Declared outside the block because the repository's end still counts down through it.
  int alive = 0;
  std::vector<const QNUniverse*> madeFor;
  {
    QNFileUniverseRepository repo(dir.string());
    QNUniverse* before = repo.Open("sales", nullptr);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetCheckConnection(), nullptr);
    repo.SetCheckConnectionMaker([&](const QNUniverse& u) -> std::unique_ptr<QNUniverseCheckConnection> {
      madeFor.push_back(&u);
      return std::make_unique<CountedCheck>(alive);
    });
    QNUniverse* a = repo.Open("sales", nullptr);
    QNUniverse* b = repo.Open("sales", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Comparing the whole list shows that the maker ran once each for a and b, in that order, and
    // not for `before`, which was opened earlier.
    EXPECT_EQ(madeFor, (std::vector<const QNUniverse*>{a, b}));
    EXPECT_NE(a->GetCheckConnection(), nullptr);
    EXPECT_NE(a->GetCheckConnection(), b->GetCheckConnection());
    EXPECT_EQ(alive, 2);
    EXPECT_TRUE(repo.Release(a).IsSuccess());
    // Releasing a destroys its connection at once, so 2 becomes 1; the one left belongs to b and
    // goes when the block ends.
    EXPECT_EQ(alive, 1);
    // A maker that gives none leaves the universe without one.
    repo.SetCheckConnectionMaker([](const QNUniverse&) { return std::unique_ptr<QNUniverseCheckConnection>(); });
    QNUniverse* c = repo.Open("sales", nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCheckConnection(), nullptr);
  }
  // The repository's end takes the connections of universes still open.
  EXPECT_EQ(alive, 0);
}

}  // namespace
