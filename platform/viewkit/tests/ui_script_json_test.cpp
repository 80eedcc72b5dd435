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
  QNInPlaceEditRequest request;
  request.text = QNString(text);
  return request;
}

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

TEST(UIScriptJson, ReadsEveryKindAndStep) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(kFullScript, script, error)) << error.c_str();
  EXPECT_EQ(script.Remaining(), 6);
  EXPECT_EQ(script.PendingPumps(), 1);

  const QNUIScript::Expectation* message = script.Take(QNBoxKind::Message, "export failed");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->answer, kQNAnswerFirst);
  const QNUIScript::Expectation* question = script.Take(QNBoxKind::Question, "any");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->answer, kQNAnswerSecond);
  const QNUIScript::Expectation* open = script.Take(QNBoxKind::OpenFile, "");
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->file.confirmed);
  EXPECT_EQ(open->file.path, "/data/in.csv");
  EXPECT_EQ(open->file.filterIndex, 2);
  const QNUIScript::Expectation* save = script.Take(QNBoxKind::SaveFile, "");
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->file.confirmed);

  const QNUIScript::Expectation* dialog = script.Take(QNBoxKind::Dialog, "Name it");
  ASSERT_NE(dialog, nullptr);
  using A = QNDialogStep::Action;
  ASSERT_EQ(dialog->steps.size(), 8u);
  const A actions[] = {A::SetText, A::SetCheck, A::Select, A::Spin, A::DoubleClick, A::Activate, A::Notify, A::Click};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(dialog->steps[i].action, actions[i]) << i;
  EXPECT_EQ(dialog->steps[0].text, "North");
  EXPECT_EQ(dialog->steps[1].value, 1);
  EXPECT_EQ(dialog->steps[2].value, 1);
  EXPECT_TRUE(dialog->steps[2].extend);
  EXPECT_FALSE(dialog->steps[0].extend);
  EXPECT_EQ(dialog->steps[3].value, -2);
  EXPECT_EQ(dialog->steps[5].value, kQNActivateCtrlEnter);
  EXPECT_EQ(dialog->steps[6].value, 1308);
  EXPECT_EQ(dialog->steps[6].detail, 3);
  EXPECT_EQ(dialog->steps[7].control, kQNControlOK);

  const QNUIScript::Expectation* edit = script.Take(QNBoxKind::InPlaceEdit, "1");
  ASSERT_NE(edit, nullptr);
  using K = QNInPlaceStep::Action;
  const K keys[] = {K::Type,  K::Backspace, K::Delete, K::Home,  K::End,      K::Left,
                    K::Right, K::SelectAll, K::Escape, K::Enter, K::Elsewhere};
  ASSERT_EQ(edit->keys.size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(edit->keys[i].action, keys[i]) << i;
  EXPECT_EQ(edit->keys[0].text, "2e");

  ASSERT_NE(script.NextPump(), nullptr);
  EXPECT_EQ(script.NextPump()->titleContains, "Fetching");
  EXPECT_EQ(script.NextPump()->skipPumps, 3);
  EXPECT_TRUE(script.Errors().empty());
}

TEST(UIScriptJson, AParsedScriptAnswersTheService) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(R"({"expect": [{"kind": "question", "contains": "Delete", "answer": 4},
                                             {"kind": "edit_in_place", "steps": [{"type": "5"}, {"key": "enter"}]}]})",
                              script, error))
      << error.c_str();
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNUI::Ask("Delete it?"), kQNAnswerNo);
  QNAcceptAllEditLogic logic;
  const QNInPlaceEditResult edit = QNUI::EditInPlace(EditOf("1"), logic);
  EXPECT_TRUE(edit.committed);
  EXPECT_EQ(edit.text, "15");
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(script.Remaining(), 0);
}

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
    const char* errorContains;
  };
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
      {R"({"pumps": [{"steps": [], "skip": -1}]})", "script.pumps[0]: \"skip\" must not be negative"},
      {R"({"pumps": [{"contains": "x"}]})", "missing \"steps\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QNUIScript script;
    script.AnswerMessage(kQNAnswerOK);  // what was there stays
    QNString error;
    EXPECT_FALSE(QNParseUIScript(c.text, script, error));
    EXPECT_NE(error.Find(c.errorContains), std::string::npos) << error.c_str();
    EXPECT_EQ(script.Remaining(), 1);
  }
}

TEST(UIScriptJson, LoadsAFileAndNamesAnUnreadableOne) {
  const std::filesystem::path dir = QNTestTempDir("ui_script_json");
  const std::string path = (dir / "script.json").string();
  {
    std::ofstream out(path);
    out << R"({"expect": [{"kind": "message", "answer": 2}]})";
  }
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNLoadUIScript(path, script, error)) << error.c_str();
  EXPECT_EQ(script.Remaining(), 1);

  const std::string missing = (dir / "missing.json").string();
  EXPECT_FALSE(QNLoadUIScript(missing, script, error));
  EXPECT_NE(error.Find(missing), std::string::npos);
  {
    std::ofstream out(path);
    out << R"({"expect": [{"kind": "message"}]})";
  }
  EXPECT_FALSE(QNLoadUIScript(path, script, error));
  EXPECT_NE(error.Find(path), std::string::npos);
  EXPECT_NE(error.Find("missing \"answer\""), std::string::npos);
  EXPECT_FALSE(QNLoadUIScript(dir.string(), script, error));  // a folder is no script
}

}  // namespace
