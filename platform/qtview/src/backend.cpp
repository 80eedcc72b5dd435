// The backend's calls, each handed to the part of qtview that shows it.
#include "backend.h"

#include <QApplication>
#include <QCursor>

#include "boxes.h"
#include "dialog_window.h"
#include "in_place_editor.h"
#include "pane_widget.h"
#include "panel_window.h"
#include "panelbase/panel.h"
#include "popup_menu.h"
#include "utilkit/restext.h"
#include "wizard_window.h"

namespace {
constexpr int32_t kQNHelpTitleText = 1020;  // viewkit's "Help"
}  // namespace

QNQtBackend::QNQtBackend() = default;

QNQtBackend::~QNQtBackend() {
  for (auto& [id, window] : modeless_) {
    window->Detach();
    delete window;
  }
  for (const QPointer<QNQtDialogWindow>& window : closed_) delete window.data();
  if (waitCursor_) QApplication::restoreOverrideCursor();
}

QWidget* QNQtBackend::ModalParent() const {
  QWidget* active = QApplication::activeWindow();
  for (const auto& [id, window] : modeless_)
    if (window == active) return nullptr;
  return active;
}

int QNQtBackend::MessageBox(const QNMessageBox& box) { return QNQtMessageBox(box, ModalParent()); }

QNFileAnswer QNQtBackend::ChooseFile(const QNFileRequest& request) { return QNQtChooseFile(request, ModalParent()); }

int QNQtBackend::RunModal(QNDialogLogic& dialog, QNDialogState& state) {
  if (QNPanelBase* panel = QNPanelOfDialog(dialog)) {
    QNQtPanelWindow window(dialog, state, *panel, ModalParent());
    return window.RunModal();
  }
  QNQtDialogWindow window(dialog, state, kQNNoModeless, ModalParent());
  return window.RunModal();
}

int QNQtBackend::RunWizard(QNWizardRun& run, int /*defaultEndCode*/) {
  QNQtWizardWindow window(run, QApplication::activeWindow());
  return window.RunModal();
}

QNInPlaceEditResult QNQtBackend::EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) {
  // A pane asks in its own coordinates and knows no window: the editor
  // opens over the pane whose event asks.
  if (request.owner == nullptr)
    if (QNQtPaneWidget* pane = QNQtPaneWidget::Delivering()) {
      QNInPlaceEditRequest overPane = request;
      overPane.owner = static_cast<const QWidget*>(pane);
      return QNQtEditInPlace(overPane, logic);
    }
  return QNQtEditInPlace(request, logic);
}

int QNQtBackend::PopupMenu(const QNPopupMenu& menu) {
  // The point is in the coordinates of the window that asks: the active one.
  return QNQtPopupMenu(menu, QApplication::activeWindow());
}

void QNQtBackend::ShowHelp(int context) {
  QNMessageBox box;
  box.title = QNResourceString(kQNHelpTitleText);
  box.text = QNUI::HelpTopicText(context);
  QNQtMessageBox(box, ModalParent());
}

void QNQtBackend::Beep() {
  ++beeps_;
  QApplication::beep();
}

void QNQtBackend::PumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // A pump outside any event loop (a fetch on the UI thread) may be the only
  // chance a closed window gets to go. Only windows off the call stack go:
  // a logic may pump from inside its own window's event.
  DeleteClosed();
}

void QNQtBackend::DeleteClosed() {
  std::vector<QPointer<QNQtDialogWindow>> waiting;
  for (const QPointer<QNQtDialogWindow>& window : closed_) {
    if (window.isNull()) continue;
    if (window->IsRaising()) {
      waiting.push_back(window);
    } else {
      delete window.data();
    }
  }
  closed_ = std::move(waiting);
}

void QNQtBackend::ShowWaitCursor(bool on) {
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QNQtBackend::OpenModeless(QNModelessId id, QNDialogLogic& dialog, QNDialogState& state) {
  CloseModeless(id);
  // A window of its own, no child of the active one: that one may go (a
  // modal run ending) while this stays open, and would take it along.
  auto* window = new QNQtDialogWindow(dialog, state, id, nullptr);
  window->setModal(false);
  window->show();
  modeless_[id] = window;
}

void QNQtBackend::RefreshModeless(QNModelessId id) {
  if (QNQtDialogWindow* window = ModelessWindow(id)) {
    window->SyncAll();
    window->update();
  }
}

void QNQtBackend::CloseModeless(QNModelessId id) {
  const auto found = modeless_.find(id);
  if (found == modeless_.end()) return;
  QNQtDialogWindow* window = found->second;
  modeless_.erase(found);
  window->Detach();
  if (window->IsRaising()) {
    window->deleteLater();
    closed_.emplace_back(window);
  } else {
    delete window;
  }
}

QNQtDialogWindow* QNQtBackend::ModelessWindow(QNModelessId id) const {
  const auto found = modeless_.find(id);
  return found == modeless_.end() ? nullptr : found->second;
}
