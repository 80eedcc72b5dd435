// The in-place editor on Qt, driven by QTest while its loop runs: keys and
// commits judged by a numeric logic, Enter with a bad number beeping and
// staying open, Escape, a press elsewhere committing (or cancelling a bad
// number) while the press still reaches its widget, and an owner that goes
// away mid-edit.
#include "in_place_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "qtview/session.h"
#include "viewkit/ui.h"

namespace {

constexpr int kGiveUpMs = 10000;

// A number editor in small: digits, sign, point and exponent letters come
// in, and only a whole number can be committed.
class NumberLogic : public QNInPlaceEditLogic {
 public:
  bool AcceptKey(const QNEditText& before, char32_t key) override {
    seen.push_back(std::string(before.text));
    caret = before.selectionStart;
    if (key == kQNKeyPaste) return allowPaste;
    if (key == kQNKeyBackspace || key == kQNKeyDelete || key == kQNKeyCopy || key == kQNKeyCut) return true;
    return (key >= U'0' && key <= U'9') || key == U'.' || key == U'-' || key == U'+' || key == U'e' || key == U'E';
  }
  bool AcceptCommit(std::string_view text, QNInPlaceTrigger trigger) override {
    commits.push_back(trigger);
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return std::regex_match(std::string(text), number);
  }

  bool allowPaste = true;
  std::vector<std::string> seen;  // the text before each judged key
  size_t caret = 0;
  std::vector<QNInPlaceTrigger> commits;
};

class InPlaceEditor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.IsReady());
    auto* layout = new QVBoxLayout(&owner_);
    elsewhere_ = new QPushButton("elsewhere", &owner_);
    layout->addStretch();
    layout->addWidget(elsewhere_);
    owner_.resize(240, 120);
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  QNInPlaceEditRequest Request(std::string_view text = {}) {
    QNInPlaceEditRequest request;
    request.owner = QNInPlaceOwner(&owner_);
    request.rect = QNRect{10, 10, 130, 34};
    request.text = QNString(text);
    return request;
  }

  // Runs the editor; act is called once its loop runs, with the editor.
  // With viaService the edit goes through QNUI and the session's backend.
  QNInPlaceEditResult Edit(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic,
                           std::function<void(QLineEdit*)> act, bool viaService = false) {
    QTimer::singleShot(0, &owner_, [this, act] {
      QLineEdit* editor = owner_.findChild<QLineEdit*>(kQNInPlaceEditorName);
      if (editor == nullptr) {
        ADD_FAILURE() << "no editor open";
        return;
      }
      act(editor);
    });
    // A test that leaves the editor open must fail, not hang.
    QTimer::singleShot(kGiveUpMs, &owner_, [this] {
      if (QLineEdit* editor = owner_.findChild<QLineEdit*>(kQNInPlaceEditorName)) {
        ADD_FAILURE() << "the editor was still open";
        delete editor;
      }
    });
    return viaService ? QNUI::EditInPlace(request, logic) : QNQtEditInPlace(request, logic);
  }

  QNQtSession session_{QNQtPlatform::Offscreen};
  QWidget owner_;
  QPushButton* elsewhere_ = nullptr;
};

TEST_F(InPlaceEditor, BadNumberOnEnterBeepsAndStaysOpenThenAPressElsewhereCommits) {
  NumberLogic logic;
  QSignalSpy clicked(elsewhere_, &QPushButton::clicked);
  int beeps = QNUI::BeepCount();
  bool stayedOpen = false;
  QNInPlaceEditResult result = Edit(Request(), logic, [&](QLineEdit* editor) {
    EXPECT_EQ(editor->geometry(), QRect(10, 10, 120, 24));
    QTest::keyClicks(editor, "1e");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
    stayedOpen = owner_.findChild<QLineEdit*>(kQNInPlaceEditorName) == editor && editor->isVisible();
    EXPECT_EQ(editor->text(), "1e");
    QTest::keyClicks(editor, "5");
    QTest::mouseClick(elsewhere_, Qt::LeftButton);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(std::string(result.text.c_str()), "1e5");
  EXPECT_EQ(logic.commits, (std::vector<QNInPlaceTrigger>{QNInPlaceTrigger::Enter, QNInPlaceTrigger::Elsewhere}));
  // The press that ended the edit still reached its button.
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(owner_.findChild<QLineEdit*>(kQNInPlaceEditorName), nullptr);
}

TEST_F(InPlaceEditor, PressElsewhereWithABadNumberCancelsAndTakesNothing) {
  NumberLogic logic;
  QNInPlaceEditResult result = Edit(Request("7"), logic, [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "e");
    QTest::mouseClick(elsewhere_, Qt::LeftButton);
  });
  EXPECT_FALSE(result.committed);
  EXPECT_TRUE(result.text.IsEmpty());
}

TEST_F(InPlaceEditor, RefusedKeysBeepAndChangeNothing) {
  NumberLogic logic;
  int beeps = QNUI::BeepCount();
  QNInPlaceEditResult result = Edit(Request("12"), logic, [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "3x4");
    EXPECT_EQ(editor->text(), "1234");
    EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "23");
    // Keys the logic cannot judge (undo) change nothing.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "23");
    QTest::keyClick(editor, Qt::Key_Enter);
  });
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(std::string(result.text.c_str()), "23");
  // Each judged key saw the text as it was before it.
  EXPECT_EQ(logic.seen, (std::vector<std::string>{"12", "123", "123", "1234", "123"}));
}

TEST_F(InPlaceEditor, LogicSeesTheCaretInBytesOfUtf8) {
  NumberLogic logic;
  Edit(Request("\xC3\xA9"), logic, [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "1");
    QTest::keyClick(editor, Qt::Key_Escape);
  });
  ASSERT_EQ(logic.seen.size(), 1u);
  EXPECT_EQ(logic.seen[0], "\xC3\xA9");
  EXPECT_EQ(logic.caret, 2u);
}

TEST_F(InPlaceEditor, EscapeCancels) {
  NumberLogic logic;
  QNInPlaceEditResult result = Edit(Request("42"), logic, [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "1");
    QTest::keyClick(editor, Qt::Key_Escape);
  });
  EXPECT_FALSE(result.committed);
  EXPECT_TRUE(result.text.IsEmpty());
  EXPECT_TRUE(logic.commits.empty());
}

TEST_F(InPlaceEditor, PasteIsJudgedAsAKey) {
  QApplication::clipboard()->setText("99");
  NumberLogic logic;
  logic.allowPaste = false;
  int beeps = QNUI::BeepCount();
  QNInPlaceEditResult result = Edit(Request("1"), logic, [&](QLineEdit* editor) {
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(QNUI::BeepCount(), beeps + 1);
    QTest::keyClick(editor, Qt::Key_Return);
  });
  EXPECT_EQ(std::string(result.text.c_str()), "1");
}

TEST_F(InPlaceEditor, OwnerGoneMidEditCancels) {
  NumberLogic logic;
  auto* inner = new QWidget(&owner_);
  inner->setGeometry(0, 0, 200, 60);
  inner->show();
  QNInPlaceEditRequest request = Request("5");
  request.owner = QNInPlaceOwner(inner);
  QNInPlaceEditResult result = Edit(request, logic, [&](QLineEdit*) { delete inner; });
  EXPECT_FALSE(result.committed);
}

TEST_F(InPlaceEditor, OneEditorAtATime) {
  NumberLogic logic;
  NumberLogic second;
  QNInPlaceEditResult nested;
  QNInPlaceEditResult result = Edit(Request("3"), logic, [&](QLineEdit* editor) {
    nested = QNQtEditInPlace(Request("4"), second);
    QTest::keyClick(editor, Qt::Key_Return);
  });
  EXPECT_TRUE(result.committed);
  EXPECT_FALSE(nested.committed);
  EXPECT_TRUE(second.commits.empty());
}

TEST_F(InPlaceEditor, TheServiceRunsItThroughTheSessionsBackend) {
  NumberLogic logic;
  QNInPlaceEditResult result = Edit(
      Request(), logic,
      [&](QLineEdit* editor) {
        QTest::keyClicks(editor, "-2E3");
        QTest::keyClick(editor, Qt::Key_Return);
      },
      true);
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(std::string(result.text.c_str()), "-2E3");
}

}  // namespace
