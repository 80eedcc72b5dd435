// The panel's window: the dialog window's controls rearranged around the
// panes, and the command table as a menu and a tool bar.
#include "panel_window.h"

#include <QAction>
#include <algorithm>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "pane_widget.h"
#include "panelbase/frame.h"
#include "panelbase/panel.h"
#include "qt_text.h"
#include "viewkit/notify_codes.h"

namespace {

// The buttons the frame made for its commands (a button without a text of
// its own): the menu and the tool bar stand for them.
bool IsCommandButton(const QNDialogState& state, const C3PaneFrameWnd* frame, int id) {
  return frame != nullptr && frame->Commands().Has(id) && state.Has(id) && state.Kind(id) == QNControlKind::Button &&
         state.Text(id).IsEmpty();
}

// The widgets of the dialog window's grid moved to a grid of their own
// widget, at the same places; the command buttons go to `parked`, a hidden
// widget, where their views keep them in step with the state unseen.
QWidget* TakeGrid(QNQtDialogWindow& window, QWidget* tabBar, const C3PaneFrameWnd* frame, QWidget& parked) {
  std::vector<QWidget*> commandButtons;
  for (QNQtControlView* view : window.Views())
    if (IsCommandButton(window.State(), frame, view->Id())) commandButtons.push_back(view->Widget());
  auto* form = new QWidget;
  form->setObjectName("qn_panel_form");
  auto* grid = new QGridLayout(form);
  auto* old = qobject_cast<QGridLayout*>(window.layout());
  if (old == nullptr) return form;
  int row = 0;
  while (old->count() > 0) {
    int r = 0, c = 0, rs = 0, cs = 0;
    old->getItemPosition(0, &r, &c, &rs, &cs);
    QLayoutItem* item = old->takeAt(0);
    QWidget* widget = item->widget();
    if (widget != nullptr && std::find(commandButtons.begin(), commandButtons.end(), widget) != commandButtons.end()) {
      widget->setParent(&parked);
    } else if (widget != nullptr && widget != tabBar) {
      // A new parent hides a widget: it keeps the visibility it had.
      const bool hidden = widget->isHidden();
      grid->addWidget(widget, r >= 0 ? r : row, c, rs, cs);
      widget->setHidden(hidden);
    }
    ++row;
    delete item;
  }
  grid->setRowStretch(grid->rowCount(), 1);
  delete old;
  return form;
}

}  // namespace

QNQtPanelWindow::QNQtPanelWindow(QNDialogLogic& logic, QNDialogState& state, QNPanelBase& panel, QWidget* parent)
    : QNQtDialogWindow(logic, state, kQNNoModeless, parent), panel_(panel) {
  setObjectName("qn_panel");
  QNQtControlView* tabs = View(kQNPanelTabControlId);
  QWidget* tabBar = tabs ? tabs->Widget() : nullptr;
  auto* parked = new QWidget(this);
  parked->setObjectName("qn_panel_command_buttons");
  parked->hide();
  QWidget* form = TakeGrid(*this, tabBar, panel.Frame(), *parked);

  auto* column = new QVBoxLayout(this);
  auto* menuBar = new QMenuBar(this);
  commandMenu_ = menuBar->addMenu(tr("&Commands"));
  column->setMenuBar(menuBar);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("qn_panel_toolbar");
  column->addWidget(toolBar_);
  if (tabBar) {
    tabBar_ = tabBar;
    tabBar->installEventFilter(this);
    const bool hidden = tabBar->isHidden();
    column->addWidget(tabBar);
    tabBar->setHidden(hidden);
  }
  auto* beside = new QSplitter(Qt::Horizontal, this);
  beside->setObjectName("qn_panel_splitter");
  beside->addWidget(form);
  BuildPanes(*beside);
  column->addWidget(beside, 1);
  BuildCommands();
  resize(800, 560);
  AfterEvent();
}

QNQtPanelWindow::~QNQtPanelWindow() = default;

void QNQtPanelWindow::BuildCommands() {
  C3PaneFrameWnd* frame = panel_.Frame();
  if (!frame) return;
  for (const int id : frame->Commands().Ids()) {
    // A command shows the text of its control, its id without one.
    const QNString text = State().Has(id) ? State().Text(id) : QNString();
    auto* action = new QAction(text.IsEmpty() ? QString::number(id) : ToQt(text.view()), this);
    action->setObjectName(QString("qn_command_%1").arg(id));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] {
      QNDialogEvent press;
      press.kind = QNDialogEvent::Kind::Click;
      press.control = id;
      press.code = kQNNotifyPress;
      Raise(press);
    });
    commandMenu_->addAction(action);
    toolBar_->addAction(action);
    actions_.emplace_back(id, action);
  }
}

void QNQtPanelWindow::BuildPanes(QSplitter& beside) {
  QNPaneContainer* container = panel_.ActivePaneSet();
  C3PaneFrameWnd* frame = panel_.Frame();
  if (!container) return;
  auto* stack = new QSplitter(Qt::Vertical, &beside);
  stack->setObjectName("qn_panel_panes");
  QList<int> sizes;
  for (int i = 0; i < container->PaneCount() && i < kQNPanelPaneCount; ++i) {
    QNPane* pane = container->Pane(i);
    auto* widget = new QNQtPaneWidget(*pane, stack);
    widget->SetAfterEvent([this] { AfterEvent(); });
    panes_.push_back(widget);
    const int extent = frame ? frame->PaneExtent(i) : 0;
    sizes.push_back(extent > 0 ? extent : 1);
  }
  stack->setSizes(sizes);
  beside.addWidget(stack);
  beside.setStretchFactor(1, 1);
}

bool QNQtPanelWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* bar = qobject_cast<QTabBar*>(watched);
  if (bar == nullptr || watched != tabBar_) return QNQtDialogWindow::eventFilter(watched, event);
  QNDialogEvent tab;
  tab.control = kQNPanelTabControlId;
  if (event->type() == QEvent::MouseButtonDblClick) {
    tab.kind = QNDialogEvent::Kind::DoubleClick;
    tab.code = kQNNotifyListActivate;
    tab.detail = bar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
  } else if (event->type() == QEvent::ContextMenu) {
    tab.kind = QNDialogEvent::Kind::Notify;
    tab.code = kQNTabMenu;
    tab.detail = bar->tabAt(static_cast<QContextMenuEvent*>(event)->pos());
  } else {
    return QNQtDialogWindow::eventFilter(watched, event);
  }
  // Away from every tab there is nothing to tell.
  if (tab.detail < 0) return false;
  Raise(tab);
  return true;
}

QAction* QNQtPanelWindow::CommandAction(int command) const {
  for (const auto& [id, action] : actions_)
    if (id == command) return action;
  return nullptr;
}

void QNQtPanelWindow::Raise(const QNDialogEvent& event) {
  QNQtDialogWindow::Raise(event);
  if (!State().IsEnded()) AfterEvent();
}

void QNQtPanelWindow::AfterEvent() {
  if (State().IsEnded()) {
    // A pane's event (a double-click that accepts) ended the run.
    if (isVisible()) done(State().EndCode());
    return;
  }
  if (C3PaneFrameWnd* frame = panel_.Frame()) {
    // The frame may show or hide a pane in any event.
    for (size_t i = 0; i < panes_.size(); ++i) panes_[i]->setHidden(!frame->IsPaneShown(static_cast<int>(i)));
    for (const auto& [id, action] : actions_) {
      const QNCommandStatus status = frame->Commands().Status(id);
      action->setEnabled(status.enabled);
      action->setChecked(status.checked);
    }
  }
  SyncAll();
  for (QNQtPaneWidget* pane : panes_) pane->update();
}
