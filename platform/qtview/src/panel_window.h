// QNQtPanelWindow: a panel's modal run (panelbase/panel.h) as a Qt window.
// It is a dialog window of the run's state (so the offscreen kit and the
// controls' two-way sync work as for any dialog) laid out as a panel: a
// menu and a tool bar of the frame's command table, the tab bar
// (control 1002), then a splitter with the view's form (laid out from its
// template's cells) beside a splitter of the three panes of the active pane
// set, each a pane widget, and below them the frame's bars, each laid out
// from its template.
// A double-click on a tab and a right-click on one reach the frame as its
// tab events (kQNTabDoubleClick, kQNTabMenu). After every event, of a control or of a pane, the commands' actions show
// their enabled and checked states again and the panes repaint.
#pragma once

#include <QPointer>
#include <vector>

#include "dialog_window.h"

class QAction;
class QKeyEvent;
class QMenu;
class QSplitter;
class QToolBar;
class QNQtSortToolButton;
class QNPanelBase;
class QNQtPaneWidget;

class QNQtPanelWindow : public QNQtDialogWindow {
  Q_OBJECT

 public:
  QNQtPanelWindow(QNDialogLogic& logic, QNDialogState& state, QNPanelBase& panel, QWidget* parent = nullptr);
  ~QNQtPanelWindow() override;

  [[nodiscard]] QNPanelBase& Panel() const { return panel_; }
  // The pane widgets shown, in pane order.
  [[nodiscard]] const std::vector<QNQtPaneWidget*>& PaneWidgets() const { return panes_; }
  // The splitter of the panes; a pane's size the user sets there becomes
  // the frame's extent of that pane (saved with its settings).
  [[nodiscard]] QSplitter* PaneSplitter() const { return paneStack_; }
  // The frame's bars, each laid out from its template, in the frame's order.
  [[nodiscard]] const std::vector<QWidget*>& Bars() const { return bars_; }
  // The menu's action of a command, null when there is none.
  [[nodiscard]] QAction* CommandAction(int command) const;
  // The tool bar: the actions of the commands that have a label, then the
  // two sort tools (with a pane set).
  [[nodiscard]] QToolBar* ToolBar() const { return toolBar_; }
  // The sort tools for kQNSortKindOrder and kQNSortKindSecond, in that
  // order; none without a pane set.
  [[nodiscard]] const std::vector<QNQtSortToolButton*>& SortTools() const { return sortTools_; }

  void Raise(const QNDialogEvent& event) override;

 protected:
  // The tab bar's double-clicks and context menus, as the frame's tab
  // events.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A key no control took (F1, a letter...) goes to the frame as a key
  // event (kQNPanelKeyNotify, its virtual-key code as detail); Escape and
  // Enter keep their dialog meanings (the close box, the default button).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Takes the dialog window's widgets out of its grid: the tab bar is left
  // to the caller, the command buttons go to `parked`, the view's form and
  // each bar are laid out from their templates (bars_), and the rest goes
  // one a row below the form, which is answered.
  QWidget* TakeControls(QWidget* tabBar, QWidget& parked);
  // The form's trees are drag sources towards the panes: their drags carry
  // the descriptor of the selected node.
  void LetFormTreesDragToPanes(const QWidget& form);
  void BuildCommands();
  void BuildPanes(QSplitter& beside);
  void StorePaneExtents();
  // The commands' states into their actions; the panes repainted; the
  // window closed when a pane's event ended the run.
  void AfterEvent();

  QNPanelBase& panel_;
  QMenu* commandMenu_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  std::vector<std::pair<int, QAction*>> actions_;
  std::vector<QNQtSortToolButton*> sortTools_;
  std::vector<QNQtPaneWidget*> panes_;
  QSplitter* paneStack_ = nullptr;
  // The view's form (the frame's pane 0) and the splitter beside the panes.
  QWidget* form_ = nullptr;
  QSplitter* beside_ = nullptr;
  std::vector<QWidget*> bars_;
  QWidget* tabBar_ = nullptr;
};
