// The query panel fixture (query_panel_fixture.h) opened over a query with
// three result objects (two sorted, one with the second sort flag) and a
// condition tree
//   AND( Country = France, [Web Orders], OR( Year > 2020, Month = 1 ) )
// with helpers to select in the tree, find the panes' items and describe
// drag sources and targets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "panelbase/drag.h"
#include "qpan/condition_pane.h"
#include "qpan/dataprovider.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "query_panel_fixture.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe_json/file_universe.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace qpan_edit_test {

// Objects and predefined conditions of samples/retail.json.
enum : int32_t {
  kYear = 101,
  kMonth = 103,
  kDay = 105,          // a date object
  kDayName = 106,      // a detail of Day
  kCustomer = 201,
  kGender = 203,       // a detail of Customer
  kCountry = 301,
  kRevenue = 801,
  kWebOrders = 1101,   // a predefined condition
  kYear2024 = 1102,
};
enum : int32_t { kClassTime = 1, kClassCustomers = 2, kClassGeography = 3, kClassSalesMeasures = 8 };

// The helpers are public: the tests' case tables call them from lambdas.
class QueryPanelEdit : public qpan_panel::QueryPanelFixture {
 public:
  // The standard query; a test may change it before it opens a panel on it.
  std::unique_ptr<_QNQuery> StandardQuery() {
    auto query = std::make_unique<_QNQuery>(QNString("edited"), universe_.get());
    auto* request = static_cast<_QNRequest*>(query->AddRequest());
    _QNReqResultPart* results = request->ResultPart();
    results->AddObject(kYear, 0);
    results->AddObject(kCustomer, 0);
    results->AddObject(kRevenue, 0);
    _QNReqSortPart* sorts = request->SortPart();
    sorts->AddSort(kYear, 0)->SetOrder(1);
    sorts->AddSort(kRevenue, 0)->SetOrder(2);
    results->ObjectAt(1)->SetSortFlag(1);

    _QNReqConditionPart* conditions = request->ConditionPart();
    _QNReqConditionElement* root = conditions->RootElement();
    AddLeaf(root, kCountry, kQNOpEqual, {"France"});
    auto* web = static_cast<_QNReqConditionElement*>(root->AddNewChild());
    web->Condition()->SetObjectId(kWebOrders, 1);
    auto* leafYear = AddLeaf(root, kYear, kQNOpStrictSup, {"2020"});
    AddLeaf(root, kMonth, kQNOpEqual, {"1"});
    // Year and Month under an OR of their own.
    (void)root->AddSubLevel(root->GetChildIndex(leafYear->GetId()), 1);
    return query;
  }

  static _QNReqConditionElement* AddLeaf(_QNReqConditionElement* parent, int32_t object, int32_t op,
                                         const QNStringList& values) {
    auto* leaf = static_cast<_QNReqConditionElement*>(parent->AddNewChild());
    _QNReqCondition* condition = leaf->Condition();
    condition->SetObjectId(object, 0);
    condition->SetOperator(op);
    if (!values.IsEmpty()) condition->SetOperandValues(values, 0);
    return leaf;
  }

  // Opens a panel (the default mode unless given) on the query, with both
  // panes showing tab 0 (a request without conditions shows none); a panel
  // open before goes first.
  void Open(std::unique_ptr<_QNQuery> query, int32_t mode = kQNPanelModeDefault, bool withConditions = true) {
    ClosePanel();
    provider_->SetQuery(std::move(query));
    ASSERT_TRUE(OpenPanel(mode));
    ASSERT_NE(panel_->GetTree(), nullptr);
    // Panes wide enough to lay the conditions out.
    for (int i = 0; i < PaneSet().PaneCount(); ++i) PaneSet().Pane(i)->SetClientSize({600, 400});
    ASSERT_EQ(panel_->RefreshResultPane(0), 1);
    ASSERT_EQ(panel_->RefreshConditionPane(0), withConditions ? 1 : 0);
  }
  void OpenStandard(int32_t mode = kQNPanelModeDefault) { Open(StandardQuery(), mode); }

  QNQueryPanel& Panel() { return *panel_; }
  QNQueryPaneSet& PaneSet() { return *panel_->GetPaneSet(); }
  QNCOTreeList& Tree() { return *panel_->GetTree(); }
  QNUniverseDictionary& Dictionary() { return *universe_->GetDictionary(); }
  _QNRequest& Request() { return *panel_->GetCurrentRequest(); }
  _QNReqResultPart& Results() { return *panel_->GetResultPart(); }
  _QNReqSortPart& Sorts() { return *panel_->GetSortPart(); }
  _QNReqConditionPart& Conditions() { return *panel_->GetConditionPart(); }
  QNItemList& ResultItems() { return *PaneSet().ResultPane()->Items(); }
  QNConditionLayout& ConditionItems() { return *PaneSet().ConditionPane()->ConditionLayout(); }

  // Tree selection: one object, one predefined condition, one class or several.
  void SelectObject(int32_t id) { SelectNodes({NodeOf(Dictionary().GetObject(id))}); }
  void SelectCondition(int32_t id) {
    Tree().ShowConditions();
    SelectNodes({NodeOf(Dictionary().GetCondition(id))});
  }
  void SelectClass(int32_t id) { SelectNodes({NodeOf(Dictionary().GetClass(id))}); }
  void SelectNodes(std::initializer_list<int32_t> nodes) {
    QNTreeControl& control = *Tree().Tree();
    control.ClearSelection();
    for (int32_t node : nodes) {
      ASSERT_GE(node, 0);
      control.Select(node, true, control.IsMultipleSelection());
    }
  }
  int32_t NodeOf(const QNUniverseItem* item) {
    EXPECT_NE(item, nullptr);
    return item ? Tree().Tree()->FindData(reinterpret_cast<QNTreeData>(item)) : -1;
  }
  void ClearTreeSelection() { Tree().Tree()->ClearSelection(); }

  // The visible result objects' ids, in order.
  std::vector<int32_t> ResultIds() {
    std::vector<int32_t> ids;
    for (int i = 0; i < Results().GetObjectCount(); ++i)
      if (Results().ObjectAt(i)->IsVisible()) ids.push_back(Results().GetObjectId(i));
    return ids;
  }
  // The pane's items' objects, in order.
  std::vector<int32_t> ResultItemIds() {
    std::vector<int32_t> ids;
    for (int i = 0; i < ResultItems().Count(); ++i) ids.push_back(ResultItems().Item(i)->Object());
    return ids;
  }
  // The sort keys as (object, order), in rank order.
  std::vector<std::pair<int32_t, int32_t>> SortKeys() {
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (int i = 0; i < Sorts().GetSortCount(); ++i)
      keys.emplace_back(Sorts().GetObjectId(i), Sorts().GetSort(i)->GetOrder());
    return keys;
  }

  // Items of the conditions pane.
  int LeafItem(int32_t objectId) {
    for (int i = 0; i < ConditionItems().Count(); ++i) {
      const QNConditionPaneItem* item = ConditionItems().ConditionItem(i);
      if (item && item->IsConditionItem() && item->GetCondition() && item->GetCondition()->GetObjectId() == objectId)
        return i;
    }
    return -1;
  }
  // The k-th connector item of the node whose operator is `op` (AND 2, OR 3).
  int ConnectorItem(int32_t op, int k = 0) {
    for (int i = 0; i < ConditionItems().Count(); ++i) {
      const QNConditionPaneItem* item = ConditionItems().ConditionItem(i);
      if (item && item->IsConnectorItem() && item->GetElement()->GetOperator() == op && k-- == 0) return i;
    }
    return -1;
  }

  // Descriptors.
  static QNDragDescriptor FromTree() {
    QNDragDescriptor d;
    d.owner = kQNDragOwnerTree;
    d.zone = kQNDragOwnerTree;
    return d;
  }
  QNDragDescriptor ResultItem(int index) { return PaneSet().ResultPane()->Describe(index); }
  QNDragDescriptor ResultMark(int index, int kind) {
    QNDragDescriptor d = ResultItem(index);
    d.sortKind = kind;
    return d;
  }
  QNDragDescriptor ResultPaneOff() {
    QNDragDescriptor d;
    d.owner = kQNResultPaneId;
    d.zone = kQNResultPaneZone;
    return d;
  }
  QNDragDescriptor ConditionItem(int index) { return PaneSet().ConditionPane()->Describe(index); }
  QNDragDescriptor ConditionPaneOff() {
    QNDragDescriptor d;
    d.owner = kQNConditionPaneId;
    d.zone = kQNConditionPaneZone;
    return d;
  }

  // The rule's answer for a drag with these keys held over the target.
  int Classify(const QNDragDescriptor& source, const QNDragDescriptor& target, QNDragKeys keys = {}) {
    PaneSet().CancelDrag();
    if (!PaneSet().BeginDrag(source)) {
      ADD_FAILURE() << "the drag does not start";
      return -1;
    }
    (void)PaneSet().DragOver(target, keys);
    const int action = PaneSet().ClassifyDrop(source, target);
    PaneSet().CancelDrag();
    return action;
  }
  // A whole drag and drop; true when the drop was carried out.
  bool DragAndDrop(const QNDragDescriptor& source, const QNDragDescriptor& target, QNDragKeys keys = {}) {
    PaneSet().CancelDrag();
    if (!PaneSet().BeginDrag(source)) return false;
    (void)PaneSet().DragOver(target, keys);
    return PaneSet().CompleteDrop(target, keys);
  }
};

}  // namespace qpan_edit_test
