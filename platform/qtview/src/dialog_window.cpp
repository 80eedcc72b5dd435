// The dialog window: building, syncing and the path of an event.
#include "dialog_window.h"

#include <QCloseEvent>
#include <QPushButton>

#include "grid_layout.h"
#include "qt_text.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

QNQtDialogWindow::QNQtDialogWindow(QNDialogLogic& logic, QNDialogState& state, QNModelessId modeless,
                                   QWidget* parent, const QNTemplate* layout)
    : QDialog(parent), logic_(logic), state_(state), modeless_(modeless) {
  setObjectName(QString("qn_dialog_%1").arg(state.TemplateId()));
  if (layout == nullptr && state.TemplateId() != 0) layout = QNFindTemplate(state.TemplateId());
  // The logic names the window; its template's own text stands in when it does not.
  QNString title = logic.Title();
  if (title.IsEmpty() && layout != nullptr) title = layout->Dialog().Text();
  setWindowTitle(ToQt(title.view()));
  views_ = QNLayOutDialog(*this, state, layout, *this);
  bool hasDefault = false;
  for (const auto& view : views_) {
    order_.push_back(view.get());
    if (auto* button = qobject_cast<QPushButton*>(view->Widget())) hasDefault = hasDefault || button->isDefault();
  }
  // Without a default named by the template, Enter presses OK.
  if (!hasDefault)
    if (auto* ok = qobject_cast<QPushButton*>(View(kQNControlOK) ? View(kQNControlOK)->Widget() : nullptr))
      ok->setDefault(true);
  SyncAll();
}

QNQtDialogWindow::~QNQtDialogWindow() {
  // The views let go of the state, then the widgets go before their views,
  // so no signal of a dying widget reaches a view that has gone.
  for (const auto& view : views_) view->Release();
  for (const auto& view : views_) delete view->Widget();
}

QNQtControlView* QNQtDialogWindow::View(int id) const {
  for (QNQtControlView* view : order_)
    if (view->Id() == id) return view;
  return nullptr;
}

void QNQtDialogWindow::Detach() {
  detached_ = true;
  finished_ = true;
  for (QNQtControlView* view : order_) view->Release();
  hide();
}

void QNQtDialogWindow::SyncAll() {
  if (detached_) return;
  for (QNQtControlView* view : order_) view->Sync();
}

void QNQtDialogWindow::Raise(const QNDialogEvent& event) {
  if (finished_ || detached_) return;
  ++raising_;
  if (modeless_ != kQNNoModeless) {
    // The service may close the window from here (the backend then deletes
    // it later, as it is on the call stack); its state may be gone then.
    QNUI::DispatchModeless(modeless_, event);
  } else {
    QNDispatchDialogEvent(logic_, state_, event);
  }
  --raising_;
  if (detached_) return;
  if (state_.IsEnded()) {
    FollowEnd();
    return;
  }
  SyncAll();
}

void QNQtDialogWindow::FollowEnd() {
  if (finished_ || !state_.IsEnded()) return;
  finished_ = true;
  if (modeless_ == kQNNoModeless) {
    done(state_.EndCode());
  } else {
    hide();
  }
}

int QNQtDialogWindow::RunModal() {
  if (!state_.IsEnded()) exec();
  return state_.IsEnded() ? state_.EndCode() : kQNControlCancel;
}

void QNQtDialogWindow::reject() {
  // Escape: the cancel command, which the logic may refuse.
  QNDialogEvent cancel;
  cancel.kind = QNDialogEvent::Kind::Click;
  cancel.control = kQNControlCancel;
  cancel.code = kQNNotifyPress;
  Raise(cancel);
}

void QNQtDialogWindow::closeEvent(QCloseEvent* event) {
  if (!finished_) reject();
  if (finished_) {
    event->accept();
  } else {
    event->ignore();
  }
}
