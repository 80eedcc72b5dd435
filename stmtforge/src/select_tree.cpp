// The select tree: built from the query's request-combination tree and
// reshaped by the splits (object_versions.cpp, splits.cpp); after writing,
// combined nodes take the columns and sorts of their leftmost leaves; and
// the SYNCHRO check of combinations.
#include <functional>

#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/subreq_part.h"
#include "query/tree_item.h"

int _QNSqlGenerator::BuildSelectTree() {
  if (query_ == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  query_->InitRequestTree();
  QNReqTreeItem* rootItem = query_->GetRootRequest();
  std::unique_ptr<_QNGenSelect> root = Allocate<_QNGenSelect>(0, universe_, 0);
  if (!root) return 0;
  if (rootItem == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  if (!BuildFromTreeItem(*rootItem, *root)) return 0;
  tree_ = std::move(root);
  return ResolveObjectVersions(*tree_) && SplitIncompatibleObjects(*tree_) && SplitConditionsIntoUnion(*tree_) &&
         SplitSetConditions(*tree_);
}

int _QNSqlGenerator::BuildFromTreeItem(QNReqTreeItem& item, _QNGenSelect& node) {
  const int32_t op = item.GetOperator();
  if (op != kQNCombineSubRequest && op != kQNCombineFirst) {
    node.SetCombineKind(op);
    node.AxisObjects().Clear();
    node.SetUserCombined(1);
    for (int i = 0; i < item.GetChildCount(); ++i) {
      QNReqTreeItem* child = item.GetChild(i);
      _QNGenSelect* member = node.AddChild(Allocate<_QNGenSelect>(0, universe_, 0));
      if (member == nullptr) return 0;
      if (child == nullptr) {
        error_ = kQNGenMissingPart;
        return 0;
      }
      if (!BuildFromTreeItem(*child, *member)) return 0;
    }
    return 1;
  }
  auto* request = dynamic_cast<_QNRequest*>(item.GetRequest());
  if (request == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  std::unique_ptr<_QNRequest> copy = Allocate<_QNRequest>(*request);
  if (!copy) return 0;
  node.SetRequest(copy.release());
  node.TakeColumnsAndSortsFromRequest();
  return 1;
}

int _QNSqlGenerator::InheritColumns(_QNGenSelect& node) {
  if (node.GetChildCount() == 0 || !node.IsUserCombined()) return 1;
  const _QNGenSelect* leftmost = &node;
  while (leftmost->GetChildCount() > 0) leftmost = leftmost->GetChild(0);
  for (int i = 0; i < leftmost->GetColumnCount(); ++i)
    node.AddColumn(leftmost->GetColumnObject(i), leftmost->IsColumnVisible(i));
  for (int i = 0; i < node.GetChildCount(); ++i) InheritColumns(*node.GetChild(i));
  return 1;
}

int _QNSqlGenerator::InheritSorts(_QNGenSelect& node) {
  if (node.GetChildCount() == 0 || !node.IsUserCombined()) return 1;
  const _QNGenSelect* leftmost = &node;
  while (leftmost->GetChildCount() > 0) leftmost = leftmost->GetChild(0);
  for (int i = 0; i < leftmost->GetSortCount(); ++i) node.AddSort(leftmost->GetSortObject(i), leftmost->GetSortOrder(i));
  for (int i = 0; i < node.GetChildCount(); ++i) InheritSorts(*node.GetChild(i));
  return 1;
}

int _QNSqlGenerator::CheckCombinedWithSynchro(_QNGenSelect& root) {
  if (parameters_ == nullptr || IntParameter("COMBINED_WITH_SYNCHRO", 0) == 1 || root.GetChildCount() == 0) return 0;
  std::function<bool(const _QNGenSelect&)> holds = [&](const _QNGenSelect& n) {
    if (n.GetChildCount() > 0 && n.GetCombineKind() == kQNSelectSynchro) return true;
    for (int i = 0; i < n.GetChildCount(); ++i)
      if (holds(*n.GetChild(i))) return true;
    return false;
  };
  for (int i = 0; i < root.GetChildCount(); ++i)
    if (holds(*root.GetChild(i))) return 1;
  return 0;
}
