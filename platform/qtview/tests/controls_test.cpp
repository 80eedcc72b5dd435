// Every control kind in a real window, both ways: what a user does through
// QTest reaches the logic as an event with its notification code and detail
// (and the state holds the change), and what the logic changes shows in the
// widget after the event's sync. A rendering that only draws the state
// once would pass the picture test and fail these.
#include <gtest/gtest.h>

#include "gallery.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "viewkit/notify_codes.h"

using namespace gallery;

namespace {

// A custom control: its maker makes a drop-down of two operators.
class GalleryPickerMaker : public QNControlMaker {
  QN_DECLARE_CLASS(GalleryPickerMaker)

 public:
  // The rectangle is ignored, as the grid places the widget. The combo is added under the id the
  // template gave the custom control, so the tests reach it as kCustom; selection 1 makes it start
  // on "Or".
  int Create(QNDialogState& dialog, const QNRect&, int controlId) override {
    QNControlState& control = dialog.AddControl(controlId, QNControlKind::Combo);
    control.items = {"And", "Or"};
    control.selection = 1;
    SetControl(controlId);
    return 1;
  }
};
QN_IMPLEMENT_CLASS(GalleryPickerMaker, QNControlMaker::classRecord())

struct EventSeen {
  // The fields compared for one event. The control is left out because callers pass a list already
  // narrowed to one control by logic.Of.
  QNDialogEvent::Kind kind;
  int code;
  int detail;
};

void ExpectEvents(const std::vector<QNDialogEvent>& events, const std::vector<EventSeen>& expected) {
  // This must be an ASSERT: with unequal sizes the loop below could read past the end of the
  // expected list.
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].code, expected[i].code);
    EXPECT_EQ(events[i].detail, expected[i].detail);
  }
}

class Controls : public ::testing::Test {
 protected:
  // Declared before the dialog so that it is destroyed after it; the dialog is built on this logic
  // and must not outlive it.
  Logic logic;
  std::unique_ptr<QNOffscreenDialog> dialog;

  void SetUp() override {
    dialog = std::make_unique<QNOffscreenDialog>(logic, kTemplate);
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
    // dialog without checking it again.
    ASSERT_TRUE(dialog->IsOpen());
  }
};

using K = QNDialogEvent::Kind;

}  // namespace

TEST_F(Controls, EveryTemplateControlIsAWidgetOfItsKindShowingTheState) {
  struct Case {
    int id;
    const char* widget;
    const char* text;
  };
  // Controls without a text of their own, such as the picture, list, tree and bar, answer an empty
  // string. A combo or tab answers the label of its current entry, the number its value as text,
  // and the custom control is the combo GalleryPickerMaker made.
  const Case cases[] = {
      {kOK, "QPushButton", "OK"},         {kApply, "QPushButton", "Apply"},   {kRadioA, "QRadioButton", "First"},
      {kCheck, "QCheckBox", "Keep rows"}, {kStatic, "QLabel", "Explanation"}, {kPicture, "QLabel", ""},
      {kEdit, "QLineEdit", "first"},      {kList, "QListWidget", ""},         {kCombo, "QComboBox", "Equal to"},
      {kTree, "QTreeView", ""},           {kProgress, "QProgressBar", ""},    {kNumber, "QSpinBox", "3"},
      {kTab, "QTabBar", "General"},       {kCustom, "QComboBox", "Or"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(dialog->WidgetClass(c.id), c.widget);
    EXPECT_EQ(dialog->Text(c.id), c.text);
    EXPECT_TRUE(dialog->IsVisible(c.id));
  }
  EXPECT_EQ(dialog->Title(), "Gallery");
  EXPECT_EQ(dialog->Check(kRadioA), 1);
  EXPECT_EQ(dialog->Check(kRadioB), 0);
  EXPECT_EQ(dialog->ItemCount(kList), 3);
  EXPECT_EQ(dialog->ItemText(kList, 2), "gamma");
  EXPECT_EQ(dialog->CurrentIndex(kList), 0);
  EXPECT_EQ(dialog->ItemCount(kCombo), 3);
  EXPECT_EQ(dialog->ItemCount(kTab), 2);
  EXPECT_EQ(dialog->ItemCount(kTree), 2);  // two top-level nodes
  // Nodes of every level count here: the two at the top and three below them.
  EXPECT_EQ(dialog->TreeNodeCount(kTree), 5);
  // A tree is addressed by node and not by row, unlike the list above, where 2 is the third row.
  EXPECT_EQ(dialog->ItemText(kTree, kCity), "City");
  EXPECT_EQ(dialog->Value(kProgress), 50);
  EXPECT_EQ(dialog->Maximum(kProgress), 200);
  EXPECT_EQ(dialog->Maximum(kNumber), 10);
  EXPECT_TRUE(dialog->HasImage(kPicture));
  // An id that no control has is answered with false or an empty string.
  EXPECT_FALSE(dialog->Has(999));
  EXPECT_EQ(dialog->WidgetClass(999), "");
}

TEST_F(Controls, ThePictureOfTheWindowIsNotBlank) {
  const QNOffscreenPicture picture = dialog->Judge();
  EXPECT_GT(picture.width, 100);
  // The picture must cover the whole window, so the share of differing pixels is measured over all
  // of it.
  EXPECT_EQ(picture.width, picture.windowWidth);
  EXPECT_EQ(picture.height, picture.windowHeight);
  EXPECT_GT(picture.differingFraction, 0.01);
  EXPECT_TRUE(picture.hasContent);
  const auto dir = QNTestTempDir("qtview-gallery");
  EXPECT_TRUE(dialog->SavePng((dir / "gallery.png").string()));
  // file_size throws when the file is missing, so this also fails if nothing was written.
  EXPECT_TRUE(std::filesystem::file_size(dir / "gallery.png") > 0);
}

TEST_F(Controls, ButtonsRadiosAndCheckBoxesRaiseTheirCodes) {
  ASSERT_TRUE(dialog->Click(kApply));
  ExpectEvents(logic.Of(kApply), {{K::Click, kQNNotifyPress, 0}});

  // The group of the first two: turning on the second turns off the first
  // and leaves the radio of the other group alone, in the state and on screen.
  ASSERT_TRUE(dialog->Click(kRadioB));
  // A radio's detail stays 0 although it was turned on; the check box below reports its new state
  // there instead.
  ExpectEvents(logic.Of(kRadioB), {{K::Click, kQNNotifyRadio, 0}});
  EXPECT_EQ(dialog->State().Check(kRadioB), 1);
  EXPECT_EQ(dialog->State().Check(kRadioA), 0);
  EXPECT_EQ(dialog->State().Check(kRadioC), 1);
  EXPECT_EQ(dialog->Check(kRadioA), 0);
  EXPECT_EQ(dialog->Check(kRadioC), 1);
  // Clicking the radio that is on keeps it on.
  ASSERT_TRUE(dialog->Click(kRadioB));
  EXPECT_EQ(dialog->Check(kRadioB), 1);

  ASSERT_TRUE(dialog->Click(kCheck));
  ASSERT_TRUE(dialog->Click(kCheck));
  // The detail is the state after the click: on with the first, off again with the second.
  ExpectEvents(logic.Of(kCheck), {{K::Click, kQNNotifyCheck, 1}, {K::Click, kQNNotifyCheck, 0}});
  EXPECT_EQ(dialog->State().Check(kCheck), 0);
  // None of these controls has a default action that ends the dialog, unlike OK and Cancel.
  EXPECT_FALSE(dialog->IsEnded());
}

TEST_F(Controls, TypedTextAndSpinsReachTheState) {
  // Type replaces what is there by default, so "first" does not remain in front; passing false as
  // the last argument appends.
  ASSERT_TRUE(dialog->Type(kEdit, "Paris"));
  EXPECT_EQ(dialog->State().Text(kEdit), "Paris");
  // How many changes typing raises is left open. The list must not be empty, though, or the loop
  // below would pass without checking anything.
  ASSERT_FALSE(logic.Of(kEdit).empty());
  for (const QNDialogEvent& e : logic.Of(kEdit)) EXPECT_EQ(e.code, kQNNotifyEditChange);
  // Appending at the caret.
  ASSERT_TRUE(dialog->Type(kEdit, "!", false));
  EXPECT_EQ(dialog->State().Text(kEdit), "Paris!");

  ASSERT_TRUE(dialog->Spin(kNumber, 2));
  // The number starts at 3 and two steps make 5, with one change event for each step.
  EXPECT_EQ(dialog->State().NumberValue(kNumber), 5);
  ExpectEvents(logic.Of(kNumber), {{K::Change, kQNNotifyEditChange, 0}, {K::Change, kQNNotifyEditChange, 0}});
  // Spinning past the end stops there, as the number model does.
  ASSERT_TRUE(dialog->Spin(kNumber, 20));
  // 5 plus 20 steps would be 25; the maximum of 10 holds in the state and in the widget alike.
  EXPECT_EQ(dialog->State().NumberValue(kNumber), 10);
  EXPECT_EQ(dialog->Value(kNumber), 10);
  ASSERT_TRUE(dialog->Type(kNumber, "7"));
  EXPECT_EQ(dialog->State().NumberValue(kNumber), 7);
}

TEST_F(Controls, ListsCombosAndTabsRaiseSelectionAndActivation) {
  ASSERT_TRUE(dialog->Select(kList, 2));
  EXPECT_EQ(dialog->State().Selection(kList), 2);
  // A double click on another row selects it first, so it gives two events: the selection of row
  // 1, then its activation.
  ASSERT_TRUE(dialog->DoubleClick(kList, 1));
  ASSERT_TRUE(dialog->Key(kList, QNOffscreenKey::Enter));
  ASSERT_TRUE(dialog->Key(kList, QNOffscreenKey::Enter, true));
  // Enter on a list carries the same code as on a tree, and only the detail tells plain Enter from
  // Ctrl+Enter. For selections and the double click the detail is the row.
  ExpectEvents(logic.Of(kList), {{K::Select, kQNNotifyListSelect, 2},
                                 {K::Select, kQNNotifyListSelect, 1},
                                 {K::DoubleClick, kQNNotifyListActivate, 1},
                                 {K::Activate, kQNNotifyTreeActivate, kQNActivateEnter},
                                 {K::Activate, kQNNotifyTreeActivate, kQNActivateCtrlEnter}});

  ASSERT_TRUE(dialog->Select(kCombo, 2));
  ExpectEvents(logic.Of(kCombo), {{K::Select, kQNNotifyListSelect, 2}});
  EXPECT_EQ(dialog->State().Selection(kCombo), 2);
  EXPECT_EQ(dialog->State().Text(kCombo), "Greater than");

  // The picker starts on row 1, so choosing row 0 is a real change and raises an event.
  ASSERT_TRUE(dialog->Select(kCustom, 0));
  ExpectEvents(logic.Of(kCustom), {{K::Select, kQNNotifyListSelect, 0}});

  ASSERT_TRUE(dialog->Select(kTab, 1));
  // A tab arrives as a press with the tab's index as detail and not as a selection; the logic must
  // tell it from a button by its control id.
  ExpectEvents(logic.Of(kTab), {{K::Click, kQNNotifyPress, 1}});
  EXPECT_EQ(dialog->State().Selection(kTab), 1);
  // The list has three rows, so row 7 cannot be chosen and the call answers false.
  EXPECT_FALSE(dialog->Select(kList, 7));
}

TEST_F(Controls, TreeSelectionExpansionAndActivation) {
  // This is the state's own model, not a copy: the checks through it see each later change, while
  // those through the dialog read the widget.
  const QNTreeControl* tree = dialog->State().Models().FindTree(kTree);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(dialog->ToggleExpander(kTree, kSales));
  EXPECT_TRUE(tree->IsExpanded(kSales));
  EXPECT_TRUE(dialog->IsExpanded(kTree, kSales));
  ASSERT_TRUE(dialog->Select(kTree, kCity));
  EXPECT_EQ(tree->SelectedNode(), kCity);
  ASSERT_TRUE(dialog->DoubleClick(kTree, kCustomers));
  ASSERT_TRUE(dialog->Key(kTree, QNOffscreenKey::Enter, true));
  // The expander and the double click share one code and differ only in kind: Notify says the node
  // has been opened, DoubleClick leaves that to the logic. The double click also selects its node
  // first, and the final Enter raises no further selection.
  ExpectEvents(logic.Of(kTree), {{K::Notify, kQNNotifyTreeExpand, kSales},
                                 {K::Select, kQNNotifyTreeSelect, kCity},
                                 {K::Select, kQNNotifyTreeSelect, kCustomers},
                                 {K::DoubleClick, kQNNotifyTreeExpand, kCustomers},
                                 {K::Activate, kQNNotifyTreeActivate, kQNActivateCtrlEnter}});
  // The double click left opening to the logic, which did not.
  EXPECT_FALSE(tree->IsExpanded(kCustomers));
  EXPECT_EQ(tree->SelectedNode(), kCustomers);
}

TEST_F(Controls, ChangesTheLogicMakesShowAfterTheEvent) {
  // Changes almost every kind of control within one event, partly through the state and partly
  // through the models, so that a single sync has to carry them all. Returning true marks the
  // event as handled; events of other controls go on to their default.
  logic.react = [](QNDialogState& s, const QNDialogEvent& e) {
    if (e.control != kApply) return false;
    s.SetText(kApply, "Applied");
    s.SetCheck(kRadioB, 1);
    s.SetCheck(kRadioA, 0);
    // 2 is a third check state, which the two clicks in the earlier test never produce.
    s.SetCheck(kCheck, 2);
    s.SetText(kStatic, "Done");
    s.Models().Picture(kPicture)->SetPicture(0);
    s.Models().Edit(kEdit)->SetText("second");
    s.Models().List(kList)->AddString("delta");
    // Row 3 exists only once "delta" has been added, so the selection has to come after it.
    s.Models().List(kList)->SetCurSel(3);
    s.Models().Combo(kCombo)->SetCurSel(1);
    QNTreeControl* tree = s.Models().Tree(kTree);
    tree->InsertLast(kCustomers, "Phone");
    tree->Expand(kCustomers);
    tree->Select(kName);
    s.Models().Progress(kProgress)->SetPosition(150);
    s.SetNumber(kNumber, 9);
    s.SetSelection(kTab, 1);
    s.SetSelection(kCustom, 0);
    s.Enable(kOK, false);
    s.Show(kCancel, false);
    return true;
  };
  ASSERT_TRUE(dialog->Click(kApply));
  EXPECT_EQ(dialog->Text(kApply), "Applied");
  EXPECT_EQ(dialog->Check(kRadioA), 0);
  EXPECT_EQ(dialog->Check(kRadioB), 1);
  EXPECT_EQ(dialog->Check(kCheck), 2);
  EXPECT_EQ(dialog->Text(kStatic), "Done");
  EXPECT_FALSE(dialog->HasImage(kPicture));
  EXPECT_EQ(dialog->Text(kEdit), "second");
  EXPECT_EQ(dialog->ItemCount(kList), 4);
  EXPECT_EQ(dialog->CurrentIndex(kList), 3);
  EXPECT_EQ(dialog->SelectedIndexes(kList), QNIntArray({3}));
  EXPECT_EQ(dialog->Text(kCombo), "Different from");
  // The five nodes of the start and the new "Phone".
  EXPECT_EQ(dialog->TreeNodeCount(kTree), 6);
  EXPECT_TRUE(dialog->IsExpanded(kTree, kCustomers));
  // For a tree the selected indexes are nodes, while the list above answers rows.
  EXPECT_EQ(dialog->SelectedIndexes(kTree), QNIntArray({kName}));
  EXPECT_EQ(dialog->Value(kProgress), 150);
  EXPECT_EQ(dialog->Value(kNumber), 9);
  EXPECT_EQ(dialog->Text(kTab), "Advanced");
  EXPECT_EQ(dialog->Text(kCustom), "And");
  EXPECT_FALSE(dialog->IsEnabled(kOK));
  EXPECT_FALSE(dialog->IsVisible(kCancel));
  // What is disabled or hidden takes no user action, and the logic hears
  // nothing of it.
  EXPECT_FALSE(dialog->Click(kOK));
  EXPECT_FALSE(dialog->Click(kCancel));
  EXPECT_TRUE(logic.Of(kOK).empty());
  // The sync raised no event of its own.
  EXPECT_EQ(logic.events.size(), 1u);
}

TEST_F(Controls, OkEndsWithOneAndEnterPressesTheDefaultButton) {
  // The key goes to the edit, yet the logic hears an ordinary press of OK, so it needs no separate
  // handling of Enter.
  ASSERT_TRUE(dialog->Key(kEdit, QNOffscreenKey::Enter));
  EXPECT_TRUE(dialog->IsEnded());
  EXPECT_EQ(dialog->EndCode(), kQNControlOK);
  ExpectEvents(logic.Of(kOK), {{K::Click, kQNNotifyPress, 0}});
}

TEST(ControlsCancel, EscapeAndTheCloseBoxAreCommandTwo) {
  // Each pass opens a fresh dialog, because the first way of closing has already ended the one
  // before.
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    Logic logic;
    QNOffscreenDialog dialog(logic, kTemplate);
    ASSERT_TRUE(dialog.IsOpen());
    if (closeBox) {
      dialog.Close();
    } else {
      dialog.Escape();
    }
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.EndCode(), kQNControlCancel);
    // Both ways reach the logic as a press of the Cancel button, so a logic handles cancelling in
    // one place.
    ExpectEvents(logic.Of(kCancel), {{K::Click, kQNNotifyPress, 0}});
    EXPECT_FALSE(dialog.IsOpen());
  }
}

TEST(ControlsCancel, ALogicThatRefusesCancelKeepsTheWindowOpen) {
  Logic logic;
  // Answering true for Cancel claims the event, and the default that would end the dialog does not
  // run.
  logic.react = [](QNDialogState&, const QNDialogEvent& e) { return e.control == kCancel; };
  QNOffscreenDialog dialog(logic, kTemplate);
  ASSERT_TRUE(dialog.IsOpen());
  dialog.Close();
  dialog.Escape();
  EXPECT_FALSE(dialog.IsEnded());
  EXPECT_TRUE(dialog.IsOpen());
  // Each attempt is still heard: one event from the close box and one from Escape.
  EXPECT_EQ(logic.Of(kCancel).size(), 2u);
}

TEST(ControlsOpen, ALogicMissingAControlDoesNotOpen) {
  struct Missing : Logic {
    // Bind fails because 777 is not among the controls, and passing its false on from OnInit keeps
    // the dialog from opening.
    bool OnInit(QNDialogState& s) override { return s.Bind({kOK, 777}); }
  } logic;
  QNOffscreenDialog dialog(logic, kTemplate);
  EXPECT_FALSE(dialog.IsOpen());
  // Even a control the template does have is not found, as no window was opened to hold it.
  EXPECT_FALSE(dialog.Has(kOK));
}
