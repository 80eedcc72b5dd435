// The condition value editor in a real window (offscreen), under a locale
// with decimal separator "," and list separator ";": what it shows, Enter on
// a bad number beeping and staying open, refused keys, and a press on
// another widget committing a good text or dropping a bad one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "qpan/condition_edit.h"
#include "qtview/session.h"
#include "utilkit/regional_settings.h"
#include "viewkit/ui.h"

namespace {

constexpr int kGiveUpMs = 10000;

class ConditionEditWindow : public testing::Test {
 protected:
  void SetUp() override {
    QNLocaleInfo info;
    info.decimalSeparator = ",";
    info.listSeparator = ";";
    QNLocale::SetForTest(info);
    ASSERT_TRUE(session_.IsReady());
    auto* layout = new QVBoxLayout(&owner_);
    elsewhere_ = new QPushButton("elsewhere", &owner_);
    layout->addStretch();
    layout->addWidget(elsewhere_);
    owner_.resize(240, 120);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }
  void TearDown() override { QNLocale::Reset(); }

  // Runs the editor over the owner; act gets its line edit once it is open.
  int Run(CQPConditionEdit& edit, const char* initial, std::function<void(QLineEdit*)> act) {
    QTimer::singleShot(0, &owner_, [this, act] {
      QLineEdit* editor = owner_.findChild<QLineEdit*>();
      if (editor == nullptr) {
        ADD_FAILURE() << "no editor open";
        return;
      }
      act(editor);
    });
    // An editor left open fails the test instead of hanging it.
    QTimer::singleShot(kGiveUpMs, &owner_, [this] {
      if (QLineEdit* editor = owner_.findChild<QLineEdit*>()) {
        ADD_FAILURE() << "the editor was still open";
        QTest::keyClick(editor, Qt::Key_Escape);
      }
    });
    const void* owner = &owner_;
    return edit.Edit(owner, QNRect{10, 10, 130, 34}, nullptr, initial);
  }

  QNQtSession session_{QNQtPlatform::Offscreen};
  QWidget owner_;
  QPushButton* elsewhere_ = nullptr;
};

QNString ValueOf(const CQPConditionEdit& edit) {
  QNString out;
  edit.GetValue(out);
  return out;
}

TEST_F(ConditionEditWindow, EnterOnABadNumberBeepsAndStaysOpenAndAPressElsewhereCommits) {
  CQPConditionEdit edit(CQPConditionEdit::kNumberEntry);
  const int beeps = QNUI::BeepCount();
  bool stayedOpen = false;
  const int answer = Run(edit, "1.5", [&](QLineEdit* editor) {
    EXPECT_EQ(editor->text(), "1,5");
    QTest::keyClicks(editor, "e");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
    stayedOpen = owner_.findChild<QLineEdit*>() == editor && editor->isVisible();
    QTest::keyClicks(editor, ",x");  // a second decimal separator and a letter
    EXPECT_EQ(editor->text(), "1,5e");
    EXPECT_EQ(QNUI::BeepCount(), beeps + 3);
    QTest::keyClicks(editor, "2");
    QTest::mouseClick(elsewhere_, Qt::LeftButton);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ValueOf(edit), "1.5e2");
  EXPECT_EQ(owner_.findChild<QLineEdit*>(), nullptr);
}

TEST_F(ConditionEditWindow, APressElsewhereWithABadNumberDropsItAndKeepsTheValue) {
  CQPConditionEdit edit(CQPConditionEdit::kNumberEntry | CQPConditionEdit::kSeveralValues);
  ASSERT_EQ(Run(edit, "", [](QLineEdit* editor) {
              QTest::keyClicks(editor, "1;2");
              QTest::keyClick(editor, Qt::Key_Return);
            }),
            1);
  const int beeps = QNUI::BeepCount();
  const int answer = Run(edit, "", [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "3;4e");
    QTest::mouseClick(elsewhere_, Qt::LeftButton);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
  QNStringList values;
  edit.GetValues(values);
  EXPECT_EQ(values, (QNStringList{"1", "2"}));
}

TEST_F(ConditionEditWindow, EscapeCancels) {
  CQPConditionEdit edit(0);
  const int answer = Run(edit, "Paris", [](QLineEdit* editor) {
    EXPECT_EQ(editor->text(), "Paris");
    QTest::keyClicks(editor, " Nord");
    QTest::keyClick(editor, Qt::Key_Escape);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(ValueOf(edit), "");
}

}  // namespace
