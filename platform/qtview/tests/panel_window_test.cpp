// A panel's modal run on the screen: the tab bar, the form, the two panes
// beside it, the command table as a menu whose states follow every event,
// a click in a pane reaching the panel's container, and the run ended by a
// command of the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QSplitterHandle>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeView>
#include <memory>
#include <optional>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <QtTest/QTest>
#include <cstdlib>

#include "pane_widget.h"
#include "panel_window.h"
#include "panelbase/item_list.h"
#include "panelbase/panel.h"
#include "qt_painter.h"
#include "sort_tool_button.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// The test frame's commands; but for accept, numbers no resource text has,
// so that a command is labelled only where a test says so.
constexpr int kAccept = 41783;
// Has no text in the form or the resources, so its action is expected to show the number itself,
// "41981".
constexpr int kSort = 41981;
constexpr int kHideFirst = 41914;
constexpr int kToggleView = 41916;
constexpr int kClassList = 1001;
// The two pane ids follow each other, so SetUp can use id - kResults as 0 and 1.
constexpr int kResults = 101;
constexpr int kConditions = 102;
constexpr int kGridForm = 24111;     // viewkit's: two rows of a static beside a progress bar
constexpr int kBarTemplate = 24111;  // the same cells as a bar
constexpr int kHelpBar = 0xE805;
// The image list cuts this bitmap into images 16 pixels wide; the tabs take images 0 and 1.
constexpr int32_t kTabBitmap = 25008;
constexpr int kTabImageWidth = 16;
constexpr int kClearSecondImage = 41985;
constexpr int kHelp = 41987;
constexpr int kBarText = 1004;  // a static of the bar's template

// The view beside the panes: a list of classes its content makes.
class PanelFormView : public QNPanelView {
  QN_DECLARE_CLASS(PanelFormView)
};
QN_IMPLEMENT_CLASS(PanelFormView, QNPanelView::classRecord())

class FormContent : public QNPanelViewContent {
 public:
  // The list is added by the content itself and filled at once, so the window finds two items when
  // it opens.
  bool OnInitialUpdate(QNDialogState& state) override {
    state.AddControl(kClassList, QNControlKind::ListBox);
    state.SetItems(kClassList, QNStringList{QNString("Customer"), QNString("Sales")});
    return true;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
};

// Accept is enabled once a tab was clicked.
class TwoTabFrame : public C3PaneFrameWnd {
 public:
  // 6448 is the frame's help topic: the key test expects it back in the help box's text.
  TwoTabFrame() : C3PaneFrameWnd("Query Panel", 6448) {
    // The first function runs the command, the second gives its state as enabled and checked.
    // Accept ends the modal loop with its own id, which RunModal then returns, and stays disabled
    // until OnTabEvent sets complete.
    Commands().Add(kAccept, [this] { EndModalLoop(kAccept); }, [this] { return QNCommandStatus{complete, false}; });
    // Enabled from the start; the check appears once the handler has run, which lets a test see
    // that states are asked for again after an event.
    Commands().Add(kSort, [this] { ++sorts; }, [this] { return QNCommandStatus{true, sorts > 0}; });
    // A command that hides the pane set's first pane (the frame's pane 1),
    // and one that shows or hides the view beside the panes (pane 0).
    Commands().Add(kHideFirst, [this] { ShowPane(QNFramePaneOfSetPane(0), false); });
    // Reads the current state at the moment of the call, so triggering it twice brings the view
    // back.
    Commands().Add(kToggleView, [this] { ShowPane(kQNPanelViewPane, !IsPaneShown(kQNPanelViewPane)); });
    // An image index of -1 takes the image off the second tab.
    Commands().Add(kClearSecondImage, [this] { TabControl()->SetItemImage(1, -1); });
    Commands().Add(kHelp, [this] { QNUI::ShowHelp(HelpContext()); });
    // Binds F1 to the help command, so the key runs the same handler as the menu entry.
    SetAccelerator(kQNKeyF1, kHelp);
  }
  int FilterMessage(const QNPanelMessage& message) override {
    // The key is noted and 0 returned, which leaves the message to go on: the F1 test finds the
    // key here and the help box open as well.
    if (message.kind == QNPanelMessage::Kind::Key) keys.push_back(message.value);
    return 0;
  }
  std::vector<int> keys;
  // Reads withBar and withTabs when the window is set up, so a test must change them before
  // RunModal. A bar that can't be made fails the creation with -1.
  int OnCreate() override {
    if (withBar && !CreateBar(kHelpBar, kBarTemplate)) return -1;
    if (!withTabs) return 0;
    QNTabControl* tabs = CreateTabControl();
    tabs->SetImageList(QNImageList(kTabBitmap, kTabImageWidth));
    // Position -1 appends, so the tabs become 0 and 1 in this order; the last argument is the
    // tab's image.
    tabs->InsertItem(-1, "Request 1", 0);
    tabs->InsertItem(-1, "Request 2", 1);
    tabs->SetCurSel(0);
    ShowTabBar(true);
    return 0;
  }
  // viewkit's templates of two columns place a control 1002, the tab
  // control's id: the layout tests go without tabs.
  bool withTabs = true;
  bool withBar = false;
  void OnTabEvent(int code, int tab) override {
    tabEvents.emplace_back(code, tab);
    // Only a click on the second tab completes the request. Other events, and clicks on the first
    // tab, are recorded without effect on the accept command.
    if (code == kQNTabClick && tab == 1) complete = true;
  }
  std::vector<std::pair<int, int>> tabEvents;
  bool complete = false;
  int sorts = 0;
};

// Records clicks and drops; the tree drops onto the result objects only.
class ClickContainer : public QNPaneContainer {
 public:
  void OnItemClick(QNPoint point, const QNDragDescriptor& target) override {
    // The two lists grow together, so one index gives the target of a click and its point.
    clicks.push_back(target);
    clickPoints.push_back(point);
  }
  // Answers by the source's owner: a tree node may be copied anywhere onto the result objects, a
  // sort tool needs an item there, and the remaining sources get the container's default.
  int GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    if (source.owner == kQNDragOwnerTree) return target.owner == kResults ? kQNDropCopy : kQNDropNone;
    // The sort tools sort the result objects.
    if (source.owner == kQNDragOwnerSortTool) return target.owner == kResults && target.IsItem() ? kQNDropCopy : kQNDropNone;
    return DefaultDropEffect(source, target);
  }
  // The drop and the copy modifier are recorded before the result is known, so one index fits both
  // lists. For a tree source the answer is true at once and DefaultDrop isn't run; sort tools and
  // items go through it.
  bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) override {
    drops.emplace_back(source, target);
    copied.push_back(CopyModifier());
    return source.owner == kQNDragOwnerTree || DefaultDrop(source, target);
  }
  std::vector<QNDragDescriptor> clicks;
  std::vector<QNPoint> clickPoints;
  std::vector<std::pair<QNDragDescriptor, QNDragDescriptor>> drops;
  std::vector<bool> copied;
};

// An item with an operator part (1) near its left end.
class PartItem : public QNPanelItem {
 public:
  using QNPanelItem::QNPanelItem;
  // Part 1 of operand 0 lies 3 pixels in from the item's top left corner: an item at (10, 40)
  // answers (13, 43). Other parts are left to the base class.
  bool PartPoint(int part, int operand, QNPoint& out) const override {
    if (part != 1 || operand != 0) return QNPanelItem::PartPoint(part, operand, out);
    out = {Rect().left + 3, Rect().top + 3};
    return true;
  }
};

// A form on a template of two columns (statics 1002 and 1004 beside
// progress bars 1003 and 1005).
class GridFormView : public QNPanelView {
  QN_DECLARE_CLASS(GridFormView)

 public:
  // Naming a template makes the view's form take its cells from it, while the content's own
  // control is added beside them.
  [[nodiscard]] int FormTemplate() const override { return kGridForm; }
};
QN_IMPLEMENT_CLASS(GridFormView, QNPanelView::classRecord())

// The content's own control 1001: a tree of classes.
class TreeContent : public QNPanelViewContent {
 public:
  bool OnInitialUpdate(QNDialogState& state) override {
    state.AddControl(kClassList, QNControlKind::Tree);
    QNTreeControl* tree = state.Models().Tree(kClassList);
    if (!tree) return false;
    // The inner call adds "Customer" at the root and returns its index, which becomes the parent
    // of "Name". The tests rely on "Name" being node 1.
    tree->InsertLast(tree->InsertLast(-1, "Customer"), "Name");  // nodes 0 and 1
    return true;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
};

// Builds a panel with a frame, a view and two panes of two items, but doesn't run it. A test first
// changes what it needs, then sets up its steps and calls RunModal, which returns once a step ends
// the run.
class PanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QNOffscreenSession();
    dir_ = QNTestTempDir("qtview-panel");
    // Settings such as pane sizes go to a fresh directory, so a run neither reads nor changes the
    // user's own.
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
    // The panel takes ownership of the frame; frame_ is a borrowed pointer that lets the tests
    // reach its counters and commands.
    frame_ = static_cast<TwoTabFrame*>(panel_.RegisterFrame(std::make_unique<TwoTabFrame>()));
    panel_.CreateView("PanelFormView", {0, 0, 0, 0}, &content_);
    for (const int id : {kResults, kConditions}) {
      auto pane = std::make_unique<QNPane>(id, id == kResults ? "Result Objects" : "Conditions", id - kResults);
      pane->SetLayout(std::make_unique<QNItemList>(false, id == kConditions, true));
      // An item's object number tells its pane and position: pane 101 holds 1010 and 1011, pane
      // 102 holds 1020 and 1021. The tests identify click and drop targets by these numbers.
      for (int i = 0; i < 2; ++i)
        pane->Layout()->Add(std::make_unique<QNPanelItem>(QNString::Format("Object %d.%d", id, i).view(), id * 10 + i));
      container_.AddPane(std::move(pane));
    }
    panel_.SetPainterSource(&painters_);
    panel_.SetActivePaneSet(&container_);
  }
  // The environment belongs to the whole process, so the variable is removed again for the tests
  // that follow.
  void TearDown() override { unsetenv("QN_CONFIG_DIR"); }

  std::filesystem::path dir_;
  QNPanelBase panel_{"QN", "Classes and &Objects"};
  TwoTabFrame* frame_ = nullptr;
  FormContent content_;
  ClickContainer container_;
  QNQtPainterSource painters_;
};

TEST_F(PanelWindow, ShowsTabsFormAndPanesAndFollowsTheCommands) {
  // A failed ASSERT inside the lambda leaves the lambda alone, not the test. The flag and Seen are
  // therefore checked after RunModal, to prove that the steps were reached.
  bool ran = false;
  // The steps are set up before RunModal because that call blocks: they run inside its loop, while
  // the window is the active modal widget.
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    ran = true;
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    QNOffscreenDialog* dialog = modal.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ItemCount(kQNPanelTabControlId), 2);
    EXPECT_EQ(dialog->ItemCount(kClassList), 2) << "the form's list";
    EXPECT_TRUE(dialog->IsVisible(kClassList));
    EXPECT_TRUE(dialog->IsVisible(kQNPanelTabControlId));
    // The sort command has a control in the dialog, but the form must not show it.
    EXPECT_FALSE(dialog->IsVisible(kSort)) << "the tool bar stands for the button the frame made";
    ASSERT_EQ(window->PaneWidgets().size(), 2u);
    for (QNQtPaneWidget* pane : window->PaneWidgets()) {
      EXPECT_TRUE(pane->isVisible());
      EXPECT_GT(pane->width(), 0);
    }
    EXPECT_TRUE(modal.Judge().hasContent);
    EXPECT_TRUE(modal.SavePng((dir_ / "panel.png").string()));

    QAction* accept = window->CommandAction(kAccept);
    QAction* sort = window->CommandAction(kSort);
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(sort, nullptr);
    EXPECT_FALSE(accept->isEnabled());
    // The trigger runs the handler before it returns, so the count and the check can be read on
    // the next lines.
    sort->trigger();
    EXPECT_EQ(frame_->sorts, 1);
    EXPECT_TRUE(sort->isChecked()) << "the updater's check shows after the event";
    // The form is taken by its object name so that its visibility can be told apart from that of
    // the list inside it.
    QWidget* form = window->findChild<QWidget*>("qn_panel_form");
    ASSERT_NE(form, nullptr);
    window->CommandAction(kToggleView)->trigger();
    EXPECT_TRUE(form->isHidden()) << "the frame's pane 0 is the view beside the panes";
    EXPECT_FALSE(dialog->IsVisible(kClassList));
    for (QNQtPaneWidget* pane : window->PaneWidgets()) EXPECT_TRUE(pane->isVisible());
    window->CommandAction(kToggleView)->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(dialog->IsVisible(kClassList));
    window->CommandAction(kHideFirst)->trigger();
    // Pane 0 of the set is pane 1 of the frame, because the frame's pane 0 is the view. A mix-up
    // of the two numberings would hide the form here instead.
    EXPECT_TRUE(window->PaneWidgets()[0]->isHidden()) << "the frame hid the pane set's first pane";
    EXPECT_TRUE(window->PaneWidgets()[1]->isVisible());
    EXPECT_TRUE(form->isVisible());

    QNQtPaneWidget* conditions = window->PaneWidgets()[1];
    // The item's rectangle is in the pane widget's own coordinates, so its centre can be clicked
    // without mapping.
    const QNRect& r = container_.PaneById(kConditions)->Layout()->Item(1)->Rect();
    QTest::mouseClick(conditions, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_EQ(container_.clicks.size(), 1u);
    // Item 1 of pane 102 has the object number 102 * 10 + 1 = 1021.
    EXPECT_EQ(container_.clicks[0].object, kConditions * 10 + 1);

    // Selecting tab 1 must act like a user's click: it reaches OnTabEvent, which sets complete,
    // and the updater then enables accept.
    EXPECT_TRUE(dialog->Select(kQNPanelTabControlId, 1));
    EXPECT_TRUE(accept->isEnabled()) << "the tab click made the command available";
    // Kept as the last step, since the handler ends the modal loop.
    accept->trigger();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kAccept);
  EXPECT_TRUE(steps.Seen());
  EXPECT_TRUE(ran);
}

TEST_F(PanelWindow, TabDoubleClicksAndMenusReachTheFrame) {
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* bar = QApplication::activeModalWidget()->findChild<QTabBar*>(QString("qn_%1").arg(kQNPanelTabControlId));
    ASSERT_NE(bar, nullptr);
    // Drops what was recorded while the window opened, so that the events found later come from
    // the two gestures below.
    frame_->tabEvents.clear();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    const QPoint onFirst = bar->tabRect(0).center();
    // The event is built by hand with a position in the bar and the same point on the screen, and
    // sent straight to the bar.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onFirst, bar->mapToGlobal(onFirst));
    QApplication::sendEvent(bar, &menu);
    EXPECT_TRUE(menu.isAccepted());
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  ASSERT_TRUE(steps.Seen());
  const std::vector<std::pair<int, int>>& events = frame_->tabEvents;
  // The pairs are searched for rather than compared as a whole list, because a double click begins
  // with an ordinary press and release that may record events of their own.
  EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(kQNTabDoubleClick, 1)), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(kQNTabMenu, 0)), events.end());
}

TEST_F(PanelWindow, TheCloseBoxCancels) {
  QNOffscreenOnModal steps([](QNOffscreenModal& modal) {
    ASSERT_NE(modal.Dialog(), nullptr);
    modal.Dialog()->Close();
  });
  // Closing the window without a command gives the cancel code, which tests that only look at the
  // window also use as their normal end.
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

// The centre of a widget's geometry in its window's coordinates.
QPoint CentreInWindow(const QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

TEST_F(PanelWindow, TheFormIsLaidOutFromItsTemplateCellsAndTheBarsFromTheirs) {
  TreeContent tree;
  // The fixture's view is replaced before the run by one whose form has a template, and the same
  // content is passed to RunModal.
  panel_.CreateView("GridFormView", {}, &tree);
  frame_->withTabs = false;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    QWidget* form = window->findChild<QWidget*>("qn_panel_form");
    ASSERT_NE(form, nullptr);
    // Searches below the form only, so a control of the same id elsewhere in the window can't
    // satisfy the checks.
    auto widget = [&](int id) { return form->findChild<QWidget*>(QString("qn_%1").arg(id)); };
    for (const int id : {1002, 1003, 1004, 1005}) ASSERT_NE(widget(id), nullptr) << id;
    const QPoint label = CentreInWindow(widget(1002));
    const QPoint bar = CentreInWindow(widget(1003));
    const QPoint below = CentreInWindow(widget(1004));
    EXPECT_GT(bar.x(), label.x()) << "a row of the template is a row of the form";
    // Centres in one row may differ slightly when the widgets have different heights, so a
    // difference of up to the progress bar's height is accepted.
    EXPECT_NEAR(bar.y(), label.y(), widget(1003)->height());
    // The second row's static must have its centre below the lower edge of the first row's static,
    // whose centre lies half its height above that edge.
    EXPECT_GT(below.y(), label.y() + widget(1002)->height() / 2);
    EXPECT_NEAR(below.x(), label.x(), widget(1002)->width());
    EXPECT_NE(widget(kClassList), nullptr) << "the content's own control stays in the form";
    // withBar is still false, so a window with a form template must not have made a bar from it.
    EXPECT_TRUE(window->Bars().empty());
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&tree, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

TEST_F(PanelWindow, ABarIsLaidOutFromItsTemplateBelowThePanes) {
  frame_->withTabs = false;
  // Read by OnCreate during the run, which then makes the bar from the template with the two
  // columns.
  frame_->withBar = true;
  // A command without a handler: the text the bar's static shows.
  ASSERT_TRUE(frame_->Commands().Add(kBarText, {}));
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Bars().size(), 1u);
    QWidget* bar = window->Bars()[0];
    // The name ends in the bar's id in decimal: 0xE805 gives "qn_panel_bar_59397".
    EXPECT_EQ(bar->objectName(), QString("qn_panel_bar_%1").arg(kHelpBar));
    QWidget* label = bar->findChild<QWidget*>("qn_1002");
    QWidget* gauge = bar->findChild<QWidget*>("qn_1003");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(gauge, nullptr);
    // The gauge must lie to the right of its label and in the same row, the same arrangement the
    // template gives a form.
    EXPECT_GT(CentreInWindow(gauge).x(), CentreInWindow(label).x());
    EXPECT_NEAR(CentreInWindow(gauge).y(), CentreInWindow(label).y(), gauge->height());
    // Both centres are mapped to window coordinates first; the bar and the splitter are separate
    // widgets, so their own coordinates can't be compared.
    EXPECT_GT(CentreInWindow(label).y(), CentreInWindow(window->PaneSplitter()).y()) << "below the panes";
    EXPECT_EQ(window->CommandAction(kBarText), nullptr) << "the bar's text is no action of the menu";
    // The counterpart to the check above: a command with a handler does get its action.
    EXPECT_NE(window->CommandAction(kSort), nullptr);
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

// A form whose button is a command's control, with a text of its own.
class LabelledCommandContent : public FormContent {
 public:
  // The button shares the command's id, which is how its text becomes the label of the accept
  // action. The base class then adds the list as usual.
  bool OnInitialUpdate(QNDialogState& state) override {
    state.AddControl(kAccept, QNControlKind::Button);
    state.SetText(kAccept, QNString("Accept"));
    return FormContent::OnInitialUpdate(state);
  }
};

TEST_F(PanelWindow, TheToolBarHoldsTheLabelledCommandsAndTheMenuEveryCommand) {
  // Numbered as a resource text of the UI service ("Help").
  constexpr int kNumberedLikeAText = 1020;
  // Added before the run, with a handler that does nothing, so that the menu and the tool bar
  // include it when they are built.
  ASSERT_TRUE(frame_->Commands().Add(kNumberedLikeAText, [] {}));
  LabelledCommandContent content;
  panel_.CreateView("PanelFormView", {}, &content);
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->ToolBar(), nullptr);
    // A snapshot of the tool bar's actions; the membership checks below compare action pointers,
    // so the menu and the tool bar must share one action per command.
    const QList<QAction*> tools = window->ToolBar()->actions();
    // The control's text, then the resource text; a command with neither is
    // in the menu only, under its id.
    const std::vector<std::pair<int, QString>> labelled = {{kAccept, "Accept"}, {kNumberedLikeAText, "Help"}};
    for (const auto& [id, text] : labelled) {
      QAction* action = window->CommandAction(id);
      ASSERT_NE(action, nullptr) << id;
      EXPECT_EQ(action->text(), text) << id;
      EXPECT_TRUE(tools.contains(action)) << id;
    }
    for (const int id : {kSort, kHideFirst, kHelp}) {
      QAction* action = window->CommandAction(id);
      ASSERT_NE(action, nullptr) << id;
      // Without a label the action's text is the bare number, such as "41914" for kHideFirst.
      EXPECT_EQ(action->text(), QString::number(id));
      EXPECT_FALSE(tools.contains(action)) << "an unlabelled command " << id << " is on the tool bar";
    }
    // Every command on the tool bar says what it is (the separator and the
    // sort tools' widgets aside).
    for (QAction* tool : tools) {
      if (!tool->isSeparator() && window->ToolBar()->widgetForAction(tool) == nullptr) {
        EXPECT_FALSE(tool->text().isEmpty());
      }
    }
    // The sort command is absent from the tool bar, so its action is triggered as the menu would
    // do it.
    window->CommandAction(kSort)->trigger();
    EXPECT_EQ(frame_->sorts, 1) << "the menu still runs an unlabelled command";
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

TEST_F(PanelWindow, TheSortToolsOfTheToolBarDragTheirKindsOntoThePanes) {
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    // Two tools are expected, in a fixed order: index 0 carries the first kind and index 1 the
    // second.
    ASSERT_EQ(window->SortTools().size(), 2u);
    QNQtPaneWidget* results = window->PaneWidgets()[0];
    const QNRect& r = container_.PaneById(kResults)->Layout()->Item(1)->Rect();
    // The centre of the second result object. The container accepts a sort tool over an item only,
    // so the point has to hit one.
    const QPoint onItem((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (size_t i = 0; i < 2; ++i) {
      QNQtSortToolButton* tool = window->SortTools()[i];
      const int kind = i == 0 ? kQNSortKindOrder : kQNSortKindSecond;
      EXPECT_EQ(tool->SortKind(), kind);
      EXPECT_TRUE(tool->isVisible());
      EXPECT_FALSE(tool->text().isEmpty());
      EXPECT_EQ(tool->parentWidget(), window->ToolBar());
      // The caller owns the data, and it must outlive both events below, which hold only a pointer
      // to it.
      const std::unique_ptr<QMimeData> data(tool->MakeDragData());
      const std::optional<QNDragDescriptor> carried = QNDecodeDragDescriptor(data->data(kQNDragMimeType));
      ASSERT_TRUE(carried.has_value());
      // Encoding and decoding must give back the container's own descriptor for this kind, so a
      // drag by mouse equals one made in code.
      EXPECT_EQ(*carried, QNPaneContainer::SortTool(kind));

      // Over the pane the container's effect is the feedback; the drop
      // reaches its Drop with the tool as the source.
      container_.drops.clear();
      QDragEnterEvent enter(onItem, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
      // The enter event comes first, as in a real drag: it is where the pane asks the container
      // for the effect.
      QApplication::sendEvent(results, &enter);
      ASSERT_TRUE(enter.isAccepted());
      EXPECT_EQ(results->LastDropEffect(), kQNDropCopy);
      QDropEvent drop(onItem, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
      QApplication::sendEvent(results, &drop);
      ASSERT_EQ(container_.drops.size(), 1u);
      EXPECT_EQ(container_.drops[0].first.owner, kQNDragOwnerSortTool);
      EXPECT_EQ(container_.drops[0].first.sortKind, kind);
      // The target is the item under the point: 101 * 10 + 1 = 1011.
      EXPECT_EQ(container_.drops[0].second.object, kResults * 10 + 1);
      // A finished drop must leave the container idle, or the next tool would start in the middle
      // of a drag.
      EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle);
    }
    // Not onto the conditions: no feedback, no drop.
    const std::unique_ptr<QMimeData> data(window->SortTools()[0]->MakeDragData());
    const QNRect& c = container_.PaneById(kConditions)->Layout()->Item(0)->Rect();
    const QPoint onCondition((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    QDragEnterEvent refused(onCondition, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    container_.drops.clear();
    QApplication::sendEvent(window->PaneWidgets()[1], &refused);
    // The point is on an item, so the refusal comes from the owner of the pane and not from a
    // missed item.
    EXPECT_EQ(window->PaneWidgets()[1]->LastDropEffect(), kQNDropNone);
    QDropEvent drop(onCondition, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window->PaneWidgets()[1], &drop);
    // Even when a drop event is sent after the refusal, the container's Drop must not be called.
    EXPECT_TRUE(container_.drops.empty());
    container_.CancelDrag();
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

TEST_F(PanelWindow, TabsShowTheImagesOfTheirImageList) {
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QTabBar*>(QString("qn_%1").arg(kQNPanelTabControlId));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    EXPECT_FALSE(bar->tabIcon(0).isNull());
    EXPECT_FALSE(bar->tabIcon(1).isNull());
    // Icons can't be compared by content, so both are drawn at the image width and compared as
    // QImage, which looks at the pixels.
    const QImage plain = bar->tabIcon(0).pixmap(kTabImageWidth).toImage();
    const QImage combined = bar->tabIcon(1).pixmap(kTabImageWidth).toImage();
    EXPECT_NE(plain, combined) << "each tab shows its own image";
    // Runs SetItemImage(1, -1) on the tab control while the window is open; the bar has to follow
    // without being built again.
    window->CommandAction(kClearSecondImage)->trigger();
    EXPECT_TRUE(bar->tabIcon(1).isNull()) << "a tab without an image shows none";
    // Clearing one tab's image must leave the other tab's alone.
    EXPECT_FALSE(bar->tabIcon(0).isNull());
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

// A pane's size the user sets with the splitter is the frame's extent of
// that pane, and so is saved; a hidden pane keeps the extent it had. The
// view's width beside the panes is the extent of the frame's pane 0.
TEST_F(PanelWindow, SplitterSizesBecomeThePanesSavedExtents) {
  // The frame counts the view as pane 0, so pane 0 of the set is the frame's pane 1, and that
  // number also stands in the name of its saved setting.
  constexpr int kFirst = QNFramePaneOfSetPane(0);
  constexpr int kSecond = QNFramePaneOfSetPane(1);
  QList<int> moved;
  // These values are filled in the steps and compared with the saved settings after the run. -1
  // shows that a step was never reached.
  int hiddenExtent = -1;
  int viewWidth = -1;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    QSplitter* splitter = window->PaneSplitter();
    ASSERT_NE(splitter, nullptr);
    // In a QSplitter handle 0 is always hidden, so the one between the first two panes is handle
    // 1.
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The panes lie one above the other, so a move down by 40 pixels enlarges the first and
    // shrinks the second.
    QTest::mouseMove(handle, grip + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 40));
    moved = splitter->sizes();
    ASSERT_EQ(moved.size(), 2);
    // The frame must already hold the new sizes while the window is open, not just after it
    // closes.
    EXPECT_EQ(frame_->PaneExtent(kFirst), moved[0]);
    EXPECT_EQ(frame_->PaneExtent(kSecond), moved[1]);
    // Taken before the second drag, to prove later that the width really changed.
    const int viewBefore = frame_->PaneExtent(kQNPanelViewPane);

    auto* beside = window->findChild<QSplitter*>("qn_panel_splitter");
    ASSERT_NE(beside, nullptr);
    QSplitterHandle* besideHandle = beside->handle(1);
    ASSERT_NE(besideHandle, nullptr);
    const QPoint besideGrip = besideHandle->rect().center();
    QTest::mousePress(besideHandle, Qt::LeftButton, {}, besideGrip);
    // This splitter lies between the view and the panes, so it is dragged sideways, 30 pixels to
    // the right.
    QTest::mouseMove(besideHandle, besideGrip + QPoint(30, 0));
    QTest::mouseRelease(besideHandle, Qt::LeftButton, {}, besideGrip + QPoint(30, 0));
    viewWidth = beside->sizes().value(0);
    EXPECT_EQ(frame_->PaneExtent(kQNPanelViewPane), viewWidth);
    EXPECT_NE(viewWidth, viewBefore) << "the view was widened";

    window->CommandAction(kHideFirst)->trigger();
    // Read after the pane was hidden: a hidden widget has size 0 in the splitter, and that 0 must
    // not replace the extent.
    hiddenExtent = frame_->PaneExtent(kFirst);
    // A further drag while the pane is hidden tries to make the splitter report sizes again; the
    // saved value checked below must survive it.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(0, -20));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, -20));
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  ASSERT_TRUE(steps.Seen());
  ASSERT_EQ(moved.size(), 2);
  EXPECT_GT(moved[0], 0);
  EXPECT_EQ(hiddenExtent, moved[0]);
  QNRegisterySection section = panel_.SettingsSection();
  // Reused for the three reads; each one is asserted to succeed before the value is looked at.
  int32_t saved = -1;
  ASSERT_TRUE(section.GetNumber("Pane 1 Size", saved).IsSuccess());
  EXPECT_EQ(saved, moved[0]) << "the hidden pane kept its extent";
  ASSERT_TRUE(section.GetNumber("Pane 2 Size", saved).IsSuccess());
  // The second pane is free to take the room of the hidden one, so the test asks for a positive
  // size and not for moved[1].
  EXPECT_GT(saved, 0);
  ASSERT_TRUE(section.GetNumber("Pane 0 Size", saved).IsSuccess());
  EXPECT_GT(viewWidth, 0);
  EXPECT_EQ(saved, viewWidth);

  // The next window gives the view the width it had.
  QNOffscreenOnModal again([&](QNOffscreenModal& modal) {
    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    auto* beside = window->findChild<QSplitter*>("qn_panel_splitter");
    ASSERT_NE(beside, nullptr);
    // The window's layout may shift a splitter by a pixel or so, hence the tolerance of 2.
    EXPECT_NEAR(beside->sizes().value(0), viewWidth, 2);
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(again.Seen());
}

// The kit's panel steps: a click on an item's part lands where the item
// says that part is; a drop from the tree reaches the pane with its keys,
// and a pane that refuses it answers false.
TEST_F(PanelWindow, TheKitClicksItemPartsAndDropsFromTheTreeOntoAPane) {
  TreeContent tree;
  panel_.CreateView("PanelFormView", {}, &tree);
  QNPane* conditions = container_.PaneById(kConditions);
  // Appended after the two items of the fixture, so it has index 2, and its object number 77
  // differs from theirs.
  conditions->Layout()->Add(std::make_unique<PartItem>("Year between 1 and 2", 77));
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    QNOffscreenDialog* dialog = modal.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsPaneShown(kResults));
    EXPECT_EQ(dialog->PaneItemCount(kConditions), 3);
    // No pane has the id 103, and asking for one answers false.
    EXPECT_FALSE(dialog->IsPaneShown(103));

    // The arguments are the pane, the item's index and the part; leaving out the part, as further
    // down, addresses the item itself.
    ASSERT_TRUE(dialog->ClickPaneItem(kConditions, 2, 1));
    ASSERT_EQ(container_.clicks.size(), 1u);
    const QNRect r = conditions->Layout()->Item(2)->Rect();
    // The point must be the one PartItem::PartPoint gives, 3 pixels inside the corner, and not the
    // item's centre.
    EXPECT_EQ(container_.clickPoints[0], (QNPoint{r.left + 3, r.top + 3}));
    EXPECT_EQ(container_.clicks[0].object, 77);
    EXPECT_FALSE(dialog->ClickPaneItem(kConditions, 2, 4)) << "no such part";
    EXPECT_FALSE(dialog->ClickPaneItem(kConditions, 9)) << "no such item";
    // The two failed clicks must not have reached the container.
    EXPECT_EQ(container_.clicks.size(), 1u);

    EXPECT_FALSE(dialog->DropOnPane(QNPanePlace::Tree(), kResults, -1)) << "nothing selected in the tree";
    ASSERT_TRUE(dialog->Select(kClassList, 1));
    // Index -1 means the pane itself and not an item. The final true holds the copy key, which the
    // container records in copied[0].
    EXPECT_TRUE(dialog->DropOnPane(QNPanePlace::Tree(), kResults, -1, true));
    ASSERT_EQ(container_.drops.size(), 1u);
    EXPECT_EQ(container_.drops[0].first.owner, kQNDragOwnerTree);
    // The source's index is the tree node that was selected, here 1 for "Name".
    EXPECT_EQ(container_.drops[0].first.index, 1);
    EXPECT_EQ(container_.drops[0].second.owner, kResults);
    EXPECT_EQ(container_.drops[0].second.index, -1);
    EXPECT_TRUE(container_.copied[0]);

    // GetDropEffect answers none for a tree node over the conditions, so the kit gives up before
    // Drop and the count stays at 1.
    EXPECT_FALSE(dialog->DropOnPane(QNPanePlace::Tree(), kConditions, 0)) << "the pane refuses it";
    EXPECT_EQ(container_.drops.size(), 1u);
    EXPECT_EQ(container_.Phase(), QNPaneContainer::DragPhase::Idle) << "the refused drag is over";
    // Within a pane: the default move.
    EXPECT_TRUE(dialog->DropOnPane(QNPanePlace::Item(kResults, 0), kResults, 1));
    // Item 0, with object 1010, was dropped on position 1 and is found there, which shows that
    // DefaultDrop moved it.
    EXPECT_EQ(container_.PaneById(kResults)->Layout()->Item(1)->Object(), kResults * 10);
    dialog->Close();
  });
  EXPECT_EQ(panel_.RunModal(&tree, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

// On the desktop a drag from the form's tree is a drag of the Qt view: its
// data carries the panes' descriptor of the selected node, which a pane
// takes as the drop of that node.
TEST_F(PanelWindow, TheFormsTreeDragsItsSelectedNodeToThePanes) {
  TreeContent tree;
  panel_.CreateView("PanelFormView", {}, &tree);
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    QNOffscreenDialog* dialog = modal.Dialog();
    ASSERT_NE(dialog, nullptr);
    auto* view = QApplication::activeModalWidget()->findChild<QTreeView*>(QString("qn_%1").arg(kClassList));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->dragEnabled());
    EXPECT_FALSE(view->acceptDrops()) << "the tree takes no drops of its own";
    // The node is selected through the dialog, and the Qt view must follow, since its current
    // index is what the drag starts from.
    ASSERT_TRUE(dialog->Select(kClassList, 1));
    const QModelIndex node = view->currentIndex();
    ASSERT_TRUE(node.isValid());
    EXPECT_TRUE(view->model()->flags(node).testFlag(Qt::ItemIsDragEnabled));
    // A model's mimeData hands the new object to its caller, so the test keeps it in a unique_ptr
    // until the events are done.
    std::unique_ptr<QMimeData> data(view->model()->mimeData({node}));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(kQNDragMimeType));
    const std::optional<QNDragDescriptor> carried = QNDecodeDragDescriptor(data->data(kQNDragMimeType));
    ASSERT_TRUE(carried.has_value());
    // The descriptor must name node 1, the same value the container makes for that node, so a pane
    // can't tell the two ways apart.
    EXPECT_EQ(*carried, QNPaneContainer::TreeNode(1));

    auto* window = qobject_cast<QNQtPanelWindow*>(QApplication::activeModalWidget());
    QNQtPaneWidget* results = window->PaneWidgets()[0];
    // A point near the bottom left corner. For a tree node the container looks only at the pane's
    // owner, so no item has to be hit.
    const QPoint at(2, results->height() - 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(results, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(results, &drop);
    ASSERT_EQ(container_.drops.size(), 1u);
    EXPECT_EQ(container_.drops[0].first, QNPaneContainer::TreeNode(1));
    dialog->Close();
  });
  EXPECT_EQ(panel_.RunModal(&tree, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

// Keys no control takes reach the frame in its key numbering: F1 opens the
// help box of the frame's topic; a letter is its capital's code.
TEST_F(PanelWindow, KeysNoControlTakesReachTheFrame) {
  QString helpText;
  // Declared outside the steps so that it outlives them: the watcher is made inside the run and
  // asked after it.
  std::unique_ptr<QNOffscreenOnModal> help;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    // Set up before F1 is sent, because the help box is modal and has to be answered while it is
    // open.
    help = std::make_unique<QNOffscreenOnModal>([&](QNOffscreenModal& box) {
      helpText = box.Text().c_str();
      // Closes the box, so the keys that follow reach the panel again and not the help box.
      box.PressButton(0);
    });
    QTest::keyClick(window, Qt::Key_F1);
    // Sent without Shift, yet the frame must receive 'Q', which is 81, and not the code of the
    // small letter.
    QTest::keyClick(window, Qt::Key_Q);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);  // a shortcut is not the frame's key
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  ASSERT_TRUE(steps.Seen());
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->Seen());
  EXPECT_EQ(helpText, "Help topic 6448");
  // The exact list shows the order and also that Ctrl+Q added nothing.
  EXPECT_EQ(frame_->keys, (std::vector<int>{kQNKeyF1, 'Q'}));
}

}  // namespace
