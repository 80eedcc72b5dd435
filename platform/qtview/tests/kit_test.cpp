// The offscreen kit used as another library's tests use it, through its
// header alone: windows that run their own loop (boxes, choosers, modal
// dialogs, the in-place editor) driven by steps that run inside that loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gallery.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "viewkit/ui.h"

namespace {

// Each test sets up a QNOffscreenOnModal with its steps before it makes a QNUI call that blocks
// until its window closes. The steps act on the open window from inside that call, and what they
// capture by reference or what the dialog logic keeps is checked once the call returns. Seen()
// shows that the steps ran at all; without it, expectations inside them could be skipped
// unnoticed.
constexpr int kName = 50;

class NameDialog : public QNDialogLogic {
 public:
  QNString typed;
  QNString Title() const override { return "Name"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& s) override {
    s.AddControl(kName, QNControlKind::Edit);
    s.AddControl(kQNControlOK, QNControlKind::Button).text = "OK";
    return true;
  }
  // Copies the text while the dialog's state is at hand, so the test can read it after RunModal
  // returns. Returning false leaves OK to its default handling, which ends the dialog with
  // kQNControlOK.
  bool OnEvent(QNDialogState& s, const QNDialogEvent& e) override {
    if (e.control == kQNControlOK) typed = s.Text(kName);
    return false;
  }
};

// Digits only, and a commit needs at least one.
class DigitsLogic : public QNInPlaceEditLogic {
 public:
  // Backspace is judged like any other key, so it must be let in by name.
  bool AcceptKey(const QNEditText&, char32_t key) override {
    return (key >= U'0' && key <= U'9') || key == kQNKeyBackspace;
  }
  // AcceptKey has already kept out everything but digits, so emptiness is all that is left to
  // refuse, whatever the trigger.
  bool AcceptCommit(std::string_view text, QNInPlaceTrigger) override { return !text.empty(); }
};

}  // namespace

TEST(OffscreenKit, AnswersAQuestionByItsButton) {
  QNString text;
  QNStringList buttons;
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    EXPECT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::MessageBox);
    text = modal.Text();
    buttons = modal.Buttons();
    // Buttons count from 0, so 1 is the second of the three and gives kQNAnswerNo.
    EXPECT_TRUE(modal.PressButton(1));
  });
  EXPECT_EQ(QNUI::Ask("Replace the file?", "Save", QNButtonsYesNoCancel()), kQNAnswerNo);
  EXPECT_TRUE(on.Seen());
  EXPECT_EQ(text, "Replace the file?");
  EXPECT_EQ(buttons.Count(), 3);
}

TEST(OffscreenKit, StepsThatLeaveABoxOpenEndItWithItsDefault) {
  // With no steps to close it, the box must still end, or Ask would never return; the answer is
  // then the default passed as its last argument.
  QNOffscreenOnModal on([](QNOffscreenModal&) {});
  EXPECT_EQ(QNUI::Ask("Go on?", "", QNButtonsYesNo(), kQNAnswerNo), kQNAnswerNo);
  EXPECT_TRUE(on.Seen());
}

TEST(OffscreenKit, DrivesADialogTheServiceRunsModally) {
  NameDialog dialog;
  QNOffscreenOnModal on([](QNOffscreenModal& modal) {
    ASSERT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::Dialog);
    // A failed ASSERT leaves only this lambda, not the test, but it does keep the calls below from
    // using a null dialog.
    ASSERT_NE(modal.Dialog(), nullptr);
    EXPECT_EQ(modal.Title(), "Name");
    // Typing comes first because OnEvent reads the field at the moment OK is clicked.
    EXPECT_TRUE(modal.Dialog()->Type(kName, "Nice"));
    EXPECT_TRUE(modal.Dialog()->Click(kQNControlOK));
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(on.Seen());
  EXPECT_EQ(dialog.typed, "Nice");
}

// A modal window's picture is taken while its loop runs, whatever its kind.
TEST(OffscreenKit, PicturesAModalWindowWhileItRuns) {
  const auto dir = QNTestTempDir("qtview-kit-modal-picture");
  NameDialog dialog;
  QNOffscreenPicture picture;
  bool saved = false;
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    picture = modal.Judge();
    saved = modal.SavePng((dir / "name.png").string());
    // Comes last, since the window can be judged and saved only while it is open.
    modal.Cancel();
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlCancel);
  ASSERT_TRUE(on.Seen());
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_EQ(picture.width, picture.windowWidth);
  EXPECT_GT(picture.height, 0);
  EXPECT_TRUE(saved);
  EXPECT_GT(std::filesystem::file_size(dir / "name.png"), 0u);
  // Nothing to grab into an unwritable place.
  QNOffscreenOnModal again([&](QNOffscreenModal& modal) {
    // The folder "missing" was never created, so saving must fail. The first run left saved true,
    // so finding it false also shows that these steps ran.
    saved = modal.SavePng((dir / "missing" / "name.png").string());
    modal.Cancel();
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlCancel);
  EXPECT_FALSE(saved);
}

TEST(OffscreenKit, ChoosesAFile) {
  const auto dir = QNTestTempDir("qtview-kit-file");
  // The temporary stream closes at the end of this statement, so the row is on disk before the
  // chooser opens.
  std::ofstream(dir / "rows.csv") << "1\n";
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    EXPECT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::FileChooser);
    EXPECT_TRUE(modal.ChooseFile((dir / "rows.csv").string()));
  });
  QNFileRequest request;
  request.title = "Import";
  const QNFileAnswer answer = QNUI::ChooseFile(request);
  EXPECT_TRUE(on.Seen());
  EXPECT_TRUE(answer.confirmed);
  EXPECT_EQ(answer.path, (dir / "rows.csv").string());
}

TEST(OffscreenKit, TypesIntoTheInPlaceEditorAndCommitsByEnterOrElsewhere) {
  gallery::Logic owner;
  // Stays open through all the cases, as the request names no owner and relies on this window
  // being active.
  QNOffscreenDialog window(owner, gallery::kTemplate);
  ASSERT_TRUE(window.IsOpen());
  QNInPlaceEditRequest request;  // on the active window: the gallery
  request.rect = QNRect{10, 10, 120, 34};
  struct Case {
    bool byEnter;
    const char* typed;
    bool committed;
    const char* text;
  };
  // In the first case x is refused and "123" is committed. In the last, the refused x leaves the
  // text empty, so AcceptCommit says no and the press elsewhere cancels.
  for (const Case& c : {Case{true, "12x3", true, "123"}, Case{false, "45", true, "45"}, Case{false, "x", false, ""}}) {
    SCOPED_TRACE(c.typed);
    DigitsLogic logic;
    // The count runs on across cases, so each compares against its own start.
    const int beeps = QNUI::BeepCount();
    QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
      ASSERT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::InPlaceEditor);
      EXPECT_TRUE(modal.Type(c.typed));
      if (c.byEnter) {
        EXPECT_TRUE(modal.Key(QNOffscreenKey::Enter));
      } else {
        EXPECT_TRUE(modal.ClickElsewhere());
      }
    });
    const QNInPlaceEditResult result = QNUI::EditInPlace(request, logic);
    EXPECT_TRUE(on.Seen());
    EXPECT_EQ(result.committed, c.committed);
    EXPECT_EQ(result.text, c.text);
    // Every refused letter beeped.
    EXPECT_EQ(QNUI::BeepCount() - beeps, std::string_view(c.typed).find('x') != std::string_view::npos ? 1 : 0);
  }
}
