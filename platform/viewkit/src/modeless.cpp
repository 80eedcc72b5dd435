// The owning handle of a modeless window.
#include "viewkit/modeless.h"

#include "viewkit/ui.h"

// Holds the id of at most one modeless window. Open closes the window held before and, on failure,
// leaves kQNNoModeless, which the other methods treat as no window.
bool QNModelessWindow::Open(QNDialogLogic& logic) {
  Close();
  id_ = QNUI::OpenModeless(logic);
  return id_ != kQNNoModeless;
}

// The id can outlast a window the user closed, so QNUI is asked as well.
bool QNModelessWindow::IsOpen() const { return id_ != kQNNoModeless && QNUI::IsModelessOpen(id_); }

QNDialogState* QNModelessWindow::State() const {
  return id_ == kQNNoModeless ? nullptr : QNUI::ModelessState(id_);
}

void QNModelessWindow::Refresh() const {
  if (id_ != kQNNoModeless) QNUI::Refresh(id_);
}

void QNModelessWindow::Close() {
  if (id_ == kQNNoModeless) return;
  QNUI::Close(id_);
  id_ = kQNNoModeless;
}
