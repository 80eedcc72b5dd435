// Tests of in-place editing: keys and commits judged by the logic on the
// headless editor, refusals beeping, the three ways an edit ends, and a
// scripted edit through the UI service with its records and beeps.
#include "viewkit/in_place_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

namespace {

// An in-place edit request over nothing in particular, with its text.
QNInPlaceEditRequest EditOf(std::string_view text) {
  QNInPlaceEditRequest request;
  request.text = QNString(text);
  return request;
}

// Digits anywhere, "e" only after a digit; a commit needs a text that
// ends in a digit. Records what it was asked.
class DigitsLogic : public QNInPlaceEditLogic {
 public:
  bool AcceptKey(const QNEditText& before, char32_t key) override {
    // Logged before the verdict, so refused keys are in the list too, each with the text and
    // selection as they stood before it.
    seen.push_back({std::string(before.text), before.selectionStart, before.selectionEnd});
    if ((key >= '0' && key <= '9') || key == kQNKeyBackspace || key == kQNKeyDelete) return true;
    // The check for a start above 0 comes first, or the index would fall before the text. In "12"
    // with the caret at 2, 'e' looks at the '2' and passes.
    return key == 'e' && before.selectionStart > 0 && before.text[before.selectionStart - 1] >= '0' &&
           before.text[before.selectionStart - 1] <= '9';
  }
  bool AcceptCommit(std::string_view text, QNInPlaceTrigger trigger) override {
    triggers.push_back(trigger);
    // back() needs a non-empty text, so emptiness is ruled out first. "31e5" passes but "31e" does
    // not, although each of its keys was accepted.
    return !text.empty() && text.back() >= '0' && text.back() <= '9';
  }
  struct Seen {
    std::string text;
    size_t start;
    size_t end;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  std::vector<QNInPlaceTrigger> triggers;
};

TEST(InPlaceEditor, JudgesEveryKeyAgainstTheTextAndCaretSoFar) {
  DigitsLogic logic;
  QNInPlaceEditor editor(logic, "1");
  const int beeps = QNUI::BeepCount();
  // Typing does not stop at a refusal: 2 is taken, x is dropped with one beep, then e is judged
  // after the 2, and 3 follows.
  EXPECT_EQ(editor.TypeText("2xe3"), 1);  // x refused
  EXPECT_EQ(editor.Text(), "12e3");
  EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
  editor.Home();
  EXPECT_FALSE(editor.Type('e'));  // nothing before the caret
  editor.Right();
  editor.Right();
  // The caret stands after "12", so Backspace takes the 2 and leaves the caret at 1, where Delete
  // takes the e. The logic judges both keys like typed characters.
  EXPECT_TRUE(editor.Type(kQNKeyBackspace));
  EXPECT_EQ(editor.Text(), "1e3");
  EXPECT_EQ(editor.SelectionStart(), 1u);
  EXPECT_TRUE(editor.Type(kQNKeyDelete));
  EXPECT_EQ(editor.Text(), "13");
  // One entry per judged key. x and e both see "12" at 2 because a refusal moves nothing; Home and
  // Right leave no entry.
  const std::vector<DigitsLogic::Seen> expected = {{"1", 1, 1},  {"12", 2, 2}, {"12", 2, 2}, {"12e", 3, 3},
                                                   {"12e3", 0, 0}, {"12e3", 2, 2}, {"1e3", 1, 1}};
  EXPECT_EQ(logic.seen, expected);
}

TEST(InPlaceEditor, TypingReplacesTheSelection) {
  QNAcceptAllEditLogic logic;
  QNInPlaceEditor editor(logic, "old text");
  editor.SelectAll();
  editor.TypeText("né");
  EXPECT_EQ(editor.Text(), "né");
  editor.Type(kQNKeyBackspace);  // one character, both bytes of é
  EXPECT_EQ(editor.Text(), "n");
  editor.Left();
  editor.Left();  // stops at the start
  // One character in three bytes of UTF-8. It lands before the n, which shows that the second Left
  // stayed at 0.
  editor.TypeText("\xE2\x82\xAC");
  EXPECT_EQ(editor.Text(), "\xE2\x82\xAC" "n");
  editor.End();
  editor.Type(kQNKeyCut);  // nothing selected: nothing cut
  EXPECT_EQ(editor.Text(), "\xE2\x82\xAC" "n");
  editor.TypeText("\xFF");  // a broken byte is typed as U+FFFD
  EXPECT_EQ(editor.Text(), "\xE2\x82\xAC" "n\xEF\xBF\xBD");
}

TEST(InPlaceEditor, EndsByEnterEscapeOrAPressElsewhere) {
  struct Case {
    const char* name;
    const char* typed;
    void (*finish)(QNInPlaceEditor&);
    bool done;
    bool committed;
    int beeps;
  };
  const Case cases[] = {
      {"Enter with a good text commits", "15", [](QNInPlaceEditor& e) { e.Enter(); }, true, true, 0},
      {"Enter with a bad text beeps and stays", "1e", [](QNInPlaceEditor& e) { e.Enter(); }, false, false, 1},
      {"Escape cancels a good text", "15", [](QNInPlaceEditor& e) { e.Escape(); }, true, false, 0},
      {"elsewhere commits a good text", "15", [](QNInPlaceEditor& e) { e.CommitElsewhere(); }, true, true, 0},
      {"elsewhere cancels a bad text", "1e", [](QNInPlaceEditor& e) { e.CommitElsewhere(); }, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DigitsLogic logic;
    QNInPlaceEditor editor(logic, "");
    editor.TypeText(c.typed);
    // Counted after the typing, so the difference below comes only from the way the edit ends.
    const int beeps = QNUI::BeepCount();
    c.finish(editor);
    EXPECT_EQ(editor.IsDone(), c.done);
    EXPECT_EQ(editor.Result().committed, c.committed);
    // The result carries text only after a commit. An edit still open after a refused Enter reads
    // like a cancelled one here; IsDone tells them apart.
    EXPECT_EQ(editor.Result().text, c.committed ? c.typed : "");
    EXPECT_EQ(QNUI::BeepCount(), beeps + c.beeps);
  }
}

TEST(InPlaceEditor, AfterTheEndNothingChanges) {
  DigitsLogic logic;
  QNInPlaceEditor editor(logic, "7");
  ASSERT_TRUE(editor.Enter());
  EXPECT_FALSE(editor.Type('8'));
  // A late Escape must not turn the commit into a cancel.
  editor.Escape();
  EXPECT_TRUE(editor.IsCommitted());
  EXPECT_EQ(editor.Result().text, "7");
}

using Key = QNInPlaceStep::Action;

TEST(InPlaceEditScript, TypesThroughTheLogicAndRecordsTheBeeps) {
  QNUIScript script;
  // From "3" the steps give "31e", a refused Enter, a refused x, then "31e5", which Enter commits.
  // The last argument is the text the edit must open with.
  script.EditInPlace({QNInPlaceStep::Type("1e"), QNInPlaceStep::Key(Key::Enter), QNInPlaceStep::Type("x5"),
                      QNInPlaceStep::Key(Key::Enter)},
                     "3");
  script.EditInPlace({QNInPlaceStep::Type("e"), QNInPlaceStep::Key(Key::Elsewhere)});
  script.EditInPlace({QNInPlaceStep::Key(Key::SelectAll), QNInPlaceStep::Type("9"), QNInPlaceStep::Key(Key::Escape)});
  // Each EditInPlace call below uses up one scripted edit, in the order they were added.
  QNUIScriptScope scope(script);
  DigitsLogic logic;

  const QNInPlaceEditResult first = QNUI::EditInPlace(EditOf("3"), logic);
  EXPECT_TRUE(first.committed);
  EXPECT_EQ(first.text, "31e5");
  // A refused Enter asks the logic too, hence two entries. This is checked before the second edit,
  // which would add its own trigger to the same logic.
  EXPECT_EQ(logic.triggers, (std::vector<QNInPlaceTrigger>{QNInPlaceTrigger::Enter, QNInPlaceTrigger::Enter}));
  const QNInPlaceEditResult second = QNUI::EditInPlace(EditOf("4"), logic);
  EXPECT_FALSE(second.committed);  // "4e" forced from elsewhere: cancelled
  EXPECT_TRUE(second.text.IsEmpty());
  EXPECT_FALSE(QNUI::EditInPlace(EditOf("8"), logic).committed);

  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(script.Beeps(), 2);  // the refused Enter and the refused x
  std::vector<QNBoxKind> kinds;
  for (const QNUIRecord& r : script.Shown()) kinds.push_back(r.kind);
  // The first edit is recorded after the beeps made during it, so its record sits at index 2.
  EXPECT_EQ(kinds, (std::vector<QNBoxKind>{QNBoxKind::Beep, QNBoxKind::Beep, QNBoxKind::InPlaceEdit,
                                           QNBoxKind::InPlaceEdit, QNBoxKind::InPlaceEdit}));
  EXPECT_EQ(script.Shown()[2].text, "31e5");
  EXPECT_EQ(script.Shown()[2].answer, 1);
  EXPECT_EQ(script.Shown()[3].answer, 2);
}

TEST(InPlaceEditScript, AnEditLeftOpenOrEndedEarlyIsAnError) {
  QNUIScript script;
  // Three edits with one fault each: steps that run out while the edit is open, a step after
  // Escape has ended it, and an opening text that differs from the expected one. Each adds one
  // error.
  script.EditInPlace({QNInPlaceStep::Type("12")});
  script.EditInPlace({QNInPlaceStep::Key(Key::Escape), QNInPlaceStep::Type("1")});
  script.EditInPlace({}, "not this");
  QNUIScriptScope scope(script);
  QNAcceptAllEditLogic logic;
  EXPECT_FALSE(QNUI::EditInPlace(EditOf("a"), logic).committed);
  EXPECT_FALSE(QNUI::EditInPlace(EditOf("b"), logic).committed);
  EXPECT_FALSE(QNUI::EditInPlace(EditOf("c"), logic).committed);
  EXPECT_EQ(script.Errors().size(), 3u);
}

TEST(InPlaceEditScript, BatchModeAndHeadlessCancel) {
  QNAcceptAllEditLogic logic;
  {
    QNBatchModeScope batch(true);
    EXPECT_FALSE(QNUI::EditInPlace(EditOf("a"), logic).committed);
  }
  // A script still in place would answer the next call, and the headless path would go untested.
  ASSERT_EQ(QNUI::Script(), nullptr);
  EXPECT_FALSE(QNUI::EditInPlace(EditOf("a"), logic).committed);
}

}  // namespace
