// QNUIBackend: the window system behind the UI service. qtview implements it
// on Qt; QNUI::SetBackend installs one (not owned). The service asks the
// backend only when batch mode is off and no script is installed (ui.h), and
// only on the UI thread.
//
// Dialogs reach the backend prepared: their state is made from the template
// and their OnInit succeeded. The backend renders the state's controls,
// turns what the user does into QNDialogEvents with their notification
// codes (notify_codes.h), delivers them through QNDispatchDialogEvent (modal)
// or QNUI::DispatchModeless (modeless), and after each event shows the
// controls the logic changed.
#pragma once

#include "viewkit/dialog.h"
#include "viewkit/in_place_edit.h"
#include "viewkit/modeless.h"
#include "viewkit/ui.h"

class QNWizardRun;
struct QNPopupMenu;

class QNUIBackend {
 public:
  virtual ~QNUIBackend() = default;

  // Shows the box and answers the code of the button pressed; closing the
  // box answers the box's default answer.
  virtual int MessageBox(const QNMessageBox& box) = 0;
  virtual QNFileAnswer ChooseFile(const QNFileRequest& request) = 0;
  // Runs the prepared dialog until its state is ended and answers the end
  // code; closing the window is the cancel command (control 2, code 300).
  virtual int RunModal(QNDialogLogic& dialog, QNDialogState& state) = 0;
  // Runs an open wizard (viewkit/wizard.h) until it ends and answers its
  // end code; closing the window cancels it. A backend without wizard
  // windows answers as the headless default: the default end code.
  virtual int RunWizard(QNWizardRun& /*run*/, int defaultEndCode) { return defaultEndCode; }
  // Runs a real editor judged by the logic (in_place_edit.h's rules).
  virtual QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) = 0;
  // Shows the popup menu and answers the command chosen, 0 when dismissed.
  // A backend without menus dismisses every menu.
  virtual int PopupMenu(const QNPopupMenu& /*menu*/) { return 0; }
  // Shows the help topic (QNUI::ShowHelp). A backend without help shows
  // nothing.
  virtual void ShowHelp(int /*context*/) {}
  virtual void Beep() = 0;
  virtual void PumpEvents() = 0;
  // Called when the wait depth rises from 0 (true) and falls back to 0
  // (false).
  virtual void ShowWaitCursor(bool on) = 0;

  // Modeless windows: shown, refreshed from the state, taken away. The
  // state lives in the UI service until CloseModeless returns.
  virtual void OpenModeless(QNModelessId id, QNDialogLogic& dialog, QNDialogState& state) = 0;
  virtual void RefreshModeless(QNModelessId id) = 0;
  virtual void CloseModeless(QNModelessId id) = 0;
};

// A backend whose windows close as soon as they open: file choosers and
// dialogs cancelled, in-place edits cancelled, no beeps, pumps, cursors or
// modeless windows. Backends that answer one kind of window (in tests, a
// wizard, a menu, an edit) derive from it and answer the boxes themselves.
class QNClosingUIBackend : public QNUIBackend {
 public:
  QNFileAnswer ChooseFile(const QNFileRequest& /*request*/) override { return {}; }
  int RunModal(QNDialogLogic& /*dialog*/, QNDialogState& /*state*/) override { return kQNControlCancel; }
  QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& /*request*/, QNInPlaceEditLogic& /*logic*/) override {
    return {};
  }
  void Beep() override {}
  void PumpEvents() override {}
  void ShowWaitCursor(bool /*on*/) override {}
  void OpenModeless(QNModelessId /*id*/, QNDialogLogic& /*dialog*/, QNDialogState& /*state*/) override {}
  void RefreshModeless(QNModelessId /*id*/) override {}
  void CloseModeless(QNModelessId /*id*/) override {}
};

// Installs a backend for a scope and puts the previous one back at the end.
class QNUIBackendScope {
 public:
  explicit QNUIBackendScope(QNUIBackend& backend) : previous_(QNUI::Backend()) { QNUI::SetBackend(&backend); }
  ~QNUIBackendScope() { QNUI::SetBackend(previous_); }
  QNUIBackendScope(const QNUIBackendScope&) = delete;
  QNUIBackendScope& operator=(const QNUIBackendScope&) = delete;

 private:
  QNUIBackend* previous_;
};
