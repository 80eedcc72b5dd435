// The query panel's tabs on the sample retail universe: the tab list of the
// requests and their nested sub-requests (depth first, labelled 1, 1.1, 1.2,
// 2, ...), the current request, combined and sub-query requests added under
// the limit of eight tabs, a request deleted with everything nested in it
// (the tab list and the frame's tabs following), the sub-requests orphaned
// by removed conditions, the walk over the saved condition tree and the
// conditions pane's metrics.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panelbase/pane_container.h"
#include "panelbase/recording_painter.h"
#include "qpan/condition_pane.h"
#include "qpan/query_frame.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query_panel_fixture.h"
#include "viewkit/tab_control.h"

namespace qpan_panel {
namespace {

// A condition on the customer whose operand is a sub-query of customers;
// `inner` goes into the sub-query's conditions.
std::string SubQueryCondition(const std::string& inner = "") {
  // The text of `inner` is spliced unquoted between the brackets of "conditions", so it has to be
  // one JSON condition or several joined by commas. Left empty, it gives an empty array.
  return R"({"class": "Customers", "object": "Customer", "operator": "IN_LIST", "operand": "subquery",
             "subquery": {"results": [{"class": "Customers", "object": "Customer"}], "conditions": [)" +
         inner + "]}}";
}

// Request 1 with two sub-queries (1.1, 1.2); request 2 with one (2.1),
// which holds one of its own (2.1.1).
std::string NestedQuery() {
  // The tests below use fixed tab indexes into this query: 0 is 1, 1 is 1.1, 2 is 1.2, 3 is 2, 4
  // is 2.1 and 5 is 2.1.1. A change to its shape shifts those numbers.
  return R"({"requests": [
    {"results": [{"class": "Customers", "object": "Customer"}],
     "conditions": [)" +
         SubQueryCondition() + ", " + SubQueryCondition() + R"(]},
    {"combine": "union", "results": [{"class": "Customers", "object": "Customer"}],
     "conditions": [)" +
         SubQueryCondition(SubQueryCondition()) + R"(]}]})";
}

// Goes from tab index to request to label path, so a comparison with the expected labels checks
// the order of the tabs as well as the numbering.
std::vector<std::string> Labels(QNQueryPanel& panel) {
  std::vector<std::string> labels;
  for (int tab = 0; tab < panel.GetTabCount(); ++tab) labels.push_back(panel.GetTabLabelPath(panel.GetRequestOfTab(tab)).str());
  return labels;
}

_QNReqCondition* ConditionOf(_QNRequest& request, int index) {
  // The cast is unchecked: `index` counts the saved conditions and must name a plain condition,
  // not a group of conditions.
  return static_cast<_QNReqCondition*>(request.ConditionPart()->GetCondition(index, kQNConditionsSaved));
}

// Adds a check of the frame's tabs to the shared fixture. It needs a frame, so the tests that call
// it open the panel with OpenPanel first.
class QueryPanelTabs : public QueryPanelFixture {
 protected:
  // Tab count, the frame's tab count and the tab list agree.
  void ExpectFrameTabs(int count) {
    EXPECT_EQ(panel_->GetTabCount(), count);
    EXPECT_EQ(static_cast<int>(panel_->GetTabList().size()), count);
    // A panel without a frame gives null here, and the ASSERT then leaves this helper before the
    // pointer is used. It ends the helper alone; the calling test goes on.
    QNTabControl* tabs = panel_->GetFrame() ? panel_->GetFrame()->TabControl() : nullptr;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->Count(), count);
    // Bounded by both counts, because a count mismatch above is recorded without stopping and the
    // loop must not run past the shorter list. The item data of a frame tab is its request's
    // address, so a tab left over from a deleted request shows up as a difference.
    for (int i = 0; i < tabs->Count() && i < count; ++i)
      EXPECT_EQ(tabs->ItemData(i), reinterpret_cast<std::intptr_t>(panel_->GetRequestOfTab(i))) << "tab " << i;
  }
};

TEST_F(QueryPanelTabs, TheTabListIsDepthFirstAndLabelledByPath) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  ASSERT_TRUE(OpenPanel());
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.1", "1.2", "2", "2.1", "2.1.1"}));
  ExpectFrameTabs(6);
  // `nested` counts the tabs at all levels below, not just direct children: tab 3 (request 2) has
  // 2, for 2.1 and 2.1.1, while tab 4 (2.1) has 1.
  const struct {
    int tab;
    bool sub;
    int nested;
  } expected[] = {{0, false, 2}, {1, true, 0}, {2, true, 0}, {3, false, 2}, {4, true, 1}, {5, true, 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.tab);
    EXPECT_EQ(panel_->IsSubRequestTab(e.tab), e.sub);
    EXPECT_EQ(panel_->GetNestedTabCount(e.tab), e.nested);
    // The two lookups must be inverses: tab to request and back gives the same index.
    EXPECT_EQ(panel_->GetTabOfRequest(panel_->GetRequestOfTab(e.tab)), e.tab);
  }
  // Six tabs are numbered 0 to 5, so 6 is the first index past the end. An index out of range
  // gives null.
  EXPECT_EQ(panel_->GetRequestOfTab(6), nullptr);
  EXPECT_EQ(panel_->GetRequestOfTab(-1), nullptr);
  // The parent is the request directly above, so 2.1.1 belongs to 2.1 and not to 2. A top-level
  // request has none.
  EXPECT_EQ(panel_->GetParentRequest(panel_->GetRequestOfTab(5)), panel_->GetRequestOfTab(4));
  EXPECT_EQ(panel_->GetParentRequest(panel_->GetRequestOfTab(3)), nullptr);
}

TEST_F(QueryPanelTabs, SelectingATabTakesItsRequestAndParts) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  QNQueryPanel& panel = MakePanel();
  _QNRequest* sub = panel.GetRequestOfTab(2);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(panel.SelectRequest(2), 1);
  EXPECT_EQ(panel.GetCurrentRequest(), sub);
  EXPECT_EQ(panel.GetCurrentTab(), 2);
  // The panel's three part getters must move together with the current request; a part left behind
  // would belong to another tab's request.
  EXPECT_EQ(panel.GetResultPart(), sub->ResultPart());
  EXPECT_EQ(panel.GetSortPart(), sub->SortPart());
  EXPECT_EQ(panel.GetConditionPart(), sub->ConditionPart());
  EXPECT_EQ(panel.SelectRequest(2), 1) << "the current request again";
  // A refused selection returns 0 and leaves the current request as it was, whether the index is
  // negative, just past the last tab or far beyond it.
  for (int missing : {-1, 6, 100}) {
    EXPECT_EQ(panel.SelectRequest(missing), 0) << missing;
    EXPECT_EQ(panel.GetCurrentRequest(), sub) << missing;
  }
}

TEST_F(QueryPanelTabs, ANinthTabIsRefused) {
  // Starting with a sub-query makes the limit count nested tabs too: two tabs at the start leave
  // room for six combined requests, not seven.
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [)" +
      SubQueryCondition() + "]}]}"));
  ASSERT_TRUE(OpenPanel());
  ASSERT_EQ(panel_->GetTabCount(), 2);
  for (int tabs = 3; tabs <= kQNMaxRequestTabs; ++tabs) {
    ASSERT_NE(panel_->AddCombinedRequest(), nullptr) << tabs;
    EXPECT_EQ(panel_->GetTabCount(), tabs);
  }
  // Taken once the query is full, so that the three refused calls below can be compared with it
  // byte for byte.
  const std::vector<uint8_t> full = QueryBytes(*panel_->GetWorkingQuery());
  _QNRequest* current = panel_->GetCurrentRequest();
  EXPECT_EQ(panel_->AddCombinedRequest(), nullptr);
  EXPECT_EQ(panel_->InsertCombinedRequest(0, 1), nullptr);
  // Tab 2 is a top-level request here (the order is 1, 1.1, 2, ...), so the rule of one nested
  // request under a sub-request does not apply and the refusal comes from the limit.
  EXPECT_EQ(panel_->AddSubQueryRequest(2, 77), nullptr);
  EXPECT_EQ(panel_->GetTabCount(), kQNMaxRequestTabs);
  EXPECT_EQ(panel_->GetCurrentRequest(), current);
  // Comparing the saved bytes also catches a request that was put into the query but left out of
  // the tab list.
  EXPECT_EQ(QueryBytes(*panel_->GetWorkingQuery()), full) << "nothing was added";
}

TEST_F(QueryPanelTabs, ANewCombinedRequestStartsWithTheFirstRequestsResultObjects) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer", "Sales Measures\\Revenue", "Geography\\City"})));
  ASSERT_TRUE(OpenPanel());
  _QNReqResultPart* first = panel_->GetWorkingQuery()->RequestAt(0)->ResultPart();
  // One object is hidden so that the loop below shows the visibility being copied along with the
  // ids.
  first->ObjectAt(1)->SetVisible(0);
  // Set by hand before the addition, so that the 0 found afterwards shows that adding a request
  // clears it.
  panel_->SetKeepSQL(1);

  _QNRequest* added = panel_->AddCombinedRequest();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(panel_->GetCurrentRequest(), added);
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  EXPECT_EQ(added->GetCombineOperator(), kQNCombineUnion);
  EXPECT_EQ(panel_->GetKeepSQL(), 0) << "the SQL kept by hand is the old query's";
  _QNReqResultPart* copied = added->ResultPart();
  ASSERT_EQ(copied->GetObjectCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copied->GetObjectId(i), first->GetObjectId(i));
    EXPECT_EQ(copied->ObjectAt(i)->IsVisible(), first->ObjectAt(i)->IsVisible());
  }

  // Inserted after the first request's group, before the second request.
  panel_->SetKeepSQL(1);
  // The second argument is the number of nested tabs to step over. Request 1 has none, so the new
  // request lands at 0 + 0 + 1 = 1 and pushes the one added before from position 1 to 2.
  _QNRequest* inserted = panel_->InsertCombinedRequest(0, panel_->GetNestedTabCount(0));
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(panel_->GetWorkingQuery()->RequestAt(1), inserted);
  EXPECT_EQ(panel_->GetWorkingQuery()->RequestAt(2), added);
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  EXPECT_EQ(inserted->GetCombineOperator(), kQNCombineUnion);
  EXPECT_EQ(inserted->ResultPart()->GetObjectCount(), 3);
  EXPECT_EQ(panel_->GetKeepSQL(), 0);
  // Three tabs are open, well under the limit, so it is the missing tab 9 that causes the refusal.
  EXPECT_EQ(panel_->InsertCombinedRequest(9, 0), nullptr) << "no such tab";
}

TEST_F(QueryPanelTabs, ASubRequestHoldsOneNestedSubRequestATopLevelRequestSeveral) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  ASSERT_TRUE(OpenPanel());
  _QNRequest* top = panel_->GetRequestOfTab(0);
  // The second argument is the element id under which the parent keeps the sub-request. The
  // numbers 41 to 44 in this test are simply distinct keys.
  _QNRequest* first = panel_->AddSubQueryRequest(0, 41);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(panel_->GetCurrentRequest(), first);
  EXPECT_EQ(panel_->GetTabLabelPath(first).str(), "1.1");
  EXPECT_EQ(panel_->AddSubQueryRequest(0, 41), nullptr) << "one element keys one sub-request";
  _QNRequest* second = panel_->AddSubQueryRequest(0, 42);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(panel_->GetTabLabelPath(second).str(), "1.2");
  EXPECT_EQ(panel_->GetTabOfRequest(second), 2) << "after the request's existing nested tabs";
  EXPECT_EQ(top->GetSubRequestCount(), 2);

  const int subTab = panel_->GetTabOfRequest(first);
  // The nested request goes directly after its parent in the tab list, at index 2, which moves 1.2
  // from index 2 to 3.
  _QNRequest* nested = panel_->AddSubQueryRequest(subTab, 43);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(panel_->GetTabLabelPath(nested).str(), "1.1.1");
  // Key 44 is unused and just four tabs are open, so neither a duplicate key nor the tab limit
  // explains this refusal.
  EXPECT_EQ(panel_->AddSubQueryRequest(subTab, 44), nullptr) << "a second one under a sub-request";
  EXPECT_EQ(first->GetSubRequestCount(), 1);
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.1", "1.1.1", "1.2"}));
}

TEST_F(QueryPanelTabs, AnOpenedSubQueryNamesItsTabInTheConditionsOperand) {
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [
        {"class": "Customers", "object": "Customer", "operator": "IN_LIST", "values": ["x"]}]}]})"));
  ASSERT_TRUE(OpenPanel());
  // The refresh has to come first: the item fetched below is taken from the pane's layout.
  ASSERT_EQ(panel_->RefreshConditionPane(0), 1);
  QNConditionPane* pane = panel_->GetConditionPane();
  ASSERT_NE(pane, nullptr);
  QNConditionPaneItem* item = pane->ConditionLayout()->ConditionItem(0);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetCondition(), nullptr);
  _QNReqCondition* condition = item->GetCondition();
  // The operand becomes a sub-query and its item the current one before the request is added; the
  // addition then writes the new tab's label path into the operand.
  condition->SetOperandType(kQNOperandSubQuery, 0);
  panel_->SetCurrentItem(item);
  // The condition's own element id is the key, which is what ties the new request to it and lets
  // GetSubRequest return it below.
  _QNRequest* sub = panel_->AddSubQueryRequest(0, condition->GetElementId());
  ASSERT_NE(sub, nullptr);
  QNString value;
  condition->OperandAt(0)->GetValue(value, 0);
  EXPECT_EQ(value.str(), "1.1");
  EXPECT_EQ(condition->GetSubRequest(), sub);
}

// How a deletion chooses the tab shown next, and what it takes with it.
TEST_F(QueryPanelTabs, DeletingARequestTakesItsNestedTabsAndSelectsTheOneBefore) {
  // `tab` and the indexes in `removed` are positions before the deletion; `left` and `selected`
  // are labels after it.
  struct Case {
    const char* name;
    int tab;
    std::vector<int> removed;
    std::vector<std::string> left;
    std::string selected;  // the label of the request selected after
  };
  // The remaining labels keep their numbers: 1.2 stays 1.2 when 1.1 is gone, and 2 stays 2 when
  // request 1 is gone. Where tabs 3, 4 and 5 go, three tabs are left and none takes index 3, so
  // the last one, 1.2, is selected.
  const Case cases[] = {
      {"a second sub-request: its previous sibling", 2, {2}, {"1", "1.1", "2", "2.1", "2.1.1"}, "1.1"},
      {"a first sub-request: its parent", 1, {1}, {"1", "1.2", "2", "2.1", "2.1.1"}, "1"},
      {"a sub-request with one nested: the tab before it", 4, {4, 5}, {"1", "1.1", "1.2", "2"}, "2"},
      {"a request with two nested: the tab that takes its place", 3, {3, 4, 5}, {"1", "1.1", "1.2"}, "1.2"},
      {"the first request with two nested", 0, {0, 1, 2}, {"2", "2.1", "2.1.1"}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The query and the panel are set up anew for each case, since a deletion would shift the tab
    // indexes used by the next one.
    ASSERT_TRUE(SetQueryJson(NestedQuery()));
    ASSERT_TRUE(OpenPanel());
    panel_->SetKeepSQL(1);
    // The 99 put in beforehand must be gone afterwards: the list is replaced, not appended to.
    std::vector<int> removed{99};
    ASSERT_EQ(panel_->DeleteRequestTab(c.tab, removed, true), 1);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(Labels(*panel_), c.left);
    EXPECT_EQ(panel_->GetTabLabelPath(panel_->GetCurrentRequest()).str(), c.selected);
    EXPECT_EQ(panel_->GetKeepSQL(), 0);
    // This matters in the last case: request 2 was joined by a union, and once it stands first it
    // must carry the operator of a first request.
    EXPECT_EQ(panel_->GetWorkingQuery()->RequestAt(0)->GetCombineOperator(), kQNCombineFirst);
  }
}

TEST_F(QueryPanelTabs, TheOnlyRequestIsNotDeleted) {
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [)" +
      SubQueryCondition() + "]}]}"));
  ASSERT_TRUE(OpenPanel());
  // The query shows two tabs but has one top-level request. The rule counts requests at the top
  // level, so the sub-query's tab does not make the deletion possible.
  const std::vector<uint8_t> before = QueryBytes(*panel_->GetWorkingQuery());
  std::vector<int> removed;
  EXPECT_EQ(panel_->DeleteRequestTab(0, removed, true), 0);
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(panel_->DeleteRequestTab(5, removed, true), 0) << "no such tab";
  EXPECT_EQ(QueryBytes(*panel_->GetWorkingQuery()), before);
  EXPECT_EQ(panel_->GetTabCount(), 2);
}

TEST_F(QueryPanelTabs, DeletingTheCurrentRequestWithoutReselectingLeavesAValidOne) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  ASSERT_TRUE(OpenPanel());
  // Makes the innermost request current, so that deleting its top-level ancestor removes the very
  // request the panel points to.
  ASSERT_EQ(panel_->SelectRequest(5), 1);
  std::vector<int> removed;
  // Tab 3 holds the current request (2.1.1) two levels down.
  ASSERT_EQ(panel_->DeleteRequestTab(3, removed, false), 1);
  _QNRequest* current = panel_->GetCurrentRequest();
  ASSERT_NE(current, nullptr);
  // A tab index of 0 or more means that the request is in the present tab list. Which one is
  // chosen is left open, as no reselection was asked for.
  EXPECT_GE(panel_->GetTabOfRequest(current), 0) << "the current request is one of the query's";
  EXPECT_EQ(panel_->GetResultPart(), current->ResultPart());
}

// The length check alone cannot see a deletion followed by an addition:
// the tab list must follow both.
TEST_F(QueryPanelTabs, TheTabListFollowsADeletionFollowedByAnAddition) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  ASSERT_TRUE(OpenPanel());
  std::vector<int> removed;
  ASSERT_EQ(panel_->DeleteRequestTab(2, removed, true), 1);  // 1.2
  _QNRequest* added = panel_->AddCombinedRequest();
  ASSERT_NE(added, nullptr);
  // Six tabs less 1.2 plus the new request make six again, so the number of tabs is the same as
  // before the two changes.
  ASSERT_EQ(panel_->GetTabCount(), 6);
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.1", "2", "2.1", "2.1.1", "3"}));
  EXPECT_EQ(panel_->GetRequestOfTab(5), added);
  for (int tab = 0; tab < 6; ++tab)
    EXPECT_EQ(panel_->GetRequestOfTab(tab)->GetOwningQuery(), panel_->GetWorkingQuery()) << tab;
}

TEST_F(QueryPanelTabs, RemovedConditionsTakeTheirSubRequestsAndTabs) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  ASSERT_TRUE(OpenPanel());
  ExpectFrameTabs(6);
  _QNRequest* top = panel_->GetRequestOfTab(0);
  // Both keys are read before anything is removed, because the sub-requests are looked up by them
  // afterwards.
  const QNNodeId firstKey = ConditionOf(*top, 0)->GetElementId();
  const QNNodeId secondKey = ConditionOf(*top, 1)->GetElementId();
  _QNRequest* kept = static_cast<_QNRequest*>(top->FindSubRequest(secondKey));
  ASSERT_NE(kept, nullptr);

  // The id 999 has no sub-request here and is passed over, so two ids give a result of 1.
  QNNodeIdList removedElements{firstKey, static_cast<QNNodeId>(999)};
  // The conditions themselves are still in the tree at this point; the call works from the ids
  // alone.
  EXPECT_EQ(panel_->DeleteOrphanSubRequests(removedElements), 1);
  EXPECT_EQ(top->FindSubRequest(firstKey), nullptr);
  EXPECT_EQ(top->FindSubRequest(secondKey), kept);
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.2", "2", "2.1", "2.1.1"}));
  ExpectFrameTabs(5);
  EXPECT_EQ(panel_->GetCurrentRequest(), top);

  // With no match the result is 0 and the tabs stay as they are.
  EXPECT_EQ(panel_->DeleteOrphanSubRequests(QNNodeIdList{static_cast<QNNodeId>(999)}), 0);
  ExpectFrameTabs(5);
}

TEST_F(QueryPanelTabs, LeavingASubQueryOperandRemovesItsRequestAndTabs) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  ASSERT_TRUE(OpenPanel());
  ASSERT_EQ(panel_->SelectRequest(3), 1);
  _QNRequest* second = panel_->GetCurrentRequest();
  _QNReqCondition* condition = ConditionOf(*second, 0);
  ASSERT_NE(condition->GetSubRequest(), nullptr);
  // The condition belongs to request 2 and holds 2.1, which in turn holds 2.1.1, so two tabs go
  // and six become four.
  EXPECT_EQ(panel_->RemoveOperandSubQuery(condition), 1);
  EXPECT_EQ(condition->GetSubRequest(), nullptr);
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.1", "1.2", "2"}));
  ExpectFrameTabs(4);
  EXPECT_EQ(panel_->GetCurrentRequest(), second);
  // The current request is the same as before, and its index is still 3 because the tabs removed
  // came after it.
  EXPECT_EQ(panel_->GetFrame()->TabControl()->CurSel(), 3) << "the frame shows the current request";

  EXPECT_EQ(panel_->RemoveOperandSubQuery(condition), 1) << "no sub-request: nothing to do";
  ExpectFrameTabs(4);

  // The operand may have taken its new kind already: the sub-request is
  // found by its key all the same.
  _QNRequest* first = panel_->GetRequestOfTab(0);
  _QNReqCondition* keyed = ConditionOf(*first, 1);
  // Changing the operand's kind does not remove the sub-request by itself; the check below
  // confirms that it is still stored under the condition's key.
  keyed->SetOperandType(kQNOperandConstant, 0);
  ASSERT_NE(first->FindSubRequest(keyed->GetElementId()), nullptr);
  EXPECT_EQ(panel_->RemoveOperandSubQuery(keyed), 1);
  EXPECT_EQ(first->FindSubRequest(keyed->GetElementId()), nullptr);
  EXPECT_EQ(Labels(*panel_), (std::vector<std::string>{"1", "1.1", "2"}));
  ExpectFrameTabs(3);
}

TEST_F(QueryPanelTabs, DeletingBackToOneTabHidesTheTabBar) {
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [)" +
      SubQueryCondition() + "]}]}"));
  ASSERT_TRUE(OpenPanel());
  ASSERT_TRUE(panel_->GetFrame()->IsTabBarShown());
  _QNRequest* top = panel_->GetRequestOfTab(0);
  // Takes away the last sub-request, leaving one tab, at which point the frame's tab bar must
  // disappear.
  EXPECT_EQ(panel_->DeleteOrphanSubRequests(QNNodeIdList{ConditionOf(*top, 0)->GetElementId()}), 1);
  ExpectFrameTabs(1);
  EXPECT_FALSE(panel_->GetFrame()->IsTabBarShown());
}

TEST_F(QueryPanelTabs, CopyingResultObjectsNeedsTwoTabs) {
  ASSERT_TRUE(SetQueryJson(NestedQuery()));
  QNQueryPanel& panel = MakePanel();
  const int before = panel.GetRequestOfTab(0)->ResultPart()->GetObjectCount();
  // Copying a tab onto itself counts as success but must not double its objects.
  EXPECT_EQ(panel.CopyResultObjects(0, 0), 1);
  EXPECT_EQ(panel.GetRequestOfTab(0)->ResultPart()->GetObjectCount(), before) << "nothing copied onto itself";
  EXPECT_EQ(panel.CopyResultObjects(0, 9), 0);
  EXPECT_EQ(panel.CopyResultObjects(-1, 1), 0);
  EXPECT_EQ(panel.CopyResultObjects(0, 3), 1);
  // Request 2 already holds the Customer object and receives request 1's Customer as well: 1 + 1 =
  // 2, so an object already present is not merged.
  EXPECT_EQ(panel.GetRequestOfTab(3)->ResultPart()->GetObjectCount(), 2);
}

// ---- the walk over the saved tree -------------------------------------------------

TEST_F(QueryPanelFixture, TheTreeCursorReachesEachNodeAfterItsChildren) {
  // a AND (b OR c) AND d, built on the saved tree.
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [
        {"class": "Customers", "object": "Customer", "values": ["a"]}]}]})"));
  QNQueryPanel& panel = MakePanel();
  _QNReqConditionElement* root = panel.GetConditionPart()->RootElement();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetChildCount(), 1);
  // The nodes are told apart by address, since the new ones carry no values to recognise them by.
  std::map<const QNReqConditionElement*, std::string> names{{root, "root"}, {root->Child(0), "a"}};
  for (const char* leaf : {"b", "c", "d"}) names[root->AddNewChild()] = leaf;
  // Puts the child at index 1 and the one after it under a new node: a, b, c, d becomes a, (b, c),
  // d, so the root goes from four children to three.
  QNReqConditionElement* group = root->AddSubLevel(1, 1);
  ASSERT_NE(group, nullptr);
  names[group] = "or";
  ASSERT_EQ(root->GetChildCount(), 3);
  const auto name = [&names](QNReqConditionElement* at) {
    const auto found = names.find(at);
    return found == names.end() ? std::string("?") : found->second;
  };
  std::vector<std::string> order;
  std::vector<int> depths;
  // The cap of 20 ends the loop if the walk should fail to; a correct walk takes six steps. The
  // depth is read straight after each step because it describes where the cursor stands now.
  for (QNReqConditionElement* at = panel.FirstLeaf(root); at != nullptr && order.size() < 20; at = panel.NextLeaf()) {
    order.push_back(name(at));
    depths.push_back(panel.GetCursorDepth());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "or", "d", "root"}));
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 2, 1, 1, 0}));
  // Counts the four conditions a, b, c and d; the group and the root are visited but not counted.
  EXPECT_EQ(panel.GetCursor().leafCount, 4);
  EXPECT_EQ(panel.NextLeaf(), nullptr) << "the walk ends after the root";
  EXPECT_EQ(panel.FirstLeaf(nullptr), nullptr);
}

TEST_F(QueryPanelFixture, TheTreeCursorFindsItsPlaceAgainInATreeEditedMidWalk) {
  // a AND b AND c; the walk stands on b when a sibling is put before it.
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [
        {"class": "Customers", "object": "Customer", "values": ["a"]}]}]})"));
  QNQueryPanel& panel = MakePanel();
  auto* root = panel.GetConditionPart()->RootElement();
  ASSERT_NE(root, nullptr);
  QNReqConditionElement* a = root->Child(0);
  QNReqConditionElement* b = root->AddNewChild();
  QNReqConditionElement* c = root->AddNewChild();
  ASSERT_EQ(panel.FirstLeaf(root), a);
  ASSERT_EQ(panel.NextLeaf(), b);
  // Moves b from index 1 to 2 and c to 3. A cursor that went by its old index would step to index
  // 2 and return b a second time.
  QNReqConditionElement* inserted = root->InsertNewChild(0);
  ASSERT_NE(inserted, nullptr);
  // From b the walk goes on to b's next sibling, wherever b now stands.
  EXPECT_EQ(panel.NextLeaf(), c);
  EXPECT_EQ(panel.GetCursorDepth(), 1);
  EXPECT_EQ(panel.NextLeaf(), root);
  EXPECT_EQ(panel.NextLeaf(), nullptr);
  // b and c grouped under a node of their own while the walk stands on b:
  // it goes on to c, then reaches the new node after it.
  ASSERT_EQ(panel.FirstLeaf(root), inserted);
  ASSERT_EQ(panel.NextLeaf(), a);
  ASSERT_EQ(panel.NextLeaf(), b);
  // The children are now inserted, a, b, c, so index 2 and the one after it are b and c. The
  // cursor was at depth 1 on b, and c is reached at depth 2 because of the added level.
  QNReqConditionElement* group = root->AddSubLevel(2, 1);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(b->GetParent(), group);
  EXPECT_EQ(panel.NextLeaf(), c);
  EXPECT_EQ(panel.GetCursorDepth(), 2);
  EXPECT_EQ(panel.NextLeaf(), group);
  EXPECT_EQ(panel.NextLeaf(), root);
}

TEST_F(QueryPanelFixture, AnOnlyConditionIsAtDepthZero) {
  ASSERT_TRUE(SetQueryJson(
      R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [
        {"class": "Customers", "object": "Customer", "values": ["a"]}]}]})"));
  QNQueryPanel& panel = MakePanel();
  _QNReqConditionElement* root = panel.GetConditionPart()->RootElement();
  ASSERT_NE(panel.FirstLeaf(root), nullptr);
  // The children of a root with several conditions are at depth 1, as in the walks above; a single
  // condition is reported at 0. The root is still visited after it as a node of its own.
  EXPECT_EQ(panel.GetCursorDepth(), 0);
  EXPECT_EQ(panel.NextLeaf(), root);
  EXPECT_EQ(panel.NextLeaf(), nullptr);
}

// ---- the conditions pane's metrics ----------------------------------------------------

// Measures every character 9 pixels wide, with a font of 12 + 4 + 2.
class WidePainter : public QNRecordingPainter {
 public:
  explicit WidePainter(QNFontMeasure measure) : measure_(measure) {}
  [[nodiscard]] QNFontMeasure MeasureFont() const override { return measure_; }
  // The width depends on the length of the text alone, which makes the expected sizes simple to
  // work out: "AND" is 3 x 9 = 27 pixels.
  [[nodiscard]] QNSize TextExtent(std::string_view text) const override {
    return {static_cast<int>(text.size()) * measure_.averageWidth, measure_.LineHeight()};
  }

 private:
  QNFontMeasure measure_;
};

// Hands out painters that copy `measure` when they are made, so a test can change the font between
// two measurements by assigning to it.
class WidePainters : public QNPainterSource {
 public:
  QNFontMeasure measure{12, 4, 2, 9};
  std::unique_ptr<QNPainter> MakePainter() override { return std::make_unique<WidePainter>(measure); }
};

TEST_F(QueryPanelFixture, LayoutMetricsAreMeasuredOnceFromTheConnectorWords) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQueryPanel& panel = MakePanel();
  WidePainters painters;
  panel.SetPainterSource(&painters);
  // Setting the painter source does not measure anything yet; that waits for MeasureLayoutMetrics.
  EXPECT_FALSE(panel.GetLayoutMetrics().computed);
  ASSERT_EQ(panel.MeasureLayoutMetrics(), 1);
  const QNConditionLayoutMetrics metrics = panel.GetLayoutMetrics();
  EXPECT_TRUE(metrics.computed);
  // "AND" is the wider connector word: 3 x 9, plus 6.
  EXPECT_EQ(metrics.connectorWidth, 33);
  EXPECT_EQ(metrics.rowHeight, 36) << "two lines of 12 + 4 + 2";
  EXPECT_EQ(metrics.secondRowHeight, 36);
  // The indent is twenty connector widths, 660 pixels with this font.
  EXPECT_EQ(metrics.indent, 20 * 33);

  // Measured afresh, this font would give 3 x 15 + 6 = 51 for the connector and 2 x 30 = 60 for a
  // row. The old 33 and 36 show that the first result is kept, though the call still returns 1.
  painters.measure = QNFontMeasure{20, 5, 5, 15};
  EXPECT_EQ(panel.MeasureLayoutMetrics(), 1);
  EXPECT_EQ(panel.GetLayoutMetrics().connectorWidth, 33) << "measured once";
  EXPECT_EQ(panel.GetLayoutMetrics().rowHeight, 36);
  // `painters` is local to this test, so the panel must let go of it before it is destroyed.
  panel.SetPainterSource(nullptr);
}

}  // namespace
}  // namespace qpan_panel
