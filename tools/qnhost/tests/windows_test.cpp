// qnhost windows as a user runs it, with no display: every sample picture is
// written as a PNG of a real size that is not blank (most of it one colour)
// and named on standard output; wrong command lines, a missing folder and a
// universe the panel's sample query does not fit fail with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::ReadFile;
using qnhost_tests::Start;

const fs::path kUniverse = fs::path(QN_SOURCE_ROOT) / "samples" / "retail.json";

// retailDatabase: the sample universe's SQLite database (QN_RETAIL_CONNECT).
HostRun Windows(std::vector<std::string> args, const std::string& retailDatabase = "/nonexistent/retail.sqlite") {
  args.insert(args.begin(), {QNHOST_PATH, "windows"});
  Launch launch;
  launch.environment = {
      {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QN_RETAIL_CONNECT", retailDatabase}};
  return Start(args, launch);
}

// The sample database, written by qnhost samples.
fs::path RetailDatabase(const fs::path& dir) {
  const fs::path file = dir / "retail.sqlite";
  const HostRun run = Start({QNHOST_PATH, "samples", "--force", "--sqlite", file.string()}, Launch{});
  EXPECT_EQ(run.code, 0) << run.err;
  return file;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The width and height of a PNG file from its header; 0 x 0 when the file
// is no PNG.
struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

PngSize SizeOfPng(const fs::path& path) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  static constexpr size_t kSignatureSize = sizeof(kSignature) - 1;
  static constexpr size_t kWidthAt = 16;  // after the signature, the IHDR length and type
  const std::string bytes = ReadFile(path);
  if (bytes.size() < kWidthAt + 8 || bytes.compare(0, kSignatureSize, kSignature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0)
    return {};
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(kWidthAt), be32(kWidthAt + 4)};
}

void ExpectWindowPictures(const fs::path& dir, const std::vector<std::string>& expected, const std::string& out) {
  std::vector<std::string> printed = Lines(out);
  ASSERT_EQ(printed.size(), expected.size()) << out;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(fs::path(printed[i]), dir / expected[i]);
    const PngSize size = SizeOfPng(dir / expected[i]);
    // A window, not an icon or an empty grab.
    EXPECT_GE(size.width, 100u);
    EXPECT_GE(size.height, 20u);
    EXPECT_TRUE(QNJudgePictureFile((dir / expected[i]).string()).hasContent);
  }
}

// Without a universe: the fetch dialogs, the indicators, the value editor
// and the panel dialogs that need no universe.
const std::vector<std::string> kWithoutUniverse = {
    "interrupt.png",         "progress.png",     "indicator-state.png", "indicator-rows.png",
    "indicator-summary.png", "value-editor.png", "options.png",         "choice-list.png"};

}  // namespace

// With the sample universe and its database, every window of the list.
const std::vector<std::string> kWithUniverse = {
    "interrupt.png",    "progress.png",    "indicator-state.png", "indicator-rows.png", "indicator-summary.png",
    "pick.png",         "value-editor.png", "options.png",        "choice-list.png",    "value-select.png",
    "sql.png",          "sort.png",        "scope.png",           "wizard.png",         "lov.png"};

TEST(QnhostWindows, WritesEverySamplePictureAndNamesIt) {
  const fs::path dir = QNTestTempDir("qnhost-windows");
  const fs::path pictures = dir / "pictures";
  fs::create_directory(pictures);
  const HostRun run =
      Windows({"--offscreen", pictures.string(), "--universe", kUniverse.string()}, RetailDatabase(dir).string());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
  ExpectWindowPictures(pictures, kWithUniverse, run.out);
}

// A universe whose database gives no values: the list of values is left out
// with a note, the rest is drawn.
TEST(QnhostWindows, WithoutTheUniversesDatabaseTheListOfValuesIsLeftOutWithANote) {
  const fs::path dir = QNTestTempDir("qnhost-windows-nodb");
  const HostRun run = Windows({"--offscreen", dir.string(), "--universe", kUniverse.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("qnhost windows: lov.png left out: no values from the universe's database"),
            std::string::npos)
      << run.err;
  std::vector<std::string> expected = kWithUniverse;
  expected.pop_back();
  ExpectWindowPictures(dir, expected, run.out);
  EXPECT_FALSE(fs::exists(dir / "lov.png"));
}

TEST(QnhostWindows, WithoutAUniverseThePickerAndTheQueryDialogsAreLeftOut) {
  const fs::path dir = QNTestTempDir("qnhost-windows-nopick");
  const HostRun run = Windows({"--offscreen", dir.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  ExpectWindowPictures(dir, kWithoutUniverse, run.out);
  for (const char* left : {"pick.png", "sql.png", "wizard.png"}) EXPECT_FALSE(fs::exists(dir / left)) << left;
}

// A universe without the sample's classes: the pictures that need none are
// written, then the command fails naming the query that does not fit.
TEST(QnhostWindows, AUniverseTheSampleQueryDoesNotFitFails) {
  const fs::path dir = QNTestTempDir("qnhost-windows-other-universe");
  const fs::path universe = dir / "other.json";
  qnhost_tests::WriteFile(universe,
                          R"({"format": "qn-universe", "version": 1, "name": "other", "tables": [{"id": 1, "name": "A"}],)"
                          R"( "classes": [{"id": 1, "name": "C"}],)"
                          R"( "objects": [{"id": 2, "name": "O", "class": 1, "select": "@T(A).X"}]})");
  const fs::path pictures = dir / "pictures";
  fs::create_directory(pictures);
  const HostRun run = Windows({"--offscreen", pictures.string(), "--universe", universe.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("qnhost windows: the panel's sample query (revenue by country) does not fit the universe"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(pictures / "options.png"));
  EXPECT_FALSE(fs::exists(pictures / "sql.png"));
}

TEST(QnhostWindows, WrongCommandLinesAndFoldersFailWithAMessage) {
  const fs::path dir = QNTestTempDir("qnhost-windows-fail");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"no folder given", {}, 2, "give --offscreen DIR"},
      {"an operand", {"--offscreen", dir.string(), "extra"}, 2, "usage: qnhost windows"},
      {"an empty universe", {"--offscreen", dir.string(), "--universe", ""}, 2, "usage: qnhost windows"},
      {"a missing folder", {"--offscreen", (dir / "missing").string()}, 1, "no folder"},
      {"a missing universe", {"--offscreen", dir.string(), "--universe", (dir / "none.json").string()}, 1,
       "qnhost windows:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun run = Windows(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir));
  }
}
