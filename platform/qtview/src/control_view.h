// One control of a dialog window: the widget that shows a control of the
// dialog's state, by kind. A view shows the state (Show, with the widget's
// signals blocked, so showing never raises an event) and turns what the user
// does into a QNDialogEvent, after first writing the user's change into the
// state, the way the scripts of the UI service do.
//
// Show sets only what differs from what the widget shows, so a sync after
// every event costs little and leaves the caret and scroll position alone.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "viewkit/dialog.h"
#include "viewkit/templates.h"

class QNQtControlView;

// What a view reports to its window.
class QNQtEventSink {
 public:
  virtual ~QNQtEventSink() = default;
  // The user acted on a control: the state already holds the change.
  virtual void Raise(const QNDialogEvent& event) = 0;
  // The dialog's state, which views read and write.
  virtual QNDialogState& State() = 0;
  // Every view of the window (radio groups read their neighbours).
  [[nodiscard]] virtual const std::vector<QNQtControlView*>& Views() const = 0;
};

class QNQtControlView {
 public:
  // flags: the template line's (QNTemplateFlag), 0 without a template.
  QNQtControlView(int id, std::uint32_t flags, QNQtEventSink& sink) : id_(id), flags_(flags), sink_(sink) {}
  virtual ~QNQtControlView() = default;
  QNQtControlView(const QNQtControlView&) = delete;
  QNQtControlView& operator=(const QNQtControlView&) = delete;

  [[nodiscard]] int Id() const { return id_; }
  [[nodiscard]] bool HasFlag(std::uint32_t flag) const { return (flags_ & flag) != 0; }
  [[nodiscard]] virtual QWidget* Widget() const = 0;
  [[nodiscard]] virtual QNControlKind Kind() const = 0;
  // Shows the control's state; Sync calls it with signals blocked.
  virtual void Show(const QNControlState& control) = 0;
  // Shows the state, enabled and visible included, without raising events.
  void Sync();
  // The state is going away before the widget: let go of what refers to it
  // (a tree's observers). The view shows and raises nothing afterwards.
  virtual void Release() {}

 protected:
  // Raises an event of this control.
  void Raise(QNDialogEvent::Kind kind, int code, int detail = 0);
  [[nodiscard]] QNDialogState& State() const { return sink_.State(); }
  [[nodiscard]] QNQtEventSink& Sink() const { return sink_; }

 private:
  int id_;
  std::uint32_t flags_;
  QNQtEventSink& sink_;
};

// What a view is made from: the control, its kind as the state gives it
// (a custom control's maker has given it one), and its template line (null
// for a dialog without a template).
struct QNQtViewSpec {
  int id = 0;
  QNControlKind kind = QNControlKind::Static;
  std::uint32_t flags = 0;
};

// The view of a control, its widget a child of parent and named qn_<id>. A
// kind without a view of its own (a custom control its maker left
// unformed) shows as a static text.
[[nodiscard]] std::unique_ptr<QNQtControlView> QNMakeControlView(const QNQtViewSpec& spec, QNQtEventSink& sink,
                                                                 QWidget* parent);
