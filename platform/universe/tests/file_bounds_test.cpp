// What the loader agrees to read: regular files only, and no more bytes than
// the settings allow, so that a device, a pipe or a huge file fails at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "settings_dir.h"
#include "settingslib/settings.h"
#include "testkit/temp_dir.h"
#include "testkit/wait.h"
#include "universe_json/file_repository.h"
#include "universe_json/file_universe.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kDefaultLimit = uint64_t{64} << 20;

const std::string kSmallUniverse =
    R"({"format": "qn-universe", "version": 1, "name": "small", "tables": [{"id": 1, "name": "A"}],
        "classes": [{"id": 1, "name": "C"}]})";

struct LoadResult {
  QNSuccess status;
  std::string error;
  bool loaded = false;
};

LoadResult Load(const fs::path& path) {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  LoadResult r{QNFileUniverse::FromFile(path.string(), {}, u, error), error.str()};
  r.loaded = u != nullptr;
  return r;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// The small universe padded with blanks to exactly `size` bytes.
std::string SmallUniverseOfSize(size_t size) {
  std::string text = kSmallUniverse;
  if (text.size() < size) text.append(size - text.size(), ' ');
  return text;
}

// Runs `read` (which reads the named pipe `fifo`) within the test bound. A
// reader that waits for a writer is released by opening one, and the wait
// is reported: a fault shows as a failure, never as a test that hangs.
template <typename Read>
auto ReadBounded(const fs::path& fifo, Read read) {
  auto pending = std::async(std::launch::async, read);
  if (pending.wait_for(kQNTestWaitBound) != std::future_status::ready) {
    ADD_FAILURE() << "the reader waited for a writer on " << fifo;
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  return pending.get();
}

void SetLimit(const char* value) {
  ASSERT_TRUE(QNRegisterySection("Universes").SetString("MaxFileBytes", value).IsSuccess());
}

TEST(UniverseFileBounds, DevicesAndFoldersAreRefusedByType) {
  const fs::path dir = QNTestTempDir("universe-file-kinds");
  const struct {
    const char* what;
    fs::path path;
    const char* kind;
  } cases[] = {
      {"endless device", "/dev/zero", "(a device)"},
      {"empty device", "/dev/null", "(a device)"},
      {"folder", dir, "(a folder)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadResult r = Load(c.path);
    EXPECT_EQ(r.status.Code(), kQNUniverseFileError);
    EXPECT_NE(r.error.find(c.path.string() + " is not a regular file " + c.kind), std::string::npos) << r.error;
    EXPECT_FALSE(r.loaded);
  }
}

TEST(UniverseFileBounds, NamedPipeIsRefusedWithoutWaitingForAWriter) {
  const fs::path fifo = QNTestTempDir("universe-fifo") / "universe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LoadResult r = ReadBounded(fifo, [&] { return Load(fifo); });
  EXPECT_EQ(r.status.Code(), kQNUniverseFileError);
  EXPECT_NE(r.error.find("is not a regular file (a named pipe)"), std::string::npos) << r.error;
}

TEST(UniverseFileBounds, LinkToARegularFileLoads) {
  const fs::path dir = QNTestTempDir("universe-file-link");
  WriteFile(dir / "target.json", kSmallUniverse);
  fs::create_symlink(dir / "target.json", dir / "link.json");
  LoadResult r = Load(dir / "link.json");
  EXPECT_TRUE(r.status.IsSuccess()) << r.error;
  // A link to a device is refused like the device itself.
  fs::create_symlink("/dev/zero", dir / "zero.json");
  EXPECT_EQ(Load(dir / "zero.json").status.Code(), kQNUniverseFileError);
}

TEST(UniverseFileBounds, SizeLimitComesFromTheSettings) {
  TemporarySettingsDir settings("size-limit");
  const fs::path file = QNTestTempDir("universe-size-limit") / "padded.json";
  constexpr size_t kSize = 300;
  WriteFile(file, SmallUniverseOfSize(kSize));

  SetLimit("299");
  LoadResult over = Load(file);
  EXPECT_EQ(over.status.Code(), kQNUniverseFileError);
  EXPECT_NE(over.error.find("holds 300 bytes, more than the limit of 299 bytes"), std::string::npos) << over.error;
  EXPECT_NE(over.error.find("\"Universes\", \"MaxFileBytes\""), std::string::npos) << over.error;
  EXPECT_FALSE(over.loaded);

  SetLimit("300");  // the limit itself is allowed
  LoadResult at = Load(file);
  EXPECT_TRUE(at.status.IsSuccess()) << at.error;
}

TEST(UniverseFileBounds, DefaultLimitHoldsWhenTheSettingIsUnusable) {
  TemporarySettingsDir settings("default-limit");
  const fs::path dir = QNTestTempDir("universe-default-limit");
  // Sparse: refused on its size before a byte of it is read.
  const fs::path huge = dir / "huge.json";
  WriteFile(huge, "");
  fs::resize_file(huge, kDefaultLimit + 1);
  const fs::path atLimit = dir / "at-limit.json";
  WriteFile(atLimit, "");
  fs::resize_file(atLimit, kDefaultLimit);

  const std::string expected = std::to_string(kDefaultLimit + 1) + " bytes, more than the limit of " +
                               std::to_string(kDefaultLimit) + " bytes";
  for (const char* value : {"", "0", "-5", "many", "99999999999"}) {
    SCOPED_TRACE(std::string("setting \"") + value + "\"");
    if (*value) SetLimit(value);
    LoadResult r = Load(huge);
    EXPECT_EQ(r.status.Code(), kQNUniverseFileError);
    EXPECT_NE(r.error.find(expected), std::string::npos) << r.error;
  }
  // A file of exactly the default size is read (and fails only as JSON: it
  // is all NUL bytes).
  EXPECT_EQ(Load(atLimit).status.Code(), kQNUniverseSyntaxError);
}

TEST(UniverseFileBounds, RefreshReadsWithTheSameBounds) {
  TemporarySettingsDir settings("refresh-limit");
  const fs::path dir = QNTestTempDir("universe-refresh-limit");
  WriteFile(dir / "small.json", SmallUniverseOfSize(200));
  SetLimit("250");
  QNFileUniverseRepository repo(dir.string());
  ASSERT_TRUE(repo.Initialise(nullptr).IsSuccess());
  QNUniverse* u = repo.Open("small", nullptr);
  ASSERT_NE(u, nullptr) << repo.GetLastError().str();

  WriteFile(dir / "small.json", SmallUniverseOfSize(400));
  QNSuccess s = repo.Refresh(u);
  EXPECT_EQ(s.Code(), kQNUniverseFileError);
  EXPECT_NE(repo.GetLastError().Find("holds 400 bytes, more than the limit of 250 bytes"), QNString::npos)
      << repo.GetLastError().str();
  EXPECT_EQ(u->GetOptions()->GetUniverseName(), "small");  // unchanged

  const fs::path fifo = dir / "small.json";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadBounded(fifo, [&] { return repo.Refresh(u); }).Code(), kQNUniverseFileError);
  EXPECT_NE(repo.GetLastError().Find("(a named pipe)"), QNString::npos) << repo.GetLastError().str();
}

}  // namespace
