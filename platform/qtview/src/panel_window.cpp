// The panel's window: the dialog window's controls rearranged around the
// panes, and the command table as a menu and a tool bar.
#include "panel_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <utility>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "pane_widget.h"
#include "panelbase/frame.h"
#include "panelbase/panel.h"
#include "qt_text.h"
#include "sort_tool_button.h"
#include "grid_layout.h"
#include "tree_model.h"
#include "utilkit/restext.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"

namespace {

// The buttons the frame made for its commands (a button without a text of
// its own): the menu and the tool bar stand for them.
bool IsCommandButton(const QNDialogState& state, const C3PaneFrameWnd* frame, int id) {
  return frame != nullptr && frame->Commands().Has(id) && state.Has(id) && state.Kind(id) == QNControlKind::Button &&
         state.Text(id).IsEmpty();
}

// What a command's action says: its control's text, else the resource text
// numbered as the command; empty when neither exists.
QNString CommandLabel(const QNDialogState& state, int id) {
  if (state.Has(id) && !state.Text(id).IsEmpty()) return state.Text(id);
  bool found = false;
  QNString text = QNResourceString(id, found);
  return found ? text : QNString();
}

// The window's first size.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 560;

// The virtual-key code the frame's keys are numbered in, 0 for a key it
// has no number for: letters and digits are their capitals' codes, F1 to
// F24 run from 0x70.
int VirtualKeyOf(int qtKey) {
  constexpr int kFirstFunctionKey = 0x70;
  constexpr int kDeleteKey = 0x2E;
  constexpr int kInsertKey = 0x2D;
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kFirstFunctionKey + (qtKey - Qt::Key_F1);
  if (qtKey == Qt::Key_Delete) return kDeleteKey;
  if (qtKey == Qt::Key_Insert) return kInsertKey;
  return 0;
}

// Adds a widget to a grid of another widget: it keeps the visibility it had
// (a new parent would hide it).
void AddKeepingVisibility(QGridLayout& grid, QWidget* widget, int row, int column, int rowSpan, int columnSpan) {
  const bool hidden = widget->isHidden();
  grid.addWidget(widget, row, column, rowSpan, columnSpan);
  widget->setHidden(hidden);
}

// The dialog window's widgets by control id, taken out of its grid.
class TakenWidgets {
 public:
  explicit TakenWidgets(QNQtDialogWindow& window) {
    for (QNQtControlView* view : window.Views()) order_.emplace_back(view->Id(), view->Widget());
    if (auto* old = qobject_cast<QGridLayout*>(window.layout())) {
      while (QLayoutItem* item = old->takeAt(0)) delete item;
      delete old;
    }
  }
  // The widget of a control not placed yet (null when placed or missing);
  // it counts as placed from now on.
  QWidget* Take(int id) {
    for (auto& [controlId, widget] : order_)
      if (controlId == id && widget != nullptr) return std::exchange(widget, nullptr);
    return nullptr;
  }
  // The controls not placed yet, in the window's order.
  std::vector<std::pair<int, QWidget*>> Rest() {
    std::vector<std::pair<int, QWidget*>> rest;
    for (auto& [id, widget] : order_)
      if (widget != nullptr) rest.emplace_back(id, std::exchange(widget, nullptr));
    return rest;
  }

 private:
  std::vector<std::pair<int, QWidget*>> order_;
};

// Places the template's controls on the grid at their cells, as a dialog
// window lays its template out; answers whether a control takes the extra
// height.
bool PlaceTemplate(QGridLayout& grid, const QNTemplate& layout, TakenWidgets& widgets, const QNDialogState& state) {
  bool grows = false;
  for (const QNTemplateControl& line : layout.Controls()) {
    QWidget* widget = widgets.Take(line.id);
    if (widget == nullptr) continue;
    const bool hidden = widget->isHidden();
    QNPlaceInCell(grid, widget, line, state);
    widget->setHidden(hidden);
    grows = grows || line.Has(kQNTemplateGrow);
  }
  return grows;
}

}  // namespace

QWidget* QNQtPanelWindow::TakeControls(QWidget* tabBar, QWidget& parked) {
  const C3PaneFrameWnd* frame = panel_.Frame();
  TakenWidgets widgets(*this);
  if (tabBar) (void)widgets.Take(kQNPanelTabControlId);
  // The command buttons go to `parked`, a hidden widget, where their views
  // keep them in step with the state unseen.
  for (QNQtControlView* view : Views())
    if (IsCommandButton(State(), frame, view->Id()))
      if (QWidget* button = widgets.Take(view->Id())) button->setParent(&parked);

  // The view's form, laid out from its template's cells.
  auto* form = new QWidget;
  form->setObjectName("qn_panel_form");
  auto* grid = new QGridLayout(form);
  bool grows = false;
  if (const QNPanelView* view = frame ? frame->View() : nullptr)
    if (const QNTemplate* layout = QNFindTemplate(view->FormTemplate()))
      grows = PlaceTemplate(*grid, *layout, widgets, State());

  // Each bar from its own template.
  if (frame) {
    for (const int barId : frame->BarIds()) {
      const QNTemplate* layout = QNFindTemplate(frame->BarTemplate(barId));
      if (!layout) continue;
      auto* bar = new QWidget;
      bar->setObjectName(QString("qn_panel_bar_%1").arg(barId));
      auto* barGrid = new QGridLayout(bar);
      barGrid->setContentsMargins(0, 0, 0, 0);
      PlaceTemplate(*barGrid, *layout, widgets, State());
      bars_.push_back(bar);
    }
  }

  // Controls of no template (the content's own) one a row below the form.
  int row = grid->rowCount();
  const int columns = std::max(grid->columnCount(), 1);
  for (const auto& [id, widget] : widgets.Rest()) AddKeepingVisibility(*grid, widget, row++, 0, 1, columns);
  if (!grows) grid->setRowStretch(grid->rowCount(), 1);
  return form;
}

QNQtPanelWindow::QNQtPanelWindow(QNDialogLogic& logic, QNDialogState& state, QNPanelBase& panel, QWidget* parent)
    : QNQtDialogWindow(logic, state, kQNNoModeless, parent), panel_(panel) {
  setObjectName("qn_panel");
  // Control 1002 is the tab bar only when it is a tab control; of another
  // kind it belongs to the form or a bar.
  QNQtControlView* tabs = View(kQNPanelTabControlId);
  QWidget* tabBar = tabs && tabs->Kind() == QNControlKind::Tab ? tabs->Widget() : nullptr;
  auto* parked = new QWidget(this);
  parked->setObjectName("qn_panel_command_buttons");
  parked->hide();
  QWidget* form = TakeControls(tabBar, *parked);
  LetFormTreesDragToPanes(*form);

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
  form_ = form;
  beside_ = beside;
  BuildPanes(*beside);
  column->addWidget(beside, 1);
  for (QWidget* bar : bars_) column->addWidget(bar);
  BuildCommands();
  resize(kWindowWidth, kWindowHeight);
  // The view's width, when the frame keeps one, beside the panes.
  if (const C3PaneFrameWnd* frame = panel_.Frame(); frame && paneStack_ && frame->PaneExtent(kQNPanelViewPane) > 0) {
    const int viewExtent = std::min(frame->PaneExtent(kQNPanelViewPane), kWindowWidth - 1);
    beside->setSizes({viewExtent, kWindowWidth - viewExtent});
  }
  AfterEvent();
}

QNQtPanelWindow::~QNQtPanelWindow() = default;

void QNQtPanelWindow::LetFormTreesDragToPanes(const QWidget& form) {
  for (QNQtControlView* view : Views()) {
    auto* tree = qobject_cast<QTreeView*>(view->Widget());
    auto* model = tree != nullptr ? dynamic_cast<QNQtTreeModel*>(tree->model()) : nullptr;
    if (model == nullptr || !form.isAncestorOf(tree)) continue;
    const int id = view->Id();
    model->SetPaneDrag([this, id](QMimeData& data) {
      const QNTreeControl* control = State().Models().FindTree(id);
      if (control == nullptr || control->SelectedNode() < 0) return;
      data.setData(kQNDragMimeType, QNEncodeDragDescriptor(QNPaneContainer::TreeNode(control->SelectedNode())));
    });
  }
  SyncAll();  // the trees now drag
}

void QNQtPanelWindow::BuildCommands() {
  C3PaneFrameWnd* frame = panel_.Frame();
  if (!frame) return;
  // The two sort tools the panes take sorts from, dragged from the tool bar:
  // first, so that a tool bar too long for the window never hides them.
  if (QNPaneContainer* container = panel_.ActivePaneSet()) {
    for (const int kind : {kQNSortKindOrder, kQNSortKindSecond}) {
      auto* tool = new QNQtSortToolButton(kind, container, toolBar_);
      toolBar_->addWidget(tool);
      sortTools_.push_back(tool);
    }
    toolBar_->addSeparator();
  }
  for (const int id : frame->Commands().Ids()) {
    // A command whose control is a text (a bar's message) is no action.
    if (State().Has(id) && State().Kind(id) == QNControlKind::Static) continue;
    // A command is labelled with the text of its control, else with the
    // resource text of its id. The menu holds every command (an unlabelled
    // one under its id, so its tick and state stay reachable); the tool bar
    // only the labelled ones, as a row of bare numbers tells the user nothing.
    const QNString label = CommandLabel(State(), id);
    auto* action = new QAction(label.IsEmpty() ? QString::number(id) : ToQt(label.view()), this);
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
    if (!label.IsEmpty()) toolBar_->addAction(action);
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
    const int extent = frame ? frame->PaneExtent(QNFramePaneOfSetPane(i)) : 0;
    sizes.push_back(extent > 0 ? extent : 1);
  }
  stack->setSizes(sizes);
  beside.addWidget(stack);
  beside.setStretchFactor(1, 1);
  paneStack_ = stack;
  connect(stack, &QSplitter::splitterMoved, this, [this] { StorePaneExtents(); });
  connect(&beside, &QSplitter::splitterMoved, this, [this] { StorePaneExtents(); });
}

void QNQtPanelWindow::StorePaneExtents() {
  C3PaneFrameWnd* frame = panel_.Frame();
  if (!frame || !paneStack_) return;
  const QList<int> sizes = paneStack_->sizes();
  // A hidden pane has no size on the screen: it keeps the one it had.
  for (size_t i = 0; i < panes_.size() && i < static_cast<size_t>(sizes.size()); ++i)
    if (!panes_[i]->isHidden() && sizes[static_cast<qsizetype>(i)] > 0)
      frame->SetPaneExtent(QNFramePaneOfSetPane(static_cast<int>(i)), sizes[static_cast<qsizetype>(i)]);
  if (form_ && beside_ && !form_->isHidden()) {
    const QList<int> widths = beside_->sizes();
    if (!widths.isEmpty() && widths[0] > 0) frame->SetPaneExtent(kQNPanelViewPane, widths[0]);
  }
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

void QNQtPanelWindow::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(event->key());
  const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  if (key == 0 || held != Qt::NoModifier) {
    QNQtDialogWindow::keyPressEvent(event);
    return;
  }
  QNDialogEvent press;
  press.kind = QNDialogEvent::Kind::Notify;
  press.code = kQNPanelKeyNotify;
  press.detail = key;
  // The control with the focus, as the frame's key events name it.
  const QWidget* focus = QApplication::focusWidget();
  for (QNQtControlView* view : Views())
    if (focus != nullptr && (view->Widget() == focus || view->Widget()->isAncestorOf(focus))) press.control = view->Id();
  event->accept();
  Raise(press);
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
    if (form_) form_->setHidden(!frame->IsPaneShown(kQNPanelViewPane));
    for (size_t i = 0; i < panes_.size(); ++i) {
      const int framePane = QNFramePaneOfSetPane(static_cast<int>(i));
      panes_[i]->setHidden(framePane < kQNPanelPaneCount && !frame->IsPaneShown(framePane));
    }
    for (const auto& [id, action] : actions_) {
      const QNCommandStatus status = frame->Commands().Status(id);
      action->setEnabled(status.enabled);
      action->setChecked(status.checked);
    }
  }
  SyncAll();
  for (QNQtPaneWidget* pane : panes_) pane->update();
}
