// CQPFrameWnd: the main window of the query panel, a three-pane frame with a
// tab per request and nested sub-request of the working query, a button bar
// (CQPButtonBar) and a help bar (CQPHelpBar) at the bottom, the drill-depth
// box and the panel's commands. The controller (QNQueryPanel) makes it and
// registers it with its panel base, which opens the window and runs it; the
// frame turns every command, tab event and depth choice into operations of
// the controller or into the panel's dialogs (options, sort, scope, SQL), and
// ends the modal run with the exit code.
//
// Commands (each with the enabler that the menu, tool bar and buttons show):
//   | id    | what                                      | enabled when                          |
//   |-------|-------------------------------------------|---------------------------------------|
//   | 41782 | the help bar's text                       | never runs                            |
//   | 41783 | accept: scope applied, query committed    | mode not 1, query complete, refreshable |
//   | 42116 | run: as accept, the callback told first   | query complete, refreshable           |
//   | 42117 | cancel                                    | always                                |
//   | 41784 | data-provider options dialog              | edit                                  |
//   | 41903 | shows or hides pane 0 (tick: shown)       | always                                |
//   | 41904 | shows or hides the help bar (tick: shown) | always                                |
//   | 41906 | wraps the result objects (tick: wrapping) | always                                |
//   | 41908 | nothing                                   | never                                 |
//   | 41909 | a condition from the selected result      | edit, lists of values, an object with |
//   |       | object's list of values                   | a list, usable in a condition         |
//   | 41911 | ascending sort on the selected result obj.| edit, tab 0 current, sortable object  |
//   | 42112 | the second-sort action                    | never                                 |
//   | 41913 | sort dialog on the current request        | edit                                  |
//   | 41915 | scope-of-analysis dialog                  | edit, mode neither 1 nor 5            |
//   | 41917 | new combined request                      | edit, no sub-request tab involved,    |
//   |       |                                           | tab 0 has result objects, combinable  |
//   | 42144 | the drill-depth box                       | mode neither 1 nor 5                  |
//   | 42174 | SQL viewer                                | view SQL, query complete              |
//   | 42175 | refresh the universe                      | refresh and edit, provider kind not 3 |
//   | 42257 | help (also F1)                            | always                                |
// Commands that open a dialog or reach the universe repository (41784,
// 41909, 41911, 41913, 41915, 42174, 42175) run under the wait cursor and
// leave it on every path, so the wait depth is back where it was after each.
//
// Settings (the panel base's section, "Panels\QN"), written as decimal text:
// "Wrap Result Objects" (1 while wrapping) and "Help Bar" (1 while the help
// bar is shown), after the base's own.
//
// In panel mode 1 with a panel callback, every key and command reaches the
// callback first (code 6, extra: the QNPanelMessage); a nonzero answer means
// the host handled it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dataprovider/panel_callback.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "panelbase/commands.h"
#include "panelbase/frame.h"
#include "querymodel/fwd.h"
#include "viewkit/image_list.h"

class QNComboControl;
class QNOutlineNode;
class QNQueryPanel;
class QNTabControl;
class _QNRequest;

// Command ids of the frame (the buttons, menus and tool bar use them).
enum QNQueryFrameCommand : int {
  kQNCmdHelpText = 41782,
  kQNCmdAccept = 41783,
  kQNCmdOptions = 41784,
  kQNCmdShowTree = 41903,
  kQNCmdShowHelpBar = 41904,
  kQNCmdWrapResults = 41906,
  kQNCmdUnused = 41908,
  kQNCmdListOfValues = 41909,
  kQNCmdSortSelected = 41911,
  kQNCmdSortDialog = 41913,
  kQNCmdScope = 41915,
  kQNCmdNewRequest = 41917,
  kQNCmdSecondSort = 42112,
  kQNCmdRun = 42116,
  kQNCmdCancel = 42117,
  kQNCmdDepth = 42144,
  kQNCmdShowSql = 42174,
  kQNCmdRefreshUniverse = 42175,
  kQNCmdHelp = 42257,
};

// Help topics of the panel's windows.
inline constexpr int kQNHelpQueryPanel = 6448;
inline constexpr std::array<int, 3> kQNHelpQueryPanes{6449, 6450, 6451};
inline constexpr int kQNHelpQueryHelpBar = 6452;

// The button bar: accept, run, cancel and options from template 25000, with
// the drill-depth box, at the bottom of the frame. Its buttons answer presses
// only: Escape goes to the frame, where no command takes it, so it cannot
// cancel the panel by accident.
class CQPButtonBar {
 public:
  static constexpr int kBarId = 0xE804;
  static constexpr int kTemplate = 25000;

  // The bar of a panel in `mode` (in mode 5 accept is labelled as an OK).
  explicit CQPButtonBar(int mode) : mode_(mode) {}

  // Places the bar's controls in the frame's window and labels them; false
  // without a window or when the template cannot be placed.
  bool Create(C3PaneFrameWnd& frame);
  // Sets the four button texts (25351-25354; 25364 on accept in mode 5).
  void OnInitDialog(QNDialogState& state) const;
  [[nodiscard]] int Mode() const { return mode_; }

 private:
  int mode_;
};

// The help bar: one static text (41782) from template 25001, below the
// button bar, showing the description of what the user points at.
class CQPHelpBar {
 public:
  static constexpr int kBarId = 0xE805;
  static constexpr int kTemplate = 25001;
  static constexpr int kControlText = kQNCmdHelpText;

  // Places the bar in the frame's window; false without a window.
  bool Create(C3PaneFrameWnd& frame);
  // The text shown (nothing without a window).
  void SetText(std::string_view text);
  [[nodiscard]] QNString Text() const;
  // The help topic of a press on the bar.
  [[nodiscard]] static int OnHelpHitTest() { return kQNHelpQueryHelpBar; }

 private:
  C3PaneFrameWnd* frame_ = nullptr;
};

class CQPFrameWnd : public C3PaneFrameWnd {
 public:
  // The tabs' images: 16-pixel images of bitmap 25008.
  static constexpr int32_t kTabBitmap = 25008;
  static constexpr int32_t kTabImageWidth = 16;
  enum TabImage : int { kImageSubRequest = 0, kImageUnion = 1, kImageIntersection = 2, kImageMinus = 3 };
  // The tab menu's entries (each the number of its text).
  static constexpr int kMenuUnion = 25202;
  static constexpr int kMenuIntersection = 25203;
  static constexpr int kMenuMinus = 25204;
  static constexpr int kMenuDelete = 25205;
  // Depth box entries 0 to 3 are drill depths 0 to 3; a custom scope adds
  // one more entry, whose item data is this.
  static constexpr int kDepthEntries = 4;
  static constexpr std::intptr_t kCustomScopeData = -1;
  // Drill depths above this are not shown (the box keeps its entry).
  static constexpr int kDeepestShownDepth = 8;

  // The controller outlives the frame (it owns the panel base that owns the
  // frame); the outline root is the controller's.
  CQPFrameWnd(QNQueryPanel& controller, QNOutlineNode* outlineRoot);
  ~CQPFrameWnd() override;

  // ---- window events (the panel base calls these) ---------------------------
  // Pane help topics, bars, title, image list, tab control, tabs and the
  // depth box; below 0 when the base part fails, 0 otherwise.
  int OnCreate() override;
  // Tab click, double-click, right-click and the selection-changing check.
  void OnTabEvent(int code, int tab) override;
  // A choice in the depth box.
  bool OnControlEvent(const QNDialogEvent& event) override;
  // The close box: cancel.
  void OnClose() override;
  // The base's panes first, then "Wrap Result Objects" and "Help Bar".
  QNSuccess SaveSettings(QNRegisterySection& section) override;
  // The base's panes first, then "Help Bar", then "Wrap Result Objects"; a
  // value missing or not a number stops there (failure), keeping the rest.
  QNSuccess LoadSettings(QNRegisterySection& section) override;
  // Mode 1 with a callback: the callback's answer to code 6; else 0.
  int FilterMessage(const QNPanelMessage& message) override;

  // ---- what the controller and the panes use -------------------------------
  [[nodiscard]] QNQueryPanel& Controller() const { return controller_; }
  [[nodiscard]] int Mode() const { return mode_; }
  [[nodiscard]] QNOutlineNode* OutlineRoot() const { return outlineRoot_; }
  [[nodiscard]] CQPButtonBar* ButtonBar() const { return buttonBar_.get(); }
  [[nodiscard]] CQPHelpBar* HelpBar() const { return helpBar_.get(); }
  // Shows a description in the help bar.
  void SetHelpText(std::string_view text);
  // The "Help Bar" setting: whether the help bar is (to be) shown.
  [[nodiscard]] int HelpBarShown() const { return helpBarShown_; }
  // The tab of the controller's current request (-1 before the first): the
  // frame keeps no copy of its own, which the controller's own tab changes
  // (a sub-query's tab, a deletion) would leave behind.
  [[nodiscard]] int CurrentTab() const;
  // The image of a top-level request's combine operator (sub-requests: 0).
  [[nodiscard]] static int CombineImage(int32_t combineOperator);
  // Empties the tab control and adds a tab per entry of the controller's
  // tab list; tab 0 selected, the bar shown from 2 tabs.
  void FillTabs();
  // The tab bar shown from 2 tabs, hidden below.
  void UpdateTabBar();
  // A tab for the new nested sub-request of the current tab's condition
  // element: refused silently at 8 tabs, with message 25428 when the
  // current request has no result objects. The tab answered, or -1.
  int OpenSubQueryTab(QNNodeId elementId);
  // Takes the listed tabs out of the tab control, from the last to the first.
  void RemoveTabs(const std::vector<int>& tabs);
  // A new combined request after the current request's group (41917).
  bool NewRequest();
  // Deletes the request of the tab with its nested sub-requests (menu
  // 25205): refused with one tab, message 25431 for a sub-request.
  bool DeleteRequest(int tab);
  // The depth box follows the working query's drill depth and custom flag.
  void ShowDepth();
  // Entry `index` chosen in the depth box: the query's drill depth set.
  bool ChooseDepth(int index);
  // The depth box's model (null without a window).
  [[nodiscard]] QNComboControl* DepthBox() const;
  // The condition made from the selected result object's list of values
  // (41909 and the result pane's menu); true when one was made.
  bool MakeConditionFromListOfValues();

  // ---- commands and their enablers -----------------------------------------
  void OnAccept();
  void OnRun();
  void OnCancel();
  void OnOptions();
  void OnShowTree();
  void OnShowHelpBar();
  void OnWrapResults();
  void OnListOfValues();
  void OnSortSelected();
  void OnSecondSort();
  void OnSortDialog();
  void OnScope();
  void OnNewRequest();
  void OnShowSql();
  void OnRefreshUniverse();
  void OnHelp();
  [[nodiscard]] QNCommandStatus UpdateAccept() const;
  [[nodiscard]] QNCommandStatus UpdateRun() const;
  [[nodiscard]] QNCommandStatus UpdateEdit() const;
  [[nodiscard]] QNCommandStatus UpdateShowTree() const;
  [[nodiscard]] QNCommandStatus UpdateShowHelpBar() const;
  [[nodiscard]] QNCommandStatus UpdateWrapResults() const;
  [[nodiscard]] QNCommandStatus UpdateListOfValues() const;
  [[nodiscard]] QNCommandStatus UpdateSortSelected() const;
  [[nodiscard]] QNCommandStatus UpdateScope() const;
  [[nodiscard]] QNCommandStatus UpdateNewRequest() const;
  [[nodiscard]] QNCommandStatus UpdateDepth() const;
  [[nodiscard]] QNCommandStatus UpdateShowSql() const;
  [[nodiscard]] QNCommandStatus UpdateRefreshUniverse() const;

 private:
  // The command table, filled at construction.
  void AddCommands();
  // Tab events.
  void OnTabClick(int tab);
  void OnTabDoubleClick(int tab);
  void OnTabMenu(int tab);
  // Whether the selection may leave the current tab (messages 25426/25427);
  // a refused change selects the current tab again.
  bool OnTabChanging();
  // The label of a tab's request: 25200 or 25201, a blank, the label path.
  [[nodiscard]] QNString TabLabel(const _QNRequest& request) const;
  // Sets a top-level tab's combine operator with its image.
  bool SetTabOperator(int tab, int32_t combineOperator);
  void SelectFrameTab(int tab);
  // Removes the custom-scope entry unless it is `keep`.
  void RemoveCustomEntry(int keep);
  [[nodiscard]] bool IsEditable() const;
  [[nodiscard]] bool IsRefreshable() const;
  // The universe object of the selected result object (0: none).
  [[nodiscard]] int32_t SelectedResultObject() const;

  QNQueryPanel& controller_;
  std::unique_ptr<CQPButtonBar> buttonBar_;
  std::unique_ptr<CQPHelpBar> helpBar_;
  int helpBarShown_ = 1;
  QNImageList images_{kTabBitmap, kTabImageWidth};
  // Set by a selection-changing check, so the click that follows it is not
  // checked twice: 1 passed, -1 refused, 0 none pending; it holds only for
  // the tab it was made on.
  int pendingLeave_ = 0;
  int pendingLeaveTab_ = -1;
  int customEntry_ = -1;
  QNOutlineNode* outlineRoot_;
  int mode_;
  QNPanelCallbackRecord callbackRecord_;
};
