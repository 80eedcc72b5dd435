// qnhost windows as a user runs it, with no display: every sample picture is
// written as a PNG of a real size and named on standard output; wrong
// command lines and a missing folder fail with a message and write nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::ReadFile;
using qnhost_tests::Start;

const fs::path kUniverse = fs::path(QN_SOURCE_ROOT) / "samples" / "retail.json";

HostRun Windows(std::vector<std::string> args) {
  args.insert(args.begin(), {QNHOST_PATH, "windows"});
  Launch launch;
  launch.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  return Start(args, launch);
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

}  // namespace

TEST(QnhostWindows, WritesEverySamplePictureAndNamesIt) {
  const fs::path dir = QNTestTempDir("qnhost-windows");
  const HostRun run = Windows({"--offscreen", dir.string(), "--universe", kUniverse.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<std::string> expected = {"interrupt.png",         "progress.png", "indicator-state.png",
                                             "indicator-rows.png",    "indicator-summary.png",
                                             "pick.png",              "value-editor.png"};
  std::vector<std::string> printed = Lines(run.out);
  ASSERT_EQ(printed.size(), expected.size()) << run.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(fs::path(printed[i]), dir / expected[i]);
    const PngSize size = SizeOfPng(dir / expected[i]);
    // A window, not an icon or an empty grab.
    EXPECT_GE(size.width, 100u);
    EXPECT_GE(size.height, 20u);
  }
}

TEST(QnhostWindows, WithoutAUniverseThePickerIsLeftOut) {
  const fs::path dir = QNTestTempDir("qnhost-windows-nopick");
  const HostRun run = Windows({"--offscreen", dir.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 6u) << run.out;
  EXPECT_FALSE(fs::exists(dir / "pick.png"));
  EXPECT_TRUE(fs::exists(dir / "value-editor.png"));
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
