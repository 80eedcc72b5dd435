// C3PaneFrameWnd: the frame of a three-pane panel, with no window system
// behind it. It holds the command table, the bars made from dialog
// templates (a button bar, a help bar), the tab control 1002 (a viewkit
// QNTabControl), which of the three panes are shown with their sizes and
// help contexts, and the view beside the panes. It saves and loads that
// state in a settings section and lets a panel filter every key and
// command before the frame handles it.
//
// The frame lives in a window's dialog state: the panel's modal run
// (panelbase/panel.h) attaches the state the UI service runs and calls
// Create, which calls OnCreate; bars and the tab control exist only while
// a state is attached. The run turns the window's events into HandleCommand
// (a press on a control whose id is a command; once the window's controls
// exist every command without one gets a button of its own, its menu and
// tool bar entry: AddCommandControls), OnTabEvent (events of
// control 1002) and OnClose (the close box, control 2), and shows the
// commands' states after every event (UpdateCommandControls).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "panelbase/commands.h"
#include "settingslib/settings.h"
#include "viewkit/dialog.h"
#include "viewkit/tab_control.h"

class QNPanelBase;
class QNPanelView;

inline constexpr int kQNPanelTabControlId = 1002;
inline constexpr int kQNPanelPaneCount = 3;
// The frame's three panes: pane 0 is the view beside the pane set (its
// form: the tree, the lists), panes 1 and 2 are the pane set's first and
// second panes (in the pane container's registration order).
inline constexpr int kQNPanelViewPane = 0;
// The frame's pane of the pane set's pane `index`; kQNPanelPaneCount or
// more for a pane the frame neither shows nor hides.
[[nodiscard]] constexpr int QNFramePaneOfSetPane(int index) { return index + 1; }
// The close box of the panel's window (as in every dialog).
inline constexpr int kQNPanelCloseControl = 2;
// The end code of a panel closed without a command of its own.
inline constexpr int kQNPanelCancelCode = 2;

// Events of the tab control (OnTabEvent codes; detail the tab index).
inline constexpr int kQNTabClick = 300;        // a press on a tab (a script's Click or Select)
inline constexpr int kQNTabDoubleClick = 603;  // a double-click on a tab
inline constexpr int kQNTabMenu = 1420;        // a right-click on a tab
inline constexpr int kQNTabChanging = 0x702;   // the selection is about to leave the current tab

// What FilterMessage sees: a key pressed in the frame or a command chosen.
struct QNPanelMessage {
  enum class Kind { Key = 1, Command = 2 };
  Kind kind = Kind::Command;
  int value = 0;  // the key code or the command id
};

// Key codes of the frame's keys (the virtual-key numbering).
inline constexpr int kQNKeyEscape = 0x1B;
inline constexpr int kQNKeyF1 = 0x70;

class C3PaneFrameWnd {
 public:
  C3PaneFrameWnd(std::string_view title, int helpContext);
  virtual ~C3PaneFrameWnd();
  C3PaneFrameWnd(const C3PaneFrameWnd&) = delete;
  C3PaneFrameWnd& operator=(const C3PaneFrameWnd&) = delete;

  [[nodiscard]] const QNString& Title() const { return title_; }
  void SetTitle(std::string_view title) { title_ = QNString(title); }
  [[nodiscard]] int HelpContext() const { return helpContext_; }

  // The panel the frame is registered with (set by it).
  [[nodiscard]] QNPanelBase* Panel() const { return panel_; }
  void SetPanel(QNPanelBase* panel) { panel_ = panel; }

  // Attaches the window's state and runs OnCreate; false when it fails
  // (answers below 0). Detach forgets the state (the run ends).
  bool Create(QNDialogState& state);
  void Detach() { state_ = nullptr; }
  [[nodiscard]] QNDialogState* State() const { return state_; }

  QNCommandTable& Commands() { return commands_; }
  [[nodiscard]] const QNCommandTable& Commands() const { return commands_; }
  // Runs a command: FilterMessage first (nonzero: handled there), then the
  // command table. True when handled.
  bool HandleCommand(int id);
  // A key: FilterMessage first, then the accelerator of the key.
  bool HandleKey(int key);
  // Maps a key to a command (replacing an earlier mapping).
  void SetAccelerator(int key, int command);
  // Gives every command that has no control yet a button (the window's
  // menu and tool bar show these), then refreshes them all. The run calls
  // it after the bars and the view's form are made, so no form control is
  // taken for a button.
  void AddCommandControls();
  // Gives every control whose id is a command the command's enabled state
  // and, for check boxes and buttons, its check.
  void UpdateCommandControls();

  // Bars: the controls of a dialog template placed in the frame, named by
  // a bar id. False without a state, for an unknown template or a bar id
  // already used.
  bool CreateBar(int barId, int templateId);
  [[nodiscard]] bool HasBar(int barId) const;
  bool ShowBar(int barId, bool on);
  [[nodiscard]] bool IsBarShown(int barId) const;
  // The control ids of the bar's template.
  [[nodiscard]] std::vector<int> BarControls(int barId) const;
  // The bars in the order they were made, and the template of one (0 for
  // an unknown bar): a window lays each bar out from its template.
  [[nodiscard]] std::vector<int> BarIds() const;
  [[nodiscard]] int BarTemplate(int barId) const;

  // The tab control (null without a state or before CreateTabControl). A new
  // tab control's bar is hidden.
  QNTabControl* CreateTabControl();
  [[nodiscard]] QNTabControl* TabControl() const;
  void ShowTabBar(bool on);
  [[nodiscard]] bool IsTabBarShown() const;

  // Panes 0 to 2 (the view, then the pane set's two panes): shown or
  // hidden, their sizes along the splitters (0: the view decides), their
  // help contexts.
  bool ShowPane(int index, bool on);
  [[nodiscard]] bool IsPaneShown(int index) const;
  bool SetPaneExtent(int index, int pixels);
  [[nodiscard]] int PaneExtent(int index) const;
  bool SetPaneHelpContext(int index, int context);
  [[nodiscard]] int PaneHelpContext(int index) const;

  // The view beside the panes (owned by the panel).
  void SetView(QNPanelView* view) { view_ = view; }
  [[nodiscard]] QNPanelView* View() const { return view_; }

  // Saves which panes are shown and their sizes ("Pane N", "Pane N Size");
  // derived frames save theirs after calling this. Load reads them back;
  // a value missing leaves that setting as it is (a section never written),
  // one that is not a number fails the loading.
  virtual QNSuccess SaveSettings(QNRegisterySection& section);
  virtual QNSuccess LoadSettings(QNRegisterySection& section);

  // Every key and command before the frame handles it: nonzero means
  // handled. The base handles nothing.
  virtual int FilterMessage(const QNPanelMessage& /*message*/) { return 0; }

  // Ends the panel's modal run with the code (needs a state).
  void EndModalLoop(int code);
  [[nodiscard]] bool IsEnded() const { return ended_; }
  [[nodiscard]] int EndCode() const { return endCode_; }

  // Window events (called by the run).
  // The window is made: build bars, tabs and the rest; below 0 fails.
  virtual int OnCreate() { return 0; }
  virtual void OnTabEvent(int /*code*/, int /*tab*/) {}
  // Any other control event; true when handled.
  virtual bool OnControlEvent(const QNDialogEvent& /*event*/) { return false; }
  // The close box: ends with kQNPanelCancelCode.
  virtual void OnClose() { EndModalLoop(kQNPanelCancelCode); }

 private:
  struct Bar {
    int id;
    int templateId;
    std::vector<int> controls;
    bool shown = true;
  };
  [[nodiscard]] const Bar* FindBar(int barId) const;
  [[nodiscard]] static bool IsPaneIndex(int index) { return index >= 0 && index < kQNPanelPaneCount; }

  QNString title_;
  int helpContext_;
  QNPanelBase* panel_ = nullptr;
  QNDialogState* state_ = nullptr;
  QNCommandTable commands_;
  std::vector<std::pair<int, int>> accelerators_;
  std::vector<Bar> bars_;
  std::array<bool, kQNPanelPaneCount> paneShown_{true, true, true};
  std::array<int, kQNPanelPaneCount> paneExtent_{0, 0, 0};
  std::array<int, kQNPanelPaneCount> paneHelp_{0, 0, 0};
  QNPanelView* view_ = nullptr;
  bool ended_ = false;
  int endCode_ = 0;
};
