// Tests of JSON scripts: every expectation kind and step is read, a parsed
// script answers like a hand-built one, and every malformed script fails
// with the place named and leaves the script as it was.
#include "viewkit/ui_script_json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/temp_dir.h"
#include "viewkit/notify_codes.h"

namespace {

// An in-place edit request over nothing in particular, with its text.
QNInPlaceEditRequest EditOf(std::string_view text) {
  // Only the text is set; the other fields keep the request's own defaults.
  QNInPlaceEditRequest request;
  request.text = QNString(text);
  return request;
}

// One expectation of each of the six kinds, then one pump. The tests below take expectations in
// this order and compare steps by index, so a step added or moved here also needs its counterpart
// moved in the arrays of ReadsEveryKindAndStep. The question and the choosers leave out "contains"
// on purpose, to cover an expectation without a text condition.
constexpr const char* kFullScript = R"({
  "expect": [
    {"kind": "message", "contains": "failed", "answer": 2},
    {"kind": "question", "answer": 4},
    {"kind": "open_file", "path": "/data/in.csv", "filter": 2},
    {"kind": "save_file", "cancel": true},
    {"kind": "dialog", "contains": "Name", "steps": [
      {"set_text": 1000, "text": "North"},
      {"set_check": 1001, "check": 1},
      {"select": 1002, "index": 1, "extend": true},
      {"spin": 1003, "clicks": -2},
      {"double_click": 1002},
      {"activate": 1004, "ctrl": true},
      {"notify": 1004, "code": 1308, "detail": 3},
      {"click": 1}
    ]},
    {"kind": "edit_in_place", "contains": "1", "steps": [
      {"type": "2e"}, {"key": "backspace"}, {"key": "delete"}, {"key": "home"}, {"key": "end"},
      {"key": "left"}, {"key": "right"}, {"key": "select_all"}, {"key": "escape"}, {"key": "enter"},
      {"key": "elsewhere"}
    ]}
  ],
  "pumps": [{"contains": "Fetching", "skip": 3, "steps": [{"click": 2}]}]
})";

// Take uses up the expectations from the front, so the calls below have to follow the order of
// kFullScript.
TEST(UIScriptJson, ReadsEveryKindAndStep) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(kFullScript, script, error)) << error.c_str();
  // The six entries of "expect" are counted here; the pump is kept apart and has its own count.
  EXPECT_EQ(script.Remaining(), 6);
  EXPECT_EQ(script.PendingPumps(), 1);

  // "contains" is a substring condition: "failed" is found within "export failed". The numeric
  // answer 2 of the script is kQNAnswerFirst.
  const QNUIScript::Expectation* message = script.Take(QNBoxKind::Message, "export failed");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->answer, kQNAnswerFirst);
  // This expectation has no "contains", so whatever text is asked fits it.
  const QNUIScript::Expectation* question = script.Take(QNBoxKind::Question, "any");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->answer, kQNAnswerSecond);
  const QNUIScript::Expectation* open = script.Take(QNBoxKind::OpenFile, "");
  ASSERT_NE(open, nullptr);
  // A chooser entry with a path and no "cancel" reads as confirmed.
  EXPECT_TRUE(open->file.confirmed);
  EXPECT_EQ(open->file.path, "/data/in.csv");
  EXPECT_EQ(open->file.filterIndex, 2);
  const QNUIScript::Expectation* save = script.Take(QNBoxKind::SaveFile, "");
  ASSERT_NE(save, nullptr);
  // "cancel": true reads as an unconfirmed answer and, as the malformed cases show, does not go
  // together with a path.
  EXPECT_FALSE(save->file.confirmed);

  const QNUIScript::Expectation* dialog = script.Take(QNBoxKind::Dialog, "Name it");
  ASSERT_NE(dialog, nullptr);
  using A = QNDialogStep::Action;
  ASSERT_EQ(dialog->steps.size(), 8u);
  // Same order as the "steps" of the dialog in kFullScript, compared position by position; the
  // streamed i tells which step differs.
  const A actions[] = {A::SetText, A::SetCheck, A::Select, A::Spin, A::DoubleClick, A::Activate, A::Notify, A::Click};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(dialog->steps[i].action, actions[i]) << i;
  EXPECT_EQ(dialog->steps[0].text, "North");
  // The value field is shared by several actions: here it holds the check state, for Select the
  // item index, for Spin the signed number of clicks and for Notify the code, with the
  // notification's extra number in detail.
  EXPECT_EQ(dialog->steps[1].value, 1);
  EXPECT_EQ(dialog->steps[2].value, 1);
  EXPECT_TRUE(dialog->steps[2].extend);
  // A step without "extend" must read as false, not only the one that sets it as true.
  EXPECT_FALSE(dialog->steps[0].extend);
  EXPECT_EQ(dialog->steps[3].value, -2);
  // For "activate", "ctrl": true is turned into the value kQNActivateCtrlEnter.
  EXPECT_EQ(dialog->steps[5].value, kQNActivateCtrlEnter);
  EXPECT_EQ(dialog->steps[6].value, 1308);
  EXPECT_EQ(dialog->steps[6].detail, 3);
  EXPECT_EQ(dialog->steps[7].control, kQNControlOK);

  const QNUIScript::Expectation* edit = script.Take(QNBoxKind::InPlaceEdit, "1");
  ASSERT_NE(edit, nullptr);
  using K = QNInPlaceStep::Action;
  // The first step is the "type" entry and the other ten are "key" entries, in script order. Each
  // key name has to map to its own action, so two swapped names fail at their index.
  const K keys[] = {K::Type,  K::Backspace, K::Delete, K::Home,  K::End,      K::Left,
                    K::Right, K::SelectAll, K::Escape, K::Enter, K::Elsewhere};
  ASSERT_EQ(edit->keys.size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(edit->keys[i].action, keys[i]) << i;
  EXPECT_EQ(edit->keys[0].text, "2e");

  // NextPump only looks at the pump: three calls in a row find the same one, although the script
  // holds just one. Taking expectations above did not use it up either.
  ASSERT_NE(script.NextPump(), nullptr);
  EXPECT_EQ(script.NextPump()->titleContains, "Fetching");
  EXPECT_EQ(script.NextPump()->skipPumps, 3);
  // Every Take above fitted its expectation, so nothing may have been reported on the way.
  EXPECT_TRUE(script.Errors().empty());
}

// The script is a raw string, so the JSON parser sees Customer\\Name with two backslashes and
// reads them as one escaped backslash. The expected text below is an ordinary literal, where the
// same spelling also means one backslash.
TEST(UIScriptJson, ReadsThePanelSteps) {
  constexpr const char* kPanelScript = R"({"expect": [{"kind": "dialog", "contains": "Query", "steps": [
    {"select_path": 1001, "path": "Customer\\Name"},
    {"pane_click": 102, "item": 0, "part": 2, "operand": 1},
    {"pane_click": 102},
    {"pane_double_click": 101, "item": 1, "sort_mark": 5},
    {"pane_double_click": 101, "item": 0},
    {"pane_menu": 102, "item": 1},
    {"pane_drop": {"pane": 101, "item": -1}, "from": {"tree": true}, "ctrl": true},
    {"pane_drop": {"pane": 101, "item": 2}, "from": {"pane": 101, "item": 0, "sort_mark": 0}, "shift": true},
    {"pane_drop": {"tree": true}, "from": {"sort_tool": 5}},
    {"command": 41913},
    {"close": true}
  ]}]})";
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(kPanelScript, script, error)) << error.c_str();
  const QNUIScript::Expectation* dialog = script.Take(QNBoxKind::Dialog, "Query Panel");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->steps.size(), 11u);
  const std::vector<QNDialogStep>& st = dialog->steps;
  using A = QNDialogStep::Action;
  using P = QNPanePlace;

  // The two parts of a path step go to different fields: the control number to control, the path
  // to text.
  EXPECT_EQ(st[0].action, A::SelectPath);
  EXPECT_EQ(st[0].control, 1001);
  EXPECT_EQ(st[0].text, "Customer\\Name");

  EXPECT_EQ(st[1].action, A::PaneClick);
  // The arguments of Item follow the keys: pane 102, item 0, part 2, operand 1.
  EXPECT_EQ(st[1].place, P::Item(102, 0, 2, 1));
  EXPECT_EQ(st[2].place, P::Item(102, -1)) << "no item: the pane's empty area";
  EXPECT_EQ(st[3].action, A::PaneDoubleClick);
  // A "sort_mark" changes the kind of place: item 1 of pane 101 becomes SortMark(101, 1, 5), while
  // the next step, without that key, stays a plain Item.
  EXPECT_EQ(st[3].place, P::SortMark(101, 1, 5));
  EXPECT_EQ(st[4].place, P::Item(101, 0));
  EXPECT_EQ(st[5].action, A::PaneMenu);
  EXPECT_EQ(st[5].place, P::Item(102, 1));

  EXPECT_EQ(st[6].action, A::PaneDrop);
  // A drop has two places: the object under "pane_drop" is the target and goes to place, the one
  // under "from" is the source and goes to from. Swapping them would still parse for many steps,
  // so both are compared.
  EXPECT_EQ(st[6].from, P::Tree());
  EXPECT_EQ(st[6].place, P::Item(101, -1));
  EXPECT_TRUE(st[6].ctrl);
  EXPECT_FALSE(st[6].shift);
  // "sort_mark": 0 is a real mark, not an absent one. The presence of the key decides, so a test
  // for a nonzero value would wrongly give Item(101, 0) here.
  EXPECT_EQ(st[7].from, P::SortMark(101, 0, 0));
  EXPECT_EQ(st[7].place, P::Item(101, 2));
  EXPECT_TRUE(st[7].shift);
  EXPECT_FALSE(st[7].ctrl);
  EXPECT_EQ(st[8].from, P::SortTool(5));
  EXPECT_EQ(st[8].place, P::Tree());
  // One step for each of the four pane actions: click, double click, menu and drop.
  for (int i : {1, 3, 5, 6}) EXPECT_TRUE(st[static_cast<size_t>(i)].IsPaneStep()) << i;

  // "command" has no action of its own; it becomes a Click whose control is the command number,
  // and so is not a pane step.
  EXPECT_EQ(st[9].action, A::Click);
  EXPECT_EQ(st[9].control, 41913);
  EXPECT_FALSE(st[9].IsPaneStep());
  // "close" likewise becomes a click on Cancel, so closing a dialog and cancelling it take the
  // same way.
  EXPECT_EQ(st[10].action, A::Click);
  EXPECT_EQ(st[10].control, kQNControlCancel);
}

// Checks the way from JSON to the service: the parsed script is installed and the QNUI calls are
// answered from it, as they would be from one built with AnswerQuestion.
TEST(UIScriptJson, AParsedScriptAnswersTheService) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(R"({"expect": [{"kind": "question", "contains": "Delete", "answer": 4},
                                             {"kind": "edit_in_place", "steps": [{"type": "5"}, {"key": "enter"}]}]})",
                              script, error))
      << error.c_str();
  // From here to the end of the test, QNUI calls are answered by this script. The scope is
  // declared after the script, so it is destroyed first.
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::Ask("Delete it?"), kQNAnswerNo);
  QNAcceptAllEditLogic logic;
  const QNInPlaceEditResult edit = QNUI::EditInPlace(EditOf("1"), logic);
  EXPECT_TRUE(edit.committed);
  // The edit starts with "1", the typed "5" lands behind it, and the enter key commits "15".
  EXPECT_EQ(edit.text, "15");
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(script.Remaining(), 0);
}

// Both top-level keys are optional, and an empty list means the same as a missing one: nothing is
// expected.
TEST(UIScriptJson, EmptyScriptsAreValid) {
  for (const char* text : {"{}", R"({"expect": []})", R"({"pumps": []})"}) {
    QNUIScript script;
    QNString error;
    EXPECT_TRUE(QNParseUIScript(text, script, error)) << text;
    EXPECT_EQ(script.Remaining(), 0);
  }
}

TEST(UIScriptJson, MalformedScriptsFailWithThePlaceNamed) {
  struct Case {
    const char* text;
    // A fragment of the message, not the whole of it, so wording around it may change while the
    // named place or key may not.
    const char* errorContains;
  };
  // The cases go from the outer structure inwards, then to panes and pumps. Some sit at a limit: 3
  // lies between the valid answers 2 and 4, and 99999999999 is an integer but exceeds the
  // 2147483647 of a 32-bit int, so it must be refused and not cut down. Others check that a key is
  // known only where it has a meaning: "sort_mark" is refused on "pane_click" though
  // "pane_double_click" reads it.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"expect\": [", "not valid JSON"},
      {"[]", "script: expected an object"},
      {R"({"expekt": []})", "unknown key \"expekt\""},
      {R"({"expect": {}})", "\"expect\" must be an array"},
      {R"({"expect": [42]})", "script.expect[0]: expected an object"},
      {R"({"expect": [{"answer": 2}]})", "script.expect[0]: missing \"kind\""},
      {R"({"expect": [{"kind": "popup"}]})", "unknown kind \"popup\""},
      {R"({"expect": [{"kind": "message"}]})", "missing \"answer\""},
      {R"({"expect": [{"kind": "message", "answer": 3}]})", "must be 2, 4 or 8"},
      {R"({"expect": [{"kind": "message", "answer": "2"}]})", "\"answer\" must be an integer"},
      {R"({"expect": [{"kind": "message", "answer": 2, "text": "x"}]})", "unknown key \"text\""},
      {R"({"expect": [{"kind": "message", "answer": 99999999999}]})", "out of range"},
      {R"({"expect": [{"kind": "open_file"}]})", "missing \"path\""},
      {R"({"expect": [{"kind": "open_file", "path": ""}]})", "must not be empty"},
      {R"({"expect": [{"kind": "open_file", "path": "a", "filter": 0}]})", "counts from 1"},
      {R"({"expect": [{"kind": "save_file", "cancel": true, "path": "a"}]})", "takes no path"},
      {R"({"expect": [{"kind": "save_file", "cancel": 1}]})", "must be true or false"},
      {R"({"expect": [{"kind": "dialog"}]})", "missing \"steps\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"clik": 1}]}]})", "script.expect[0].steps[0]: unknown step"},
      {R"({"expect": [{"kind": "dialog", "steps": [{}]}]})", "expected a step object"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"click": 1, "text": "x"}]}]})", "unknown key \"text\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"set_text": 5}]}]})", "missing \"text\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"set_check": 5, "check": 3}]}]})", "0, 1 or 2"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"select": 5, "index": 0, "extend": "yes"}]}]})",
       "\"extend\" must be true or false"},
      {R"({"expect": [{"kind": "edit_in_place", "steps": [{"key": "tab"}]}]})", "unknown key \"tab\""},
      {R"({"expect": [{"kind": "edit_in_place", "steps": ["x"]}]})", "expected {\"type\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"select_path": 1001, "path": ""}]}]})", "must not be empty"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"select_path": 1001}]}]})", "missing \"path\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_click": 102, "item": -2}]}]})",
       "\"item\" must be an item index or -1"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_click": 102, "part": -1}]}]})", "must not be negative"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_click": 102, "sort_mark": 0}]}]})",
       "unknown key \"sort_mark\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_double_click": 101, "item": 0, "sort_mark": 1}]}]})",
       "must be 0 (the order mark) or 5"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_double_click": 101, "sort_mark": 0}]}]})",
       "a sort mark needs an item"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_drop": {"pane": 101}}]}]})", "missing \"from\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_drop": {"pane": 101}, "from": {"tree": false}}]}]})",
       "steps[0].from: \"tree\" must be true"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_drop": {"sort_tool": 0}, "from": {"tree": true}}]}]})",
       "nothing is dropped on a sort tool"},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_drop": 101, "from": {"tree": true}}]}]})",
       "steps[0].pane_drop: expected {\"pane\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"pane_drop": {"item": 1}, "from": {"tree": true}}]}]})",
       "missing \"pane\""},
      {R"({"expect": [{"kind": "dialog", "steps": [{"close": false}]}]})", "\"close\" must be true"},
      {R"({"pumps": [{"steps": [], "skip": -1}]})", "script.pumps[0]: \"skip\" must not be negative"},
      {R"({"pumps": [{"contains": "x"}]})", "missing \"steps\""},
  };
  for (const Case& c : cases) {
    // The fault messages of the loop would otherwise look alike; this prints the JSON text of the
    // failing case with them.
    SCOPED_TRACE(c.text);
    QNUIScript script;
    script.AnswerMessage(kQNAnswerOK);  // what was there stays
    QNString error;
    EXPECT_FALSE(QNParseUIScript(c.text, script, error));
    // The streamed error shows what was reported when the fragment is not in it.
    EXPECT_NE(error.Find(c.errorContains), std::string::npos) << error.c_str();
    // The count was 1 before the parse. A result of 0 would mean the parser cleared the script
    // before it knew the text was good, and more than 1 that it added entries before failing.
    EXPECT_EQ(script.Remaining(), 1);
  }
}

TEST(UIScriptJson, LoadsAFileAndNamesAnUnreadableOne) {
  const std::filesystem::path dir = QNTestTempDir("ui_script_json");
  const std::string path = (dir / "script.json").string();
  {
    // The block closes the stream, which writes its buffer out. Without it the load below could
    // find an empty file.
    std::ofstream out(path);
    out << R"({"expect": [{"kind": "message", "answer": 2}]})";
  }
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNLoadUIScript(path, script, error)) << error.c_str();
  EXPECT_EQ(script.Remaining(), 1);

  const std::string missing = (dir / "missing.json").string();
  // The file was never created. The error must carry the full path, since a caller with several
  // scripts could not tell otherwise which one is missing.
  EXPECT_FALSE(QNLoadUIScript(missing, script, error));
  EXPECT_NE(error.Find(missing), std::string::npos);
  {
    // Opening the file again for output drops its old contents, so the same path now holds a
    // script without its "answer".
    std::ofstream out(path);
    out << R"({"expect": [{"kind": "message"}]})";
  }
  EXPECT_FALSE(QNLoadUIScript(path, script, error));
  // A fault inside a readable file names both the file and the fault, so the loader has to add the
  // path to what the parser reports.
  EXPECT_NE(error.Find(path), std::string::npos);
  EXPECT_NE(error.Find("missing \"answer\""), std::string::npos);
  // On Linux a folder can be opened like a file and fails only when read, so a successful open
  // alone must not count as a loaded script.
  EXPECT_FALSE(QNLoadUIScript(dir.string(), script, error));  // a folder is no script
}

}  // namespace
