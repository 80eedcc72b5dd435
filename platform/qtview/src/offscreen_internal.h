// What the kit's two files share.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>
#include <memory>

#include "dialog_window.h"
#include "qtview/offscreen.h"
#include "viewkit/dialog.h"

[[nodiscard]] Qt::Key QNOffscreenQtKey(QNOffscreenKey key);
// A kit handle on a window that someone else owns and runs (a modal run of
// the UI service); null for null.
[[nodiscard]] std::unique_ptr<QNOffscreenDialog> QNOffscreenWrapWindow(QNQtDialogWindow* window);

// The handle's window and state (both kit files reach them).
struct QNOffscreenDialog::Impl {
  // A built dialog owns its state and window; a modeless one borrows them.
  QNDialogState ownState;
  std::unique_ptr<QNQtDialogWindow> ownWindow;
  QPointer<QNQtDialogWindow> window;
  QNDialogState* state = &ownState;
  bool open = false;

  template <typename W = QWidget>
  W* Find(int id) const {
    if (window.isNull()) return nullptr;
    return window->findChild<W*>(QString("qn_%1").arg(id));
  }
  // A control a user can reach: there, shown and enabled.
  template <typename W = QWidget>
  W* Reach(int id) const {
    W* widget = Find<W>(id);
    return widget != nullptr && widget->isVisible() && widget->isEnabled() ? widget : nullptr;
  }
};
