// qnhost pick as a user runs it: the picker answered by a UI script prints
// the items chosen (class\name, a tab, the id) in tree order; a cancelled
// picker, a script that does not fit it, no display and wrong command lines
// fail with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_process.h"
#include "testkit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

const fs::path kUniverse = fs::path(QN_SOURCE_ROOT) / "samples" / "retail.json";
// The picker's tree control (tools/qnhost/src/pick_dialog.h).
constexpr int kTree = 7102;

// No display, so only a script or --offscreen can answer the picker.
Launch Headless() {
  Launch launch;
  launch.environment = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  return launch;
}

HostRun Pick(std::vector<std::string> args) {
  args.insert(args.begin(), {QNHOST_PATH, "pick"});
  return Start(args, Headless());
}

// A script of one dialog with the given steps (JSON text of the step list).
fs::path Script(const std::string& name, const std::string& steps) {
  const fs::path dir = QNTestTempDir("qnhost-pick-" + name);
  const fs::path path = dir / "script.json";
  WriteFile(path, R"({"expect": [{"kind": "dialog", "contains": "retail", "steps": [)" + steps + "]}]}");
  return path;
}

// Selects the node alone, as a click does (-1: none).
std::string Select(int node) {
  return R"({"select": )" + std::to_string(kTree) + R"(, "index": )" + std::to_string(node) + "}";
}

// Adds the node to the selection, as a Ctrl+click does.
std::string Add(int node) {
  return R"({"notify": )" + std::to_string(kTree) + R"(, "code": 1302, "detail": )" + std::to_string(node) + "}";
}

TEST(QnhostPick, AScriptedPickPrintsTheChosenItemsInTreeOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string steps;
    std::string out;
  } cases[] = {
      // Nodes of the objects tree: 0 Time, 1 Year, ..., 7 Customers, 8 Customer.
      {.name = "objects",
       .options = {},
       .steps = Select(8) + ", " + Add(1) + R"(, {"click": 1})",
       .out = "Time\\Year\t101\nCustomers\\Customer\t201\n"},
      // Enter on the tree takes the selection as OK does.
      {.name = "enter",
       .options = {},
       .steps = Select(2) + R"(, {"activate": )" + std::to_string(kTree) + "}",
       .out = "Time\\Quarter\t102\n"},
      // -1 clears what was selected before.
      {.name = "cleared",
       .options = {},
       .steps = Select(1) + ", " + Select(-1) + ", " + Select(3) + R"(, {"click": 1})",
       .out = "Time\\Month\t103\n"},
      // The conditions tree: 0 Time, 1 Year 2024, 2 Customers, 3 Customers Without Orders.
      {.name = "conditions",
       .options = {"--conditions"},
       .steps = Select(3) + R"(, {"click": 1})",
       .out = "Customers\\Customers Without Orders\t1103\n"},
      {.name = "nothing selected",
       .options = {},
       .steps = Select(-1) + R"(, {"click": 1})",
       .out = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {kUniverse.string(), "--script", Script(c.name, c.steps).string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const HostRun run = Pick(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(QnhostPick, ACancelledOrUnansweredPickerFails) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {.name = "cancelled",
       .args = {kUniverse.string(), "--script", Script("cancel", Select(1) + R"(, {"click": 2})").string()},
       .code = 1, .err = "cancelled, nothing chosen"},
      {.name = "left open",
       .args = {kUniverse.string(), "--script", Script("open", Select(1)).string()},
       .code = 1, .err = "the script does not fit the picker"},
      {.name = "a missing control",
       .args = {kUniverse.string(), "--script", Script("missing", R"({"click": 4242})").string()},
       .code = 1, .err = "control 4242"},
      {.name = "not a script",
       .args = {kUniverse.string(), "--script", Script("bad", R"({"press": 1})").string()},
       .code = 1, .err = "qnhost pick: "},
      {.name = "no script file",
       .args = {kUniverse.string(), "--script", "/nonexistent/script.json"},
       .code = 1, .err = "/nonexistent/script.json"},
      {.name = "no display", .args = {kUniverse.string()}, .code = 1, .err = "qnhost pick: "},
      {.name = "no universe", .args = {"/nonexistent/u.json", "--script", "x"}, .code = 1, .err = "qnhost pick: "},
      {.name = "no operand", .args = {"--conditions"}, .code = 2, .err = "usage: qnhost pick"},
      {.name = "an unknown option", .args = {kUniverse.string(), "--colour"}, .code = 2, .err = "--colour"},
      {.name = "an empty script name", .args = {kUniverse.string(), "--script="}, .code = 2, .err = "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun run = Pick(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

#ifdef QN_PICK_HAS_WINDOWS
TEST(QnhostPick, OffscreenThePickerIsDrawnIntoAPictureAndTakesTheScriptAsClicks) {
  const fs::path folder = QNTestTempDir("qnhost-pick-offscreen");
  // Drawn only: nothing chosen, the picture written.
  HostRun run = Pick({kUniverse.string(), "--offscreen", folder.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string png = qnhost_tests::ReadFile(folder / "pick.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");

  // Clicks on two nodes, the second with Ctrl, then on OK.
  run = Pick({kUniverse.string(), "--offscreen", folder.string(), "--script",
              Script("offscreen", Select(8) + ", " + Add(2) + R"(, {"click": 1})").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "Time\\Quarter\t102\nCustomers\\Customer\t201\n");
  // Enter on the tree in the conditions mode.
  run = Pick({kUniverse.string(), "--conditions", "--offscreen", folder.string(), "--script",
              Script("offscreen-enter", Select(1) + R"(, {"activate": )" + std::to_string(kTree) + "}").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "Time\\Year 2024\t1102\n");

  // A script that leaves the picker open, and a folder that is not there.
  run = Pick({kUniverse.string(), "--offscreen", folder.string(), "--script", Script("offscreen-open", Select(8)).string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("still open"), std::string::npos) << run.err;
  run = Pick({kUniverse.string(), "--offscreen", (folder / "missing").string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no folder"), std::string::npos) << run.err;
}

// Every step of the script format is played on the window, or the command
// fails naming the control and why the picker cannot take it.
TEST(QnhostPick, OffscreenEveryKindOfStepIsPlayedOrRefusedByName) {
  const fs::path folder = QNTestTempDir("qnhost-pick-offscreen-steps");
  const std::string tree = std::to_string(kTree);
  struct Case {
    const char* name;
    std::string steps;
    int code;
    const char* out;
    const char* err;
  } cases[] = {
      // A double click on the current node selects it; OK takes it.
      {.name = "double click", .steps = Select(2) + R"(, {"double_click": )" + tree + R"(}, {"click": 1})",
       .code = 0, .out = "Time\\Quarter\t102\n", .err = ""},
      // Added to the selection as a Ctrl+click adds it.
      {.name = "extended select",
       .steps = Select(8) + R"(, {"select": )" + tree + R"(, "index": 1, "extend": true}, {"click": 1})", .code = 0,
       .out = "Time\\Year\t101\nCustomers\\Customer\t201\n", .err = ""},
      // A drop onto the tree the drag came from is refused with no event.
      {.name = "drop onto its own tree",
       .steps = Select(2) + R"(, {"drop": )" + tree + R"(, "from": )" + tree + R"(}, {"click": 1})", .code = 0,
       .out = "Time\\Quarter\t102\n", .err = ""},
      {.name = "toggle mark", .steps = R"({"toggle_mark": )" + tree + R"(, "node": 1}, {"click": 1})", .code = 1,
       .out = "", .err = "control 7102 is a tree without check marks"},
      {.name = "drop from a button", .steps = R"({"drop": )" + tree + R"(, "from": 1}, {"click": 1})", .code = 1,
       .out = "", .err = "control 7102 takes no drop from control 1: both must be trees"},
      {.name = "set check on a button", .steps = R"({"set_check": 1, "check": 1})", .code = 1, .out = "",
       .err = "control 1 is no check box or radio button"},
      {.name = "spin a tree", .steps = R"({"spin": )" + tree + R"(, "clicks": 2})", .code = 1, .out = "",
       .err = "control 7102 is no number field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostRun run = Pick({kUniverse.string(), "--offscreen", folder.string(), "--script",
                              Script(std::string("steps-") + std::to_string(&c - cases), c.steps).string()});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}
#endif

}  // namespace
