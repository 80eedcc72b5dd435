// Message boxes answer the index of the pressed label; file choosers are
// Qt's own widgets, answer the chosen path and filter, or cancelled.
#include "boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QTest>
#include <fstream>

#include "modal_watch.h"
#include "qtview/session.h"
#include "testkit/temp_dir.h"

namespace {

// Drives real message boxes and file choosers through QTest and checks what they answer. A modal
// call returns only once its window is gone, so each test sets up a ModalWatch first, whose
// callback reads the window and then dismisses it, and only afterwards calls the box or the
// chooser. What the callback saw is copied into locals of the test, because the window is no
// longer at hand when the checks run. The fixture keeps an offscreen session alive around each
// test; the filter conversion opens no window and does without it.
class QtBoxes : public ::testing::Test {
 protected:
  QNQtSession session{QNQtPlatform::Offscreen};
};

QNMessageBox ThreeButtonBox(int defaultAnswer) {
  QNMessageBox box;
  box.kind = QNBoxKind::Question;
  box.title = "Save";
  box.text = "Save the document?";
  box.buttons = {"Save", "Discard", "Keep editing"};
  box.defaultAnswer = defaultAnswer;
  return box;
}

}  // namespace

TEST_F(QtBoxes, AnswerIsTheCodeOfThePressedLabel) {
  struct Case {
    const char* press;
    int answer;
  };
  // The answer is a bit and not the index: button 0 gives 2, button 1 gives 4 and button 2 gives
  // 8, that is 2 shifted left by the index.
  for (const Case& c : {Case{"qn_button_0", 2}, Case{"qn_button_1", 4}, Case{"qn_button_2", 8}}) {
    SCOPED_TRACE(c.press);
    QString seenText;
    QStringList labels;
    ModalWatch watch([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A failing ASSERT leaves only this callback and not the test, so the answer and Seen() are
      // checked again after the call.
      ASSERT_NE(box, nullptr);
      seenText = box->text();
      for (QAbstractButton* b : box->buttons()) labels.append(b->text());
      auto* button = box->findChild<QPushButton*>(c.press);
      ASSERT_NE(button, nullptr);
      QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(QNQtMessageBox(ThreeButtonBox(kQNAnswerNone), nullptr), c.answer);
    EXPECT_TRUE(watch.Seen());
    EXPECT_EQ(seenText, "Save the document?");
    // Sorting frees the check from the order in which Qt lists the buttons, which can follow their
    // roles and not the order they were added.
    labels.sort();
    EXPECT_EQ(labels, QStringList({"Discard", "Keep editing", "Save"}));
  }
}

TEST_F(QtBoxes, EnterAndEscapeTakeTheDefaultAnswer) {
  struct Case {
    int defaultAnswer;
    Qt::Key key;
    int answer;
  };
  // Both keys follow one rule: a default that names a button is answered, anything else falls back
  // to the first button. 64 is no answer of a three-button box, whose codes are 2, 4 and 8, so it
  // ends the same way as no default.
  const Case cases[] = {
      {.defaultAnswer = kQNAnswerSecond, .key = Qt::Key_Return, .answer = kQNAnswerSecond},
      {.defaultAnswer = kQNAnswerNone, .key = Qt::Key_Return, .answer = kQNAnswerFirst},
      {.defaultAnswer = 64, .key = Qt::Key_Return, .answer = kQNAnswerFirst},  // not a button
      {.defaultAnswer = kQNAnswerThird, .key = Qt::Key_Escape, .answer = kQNAnswerThird},
      {.defaultAnswer = kQNAnswerSecond, .key = Qt::Key_Escape, .answer = kQNAnswerSecond},
      {.defaultAnswer = kQNAnswerNone, .key = Qt::Key_Escape, .answer = kQNAnswerFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultAnswer);
    ModalWatch watch([&](QWidget* modal) { QTest::keyClick(modal, c.key); });
    EXPECT_EQ(QNQtMessageBox(ThreeButtonBox(c.defaultAnswer), nullptr), c.answer);
    EXPECT_TRUE(watch.Seen());
  }
}

TEST_F(QtBoxes, TheCloseBoxAnswersTheDefault) {
  ModalWatch watch([](QWidget* modal) { modal->close(); });
  // The default is the second button here, so an answer that merely fell back to the first would
  // fail.
  EXPECT_EQ(QNQtMessageBox(ThreeButtonBox(kQNAnswerSecond), nullptr), kQNAnswerSecond);
  EXPECT_TRUE(watch.Seen());
}

TEST_F(QtBoxes, NoLabelsGiveOneOkButton) {
  // Only the text is set; the empty label list is the case under test.
  QNMessageBox box;
  box.text = "Done.";
  int buttons = 0;
  ModalWatch watch([&](QWidget* modal) {
    buttons = static_cast<int>(qobject_cast<QMessageBox*>(modal)->buttons().size());
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(QNQtMessageBox(box, nullptr), kQNAnswerOK);
  EXPECT_EQ(buttons, 1);
}

TEST(QtFileFilters, PairsBecomeQtFilters) {
  // Labels and patterns alternate between the bars, and the closing double bar adds no entry of
  // its own.
  EXPECT_EQ(QNQtFileFilters("Documents|*.qnd|All files|*.*||"),
            QStringList({"Documents (*.qnd)", "All files (*.*)"}));
  // Semicolons between patterns become spaces, the separator Qt expects inside the parentheses.
  EXPECT_EQ(QNQtFileFilters("Text|*.txt;*.csv||"), QStringList({"Text (*.txt *.csv)"}));
  // A label without a pattern is dropped and not shown as a filter that matches nothing.
  EXPECT_EQ(QNQtFileFilters("Unpaired|"), QStringList());
  EXPECT_EQ(QNQtFileFilters(""), QStringList());
}

TEST_F(QtBoxes, FileChooserIsNonNativeAndAnswersThePathAndFilter) {
  const auto dir = QNTestTempDir("qtview-files");
  // The stream is a temporary and closes at the end of this statement, so the file is complete on
  // disk before the chooser opens.
  std::ofstream(dir / "report.csv") << "a\n";
  QNFileRequest request;
  request.title = "Open a report";
  request.filter = "Documents|*.qnd|Text|*.csv||";
  // Filter indexes count from 1: 2 means the Text pair, and the answer counts the same way.
  request.filterIndex = 2;
  request.initialPath = QNString(dir.string());
  QString title;
  QString filterShown;
  ModalWatch watch([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    // The steps below need Qt's own dialog, since a native one has no child widgets for findChild
    // to reach.
    EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
    title = chooser->windowTitle();
    filterShown = chooser->selectedNameFilter();
    auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Only the bare name is typed; the chooser completes it with the directory given as the
    // initial path.
    QTest::keyClicks(name, "report.csv");
    QTest::keyClick(name, Qt::Key_Return);
  });
  const QNFileAnswer answer = QNQtChooseFile(request, nullptr);
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(title, "Open a report");
  EXPECT_EQ(filterShown, "Text (*.csv)");
  EXPECT_TRUE(answer.confirmed);
  EXPECT_EQ(answer.path, (dir / "report.csv").string());
  EXPECT_EQ(answer.filterIndex, 2);
}

TEST_F(QtBoxes, CancelledFileChooserAnswersNothing) {
  QNFileRequest request;
  request.open = false;
  request.title = "Save as";
  ModalWatch watch([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  const QNFileAnswer answer = QNQtChooseFile(request, nullptr);
  EXPECT_TRUE(watch.Seen());
  EXPECT_FALSE(answer.confirmed);
  EXPECT_TRUE(answer.path.IsEmpty());
}
