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
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "qtview/offscreen.h"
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

// The open editor wherever it was laid, or null.
QLineEdit* FindEditor() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QLatin1String(kQNInPlaceEditorName)) return qobject_cast<QLineEdit*>(widget);
  }
  return nullptr;
}

class InPlaceEditor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QNOffscreenSession().IsReady());
    owner_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(owner_.get());
    elsewhere_ = new QPushButton("elsewhere", owner_.get());
    layout->addStretch();
    layout->addWidget(elsewhere_);
    owner_->resize(240, 120);
    owner_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner_.get()));
  }

  QNInPlaceEditRequest Request(std::string_view text = {}) {
    QNInPlaceEditRequest request;
    request.owner = QNInPlaceOwner(owner_.get());
    request.rect = QNRect{10, 10, 130, 34};
    request.text = QNString(text);
    return request;
  }

  // Runs the editor; act is called once its loop runs, with the editor.
  // With viaService the edit goes through QNUI and the session's backend.
  QNInPlaceEditResult Edit(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic,
                           std::function<void(QLineEdit*)> act, bool viaService = false) {
    QTimer::singleShot(0, owner_.get(), [act] {
      QLineEdit* editor = FindEditor();
      if (editor == nullptr) {
        ADD_FAILURE() << "no editor open";
        return;
      }
      act(editor);
    });
    // A test that leaves the editor open must fail, not hang.
    QTimer::singleShot(kGiveUpMs, owner_.get(), [] {
      if (QLineEdit* editor = FindEditor()) {
        ADD_FAILURE() << "the editor was still open";
        delete editor;
      }
    });
    return viaService ? QNUI::EditInPlace(request, logic) : QNQtEditInPlace(request, logic);
  }

  std::unique_ptr<QWidget> owner_;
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
    stayedOpen = FindEditor() == editor && editor->isVisible();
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
  EXPECT_EQ(FindEditor(), nullptr);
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

TEST_F(InPlaceEditor, AnotherWindowTakingActivationCommits) {
  NumberLogic logic;
  QWidget other;
  other.resize(100, 60);
  other.show();
  QApplication::setActiveWindow(owner_.get());
  QNInPlaceEditResult result = Edit(Request("6"), logic, [&](QLineEdit* editor) {
    QTest::keyClicks(editor, "0");
    QApplication::setActiveWindow(&other);
  });
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(std::string(result.text.c_str()), "60");
  EXPECT_EQ(logic.commits, (std::vector<QNInPlaceTrigger>{QNInPlaceTrigger::Elsewhere}));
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
  auto* inner = new QWidget(owner_.get());
  inner->setGeometry(0, 0, 200, 60);
  inner->show();
  QNInPlaceEditRequest request = Request("5");
  request.owner = QNInPlaceOwner(inner);
  QNInPlaceEditResult result = Edit(request, logic, [&](QLineEdit*) { delete inner; });
  EXPECT_FALSE(result.committed);
}

TEST_F(InPlaceEditor, AnOwnerThatIsNoWidgetFallsBackToTheActiveWindow) {
  // Toolkit-free callers hand the owner on as an opaque pointer; one that
  // names no widget must not be taken for one.
  NumberLogic logic;
  int notAWidget = 0;
  QApplication::setActiveWindow(owner_.get());
  QNInPlaceEditRequest request = Request("8");
  request.owner = &notAWidget;
  QNInPlaceEditResult result = Edit(request, logic, [&](QLineEdit* editor) {
    EXPECT_EQ(editor->parentWidget(), owner_.get());
    QTest::keyClick(editor, Qt::Key_Return);
  });
  EXPECT_TRUE(result.committed);
  EXPECT_EQ(std::string(result.text.c_str()), "8");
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
