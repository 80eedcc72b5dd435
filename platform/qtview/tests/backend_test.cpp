// The backend behind the UI service: modal runs until the logic ends them,
// boxes and the wait cursor, beeps, pumps and modeless windows that the
// caller refreshes and the user stops.
#include "backend.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "dialog_window.h"
#include "modal_watch.h"
#include "qtview/offscreen.h"
#include "qtview/session.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

constexpr int kName = 50;
constexpr int kStop = 3;
constexpr int kStatus = 30;
constexpr int kBar = 90;

QNQtBackend& Backend() {
  QNQtBackend* backend = QNOffscreenSession().Backend();
  EXPECT_NE(backend, nullptr);
  return *backend;
}

// A dialog without a template: its logic makes an edit, OK and Cancel, and
// on OK keeps what was typed. Asking a question on the way, when told to.
class NameDialog : public QNDialogLogic {
 public:
  QNString typed;
  bool askOnOk = false;
  int answer = 0;

  QNString Title() const override { return "Name"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& s) override {
    s.AddControl(kName, QNControlKind::Edit);
    s.AddControl(kQNControlOK, QNControlKind::Button).text = "OK";
    s.AddControl(kQNControlCancel, QNControlKind::Button).text = "Cancel";
    return true;
  }
  bool OnEvent(QNDialogState& s, const QNDialogEvent& e) override {
    if (e.kind != QNDialogEvent::Kind::Click || e.control != kQNControlOK) return false;
    typed = s.Text(kName);
    if (askOnOk) answer = QNUI::Ask("Keep this name?", "Name");
    return false;  // the default ends the dialog with 1
  }
};

// A progress window: a status text, a bar and a stop button that ends it.
class ProgressWindow : public QNDialogLogic {
 public:
  int stops = 0;
  QNString Title() const override { return "Fetching"; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& s) override {
    s.AddControl(kStatus, QNControlKind::Static).text = "Starting";
    s.AddControl(kBar, QNControlKind::Progress);
    s.Models().Progress(kBar)->SetRange(0, 10);
    s.AddControl(kStop, QNControlKind::Button).text = "Stop";
    return true;
  }
  bool OnEvent(QNDialogState& s, const QNDialogEvent& e) override {
    if (e.kind == QNDialogEvent::Kind::Click && e.code == kQNNotifyPress && e.control == kStop) {
      ++stops;
      s.End(kStop);
      return true;
    }
    return false;
  }
};

}  // namespace

TEST(QtBackend, TheSessionInstallsItself) {
  QNOffscreenSession();
  EXPECT_EQ(QNUI::Backend(), &Backend());
}

TEST(QtBackend, AModalRunLastsUntilTheLogicEndsIt) {
  QNOffscreenSession();
  NameDialog dialog;
  QString title;
  ModalWatch watch([&](QWidget* modal) {
    title = modal->windowTitle();
    auto* name = modal->findChild<QLineEdit*>("qn_50");
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "Lyon");
    QTest::mouseClick(modal->findChild<QPushButton*>("qn_1"), Qt::LeftButton);
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(title, "Name");
  EXPECT_EQ(dialog.typed, "Lyon");
}

TEST(QtBackend, AModalRunEndsWithCancelOnEscape) {
  QNOffscreenSession();
  NameDialog dialog;
  ModalWatch watch([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlCancel);
  EXPECT_TRUE(watch.Seen());
}

TEST(QtBackend, ABoxAskedFromInsideARunIsAnsweredOverIt) {
  QNOffscreenSession();
  NameDialog dialog;
  dialog.askOnOk = true;
  // The second watch answers the question the first one's click raises.
  std::unique_ptr<ModalWatch> second;
  ModalWatch first([&](QWidget* modal) {
    second = std::make_unique<ModalWatch>([](QWidget* box) {
      ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
      QTest::mouseClick(box->findChild<QPushButton*>("qn_button_1"), Qt::LeftButton);
    });
    QTest::mouseClick(modal->findChild<QPushButton*>("qn_1"), Qt::LeftButton);
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Seen());
  EXPECT_EQ(dialog.answer, kQNAnswerNo);
}

TEST(QtBackend, HelpShowsABoxNamingTheTopic) {
  QNOffscreenSession();
  QString title;
  QString text;
  int buttons = 0;
  ModalWatch watch([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    buttons = static_cast<int>(box->buttons().size());
    QTest::mouseClick(box->findChild<QPushButton*>("qn_button_0"), Qt::LeftButton);
  });
  QNUI::ShowHelp(6448);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(title, "Help");
  EXPECT_EQ(text, "Help topic 6448");
  EXPECT_EQ(buttons, 1);
}

TEST(QtBackend, TheWaitCursorShowsWhileTheDepthIsAboveZero) {
  QNOffscreenSession();
  ASSERT_EQ(QNUI::WaitDepth(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    QNWaitCursor outer;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      QNWaitCursor inner;
      EXPECT_TRUE(Backend().IsWaitCursorShown());
    }
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Backend().IsWaitCursorShown());
}

TEST(QtBackend, BeepsAreCountedAndPumpsRunPendingEvents) {
  QNOffscreenSession();
  const int before = Backend().Beeps();
  QNUI::Beep();
  EXPECT_EQ(Backend().Beeps(), before + 1);

  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  QNUI::PumpEvents();
  EXPECT_TRUE(ran);
}

TEST(QtBackend, AModelessWindowShowsRefreshesAndIsStoppedByItsButton) {
  QNOffscreenSession();
  ProgressWindow logic;
  const QNModelessId id = QNUI::OpenModeless(logic);
  ASSERT_NE(id, kQNNoModeless);
  std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(id);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->Title(), "Fetching");
  EXPECT_EQ(window->Text(kStatus), "Starting");

  // The caller changes the state; the window shows it at the refresh, not before.
  QNDialogState* state = QNUI::ModelessState(id);
  ASSERT_NE(state, nullptr);
  state->SetText(kStatus, "Row 5");
  state->Models().Progress(kBar)->SetPosition(5);
  EXPECT_EQ(window->Text(kStatus), "Starting");
  QNUI::Refresh(id);
  EXPECT_EQ(window->Text(kStatus), "Row 5");
  EXPECT_EQ(window->Value(kBar), 5);
  EXPECT_TRUE(window->Judge().hasContent);

  // The stop button ends the logic, which closes the window; its state
  // stays readable until the caller closes it.
  ASSERT_TRUE(window->Click(kStop));
  EXPECT_EQ(logic.stops, 1);
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(Backend().ModelessWindow(id), nullptr);
  ASSERT_NE(QNUI::ModelessState(id), nullptr);
  EXPECT_EQ(QNUI::ModelessState(id)->EndCode(), kStop);
  QNUI::PumpEvents();  // the window itself goes once Qt has control again
  EXPECT_FALSE(window->IsOpen());
  QNUI::Close(id);
  EXPECT_EQ(QNUI::ModelessState(id), nullptr);
}

TEST(QtBackend, ClosingAModelessWindowFromTheCallerTakesItAway) {
  QNOffscreenSession();
  ProgressWindow logic;
  const QNModelessId id = QNUI::OpenModeless(logic);
  ASSERT_NE(Backend().ModelessWindow(id), nullptr);
  const int before = static_cast<int>(QApplication::topLevelWidgets().size());
  QNUI::Close(id);
  EXPECT_EQ(Backend().ModelessWindow(id), nullptr);
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), before - 1);
  EXPECT_EQ(logic.stops, 0);
}

TEST(QtBackend, TheCloseBoxOfAModelessWindowIsItsCancel) {
  QNOffscreenSession();
  ProgressWindow logic;
  const QNModelessId id = QNUI::OpenModeless(logic);
  std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(id);
  ASSERT_NE(window, nullptr);
  // The logic leaves cancel to the default, which ends the window with 2.
  window->Close();
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_EQ(QNUI::ModelessState(id)->EndCode(), kQNControlCancel);
  QNUI::Close(id);
}

TEST(QtBackend, AModalRunOverAModelessWindowOutlivesItsClosing) {
  QNOffscreenSession();
  ProgressWindow progress;
  const QNModelessId id = QNUI::OpenModeless(progress);
  QNQtDialogWindow* shown = Backend().ModelessWindow(id);
  ASSERT_NE(shown, nullptr);
  shown->activateWindow();
  (void)QTest::qWaitForWindowActive(shown);
  NameDialog dialog;
  // The caller closes the progress window while the question is open (a
  // fetch that ends meanwhile); the dialog must not go with it.
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    QNUI::Close(id);
    QNUI::PumpEvents();
    ASSERT_NE(modal.Dialog(), nullptr);
    EXPECT_TRUE(modal.Dialog()->Type(kName, "Still here"));
    EXPECT_TRUE(modal.Dialog()->Click(kQNControlOK));
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  EXPECT_TRUE(on.Seen());
  EXPECT_EQ(dialog.typed, "Still here");
}

TEST(QtBackend, AModelessWindowOutlivesTheModalRunItOpenedDuring) {
  QNOffscreenSession();
  ProgressWindow progress;
  QNModelessId id = kQNNoModeless;
  NameDialog dialog;
  QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
    id = QNUI::OpenModeless(progress);
    ASSERT_NE(modal.Dialog(), nullptr);
    EXPECT_TRUE(modal.Dialog()->Click(kQNControlOK));
  });
  EXPECT_EQ(QNUI::RunModal(dialog), kQNControlOK);
  ASSERT_NE(id, kQNNoModeless);
  QNUI::PumpEvents();
  std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(id);
  ASSERT_NE(window, nullptr);
  QNUI::ModelessState(id)->SetText(kStatus, "After");
  QNUI::Refresh(id);
  EXPECT_EQ(window->Text(kStatus), "After");
  EXPECT_TRUE(window->IsOpen());
  QNUI::Close(id);
}

TEST(QtBackend, ALogicThatClosesItsWindowAndPumpsFromItsOwnEventIsSafe) {
  QNOffscreenSession();
  struct SelfClosing : ProgressWindow {
    QNModelessId self = kQNNoModeless;
    bool OnEvent(QNDialogState&, const QNDialogEvent& e) override {
      if (e.control != kStop) return false;
      ++stops;
      // The window is still delivering this very event: it must not go now.
      QNUI::Close(self);
      QNUI::PumpEvents();
      return true;
    }
  } logic;
  logic.self = QNUI::OpenModeless(logic);
  const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
  std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(logic.self);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Click(kStop));
  EXPECT_EQ(logic.stops, 1);
  EXPECT_FALSE(window->IsOpen());
  // Once off the stack, the next pump takes the window away.
  QNUI::PumpEvents();
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windows - 1);
}
