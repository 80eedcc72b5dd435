// qnhost panel as a user runs it: the query panel over a sample query,
// answered by a UI script. An accepted panel prints the SQL of the query
// (the same as qnhost sql for a query left as it was), a run prints the rows
// (those qnhost run fetches), a cancelled one fails; the rights of the
// settings section "Permissions" gate the panel's commands; wrong command
// lines and scripts that do not fit fail with a message. Offscreen, the
// staged pictures are written and not blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "testkit/temp_dir.h"

#ifdef QN_PANEL_HAS_WINDOWS
#include <QImage>

#include "qtview/offscreen.h"
#endif

namespace {

namespace fs = std::filesystem;

using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

const fs::path kUniverse = fs::path(QN_SOURCE_ROOT) / "samples" / "retail.json";
const fs::path kQueries = fs::path(QN_SOURCE_ROOT) / "samples" / "queries";

// The panel's commands (qpan/query_frame.h).
constexpr int kAccept = 41783;
constexpr int kRun = 42116;
constexpr int kCancel = 42117;
constexpr int kNewRequest = 41917;
constexpr int kShowSql = 42174;

std::string Click(int control) { return R"({"click": )" + std::to_string(control) + "}"; }

class QnhostPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir(std::string("qnhost-panel-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "settings");
    database_ = dir_ / "retail.sqlite";
    const HostRun built = Start({QNHOST_PATH, "samples", "--force", "--sqlite", database_.string()}, Launch{});
    ASSERT_EQ(built.code, 0) << built.err;
  }

  // The settings file of the run: its [Permissions] lines ("18=0"...).
  void SetPermissions(const std::vector<std::string>& lines) {
    std::string text = "[Permissions]\n";
    for (const std::string& line : lines) text += line + "\n";
    WriteFile(dir_ / "settings" / "qn.ini", text);
  }

  // A script whose first expectation is the panel with these steps (JSON
  // text of the step list), then the further expectations given.
  fs::path Script(const std::string& steps, const std::string& further = "") {
    const fs::path path = dir_ / ("script-" + std::to_string(++scripts_) + ".json");
    WriteFile(path, R"({"expect": [{"kind": "dialog", "steps": [)" + steps + "]}" +
                        (further.empty() ? "" : ", " + further) + "]}");
    return path;
  }

  HostRun Host(std::vector<std::string> args) const {
    Launch launch;
    launch.environment = {{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"QN_RETAIL_CONNECT", database_.string()},
                          {"QN_UNIVERSE_PROFILE", std::nullopt},
                          {"QN_CONFIG_DIR", (dir_ / "settings").string()}};
    return Start(args, launch);
  }

  HostRun Panel(const std::string& query, std::vector<std::string> more) const {
    std::vector<std::string> args = {QNHOST_PATH, "panel", kUniverse.string(), (kQueries / (query + ".json")).string()};
    args.insert(args.end(), more.begin(), more.end());
    return Host(args);
  }

  fs::path dir_;
  fs::path database_;
  int scripts_ = 0;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An accepted panel over a query left as it was prints what the batch
// generator writes for that query (queries whose requests show every row:
// the provider's duplicate-rows option, on by default, decides that).
TEST_F(QnhostPanel, AcceptPrintsTheSqlOfTheQueryAsTheGeneratorWritesIt) {
  for (const std::string query : {"join-path", "aggregate-having", "outer-join"}) {
    SCOPED_TRACE(query);
    const HostRun sql = Host({QNHOST_PATH, "sql", kUniverse.string(), (kQueries / (query + ".json")).string()});
    ASSERT_EQ(sql.code, 0) << sql.err;
    const HostRun accepted = Panel(query, {"--script", Script(Click(kAccept)).string()});
    EXPECT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_EQ(accepted.out, sql.out);
  }
}

// The script's steps edit the query as a user does (JSON pane steps): an
// object dragged from the tree onto the result objects, another onto the
// conditions with an operator chosen that takes no value (IS NOT NULL);
// the accepted SQL is that of the edited query.
TEST_F(QnhostPanel, AScriptedEditIsWhatTheAcceptedSqlSays) {
  const std::string steps =
      R"({"select_path": 1001, "path": "Customers\\Customer"},)"
      R"({"pane_drop": {"pane": 101}, "from": {"tree": true}},)"
      R"({"select_path": 1001, "path": "Customers\\Customer\\Birth Date"},)"
      R"({"pane_drop": {"pane": 102}, "from": {"tree": true}},)"
      R"({"select_path": 1001, "path": "is not null"}, {"activate": 1001},)" +
      Click(kAccept);
  const HostRun accepted = Panel("join-path", {"--script", Script(steps).string()});
  ASSERT_EQ(accepted.code, 0) << accepted.err;
  EXPECT_NE(accepted.out.find("CUSTOMERS.FIRST_NAME || ' ' || CUSTOMERS.LAST_NAME"), std::string::npos)
      << accepted.out;
  EXPECT_NE(accepted.out.find("CUSTOMERS.BIRTH_DATE  IS NOT NULL"), std::string::npos) << accepted.out;
}

// A sub-query made in the panel: an IN_LIST condition whose operand is a
// sub-query, its tab given its result object, then back to the first tab;
// the query is complete and the accepted SQL nests the sub-query's select.
TEST_F(QnhostPanel, ASubQueryMadeInThePanelIsAcceptedAndNested) {
  const std::string steps =
      R"({"select_path": 1001, "path": "Products\\Product"},)"
      R"({"pane_drop": {"pane": 102}, "from": {"tree": true}},)"
      R"({"select_path": 1001, "path": "in list"}, {"activate": 1001},)"
      R"({"select_path": 1001, "path": "Create a subquery"}, {"activate": 1001},)"
      R"({"select_path": 1001, "path": "Products\\Product"},)"
      R"({"pane_drop": {"pane": 101}, "from": {"tree": true}},)"
      R"({"select": 1002, "index": 0},)" +
      Click(kAccept);
  const HostRun accepted = Panel("join-path", {"--script", Script(steps).string()});
  ASSERT_EQ(accepted.code, 0) << accepted.err;
  const size_t nested = accepted.out.find("PRODUCTS.PRODUCT_NAME  IN  (SELECT");
  ASSERT_NE(nested, std::string::npos) << accepted.out;
  const size_t from = accepted.out.find("FROM", nested);
  ASSERT_NE(from, std::string::npos) << accepted.out;
  EXPECT_LT(accepted.out.find("PRODUCTS.PRODUCT_NAME", nested + 10), from) << "the sub-query selects the product";
}

// Pane steps land on the item they name though no window sized the panes:
// the menu of each condition in turn deletes that condition, not the first.
TEST_F(QnhostPanel, APaneMenuDeletesTheConditionItIsOpenedOn) {
  const fs::path query = dir_ / "three.json";
  WriteFile(query, R"({"requests": [{"results": [{"class": "Geography", "object": "Country"}], "conditions": [)"
                   R"({"class": "Geography", "object": "Country", "operator": "DIFF", "values": ["A"]},)"
                   R"({"class": "Geography", "object": "Region", "operator": "DIFF", "values": ["B"]},)"
                   R"({"class": "Geography", "object": "City", "operator": "DIFF", "values": ["C"]}]}]})");
  const std::string deleteChosen = R"({"kind": "menu", "command": 25316})";
  const char* const kept[][2] = {{"'B'", "'C'"}, {"'A'", "'C'"}, {"'A'", "'B'"}};
  const char* const gone[] = {"'A'", "'B'", "'C'"};
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    const std::string steps = R"({"pane_menu": 102, "item": )" + std::to_string(item) + "}, " + Click(kAccept);
    const HostRun run = Host({QNHOST_PATH, "panel", kUniverse.string(), query.string(), "--script",
                              Script(steps, deleteChosen).string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find(gone[item]), std::string::npos) << run.out;
    for (const char* value : kept[item]) EXPECT_NE(run.out.find(value), std::string::npos) << run.out;
  }
}

// A run prints the rows that qnhost run fetches for the same query.
TEST_F(QnhostPanel, RunPrintsTheRowsOfTheQuery) {
  for (const std::string query : {"join-path", "outer-join"}) {
    SCOPED_TRACE(query);
    const HostRun batch = Host({QNHOST_PATH, "run", kUniverse.string(), (kQueries / (query + ".json")).string()});
    ASSERT_EQ(batch.code, 0) << batch.err;
    const HostRun ran = Panel(query, {"--script", Script(Click(kRun)).string()});
    ASSERT_EQ(ran.code, 0) << ran.err;
    // The same header of result object names, and the same rows.
    const std::vector<std::string> rows = Lines(ran.out);
    EXPECT_GE(rows.size(), 2u) << ran.out;
    EXPECT_EQ(rows, Lines(batch.out));
    EXPECT_NE(ran.err.find("SELECT"), std::string::npos) << "the SQL goes to standard error";
  }
}

TEST_F(QnhostPanel, ACancelledPanelRunsNothingAndFails) {
  // The close box and the cancel command alike, after an edit of the query.
  for (const std::string& steps : {Click(kCancel), Click(kNewRequest) + ", " + Click(2)}) {
    SCOPED_TRACE(steps);
    const HostRun run = Panel("join-path", {"--script", Script(steps).string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("qnhost panel: cancelled"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Each right gates its command: refused in the settings, the command's
// control is disabled and a script that presses it does not fit; a missing
// key or any other number grants it.
TEST_F(QnhostPanel, ThePermissionsOfTheSettingsGateThePanelsCommands) {
  // The SQL viewer opens as a dialog of its own, closed by its close box.
  const std::string closeSqlViewer = R"({"kind": "dialog", "steps": [{"click": 2}]})";
  struct Case {
    const char* name;
    std::vector<std::string> permissions;
    std::string steps;
    std::string further;
    int code;
    const char* err;
  } cases[] = {
      {.name = "edit granted by a missing key", .permissions = {},
       .steps = Click(kNewRequest) + ", " + Click(kCancel), .further = "", .code = 1, .err = "cancelled"},
      {.name = "edit granted by 1", .permissions = {"19=1"},
       .steps = Click(kNewRequest) + ", " + Click(kCancel), .further = "", .code = 1, .err = "cancelled"},
      {.name = "edit refused", .permissions = {"19=0"},
       .steps = Click(kNewRequest) + ", " + Click(kCancel), .further = "", .code = 1,
       .err = "the script does not fit the panel"},
      {.name = "view SQL granted", .permissions = {"19=0"},
       .steps = Click(kShowSql) + ", " + Click(kAccept), .further = closeSqlViewer, .code = 0, .err = ""},
      {.name = "view SQL refused", .permissions = {"18=0"},
       .steps = Click(kShowSql) + ", " + Click(kAccept), .further = closeSqlViewer, .code = 1,
       .err = "the script does not fit the panel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPermissions(c.permissions);
    const HostRun run = Panel("join-path", {"--script", Script(c.steps, c.further).string()});
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.code != 0) {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
}

// The help names what a user of the command needs: the operands and
// options, the script's commands, the rights and the exit codes; both
// spellings print it.
TEST_F(QnhostPanel, HelpNamesTheOptionsTheScriptsCommandsTheRightsAndTheExitCodes) {
  const HostRun help = Host({QNHOST_PATH, "panel", "--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.err, "");
  for (const char* needed :
       {"usage: qnhost panel UNIVERSE.json QUERY.json [--offscreen DIR] [--script FILE]", "--offscreen DIR",
        "--script FILE", "41783", "42116", "42117", "\"Permissions\"", "18", "19", "20", "23", "35",
        "0 accepted", "1 cancelled", "2 wrong command line", "docs/ui-script-format.md"}) {
    EXPECT_NE(help.out.find(needed), std::string::npos) << needed << " is missing from:\n" << help.out;
  }
  const HostRun viaHelp = Host({QNHOST_PATH, "help", "panel"});
  EXPECT_EQ(viaHelp.code, 0);
  EXPECT_EQ(viaHelp.out, help.out);
}

TEST_F(QnhostPanel, BadCommandLinesSettingsAndScriptsFailWithAMessage) {
  SetPermissions({"18=yes"});
  HostRun run = Panel("join-path", {"--script", Script(Click(kAccept)).string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("Permissions/18 is \"yes\", not a number"), std::string::npos) << run.err;
  SetPermissions({});

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {.name = "no query", .args = {QNHOST_PATH, "panel", kUniverse.string()}, .code = 2, .err = "usage: qnhost panel"},
      {.name = "too many operands", .args = {QNHOST_PATH, "panel", "a.json", "b.json", "c.json"}, .code = 2,
       .err = "too many operands"},
      {.name = "an unknown option", .args = {QNHOST_PATH, "panel", kUniverse.string(), "q.json", "--colour"},
       .code = 2, .err = "--colour"},
      {.name = "offscreen and script", .args = {QNHOST_PATH, "panel", kUniverse.string(), "q.json", "--script", "s",
                                                "--offscreen", "d"},
       .code = 2, .err = "--offscreen"},
      {.name = "an empty script name", .args = {QNHOST_PATH, "panel", kUniverse.string(), "q.json", "--script="},
       .code = 2, .err = "usage"},
      {.name = "no universe", .args = {QNHOST_PATH, "panel", "/nonexistent/u.json", "q.json", "--script", "s"},
       .code = 1, .err = "qnhost panel: "},
      {.name = "no query file",
       .args = {QNHOST_PATH, "panel", kUniverse.string(), "/nonexistent/q.json", "--script", "s"}, .code = 1,
       .err = "/nonexistent/q.json"},
      {.name = "no script file",
       .args = {QNHOST_PATH, "panel", kUniverse.string(), (kQueries / "join-path.json").string(), "--script",
                "/nonexistent/script.json"},
       .code = 1, .err = "/nonexistent/script.json"},
      {.name = "no display",
       .args = {QNHOST_PATH, "panel", kUniverse.string(), (kQueries / "join-path.json").string()}, .code = 1,
       .err = "qnhost panel: "},
      // The panel left open when its steps are done.
      {.name = "left open",
       .args = {QNHOST_PATH, "panel", kUniverse.string(), (kQueries / "join-path.json").string(), "--script",
                Script(Click(kNewRequest)).string()},
       .code = 1, .err = "the script does not fit the panel"},
      // An expectation no box used.
      {.name = "expectations left",
       .args = {QNHOST_PATH, "panel", kUniverse.string(), (kQueries / "join-path.json").string(), "--script",
                Script(Click(kAccept), R"({"kind": "message", "answer": 2})").string()},
       .code = 1, .err = "expectations left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run = Host(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

#ifdef QN_PANEL_HAS_WINDOWS
TEST_F(QnhostPanel, OffscreenTheStagedPanelIsDrawnAndNothingRuns) {
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  const HostRun run = Panel("join-path", {"--offscreen", pictures.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> expected = {"panel-request.png", "panel-tabs.png",   "panel-mode-1.png",
                                             "panel-mode-2.png",  "panel-mode-3.png", "panel-mode-4.png",
                                             "panel-mode-5.png"};
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    const QImage image(QString::fromStdString((pictures / name).string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 300);
    EXPECT_GE(image.height(), 200);
    EXPECT_TRUE(QNJudgePictureFile((pictures / name).string()).hasContent);
  }
  // The stages differ from each other: a picture per stage, not one copied.
  EXPECT_NE(QImage(QString::fromStdString((pictures / "panel-request.png").string())),
            QImage(QString::fromStdString((pictures / "panel-tabs.png").string())));
  EXPECT_NE(QImage(QString::fromStdString((pictures / "panel-mode-3.png").string())),
            QImage(QString::fromStdString((pictures / "panel-mode-4.png").string())));

  const HostRun missing = Panel("join-path", {"--offscreen", (dir_ / "missing").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no folder"), std::string::npos) << missing.err;
}

// A query that opens with several requests, or with sub-queries, is staged
// too: the new request is one tab more than the query had, not the second.
TEST_F(QnhostPanel, OffscreenStagesQueriesOfSeveralRequestsAndSubQueries) {
  for (const std::string query : {"combined", "sub-query", "sales-and-returns"}) {
    SCOPED_TRACE(query);
    const fs::path pictures = dir_ / ("pictures-" + query);
    fs::create_directories(pictures);
    const HostRun run = Panel(query, {"--offscreen", pictures.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const std::string name : {"panel-tabs.png", "panel-mode-1.png", "panel-mode-5.png"})
      EXPECT_TRUE(QNJudgePictureFile((pictures / name).string()).hasContent) << name;
  }
}
#endif

}  // namespace
