// The condition value editor under a locale with decimal separator "," and
// list separator ";": the keys a number entry lets in, the check of a
// committed text, the conversions to and from ".", and scripted edits with
// the beeps they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qpan/condition_edit.h"
#include "utilkit/batchmode.h"
#include "utilkit/regional_settings.h"
#include "viewkit/ui.h"

namespace {

using Edit = CQPConditionEdit;
using Key = QNInPlaceStep;
using A = QNInPlaceStep::Action;
// The two options are independent bits: number entry turns on the key filter and the number check,
// and several values lets the list separator divide the text. Zero therefore means one free text,
// which the cases use as the contrast to the number rules.
constexpr uint16_t kNumber = Edit::kNumberEntry;
constexpr uint16_t kNumberList = Edit::kNumberEntry | Edit::kSeveralValues;
constexpr uint16_t kText = 0;
constexpr uint16_t kTextList = Edit::kSeveralValues;

// Regional settings are process-wide, so the fixture installs its own for each test. The comma and
// the semicolon differ from the stored forms' point, which makes a missing conversion visible in
// the results.
class ConditionEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QNLocaleInfo info;
    info.decimalSeparator = ",";
    info.listSeparator = ";";
    info.negativeSign = "-";
    QNLocale::SetForTest(info);
  }
  // Without the reset the comma locale would leak into whatever test runs next in the same
  // process.
  void TearDown() override { QNLocale::Reset(); }
};

// The list is handed over with an entry already in it: were GetValues to append instead of
// replace, "stale" would turn up as an extra first value in the comparison.
std::vector<QNString> ValuesOf(const Edit& edit) {
  QNStringList list;
  list.Append("stale");
  edit.GetValues(list);
  return {list.begin(), list.end()};
}

// Prefilled for the same reason: an output that GetValue leaves untouched reads "stale" and cannot
// be mistaken for an empty value.
QNString ValueOf(const Edit& edit) {
  QNString out = "stale";
  edit.GetValue(out);
  return out;
}

TEST_F(ConditionEditTest, KeysANumberEntryLetsIn) {
  struct Case {
    uint16_t options;
    const char* text;
    // Offsets are passed on as given, so a row may hold start > end (a selection made backwards)
    // or a caret past the text's end.
    size_t start;
    size_t end;  // the selection; start == end is the caret
    char32_t key;
    bool accepted;
    const char* why;
  };
  // The key is judged against what is left once the selection is gone. In "1,5" with 0 to 3
  // selected the old comma disappears, so a new one passes; with the caret at 3 it stays and the
  // new one is refused. In a list the rule holds per piece: at offset 5 of "1,5;2" the piece is
  // "2", which has no comma yet.
  const Case cases[] = {
      {kNumber, "", 0, 0, U'7', true, "a digit"},
      {kNumber, "12", 1, 1, U'0', true, "a digit inside"},
      {kNumber, "", 0, 0, U'-', true, "the sign at the start"},
      {kNumber, "1", 1, 1, U'-', false, "the sign after a digit"},
      {kNumber, "1e", 2, 2, U'-', true, "the sign after the exponent"},
      {kNumber, "-", 1, 1, U'-', false, "the sign after a sign"},
      {kNumber, "-1", 0, 0, U'-', false, "the sign before a sign"},
      {kNumberList, "1;", 2, 2, U'-', true, "the sign starting a second value"},
      {kNumberList, ";5", 0, 0, U'-', false, "the sign before a list separator"},
      {kNumber, "12", 2, 2, U'e', true, "the exponent after a digit"},
      {kNumber, "12", 1, 1, U'E', true, "the exponent between digits"},
      {kNumber, "", 0, 0, U'e', false, "the exponent at the start"},
      {kNumber, "-", 1, 1, U'e', false, "the exponent after the sign"},
      {kNumber, "1,5", 1, 1, U'e', false, "the exponent before the decimal separator"},
      {kNumber, "1-", 1, 1, U'e', true, "the exponent before the sign"},
      {kNumber, "1", 1, 1, U',', true, "the decimal separator"},
      {kNumber, "", 0, 0, U',', true, "the decimal separator at the start"},
      {kNumber, "1,5", 3, 3, U',', false, "a second decimal separator after the first"},
      {kNumber, "1,5", 0, 0, U',', false, "a second decimal separator before the first"},
      {kNumber, "1,5", 0, 3, U',', true, "the decimal separator replacing a selection that holds one"},
      {kNumber, "1,5", 3, 0, U',', true, "the same with the selection made backwards"},
      {kNumber, "1,5", 9, 9, U',', false, "a caret beyond the end stands at the end"},
      {kNumberList, "1,5;2", 5, 5, U',', true, "the decimal separator in the second value"},
      {kNumberList, "1;2,5", 1, 1, U',', true, "the decimal separator in the first value"},
      {kNumberList, "1,5;2", 1, 1, U',', false, "a second decimal separator in one value of a list"},
      {kNumberList, "1;2,5", 3, 3, U',', false, "a second decimal separator in the second value"},
      {kNumber, "1", 1, 1, U'.', false, "the point when the locale's separator is a comma"},
      {kNumberList, "1", 1, 1, U';', true, "the list separator after a value"},
      {kNumberList, "", 0, 0, U';', false, "the list separator at the start"},
      {kNumberList, "12", 0, 1, U';', false, "the list separator replacing the start"},
      {kNumberList, "1;", 2, 2, U';', false, "the list separator after a list separator"},
      {kNumberList, "1-", 2, 2, U';', false, "the list separator after the sign"},
      {kNumberList, "12;3", 1, 1, U';', true, "the list separator inside a value"},
      {kNumberList, "1;3", 1, 1, U';', false, "the list separator before a list separator"},
      {kNumber, "1", 1, 1, U';', false, "the list separator for one value"},
      {kNumber, "1", 1, 1, U'a', false, "a letter"},
      {kNumber, "1", 1, 1, U' ', false, "a space"},
      {kNumber, "1", 1, 1, U'+', false, "a plus sign"},
      {kNumber, "1", 1, 1, kQNKeyBackspace, true, "backspace"},
      {kNumber, "1", 0, 1, kQNKeyDelete, true, "delete"},
      {kNumber, "1", 1, 1, kQNKeyPaste, true, "paste"},
      {kNumber, "1", 0, 1, kQNKeyCut, true, "cut"},
      {kNumber, "1", 0, 1, kQNKeyCopy, true, "copy"},
      {kText, "abc", 3, 3, U'x', true, "any character without number entry"},
      {kTextList, "a;", 2, 2, U';', true, "any character in a list of texts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Edit edit(c.options);
    // This is the text before the key goes in; AcceptKey is called directly, with no editor open,
    // so a row tests the judgement alone.
    const QNEditText before{c.text, c.start, c.end};
    EXPECT_EQ(edit.AcceptKey(before, c.key), c.accepted);
  }
}

// The key filter has to let through unfinished texts such as "1e", which is a step towards "1e5".
// The commit check is the one that turns them down, so it looks at the whole text again.
TEST_F(ConditionEditTest, ACommitIsCheckedWhole) {
  struct Case {
    uint16_t options;
    const char* text;
    bool accepted;
  };
  // One list separator at the end is tolerated, so "1;2;" passes, but "1;;" does not: after the
  // last separator is set aside an empty piece remains. Lists of texts may have empty pieces, as
  // in "a;;b", while a wholly empty text is refused under every option tried here.
  const Case cases[] = {
      {kNumber, "1e5", true},      {kNumber, "-2E3", true},     {kNumber, ",5", true},
      {kNumber, "1,5", true},      {kNumber, "1,", true},       {kNumber, "-0,25e-3", true},
      {kNumber, "42", true},       {kNumber, "1e", false},      {kNumber, "1-2", false},
      {kNumber, "--1", false},     {kNumber, "e", false},       {kNumber, "abc", false},
      {kNumber, "", false},        {kNumber, "-", false},       {kNumber, ",", false},
      {kNumber, "1,5,2", false},   {kNumber, "1e5e3", false},   {kNumber, "1e,5", false},
      {kNumber, "1.5", false},     {kNumber, "1;2", false},     {kNumber, "e5", false},
      {kNumber, "1 ", false},      {kNumberList, "1;2", true},  {kNumberList, "1;2;", true},
      {kNumberList, "1,5;-2,5;3e2", true},                      {kNumberList, "7", true},
      {kNumberList, "1;;2", false},                             {kNumberList, ";1", false},
      {kNumberList, ";", false},   {kNumberList, "1;;", false}, {kNumberList, "1,5,5;2", false},
      {kNumberList, "1e;2", false},                             {kNumberList, "1;2-", false},
      {kText, "abc", true},        {kText, "1e", true},         {kText, "", false},
      {kTextList, "a;;b", true},   {kTextList, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "options " << c.options << " text \"" << c.text << "\"");
    Edit edit(c.options);
    // The beep counter runs on across tests and cases, so the checks compare against its value at
    // the start of the case.
    const int beeps = QNUI::BeepCount();
    EXPECT_EQ(edit.AcceptCommit(c.text, QNInPlaceTrigger::Enter), c.accepted);
    EXPECT_EQ(QNUI::BeepCount(), beeps) << "Enter's refusal is the editor's to sound";
    EXPECT_EQ(edit.AcceptCommit(c.text, QNInPlaceTrigger::Elsewhere), c.accepted);
    // Enter added nothing to the counter, so the same base still holds here: a refused press
    // elsewhere raises it by exactly one, an accepted one leaves it alone.
    EXPECT_EQ(QNUI::BeepCount(), beeps + (c.accepted ? 0 : 1));
  }
}

TEST_F(ConditionEditTest, ValuesShowWithTheLocaleSeparatorAndComeBackWithAPoint) {
  struct Case {
    uint16_t options;
    const char* initial;  // as the condition holds it
    const char* shown;
    const char* typed;  // replaces the whole text
    const char* value;
    std::vector<QNString> values;
  };
  // GetValue and GetValues differ on lists. From "1,5;2,25" GetValue turns just the first comma of
  // the whole text into a point, giving "1.5;2,25", while GetValues cuts the text first and
  // converts each piece, giving "1.5" and "2.25". The separator at the end of "1;2;" adds no third
  // value, and without number entry nothing is converted.
  const Case cases[] = {
      {kNumber, "1.5", "1,5", "", "1.5", {"1.5"}},
      {kNumber, "3", "3", "-2,5e3", "-2.5e3", {"-2.5e3"}},
      {kNumberList, "1.5;2.25", "1,5;2,25", "", "1.5;2,25", {"1.5", "2.25"}},
      {kNumberList, "", "", "1;2;", "1;2;", {"1", "2"}},
      {kTextList, "", "", "a;;b", "a;;b", {"a", "", "b"}},
      {kText, "1.5", "1.5", "x,y", "x,y", {"x,y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    Edit edit(c.options);
    EXPECT_EQ(edit.DisplayText(c.initial), c.shown);
    std::vector<Key> keys;
    // An empty typed text means Enter alone, which commits the shown text unchanged and so tests
    // the way there and back. Otherwise SelectAll comes first, or the typed text would be added to
    // the shown one.
    if (*c.typed != '\0') keys = {Key::Key(A::SelectAll), Key::Type(c.typed)};
    keys.push_back(Key::Key(A::Enter));
    QNUIScript script;
    script.EditInPlace(keys, c.shown);
    {
      QNUIScriptScope scope(script);
      EXPECT_EQ(edit.Edit(nullptr, QNRect{0, 0, 80, 20}, nullptr, c.initial), 1);
    }
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().view();
    EXPECT_EQ(script.Beeps(), 0);
    EXPECT_EQ(ValueOf(edit), c.value);
    EXPECT_EQ(ValuesOf(edit), c.values);
  }
}

TEST_F(ConditionEditTest, ScriptedEditsBeepAtRefusalsAndNeverStoreABadText) {
  struct Case {
    const char* name;
    uint16_t options;
    std::vector<Key> keys;
    int answer;         // Edit's
    // This is what GetValue gives, with a point for the first decimal separator, and not the text
    // as it stood in the editor.
    const char* value;  // entered afterwards; "kept" stands for the previous one
    int beeps;
    int recorded;  // the script's record of the edit: 1 committed, 2 cancelled
  };
  // Cases are matched against this pointer by address, not by content. A row that keeps the old
  // value must name kKept itself; a literal "kept" could be taken for an entered value.
  const char* kKept = "kept";
  // Refused keys are skipped and typing goes on: "1a,,5x" loses the a, the second comma and the x,
  // which leaves "1,5" and three beeps. In the deletion case two steps left put the caret at 3 in
  // "1;5;2", and Backspace takes the 5. Enter beeps at "1;;2", and the 3 then lands in the gap.
  const Case cases[] = {
      {"Enter with \"1e\" beeps and stays open; a digit then commits",
       kNumber,
       {Key::Type("1e"), Key::Key(A::Enter), Key::Type("5"), Key::Key(A::Enter)},
       1,
       "1e5",
       1,
       1},
      {"refused keys beep and are not typed",
       kNumber,
       {Key::Type("1a,,5x"), Key::Key(A::Enter)},
       1,
       "1.5",
       3,
       1},
      {"a second decimal separator in one value of a list beeps",
       kNumberList,
       {Key::Type("1,2,3;4,5"), Key::Key(A::Enter)},
       1,
       "1.23;4,5",
       1,
       1},
      {"a press elsewhere commits a good text", kNumber, {Key::Type("-2E3"), Key::Key(A::Elsewhere)}, 1, "-2E3", 0, 1},
      {"a press elsewhere with a bad text cancels and keeps the value",
       kNumber,
       {Key::Type("1e"), Key::Key(A::Elsewhere)},
       0,
       kKept,
       1,
       2},
      {"an empty Enter beeps, Escape then cancels",
       kText,
       {Key::Key(A::Enter), Key::Key(A::Escape)},
       0,
       kKept,
       1,
       2},
      {"an empty list piece left by a deletion beeps at Enter until it is filled",
       kNumberList,
       {Key::Type("1;5;2"), Key::Key(A::Left), Key::Key(A::Left), Key::Key(A::Backspace), Key::Key(A::Enter),
        Key::Type("3"), Key::Key(A::Enter)},
       1,
       "1;3;2",
       1,
       1},
      {"Escape cancels a good text", kNumber, {Key::Type("12"), Key::Key(A::Escape)}, 0, kKept, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edit edit(c.options);
    // A first edit gives the editor a value the case may keep.
    QNUIScript first;
    first.EditInPlace({Key::Type("9"), Key::Key(A::Enter)});
    {
      QNUIScriptScope scope(first);
      // An assertion, because a case that keeps the previous value proves nothing unless there is
      // one.
      ASSERT_EQ(edit.Edit(nullptr, {}, nullptr, ""), 1);
    }
    const QNString before = ValueOf(edit);
    ASSERT_EQ(before, "9");

    QNUIScript script;
    script.EditInPlace(c.keys);
    {
      QNUIScriptScope scope(script);
      EXPECT_EQ(edit.Edit(nullptr, {}, nullptr, ""), c.answer);
    }
    EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().view();
    EXPECT_EQ(script.Beeps(), c.beeps);
    // Calling back() on an empty list is undefined, hence the assertion before the record is read.
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_EQ(script.Shown().back().kind, QNBoxKind::InPlaceEdit);
    EXPECT_EQ(script.Shown().back().answer, c.recorded);
    // The edit starts from an empty text; a kept value is the first edit's.
    EXPECT_EQ(ValueOf(edit), c.value == kKept ? before : QNString(c.value));
  }
}

TEST_F(ConditionEditTest, NoEditRunsInBatchModeOrInsideAnother) {
  {
    // The scope is closed by the inner block, so batch mode is over before the nested edits below,
    // which need an editor to open.
    QNBatchModeScope batch(true);
    Edit edit(kNumber);
    EXPECT_EQ(edit.Edit(nullptr, {}, nullptr, "1"), 0);
    EXPECT_EQ(edit.EnteredValue(), "");
  }

  // An editor whose key judgement tries to start a second editor.
  struct Nesting : CQPConditionEdit {
    Nesting() : CQPConditionEdit(kText) {}
    // The override runs for the typed "x" while the outer editor is open, which is the moment at
    // which a second Edit must answer 0. It then passes the key on, so the outer edit goes its
    // normal way.
    bool AcceptKey(const QNEditText& before, char32_t key) override {
      CQPConditionEdit inner(kText);
      innerAnswer = inner.Edit(nullptr, {}, nullptr, "inner");
      return CQPConditionEdit::AcceptKey(before, key);
    }
    // Starts at a value the test does not expect, so the 0 checked later shows that the inner edit
    // was tried and refused.
    int innerAnswer = -1;
  };
  Nesting outer;
  QNUIScript script;
  script.EditInPlace({Key::Type("x"), Key::Key(A::Enter)});
  {
    QNUIScriptScope scope(script);
    EXPECT_EQ(outer.Edit(nullptr, {}, nullptr, ""), 1);
  }
  EXPECT_EQ(outer.innerAnswer, 0);
  EXPECT_EQ(outer.EnteredValue(), "x");
  EXPECT_TRUE(script.Errors().empty());
  // Once the first has ended another may run.
  QNUIScript again;
  // The refusal must end with the outer edit. A guard that was never released would make this last
  // edit answer 0 as well.
  again.EditInPlace({Key::Type("y"), Key::Key(A::Enter)});
  QNUIScriptScope scope(again);
  Edit next(kText);
  EXPECT_EQ(next.Edit(nullptr, {}, nullptr, ""), 1);
}

}  // namespace
