// What every view shares: enabled and visible, and raising events.
#include "control_view.h"

#include <QSignalBlocker>

void QNQtControlView::Sync() {
  const QNControlState* control = State().Find(id_);
  if (control == nullptr) return;
  QWidget* widget = Widget();
  const QSignalBlocker blocker(widget);
  Show(*control);
  if (widget->isEnabled() != control->enabled) widget->setEnabled(control->enabled);
  // isHidden, not isVisible: a control of a window not shown yet is not
  // visible, though it is meant to be.
  if (widget->isHidden() == control->visible) widget->setHidden(!control->visible);
}

void QNQtControlView::Raise(QNDialogEvent::Kind kind, int code, int detail) {
  QNDialogEvent event;
  event.kind = kind;
  event.control = id_;
  event.code = code;
  event.detail = detail;
  sink_.Raise(event);
}
