// QNPanelBase: the base of a three-pane panel. It keeps the panel's prefix
// and title, owns the frame registered with it and the views it created by
// class name, knows the active pane container (not owned) and the font the
// panes use, and runs the panel modally through the UI service.
//
// The panel's window (OpenWindow) lives on a dialog state: the frame is
// created on it (C3PaneFrameWnd::Create), the view's form controls are made
// from its template and its content initialises, every command without a
// control gets one, and the frame loads its settings from
// SettingsSection(). Events (Deliver) then go: a key (a notification with
// code kQNPanelKeyNotify on any control, the one with the focus, the key as
// detail) to HandleKey; other events of control 1002 to OnTabEvent (a press
// or a selection as kQNTabClick, a double-click as kQNTabDoubleClick, a
// notification with its code); a press on the close box (control 2) to
// OnClose; a press on a command's control to HandleCommand; an event of a form control
// to the view's content; anything else to OnControlEvent. After every event
// the commands' controls are refreshed. CloseWindow saves the frame's
// settings and detaches it.
//
// The modal run (RunModal) is a dialog of the UI service titled with the
// frame's title, so scripts, window backends and the headless default all
// answer it (viewkit/ui.h); it opens, feeds and closes the window through
// these same three calls, and tests drive a panel without a modal loop the
// same way. RunModal answers the end code; 0 when the panel cannot open (no
// frame, the frame's or the view's creation failed).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "panelbase/frame.h"
#include "panelbase/pane_container.h"
#include "panelbase/painter.h"
#include "panelbase/view.h"
#include "settingslib/settings.h"
#include "viewkit/ui.h"

// A key pressed in the panel's window, as an event: this code, the key as
// detail (the control is the one with the focus).
inline constexpr int kQNPanelKeyNotify = 1400;
// The settings sections of panels: "Panels\<prefix>".
inline constexpr const char* kQNPanelSettingsRoot = "Panels";

class QNPanelBase {
 public:
  QNPanelBase(std::string_view prefix, std::string_view title);
  virtual ~QNPanelBase();
  QNPanelBase(const QNPanelBase&) = delete;
  QNPanelBase& operator=(const QNPanelBase&) = delete;

  [[nodiscard]] const QNString& Prefix() const { return prefix_; }
  [[nodiscard]] const QNString& Title() const { return title_; }
  // Where the frame keeps its settings: "Panels\<prefix>" of the settings
  // in force.
  [[nodiscard]] QNRegisterySection SettingsSection() const;

  // The frame (owned); a second registration replaces the first.
  C3PaneFrameWnd* RegisterFrame(std::unique_ptr<C3PaneFrameWnd> frame);
  [[nodiscard]] C3PaneFrameWnd* Frame() const { return frame_.get(); }

  // The pane container the frame shows (not owned); it takes the panel's
  // font and painter source.
  void SetActivePaneSet(QNPaneContainer* container);
  [[nodiscard]] QNPaneContainer* ActivePaneSet() const { return paneSet_; }

  // Makes a view of the registered class (QNPanelView or derived) around
  // the content, owned by the panel; null for an unknown class or one that
  // is no view.
  QNPanelView* CreateView(std::string_view className, const QNRect& rect, QNPanelViewContent* content);
  [[nodiscard]] const std::vector<std::unique_ptr<QNPanelView>>& Views() const { return views_; }

  // The panes' font, and its measure through the painter source (fixed
  // metrics without one).
  void SetFont(const QNPanelFont& font);
  [[nodiscard]] const QNPanelFont& Font() const { return font_; }
  [[nodiscard]] QNFontMeasure MeasureFont() const;
  void SetPainterSource(QNPainterSource* source);

  // Runs the panel modally around the view of `content` in the panel mode.
  int RunModal(QNPanelViewContent* content, int mode);
  [[nodiscard]] int Mode() const { return mode_; }
  [[nodiscard]] bool IsRunning() const { return running_; }

  // Opens the panel's window on `state` around the view of `content` (null:
  // no view), as the modal run does when its window is made. False, with
  // nothing left attached, without a frame, when a window is already open,
  // or when the frame's creation or the content's initialisation fails.
  bool OpenWindow(QNDialogState& state, QNPanelViewContent* content);
  // Saves the frame's settings and detaches it; nothing when no window is
  // open.
  void CloseWindow();
  [[nodiscard]] bool IsWindowOpen() const { return windowOpen_; }
  // Routes one event of the open window, then refreshes the commands'
  // controls. True when something handled it; false when no window is open.
  bool Deliver(const QNDialogEvent& event);
  // Does what a scripted pane step (viewkit/ui.h) asks on the open window's
  // pane set, as the mouse would, then refreshes the commands' controls:
  // a click through the pane's OnClick at the point the item's part gives
  // (QNPanelItem::PartPoint; the empty area below the items for item -1); a
  // double-click as that click followed by OnDoubleClick (on a sort mark
  // when the place names one); a menu through OnContextMenu; a drop through
  // the pane container's drag: BeginDrag at the source (a pane's item or
  // sort mark, the form's tree with its selected node, a sort tool),
  // DragOver and CompleteDrop on the target with the step's keys. False,
  // with `error` saying why, when the user could not have done it: no open
  // window, no pane set, no such pane or a hidden one, no such item, part or
  // sort mark, a drag that cannot start. A drop the panel refuses is no
  // error: a user may try it.
  bool RunPaneStep(const QNDialogStep& step, QNString& error);
  // The pane a place names on the active pane set and where a click on it
  // lands, by the rules above (window backends' test kits click there);
  // null with `error` set when the user could not reach it.
  QNPane* PlacePoint(const QNPanePlace& place, QNPoint& out, QNString& error) const;
  // What a drag started from the place (source) or dropped on it describes,
  // as RunPaneStep makes it; false with `error` set.
  bool DescribeDragPlace(const QNPanePlace& place, bool source, QNDragDescriptor& out, QNString& error) const;

 private:
  [[nodiscard]] QNPanelView* ViewOfContent(const QNPanelViewContent* content) const;
  bool Route(QNDialogState& state, const QNDialogEvent& event);
  bool RunPaneStepOn(QNPaneContainer& container, const QNDialogStep& step, QNString& error);
  // The pane a step points at, null with `error` set when there is no open
  // window or pane set, or the pane is missing or hidden. A pane no window
  // has sized gets a stand-in client size, so that its items are placed.
  QNPane* StepPane(int paneId, QNString& error) const;

  QNString prefix_;
  QNString title_;
  std::unique_ptr<C3PaneFrameWnd> frame_;
  QNPaneContainer* paneSet_ = nullptr;
  std::vector<std::unique_ptr<QNPanelView>> views_;
  QNPanelFont font_;
  QNPainterSource* painterSource_ = nullptr;
  int mode_ = 0;
  bool running_ = false;
  // The open window: its content and the ids of the view's form controls.
  bool windowOpen_ = false;
  QNPanelViewContent* windowContent_ = nullptr;
  std::vector<int> formControls_;
};

// The panel whose modal run a dialog of the UI service is, null for any
// other dialog: a window backend shows a panel's run with its panes.
[[nodiscard]] QNPanelBase* QNPanelOfDialog(QNDialogLogic& dialog);
