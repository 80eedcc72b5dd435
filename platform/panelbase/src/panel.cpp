// The panel base: frame, views, pane set, font and the modal run.
#include "panelbase/panel.h"

#include <algorithm>

#include "groundlib/trace.h"
#include "panelbase/recording_painter.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

// The panel's window as a dialog of the UI service: it opens, feeds and
// closes the window through the panel's own calls.
class QNPanelRunLogic : public QNDialogLogic {
 public:
  QNPanelRunLogic(QNPanelBase& panel, QNPanelViewContent* content) : panel_(panel), content_(content) {}

  [[nodiscard]] QNString Title() const override { return panel_.Frame()->Title(); }
  // No single template describes this window; OpenWindow creates its controls piece by piece.
  [[nodiscard]] int TemplateId() const override { return 0; }
  [[nodiscard]] int HelpContext() const override { return panel_.Frame()->HelpContext(); }

  bool OnInit(QNDialogState& state) override { return panel_.OpenWindow(state, content_); }

  bool OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) override {
    panel_.Deliver(event);
    return true;  // the frame has the last word: no dialog defaults for a panel
  }

  bool RunPaneStep(QNDialogState& /*state*/, const QNDialogStep& step, QNString& error) override {
    return panel_.RunPaneStep(step, error);
  }

  [[nodiscard]] QNPanelBase& Panel() const { return panel_; }

 private:
  QNPanelBase& panel_;
  QNPanelViewContent* content_;
};

// Gives null for a dialog that isn't a panel's modal run.
QNPanelBase* QNPanelOfDialog(QNDialogLogic& dialog) {
  auto* run = dynamic_cast<QNPanelRunLogic*>(&dialog);
  return run ? &run->Panel() : nullptr;
}

QNPanelBase::QNPanelBase(std::string_view prefix, std::string_view title) : prefix_(prefix), title_(title) {}

QNPanelBase::~QNPanelBase() = default;

QNRegisterySection QNPanelBase::SettingsSection() const {
  return QNRegisterySection(QNString(kQNPanelSettingsRoot) + "\\" + prefix_);
}

C3PaneFrameWnd* QNPanelBase::RegisterFrame(std::unique_ptr<C3PaneFrameWnd> frame) {
  frame_ = std::move(frame);
  if (frame_) frame_->SetPanel(this);
  return frame_.get();
}

// The new set gets the current font and painter source here, and the setters for those two pass
// later changes on, so the calls may come in either order. Null leaves the panel without panes.
void QNPanelBase::SetActivePaneSet(QNPaneContainer* container) {
  paneSet_ = container;
  if (paneSet_) {
    paneSet_->SetFont(font_);
    paneSet_->SetPainterSource(painterSource_);
  }
}

QNPanelView* QNPanelBase::CreateView(std::string_view className, const QNRect& rect, QNPanelViewContent* content) {
  const QNClassRecord* record = QNClassRegistry::Find(className);
  // Checking the class record before creating anything keeps unrelated classes from being
  // constructed and makes the static_cast below valid.
  if (!record || !record->IsDerivedFrom(&QNPanelView::classRecord())) return nullptr;
  std::unique_ptr<QNObject> object = QNClassRegistry::Create(className);
  if (!object) return nullptr;
  // Ownership passes from the generic pointer to the typed one; the panel then keeps the view, and
  // callers get a plain pointer.
  std::unique_ptr<QNPanelView> view(static_cast<QNPanelView*>(object.release()));
  view->SetRect(rect);
  view->SetContent(content);
  views_.push_back(std::move(view));
  return views_.back().get();
}

void QNPanelBase::SetFont(const QNPanelFont& font) {
  font_ = font;
  if (paneSet_) paneSet_->SetFont(font_);
}

QNFontMeasure QNPanelBase::MeasureFont() const {
  std::unique_ptr<QNPainter> painter = painterSource_ ? painterSource_->MakePainter() : nullptr;
  if (!painter) painter = std::make_unique<QNRecordingPainter>();
  painter->SelectFont(font_);
  return painter->MeasureFont();
}

void QNPanelBase::SetPainterSource(QNPainterSource* source) {
  painterSource_ = source;
  if (paneSet_) paneSet_->SetPainterSource(source);
}

// Returns 0 without opening anything when there is no frame or the panel is already running or
// open. A window that failed to open also gives 0, not the service's own code.
int QNPanelBase::RunModal(QNPanelViewContent* content, int mode) {
  if (!frame_ || running_ || windowOpen_) return 0;
  mode_ = mode;
  running_ = true;
  QNPanelRunLogic logic(*this, content);
  const int code = QNUI::RunModal(logic, kQNPanelCancelCode);
  // Does nothing if OpenWindow never succeeded; otherwise it saves the settings. running_ stays
  // set until that is done, so a nested run is refused.
  CloseWindow();
  running_ = false;
  return code == kQNDialogNotOpened ? 0 : code;
}

QNPanelView* QNPanelBase::ViewOfContent(const QNPanelViewContent* content) const {
  // Views can be created with null content, so without this test a null argument would match one
  // of them.
  if (!content) return nullptr;
  for (const auto& view : views_)
    if (view->Content() == content) return view.get();
  return nullptr;
}

// Builds the window in order: frame, form controls, content, command controls, saved settings. The
// members that mark it open are set last, so Deliver turns away events that arrive while it is
// being built.
bool QNPanelBase::OpenWindow(QNDialogState& state, QNPanelViewContent* content) {
  if (!frame_ || windowOpen_) return false;
  C3PaneFrameWnd& frame = *frame_;
  if (!frame.Create(state)) return false;
  std::vector<int> formControls;
  if (QNPanelView* view = ViewOfContent(content)) {
    if (const QNTemplate* form = QNFindTemplate(view->FormTemplate())) QNCreateTemplateControls(*form, state);
    formControls = view->FormControls();
    frame.SetView(view);
  }
  if (content && !content->OnInitialUpdate(state)) {
    // The content refused to start, so the frame is put back as it was. Nothing has been marked
    // open, and a later CloseWindow has nothing to do.
    frame.SetView(nullptr);
    frame.Detach();
    return false;
  }
  // The window is made of several templates (the bars', the form's), each
  // of which named itself the state's template: the state is none of them.
  state.SetTemplate(0);
  frame.AddCommandControls();
  QNRegisterySection section = SettingsSection();
  // Failed settings are just traced; the window opens all the same. Loading comes before the
  // command refresh so that the refresh sees what it changed.
  if (QNSuccess s = frame.LoadSettings(section); !s.IsSuccess())
    QNTrace::Printf("panel %b: settings not loaded (code %d)", prefix_, static_cast<int>(s.Code()));
  frame.UpdateCommandControls();
  windowOpen_ = true;
  windowContent_ = content;
  formControls_ = std::move(formControls);
  return true;
}

void QNPanelBase::CloseWindow() {
  if (!windowOpen_) return;
  // Clearing the flag first makes a nested call return at once and stops events from being
  // delivered during the save.
  windowOpen_ = false;
  windowContent_ = nullptr;
  formControls_.clear();
  if (!frame_) return;
  QNRegisterySection section = SettingsSection();
  if (QNSuccess s = frame_->SaveSettings(section); !s.IsSuccess())
    QNTrace::Printf("panel %b: settings not saved (code %d)", prefix_, static_cast<int>(s.Code()));
  // Detaching comes after the save, so the settings are written while the frame is still attached.
  frame_->Detach();
}

bool QNPanelBase::Deliver(const QNDialogEvent& event) {
  if (!windowOpen_ || !frame_ || !frame_->State()) return false;
  const bool handled = Route(*frame_->State(), event);
  // Commands are refreshed after each routed event, even one nobody handled, since it may still
  // have changed what is available.
  frame_->UpdateCommandControls();
  return handled;
}

// Offers the event to one receiver after another: keys, tab bar, close control, commands, the
// content, then the frame. The order matters, because the first three and a known command end the
// search whatever the outcome.
bool QNPanelBase::Route(QNDialogState& state, const QNDialogEvent& event) {
  C3PaneFrameWnd& frame = *frame_;
  // A key names the control with the focus, whichever it is (the tab bar's
  // included).
  if (event.code == kQNPanelKeyNotify) return frame.HandleKey(event.detail);
  if (event.control == kQNPanelTabControlId) {
    if (event.code == kQNNotifyPress || event.code == kQNNotifyListSelect) {
      // A press with detail 0 takes the tab from the state's selection; otherwise the detail is
      // the tab. With tab 2 selected, a press with detail 0 gives 2 and one with detail 3 gives 3,
      // while a list select with detail 0 gives 0.
      const int tab = event.code == kQNNotifyPress && event.detail == 0 ? state.Selection(event.control)
                                                                        : event.detail;
      frame.OnTabEvent(kQNTabClick, tab);
    } else if (event.code == kQNNotifyListActivate) {
      frame.OnTabEvent(kQNTabDoubleClick, event.detail);
    } else {
      frame.OnTabEvent(event.code, event.detail);
    }
    return true;
  }
  if (event.control == kQNPanelCloseControl && event.code == kQNNotifyPress) {
    frame.OnClose();
    return true;
  }
  if (event.code == kQNNotifyPress && frame.Commands().Has(event.control)) return frame.HandleCommand(event.control);
  // The content sees events just from the controls its view listed. If it declines one, the frame
  // still gets it.
  const bool formControl = std::find(formControls_.begin(), formControls_.end(), event.control) != formControls_.end();
  if (formControl && windowContent_ && windowContent_->OnEvent(state, event)) return true;
  return frame.OnControlEvent(event);
}
