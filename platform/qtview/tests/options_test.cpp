// The options a template line or a control model gives a control, shown by
// its widget and honoured both ways: masked and read-only edits, a limit, a
// multi-line edit, a list with multiple selection, an editable combo box.
#include "dialog_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include "gallery.h"
#include "qtview/offscreen.h"
#include "viewkit/notify_codes.h"

using gallery::Kind;
using gallery::Line;

namespace {

// The ids also name the widgets: Find looks for "qn_51" when asked for kPassword.
enum Id : int { kPassword = 51, kReadOnly = 52, kNotes = 53, kLimited = 54, kPicks = 61, kOperator = 71 };

// One control to a row, all in column 0. The flag in a line decides which widget or mode the tests
// expect, and kLimited has none because its limit is set on the model.
constexpr QNTemplateControl kLines[] = {
    Line(0, Kind::Unknown, 0, 0, "Options"),
    Line(kPassword, Kind::Edit, 0, 0, {}, kQNTemplatePassword),
    Line(kReadOnly, Kind::Edit, 1, 0, {}, kQNTemplateReadOnly),
    Line(kNotes, Kind::Edit, 2, 0, {}, kQNTemplateMultiLine),
    Line(kLimited, Kind::Edit, 3, 0),
    Line(kPicks, Kind::ListBox, 4, 0, {}, kQNTemplateMultiple),
    Line(kOperator, Kind::Combo, 5, 0, {}, kQNTemplateEditable),
    Line(kQNControlOK, Kind::Button, 6, 0, "OK"),
};

class OptionsLogic : public QNDialogLogic {
 public:
  std::vector<QNDialogEvent> events;
  QNString Title() const override { return "Options"; }
  int TemplateId() const override { return 0; }
  // Runs before the window exists, so the limit, the fixed text and the items reach the widgets
  // through the models when the window is built.
  bool OnInit(QNDialogState& s) override {
    s.Models().Edit(kLimited)->SetLimit(4);
    s.Models().Edit(kReadOnly)->SetText("fixed");
    for (const char* item : {"Year", "Quarter", "Month"}) s.Models().List(kPicks)->AddString(item);
    for (const char* item : {"=", "<>"}) s.Models().Combo(kOperator)->AddString(item);
    return true;
  }
  // Keeps a copy of the event for the tests and reports it as not handled.
  bool OnEvent(QNDialogState&, const QNDialogEvent& e) override {
    events.push_back(e);
    return false;
  }
};

class Options : public ::testing::Test {
 protected:
  // The layout must be filled before the controls are created from it, and the same layout is then
  // handed to the window.
  void SetUp() override {
    QNOffscreenSession();
    layout.number = 64003;
    layout.lines = kLines;
    QNCreateTemplateControls(layout, state);
    ASSERT_TRUE(logic.OnInit(state));
    window = std::make_unique<QNQtDialogWindow>(logic, state, kQNNoModeless, nullptr, &layout);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Returns null when no child has both this name and this Qt class, so a null check on the result
  // also tests that the option chose the right kind of widget.
  template <typename W>
  W* Find(int id) const {
    return window->findChild<W*>(QString("qn_%1").arg(id));
  }

  QNTemplate layout;
  OptionsLogic logic;
  QNDialogState state;
  std::unique_ptr<QNQtDialogWindow> window;
};

}  // namespace

TEST_F(Options, EditsShowTheirOptionsAndKeepTheLimit) {
  ASSERT_NE(Find<QLineEdit>(kPassword), nullptr);
  EXPECT_EQ(Find<QLineEdit>(kPassword)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Find<QLineEdit>(kReadOnly)->isReadOnly());
  EXPECT_EQ(Find<QLineEdit>(kReadOnly)->text(), "fixed");
  // Typing into the locked edit must leave the model's text as OnInit set it.
  QTest::keyClicks(Find<QLineEdit>(kReadOnly), "x");
  EXPECT_EQ(state.Text(kReadOnly), "fixed");

  // Six keys are sent against a limit of 4: "abcd" stays and "ef" is dropped, in the model and in
  // the widget alike.
  QTest::keyClicks(Find<QLineEdit>(kLimited), "abcdef");
  EXPECT_EQ(state.Text(kLimited), "abcd");
  EXPECT_EQ(Find<QLineEdit>(kLimited)->text(), "abcd");

  // The logic unmasks and unlocks; the widgets follow at the next sync.
  state.Models().Edit(kPassword)->SetPassword(false);
  state.Models().Edit(kReadOnly)->SetReadOnly(false);
  // Changes made directly on a model don't come from a widget event, so the test asks for the sync
  // itself before it looks at the widgets.
  window->SyncAll();
  EXPECT_EQ(Find<QLineEdit>(kPassword)->echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(Find<QLineEdit>(kReadOnly)->isReadOnly());
}

TEST_F(Options, AMultiLineEditTakesLinesBothWays) {
  auto* notes = Find<QPlainTextEdit>(kNotes);
  ASSERT_NE(notes, nullptr);
  QTest::keyClicks(notes, "one");
  QTest::keyClick(notes, Qt::Key_Return);  // a new line, not the default button
  QTest::keyClicks(notes, "two");
  // The model separates lines with a single newline character.
  EXPECT_EQ(state.Text(kNotes), "one\ntwo");
  // Return would have ended the dialog had it reached the OK button.
  EXPECT_FALSE(state.IsEnded());
  for (const QNDialogEvent& e : logic.events) EXPECT_EQ(e.code, kQNNotifyEditChange);
  // Now the other way: the model's text, with its newline, must replace what was typed.
  state.Models().Edit(kNotes)->SetText("three\nfour");
  window->SyncAll();
  EXPECT_EQ(notes->toPlainText(), "three\nfour");
}

TEST_F(Options, AMultipleSelectionListSelectsSeveralBothWays) {
  auto* list = Find<QListWidget>(kPicks);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  // Control adds row 2 to the selection; a plain click would replace row 0 under
  // ExtendedSelection.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(2)).center());
  const QNListControl* model = state.Models().FindList(kPicks);
  EXPECT_EQ(model->SelectedItems(), QNIntArray({0, 2}));
  // With several rows selected the current one is the row clicked last, and the event's detail
  // carries the same index.
  EXPECT_EQ(model->CurSel(), 2);
  ASSERT_FALSE(logic.events.empty());
  EXPECT_EQ(logic.events.back().code, kQNNotifyListSelect);
  EXPECT_EQ(logic.events.back().detail, 2);

  // Starting from rows 0 and 2, dropping 0 and adding 1 leaves 1 and 2. Row 2 isn't touched, which
  // shows that the sync keeps the rest of the selection.
  state.Models().List(kPicks)->SetSel(0, false);
  state.Models().List(kPicks)->SetSel(1, true);
  window->SyncAll();
  EXPECT_FALSE(list->item(0)->isSelected());
  EXPECT_TRUE(list->item(1)->isSelected());
  EXPECT_TRUE(list->item(2)->isSelected());
}

TEST_F(Options, AnEditableComboTakesTypedTextBothWays) {
  auto* combo = Find<QComboBox>(kOperator);
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isEditable());
  // The keys go to the combo's inner line edit, as they would when a user types.
  QTest::keyClicks(combo->lineEdit(), "<>");
  EXPECT_EQ(state.Text(kOperator), "<>");
  EXPECT_EQ(state.Selection(kOperator), 1);  // the model selects the item it names
  ASSERT_FALSE(logic.events.empty());
  // Typing reports an edit change as the last event, even though the text also matched an item.
  EXPECT_EQ(logic.events.back().code, kQNNotifyEditChange);
  // "LIKE" is not among the two items, so it can appear in the line edit only as free text.
  state.Models().Combo(kOperator)->SetText("LIKE");
  window->SyncAll();
  EXPECT_EQ(combo->lineEdit()->text(), "LIKE");
  EXPECT_EQ(combo->count(), 2);  // typed text adds no item
}
