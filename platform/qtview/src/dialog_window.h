// QNQtDialogWindow: a dialog's state and logic as a Qt window. The window
// is laid out from the dialog's template on a grid (grid_layout.h), one view
// per control (control_view.h). What the user does reaches the logic as an
// event (QNDispatchDialogEvent for a modal run, QNUI::DispatchModeless for a
// modeless window); after each event every view shows the state again, so a
// change the logic makes appears at once. Escape and the close box are the
// cancel command: a press on control 2, which the logic may refuse by not
// ending the dialog.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "control_view.h"
#include "viewkit/modeless.h"

class QNDialogLogic;

class QNQtDialogWindow : public QDialog, public QNQtEventSink {
  Q_OBJECT

 public:
  // The state has been prepared (QNUI::PrepareDialog). A modeless window
  // names its id in the UI service; a modal one kNoModeless. The layout is
  // the template the state was made from, unless one is given (tests lay
  // out templates of their own).
  QNQtDialogWindow(QNDialogLogic& logic, QNDialogState& state, QNModelessId modeless = kQNNoModeless,
                   QWidget* parent = nullptr, const QNTemplate* layout = nullptr);
  ~QNQtDialogWindow() override;

  // Shows the whole state in the widgets.
  void SyncAll();
  // Runs the dialog modally until the logic ends it; answers its end code.
  int RunModal();
  // The view of a control, null when the window has none.
  [[nodiscard]] QNQtControlView* View(int id) const;
  [[nodiscard]] QNDialogLogic& Logic() const { return logic_; }
  // The UI service has closed the modeless window: its state may be gone
  // once this returns, so every view lets go of it and the window hides.
  void Detach();
  // True while an event of this window is being delivered: the window is on
  // the call stack and must be deleted later, not now.
  [[nodiscard]] bool IsRaising() const { return raising_ > 0; }

  // QNQtEventSink
  void Raise(const QNDialogEvent& event) override;
  QNDialogState& State() override { return state_; }
  [[nodiscard]] const std::vector<QNQtControlView*>& Views() const override { return order_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Ends the window when the logic ended the state.
  void FollowEnd();

  QNDialogLogic& logic_;
  QNDialogState& state_;
  QNModelessId modeless_;
  std::vector<std::unique_ptr<QNQtControlView>> views_;
  std::vector<QNQtControlView*> order_;  // the template's order
  bool finished_ = false;
  bool detached_ = false;
  int raising_ = 0;
};
