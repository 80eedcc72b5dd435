// The query panel in a real window, offscreen: the form with the class tree
// beside the result-objects and conditions panes, a tab per request; a
// mouse click on a condition's operator shows the operator list on the
// condition's operator; a drag from the tree dropped on the result objects
// adds the object; the close box leaves the provider's query as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <string>
#include <string_view>
#include <vector>

#include "panelbase/frame.h"
#include "panelbase/layout.h"
#include "panelbase/pane.h"
#include "qpan/condition_pane.h"
#include "qpan/panel_list_codes.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "qtview/offscreen.h"
#include "query/result_part.h"
#include "query_panel_fixture.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/tree_control.h"

namespace {

using qpan_panel::QueryPanelFixture;

// Cities by country, and the cities of France again: two requests, the
// first with a condition.
constexpr char kTwoRequests[] = R"({"name": "Cities", "requests": [
  {"results": [{"class": "Geography", "object": "City"}],
   "conditions": [{"class": "Geography", "object": "Country", "operator": "EQUAL", "values": ["France"]}]},
  {"combine": "union", "results": [{"class": "Geography", "object": "City"}]}]})";

// The top-level classes of the sample universe, in tree order.
const std::vector<std::string> kTopClasses = {"Time",   "Customers",      "Stores",  "Staff",          "Products",
                                              "Orders", "Sales Measures", "Returns", "Return Measures"};

// The node of the panel's list that stands for the object, -1 when none.
int NodeOfObject(const QNQueryPanel& panel, int32_t objectId) {
  const QNTreeControl* tree = panel.GetListControl();
  for (int node = 0; tree != nullptr && node < tree->Count(); ++node) {
    const QNUniverseItem* item = panel.ResolveTreeNode(node);
    if (item != nullptr && item->GetType() == kQNItemObject && item->GetId() == objectId) return node;
  }
  return -1;
}

// The texts the window shows for the top-level nodes of the panel's list.
std::vector<std::string> TopLevelTexts(const QNQueryPanel& panel, const QNOffscreenDialog& window) {
  std::vector<std::string> texts;
  const QNTreeControl* tree = panel.GetListControl();
  for (int node = 0; tree != nullptr && node < tree->Count(); ++node)
    if (tree->Parent(node) < 0) texts.push_back(window.ItemText(kQNEditorListControl, node).str());
  return texts;
}

class QueryPanelWindow : public QueryPanelFixture {};

TEST_F(QueryPanelWindow, ShowsItsPanesTabsAndTreeAndTakesClicksAndDropsAsAUsers) {
  QNOffscreenSession();
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  const std::vector<uint8_t> before = ProviderQueryBytes();
  QNQueryPanel& panel = MakePanel();
  const int32_t customer = ObjectId("Customers\\Customer");
  ASSERT_GT(customer, 0);

  bool ran = false;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    ran = true;
    QNOffscreenDialog* window = modal.Dialog();
    ASSERT_NE(window, nullptr);
    // Three panes: the form with the tree, the result objects, the conditions.
    EXPECT_TRUE(window->IsVisible(kQNEditorListControl));
    EXPECT_TRUE(window->IsPaneShown(kQNResultPaneId));
    EXPECT_TRUE(window->IsPaneShown(kQNConditionPaneId));
    EXPECT_EQ(window->PaneItemCount(kQNResultPaneId), 1);
    EXPECT_EQ(window->PaneItemCount(kQNConditionPaneId), 1);
    // Two tabs, the bar shown.
    EXPECT_TRUE(window->IsVisible(kQNPanelTabControlId));
    EXPECT_EQ(window->ItemCount(kQNPanelTabControlId), 2);
    // The classes in the list, as the window shows its top-level nodes.
    ASSERT_EQ(window->ItemCount(kQNEditorListControl), static_cast<int>(kTopClasses.size()));
    EXPECT_EQ(TopLevelTexts(panel, *window), kTopClasses);

    // A mouse click where the condition shows its operator.
    auto* top = QApplication::activeModalWidget();
    ASSERT_NE(top, nullptr);
    auto* conditions = top->findChild<QWidget*>(QString("qn_pane_%1").arg(kQNConditionPaneId));
    ASSERT_NE(conditions, nullptr);
    QNPanelItem* condition = panel.GetConditionPane()->Layout()->Item(0);
    ASSERT_NE(condition, nullptr);
    QNPoint at;
    ASSERT_TRUE(condition->PartPoint(kQNPartOperator, 0, at));
    QTest::mouseClick(conditions, Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    window->Sync();
    EXPECT_EQ(panel.GetEditorMode(), kQNEditorModeOperators);
    EXPECT_EQ(panel.GetEditStep(), kQNEditStepOperator);
    const QNString equal = QNResourceFormat(QNOperatorLabelText(kQNListOperatorEqual));
    const int current = window->CurrentIndex(kQNEditorListControl);
    ASSERT_GE(current, 0) << "the condition's operator is selected";
    EXPECT_EQ(window->ItemText(kQNEditorListControl, current), equal);
    EXPECT_NE(TopLevelTexts(panel, *window), kTopClasses) << "the list shows the operators";

    // A click on the conditions pane's empty area ends the edit: the tree again.
    EXPECT_TRUE(window->ClickPaneItem(kQNConditionPaneId, -1));
    EXPECT_EQ(panel.GetEditorMode(), kQNEditorModeObjects);
    EXPECT_EQ(TopLevelTexts(panel, *window), kTopClasses);

    // The customer dragged from the tree onto the result objects' empty area.
    const int node = NodeOfObject(panel, customer);
    ASSERT_GE(node, 0);
    ASSERT_TRUE(window->Select(kQNEditorListControl, node));
    EXPECT_TRUE(window->DropOnPane(QNPanePlace::Tree(), kQNResultPaneId, -1));
    EXPECT_EQ(window->PaneItemCount(kQNResultPaneId), 2);
    _QNReqResultPart* results = panel.GetResultPart();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->GetObjectCount(), 2);
    EXPECT_EQ(results->GetObjectId(1), customer);

    window->Close();
  });
  EXPECT_EQ(panel.RunModal(), kQNPanelExitCancel);
  EXPECT_TRUE(ran) << "the panel's window opened";
  EXPECT_EQ(panel.GetExitCode(), kQNPanelExitCancel);
  EXPECT_EQ(ProviderQueryBytes(), before) << "closed, the panel leaves the provider's query as it was";
}

// The show-tree command of the menu hides the tree beside the panes, and
// only it; pressed again it shows it.
TEST_F(QueryPanelWindow, ShowTreeHidesAndShowsTheTreeBesideThePanes) {
  QNOffscreenSession();
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  QNQueryPanel& panel = MakePanel();
  bool ran = false;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    ran = true;
    QNOffscreenDialog* window = modal.Dialog();
    ASSERT_NE(window, nullptr);
    auto* action = QApplication::activeModalWidget()->findChild<QAction*>(QString("qn_command_%1").arg(kQNCmdShowTree));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(window->IsVisible(kQNEditorListControl));
    EXPECT_TRUE(action->isChecked());
    action->trigger();
    EXPECT_FALSE(window->IsVisible(kQNEditorListControl)) << "the tree is hidden";
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(window->IsPaneShown(kQNResultPaneId)) << "the result objects stay";
    EXPECT_TRUE(window->IsPaneShown(kQNConditionPaneId));
    action->trigger();
    EXPECT_TRUE(window->IsVisible(kQNEditorListControl));
    EXPECT_TRUE(action->isChecked());
    window->Close();
  });
  EXPECT_EQ(panel.RunModal(), kQNPanelExitCancel);
  EXPECT_TRUE(ran);
}

// The order sort tool of the tool bar dragged onto a result object sorts
// it; the same tool onto the sorted object is refused.
TEST_F(QueryPanelWindow, TheToolBarsOrderSortToolSortsTheResultObjectItIsDroppedOn) {
  QNOffscreenSession();
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  QNQueryPanel& panel = MakePanel();
  bool ran = false;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    ran = true;
    QNOffscreenDialog* window = modal.Dialog();
    ASSERT_NE(window, nullptr);
    const QNPanelItem* city = panel.GetResultPane() ? panel.GetResultPane()->Layout()->Item(0) : nullptr;
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->SortMark(), kQNSortNone);
    EXPECT_TRUE(window->DropOnPane(QNPanePlace::SortTool(kQNSortKindOrder), kQNResultPaneId, 0));
    city = panel.GetResultPane()->Layout()->Item(0);
    EXPECT_NE(city->SortMark(), kQNSortNone) << "the tool's sort is on the object";
    EXPECT_FALSE(window->DropOnPane(QNPanePlace::SortTool(kQNSortKindOrder), kQNResultPaneId, 0))
        << "an object that has its sort takes no second one";
    window->Close();
  });
  EXPECT_EQ(panel.RunModal(), kQNPanelExitCancel);
  EXPECT_TRUE(ran);
}

// A click on the condition's operand shows the operand kinds; the typed
// constant chosen there opens the in-place editor over the conditions pane,
// on the operand, and the value typed becomes the operand's.
TEST_F(QueryPanelWindow, ATypedConstantIsEditedInPlaceOverTheConditionsOperand) {
  QNOffscreenSession();
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  QNQueryPanel& panel = MakePanel();
  bool ran = false;
  QNOffscreenOnModal steps([&](QNOffscreenModal& modal) {
    ran = true;
    QNOffscreenDialog* window = modal.Dialog();
    ASSERT_NE(window, nullptr);
    auto* conditions = QApplication::activeModalWidget()->findChild<QWidget*>(
        QString("qn_pane_%1").arg(kQNConditionPaneId));
    ASSERT_NE(conditions, nullptr);
    QNPanelItem* condition = panel.GetConditionPane()->Layout()->Item(0);
    ASSERT_NE(condition, nullptr);
    QNPoint operand;
    ASSERT_TRUE(condition->PartPoint(kQNPartOperand, 0, operand));
    ASSERT_TRUE(window->ClickPaneItem(kQNConditionPaneId, 0, kQNPartOperand, 0));
    ASSERT_EQ(panel.GetEditorMode(), kQNEditorModeOperands);
    const QNString constant = QNResourceFormat(QNOperandLabelText(kQNListOperandConstant));
    int entry = -1;
    for (int i = 0; i < window->ItemCount(kQNEditorListControl); ++i)
      if (window->ItemText(kQNEditorListControl, i) == constant) entry = i;
    ASSERT_GE(entry, 0) << "the operand kinds offer a typed constant";

    QWidget* parent = nullptr;
    QRect geometry;
    QNOffscreenOnModal edit([&](QNOffscreenModal& editor) {
      ASSERT_EQ(editor.WindowKind(), QNOffscreenModal::Kind::InPlaceEditor);
      // The editor has the focus while it runs.
      if (QWidget* focus = QApplication::focusWidget()) {
        parent = focus->parentWidget();
        geometry = focus->geometry();
      }
      EXPECT_EQ(editor.Text(), QNString("France"));
      EXPECT_TRUE(editor.Key(QNOffscreenKey::End));
      for (size_t i = 0; i < std::string_view("France").size(); ++i) EXPECT_TRUE(editor.Key(QNOffscreenKey::Backspace));
      EXPECT_TRUE(editor.Type("Spain"));
      EXPECT_TRUE(editor.Key(QNOffscreenKey::Enter));
    });
    ASSERT_TRUE(window->Select(kQNEditorListControl, entry));
    ASSERT_TRUE(window->Key(kQNEditorListControl, QNOffscreenKey::Enter));
    EXPECT_TRUE(edit.Seen());
    EXPECT_EQ(parent, conditions) << "the editor opens in the conditions pane";
    const QNRect& item = condition->Rect();
    EXPECT_TRUE(geometry.contains(QPoint(operand.x, operand.y)))
        << "the editor lies over the operand; it is at " << geometry.x() << "," << geometry.y();
    EXPECT_GE(geometry.top(), item.top);
    EXPECT_LE(geometry.bottom(), item.bottom);
    EXPECT_EQ(panel.GetConditionPane()->Layout()->Item(0)->Label().str().find("France"), std::string::npos);
    EXPECT_NE(panel.GetConditionPane()->Layout()->Item(0)->Label().str().find("Spain"), std::string::npos);
    window->Close();
  });
  EXPECT_EQ(panel.RunModal(), kQNPanelExitCancel);
  EXPECT_TRUE(ran);
}

}  // namespace
