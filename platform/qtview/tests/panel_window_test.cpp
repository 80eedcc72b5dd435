// A panel's modal run on the screen: the tab bar, the form, the two panes
// beside it, the command table as a menu whose states follow every event,
// a click in a pane reaching the panel's container, and the run ended by a
// command of the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QTabBar>
#include <algorithm>
#include <QtTest/QTest>
#include <cstdlib>

#include "pane_widget.h"
#include "panel_window.h"
#include "panelbase/item_list.h"
#include "panelbase/panel.h"
#include "qt_painter.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kAccept = 41783;
constexpr int kSort = 41913;
constexpr int kHideFirst = 41914;
constexpr int kClassList = 1001;
constexpr int kResults = 101;
constexpr int kConditions = 102;

// The view beside the panes: a list of classes its content makes.
class PanelFormView : public QNPanelView {
  QN_DECLARE_CLASS(PanelFormView)
};
QN_IMPLEMENT_CLASS(PanelFormView, QNPanelView::classRecord())

class FormContent : public QNPanelViewContent {
 public:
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
  TwoTabFrame() : C3PaneFrameWnd("Query Panel", 6448) {
    Commands().Add(kAccept, [this] { EndModalLoop(kAccept); }, [this] { return QNCommandStatus{complete, false}; });
    Commands().Add(kSort, [this] { ++sorts; }, [this] { return QNCommandStatus{true, sorts > 0}; });
    // A command that hides the first pane.
    Commands().Add(kHideFirst, [this] { ShowPane(0, false); });
  }
  int OnCreate() override {
    QNTabControl* tabs = CreateTabControl();
    tabs->InsertItem(-1, "Request 1");
    tabs->InsertItem(-1, "Request 2");
    tabs->SetCurSel(0);
    ShowTabBar(true);
    return 0;
  }
  void OnTabEvent(int code, int tab) override {
    tabEvents.emplace_back(code, tab);
    if (code == kQNTabClick && tab == 1) complete = true;
  }
  std::vector<std::pair<int, int>> tabEvents;
  bool complete = false;
  int sorts = 0;
};

class ClickContainer : public QNPaneContainer {
 public:
  void OnItemClick(QNPoint, const QNDragDescriptor& target) override { clicks.push_back(target); }
  std::vector<QNDragDescriptor> clicks;
};

class PanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QNOffscreenSession();
    dir_ = QNTestTempDir("qtview-panel");
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
    frame_ = static_cast<TwoTabFrame*>(panel_.RegisterFrame(std::make_unique<TwoTabFrame>()));
    panel_.CreateView("PanelFormView", {0, 0, 0, 0}, &content_);
    for (const int id : {kResults, kConditions}) {
      auto pane = std::make_unique<QNPane>(id, id == kResults ? "Result Objects" : "Conditions", id - kResults);
      pane->SetLayout(std::make_unique<QNItemList>(false, id == kConditions, true));
      for (int i = 0; i < 2; ++i)
        pane->Layout()->Add(std::make_unique<QNPanelItem>(QNString::Format("Object %d.%d", id, i).view(), id * 10 + i));
      container_.AddPane(std::move(pane));
    }
    panel_.SetPainterSource(&painters_);
    panel_.SetActivePaneSet(&container_);
  }
  void TearDown() override { unsetenv("QN_CONFIG_DIR"); }

  std::filesystem::path dir_;
  QNPanelBase panel_{"QN", "Classes and &Objects"};
  TwoTabFrame* frame_ = nullptr;
  FormContent content_;
  ClickContainer container_;
  QNQtPainterSource painters_;
};

TEST_F(PanelWindow, ShowsTabsFormAndPanesAndFollowsTheCommands) {
  bool ran = false;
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
    sort->trigger();
    EXPECT_EQ(frame_->sorts, 1);
    EXPECT_TRUE(sort->isChecked()) << "the updater's check shows after the event";
    window->CommandAction(kHideFirst)->trigger();
    EXPECT_TRUE(window->PaneWidgets()[0]->isHidden()) << "the frame hid the pane";
    EXPECT_TRUE(window->PaneWidgets()[1]->isVisible());

    QNQtPaneWidget* conditions = window->PaneWidgets()[1];
    const QNRect& r = container_.PaneById(kConditions)->Layout()->Item(1)->Rect();
    QTest::mouseClick(conditions, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_EQ(container_.clicks.size(), 1u);
    EXPECT_EQ(container_.clicks[0].object, kConditions * 10 + 1);

    EXPECT_TRUE(dialog->Select(kQNPanelTabControlId, 1));
    EXPECT_TRUE(accept->isEnabled()) << "the tab click made the command available";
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
    frame_->tabEvents.clear();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    const QPoint onFirst = bar->tabRect(0).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onFirst, bar->mapToGlobal(onFirst));
    QApplication::sendEvent(bar, &menu);
    EXPECT_TRUE(menu.isAccepted());
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  ASSERT_TRUE(steps.Seen());
  const std::vector<std::pair<int, int>>& events = frame_->tabEvents;
  EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(kQNTabDoubleClick, 1)), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(kQNTabMenu, 0)), events.end());
}

TEST_F(PanelWindow, TheCloseBoxCancels) {
  QNOffscreenOnModal steps([](QNOffscreenModal& modal) {
    ASSERT_NE(modal.Dialog(), nullptr);
    modal.Dialog()->Close();
  });
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(steps.Seen());
}

}  // namespace
