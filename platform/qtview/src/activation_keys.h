// Enter and Ctrl+Enter on a list or tree: the activation the logic hears as
// 1310 with detail 269 or 525. Other keys pass on to the widget.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <functional>

#include "viewkit/notify_codes.h"

class QNQtActivationKeys : public QObject {
 public:
  QNQtActivationKeys(QWidget* widget, std::function<void(int detail)> activate)
      : QObject(widget), activate_(std::move(activate)) {
    widget->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    activate_((key->modifiers() & Qt::ControlModifier) ? kQNActivateCtrlEnter : kQNActivateEnter);
    return true;  // not also the dialog's default button
  }

 private:
  std::function<void(int)> activate_;
};
