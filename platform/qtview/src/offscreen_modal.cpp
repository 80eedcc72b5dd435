// The kit's side of modal loops: a timer that finds the modal window (or
// the in-place editor) once its loop runs, and the handle the test's steps
// drive it through.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "dialog_window.h"
#include "in_place_editor.h"
#include "offscreen_internal.h"
#include "picture_check.h"
#include "popup_menu.h"
#include "qt_text.h"
#include "qtview/offscreen.h"
#include "wizard_window.h"

namespace {

// Polls this often, up to this many times (a minute in all).
constexpr int kPollMs = 10;
constexpr int kMaxPolls = 6000;
// How long an editor may take to go after the steps ended it.
constexpr int kEditorGraceMs = 500;

QLineEdit* OpenEditor() {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == QLatin1String(kQNInPlaceEditorName) && widget->isVisible())
      return qobject_cast<QLineEdit*>(widget);
  return nullptr;
}

QWidget* Widget(void* window) { return static_cast<QWidget*>(window); }

QMenu* OpenPopupMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu != nullptr && menu->objectName() == QLatin1String(kQNPopupMenuName) && menu->isVisible() ? menu
                                                                                                     : nullptr;
}

}  // namespace

QNOffscreenModal::QNOffscreenModal(Kind kind, void* window) : kind_(kind), window_(window) {
  if (kind == Kind::Dialog) dialog_ = QNOffscreenWrapWindow(qobject_cast<QNQtDialogWindow*>(Widget(window)));
}

QNString QNOffscreenModal::Title() const { return FromQt(Widget(window_)->window()->windowTitle()); }

QNString QNOffscreenModal::Text() const {
  if (auto* box = qobject_cast<QMessageBox*>(Widget(window_))) return FromQt(box->text());
  if (auto* editor = qobject_cast<QLineEdit*>(Widget(window_))) return FromQt(editor->text());
  return {};
}

QNStringList QNOffscreenModal::Buttons() const {
  QNStringList labels;
  auto* box = qobject_cast<QMessageBox*>(Widget(window_));
  for (int i = 0; box != nullptr; ++i) {
    auto* button = box->findChild<QPushButton*>(QString("qn_button_%1").arg(i));
    if (button == nullptr) break;
    labels.Append(FromQt(button->text()));
  }
  return labels;
}

bool QNOffscreenModal::PressButton(int index) {
  auto* box = qobject_cast<QMessageBox*>(Widget(window_));
  QPushButton* button = box != nullptr ? box->findChild<QPushButton*>(QString("qn_button_%1").arg(index)) : nullptr;
  if (button == nullptr) return false;
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

bool QNOffscreenModal::Type(std::string_view text) {
  QWidget* target = kind_ == Kind::InPlaceEditor ? Widget(window_) : QApplication::focusWidget();
  if (target == nullptr) return false;
  QTest::keyClicks(target, ToQt(text));
  return true;
}

bool QNOffscreenModal::Key(QNOffscreenKey key, bool ctrl) {
  QWidget* target = kind_ == Kind::InPlaceEditor ? Widget(window_) : QApplication::focusWidget();
  if (target == nullptr) target = Widget(window_);
  QTest::keyClick(target, QNOffscreenQtKey(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
  return true;
}

bool QNOffscreenModal::ClickElsewhere() {
  if (kind_ != Kind::InPlaceEditor) return false;
  QWidget* editor = Widget(window_);
  QWidget* top = editor->window();
  if (top == editor) {
    // An editor without an owner is a window of its own: elsewhere is
    // another window.
    top = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets())
      if (candidate != editor && candidate->isVisible() && candidate->windowHandle() != nullptr) top = candidate;
    if (top == nullptr) return false;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, top->rect().center());
    return true;
  }
  // The corner of the editor's window farthest from the editor, clicked
  // through the window system so the widget under it gets the press.
  const QPoint centre = editor->mapTo(top, editor->rect().center());
  const QPoint far(centre.x() < top->width() / 2 ? top->width() - 2 : 1,
                   centre.y() < top->height() / 2 ? top->height() - 2 : 1);
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, far);
  return true;
}

QNOffscreenPicture QNOffscreenModal::Judge() const {
  QWidget* window = Widget(window_)->window();
  const QNPictureVerdict verdict = QNJudgePicture(window->grab().toImage());
  QNOffscreenPicture picture;
  picture.width = verdict.width;
  picture.height = verdict.height;
  picture.windowWidth = window->width();
  picture.windowHeight = window->height();
  picture.differingFraction = verdict.differingFraction;
  picture.hasContent =
      verdict.hasContent && picture.width == picture.windowWidth && picture.height == picture.windowHeight;
  return picture;
}

bool QNOffscreenModal::SavePng(std::string_view path) const {
  return Widget(window_)->window()->grab().toImage().save(ToQt(path), "PNG");
}

QNStringList QNOffscreenModal::MenuEntries() const {
  QNStringList entries;
  if (auto* menu = qobject_cast<QMenu*>(Widget(window_)))
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) entries.Append(FromQt(action->text()));
  return entries;
}

bool QNOffscreenModal::ChooseMenuEntry(std::string_view text) {
  auto* menu = qobject_cast<QMenu*>(Widget(window_));
  if (menu == nullptr) return false;
  const QString wanted = ToQt(text);
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->text() != wanted) continue;
    if (!action->isEnabled()) return false;
    // As a user does: the entry made current, then Enter.
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
  }
  return false;
}

bool QNOffscreenModal::ChooseFile(std::string_view path) {
  auto* chooser = qobject_cast<QFileDialog*>(Widget(window_));
  auto* name = chooser != nullptr ? chooser->findChild<QLineEdit*>("fileNameEdit") : nullptr;
  if (name == nullptr) return false;
  name->setText(ToQt(path));
  QTest::keyClick(name, Qt::Key_Return);
  return true;
}

void QNOffscreenModal::Cancel() {
  if (auto* dialog = qobject_cast<QDialog*>(Widget(window_))) {
    dialog->reject();
  } else {
    QTest::keyClick(Widget(window_), Qt::Key_Escape);
  }
}

struct QNOffscreenOnModal::Impl {
  std::function<void(QNOffscreenModal&)> steps;
  QTimer timer;
  int polls = 0;
  bool seen = false;

  void Poll() {
    if (++polls > kMaxPolls) {
      timer.stop();
      return;
    }
    QWidget* window = nullptr;
    QNOffscreenModal::Kind kind = QNOffscreenModal::Kind::Dialog;
    if (QLineEdit* editor = OpenEditor()) {
      window = editor;
      kind = QNOffscreenModal::Kind::InPlaceEditor;
    } else if (QMenu* menu = OpenPopupMenu()) {
      window = menu;
      kind = QNOffscreenModal::Kind::PopupMenu;
    } else if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
      window = modal;
      if (qobject_cast<QMessageBox*>(modal) != nullptr) kind = QNOffscreenModal::Kind::MessageBox;
      if (qobject_cast<QFileDialog*>(modal) != nullptr) kind = QNOffscreenModal::Kind::FileChooser;
      if (qobject_cast<QNQtWizardWindow*>(modal) != nullptr) kind = QNOffscreenModal::Kind::Wizard;
    }
    if (window == nullptr) return;
    timer.stop();
    seen = true;
    QPointer<QWidget> alive(window);
    QNOffscreenModal modal(kind, window);
    steps(modal);
    // Steps that leave the window open would leave the test waiting forever.
    if (alive.isNull() || !alive->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(alive.data())) {
      dialog->reject();
      return;
    }
    // An editor or a menu that was told to end goes only once its loop runs again:
    // it is cancelled if it is still there after a while. (An Escape sent
    // now to an editor already done would reach the window beneath it.)
    QTimer::singleShot(kEditorGraceMs, [alive] {
      if (!alive.isNull() && alive->isVisible()) QTest::keyClick(alive.data(), Qt::Key_Escape);
    });
  }
};

QNOffscreenOnModal::QNOffscreenOnModal(std::function<void(QNOffscreenModal&)> steps) : impl_(std::make_unique<Impl>()) {
  QNOffscreenSession();
  impl_->steps = std::move(steps);
  impl_->timer.setInterval(kPollMs);
  QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_.get()] { impl->Poll(); });
  impl_->timer.start();
}

QNOffscreenOnModal::~QNOffscreenOnModal() = default;

bool QNOffscreenOnModal::Seen() const { return impl_->seen; }
