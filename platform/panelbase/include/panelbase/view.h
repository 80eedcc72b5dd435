// QNPanelView: the view beside the panes of a panel (the pane that shows a
// tree or lists), created by run-time class name through groundlib's class
// registry so a panel names the class and panelbase makes it. A form view
// lays the controls of a dialog template out; its content (the panel's
// object behind the form) takes them over when the window is made and gets
// their events.
#pragma once

#include <vector>

#include "groundlib/object.h"
#include "panelbase/geometry.h"
#include "viewkit/dialog.h"

// The object behind a view (not owned by the view).
class QNPanelViewContent {
 public:
  virtual ~QNPanelViewContent() = default;
  // The window is made and the view's controls exist: bind them. False
  // when a control is missing: the panel does not open.
  [[nodiscard]] virtual bool OnInitialUpdate(QNDialogState& state) = 0;
  // An event of one of the view's controls; true when handled.
  virtual bool OnEvent(QNDialogState& state, const QNDialogEvent& event) = 0;
};

class QNPanelView : public QNObject {
  QN_DECLARE_CLASS(QNPanelView)

 public:
  QNPanelView() = default;

  void SetContent(QNPanelViewContent* content) { content_ = content; }
  [[nodiscard]] QNPanelViewContent* Content() const { return content_; }
  void SetRect(const QNRect& rect) { rect_ = rect; }
  [[nodiscard]] const QNRect& Rect() const { return rect_; }

  // The dialog template of a form view's controls (0: none).
  [[nodiscard]] virtual int FormTemplate() const { return 0; }
  // The ids of the form's controls (empty without a template).
  [[nodiscard]] std::vector<int> FormControls() const;

 private:
  QNPanelViewContent* content_ = nullptr;
  QNRect rect_;
};
