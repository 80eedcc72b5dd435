// QNQtBackend: the UI service's window backend on Qt (viewkit/ui_backend.h).
// QNQtSession installs one; every call runs on the UI thread.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "viewkit/ui_backend.h"

class QNQtDialogWindow;
class QWidget;

class QNQtBackend : public QNUIBackend {
 public:
  QNQtBackend();
  ~QNQtBackend() override;

  int MessageBox(const QNMessageBox& box) override;
  QNFileAnswer ChooseFile(const QNFileRequest& request) override;
  int RunModal(QNDialogLogic& dialog, QNDialogState& state) override;
  int RunWizard(QNWizardRun& run, int defaultEndCode) override;
  QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) override;
  int PopupMenu(const QNPopupMenu& menu) override;
  // A box naming the topic, with one OK button.
  void ShowHelp(int context) override;
  void Beep() override;
  void PumpEvents() override;
  void ShowWaitCursor(bool on) override;
  void OpenModeless(QNModelessId id, QNDialogLogic& dialog, QNDialogState& state) override;
  void RefreshModeless(QNModelessId id) override;
  void CloseModeless(QNModelessId id) override;

  // The window of an open modeless id (tests), null when none.
  [[nodiscard]] QNQtDialogWindow* ModelessWindow(QNModelessId id) const;
  // Beeps asked of this backend.
  [[nodiscard]] int Beeps() const { return beeps_; }
  [[nodiscard]] bool IsWaitCursorShown() const { return waitCursor_; }

 private:
  // The window a modal one opens over: the active window, unless that is a
  // modeless window, which the UI service may close (and delete) while the
  // modal one still runs.
  [[nodiscard]] QWidget* ModalParent() const;

  // Deletes the closed windows that are no longer delivering an event.
  void DeleteClosed();

  std::map<QNModelessId, QNQtDialogWindow*> modeless_;  // owned: closed and deleted by CloseModeless
  // Closed while delivering their own event: deleted at the next pump, or
  // by Qt once its loop runs again, whichever comes first.
  std::vector<QPointer<QNQtDialogWindow>> closed_;
  int beeps_ = 0;
  bool waitCursor_ = false;
};
