// The select tree: built from the query's request-combination tree and
// reshaped by the splits (object_versions.cpp, splits.cpp); after writing,
// combined nodes take the columns and sorts of their leftmost leaves; and
// the SYNCHRO check of combinations.
#include <vector>

#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/subreq_part.h"
#include "query/tree_item.h"
#include "tree_walk.h"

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

namespace {

// One operator item of the request tree being copied into the select tree:
// the item, the node it becomes and the next of its children to copy.
struct CopyFrame {
  QNReqTreeItem* item;
  _QNGenSelect* node;
  int next = 0;
};

}  // namespace

int _QNSqlGenerator::BuildFromTreeItem(QNReqTreeItem& item, _QNGenSelect& node) {
  // A request tree has no more items than the query's item map; a walk that
  // meets more has met a cycle, which only a broken tree has.
  const QNReqTreeItemMap* items = query_ != nullptr ? query_->GetTreeItemMap() : nullptr;
  const size_t itemLimit = items != nullptr ? items->size() : 0;
  size_t copied = 0;
  // Operator items keep a frame until all their children are copied, so that
  // every child's subtree is copied, in order, before the next child's node
  // is made: the same order of allocations as a copy that recursed.
  std::vector<CopyFrame> frames;
  auto copyItem = [&](QNReqTreeItem& from, _QNGenSelect& to) {
    if (items != nullptr && ++copied > itemLimit) {
      error_ = kQNGenMissingPart;
      return false;
    }
    const int32_t op = from.GetOperator();
    if (op != kQNCombineSubRequest && op != kQNCombineFirst) {
      to.SetCombineKind(op);
      to.AxisObjects().Clear();
      to.SetUserCombined(1);
      frames.push_back({&from, &to});
      return true;
    }
    auto* request = dynamic_cast<_QNRequest*>(from.GetRequest());
    if (request == nullptr) {
      error_ = kQNGenMissingPart;
      return false;
    }
    std::unique_ptr<_QNRequest> copy = Allocate<_QNRequest>(*request);
    if (!copy) return false;
    to.SetRequest(copy.release());
    to.TakeColumnsAndSortsFromRequest();
    return true;
  };
  if (!copyItem(item, node)) return 0;
  while (!frames.empty()) {
    CopyFrame& frame = frames.back();
    if (frame.next >= frame.item->GetChildCount()) {
      frames.pop_back();
      continue;
    }
    QNReqTreeItem* child = frame.item->GetChild(frame.next++);
    _QNGenSelect* member = frame.node->AddChild(Allocate<_QNGenSelect>(0, universe_, 0));
    if (member == nullptr) return 0;
    if (child == nullptr) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    // May push a frame: `frame` is not used after this.
    if (!copyItem(*child, *member)) return 0;
  }
  return 1;
}

namespace {

// Visits every user-combined combination node that a chain of such nodes
// links to `root`, with the leftmost leaf below it. A first member shares
// its parent's leftmost leaf, so each leaf is looked for once per chain of
// first members: the walk stays linear in the size of the tree.
template <typename Visit>
void ForEachUserCombination(_QNGenSelect& root, Visit&& visit) {
  struct Entry {
    _QNGenSelect* node;
    const _QNGenSelect* leftmost;
  };
  std::vector<Entry> pending{{&root, nullptr}};
  while (!pending.empty()) {
    const Entry entry = pending.back();
    pending.pop_back();
    _QNGenSelect& node = *entry.node;
    if (node.GetChildCount() == 0 || !node.IsUserCombined()) continue;
    const _QNGenSelect& leftmost =
        entry.leftmost != nullptr ? *entry.leftmost : stmtforge_internal::LeftmostLeaf(node);
    visit(node, leftmost);
    for (int i = node.GetChildCount() - 1; i >= 0; --i)
      if (_QNGenSelect* member = node.GetChild(i)) pending.push_back({member, i == 0 ? &leftmost : nullptr});
  }
}

}  // namespace

int _QNSqlGenerator::InheritColumns(_QNGenSelect& node) {
  ForEachUserCombination(node, [](_QNGenSelect& combined, const _QNGenSelect& leftmost) {
    for (int i = 0; i < leftmost.GetColumnCount(); ++i)
      combined.AddColumn(leftmost.GetColumnObject(i), leftmost.IsColumnVisible(i));
  });
  return 1;
}

int _QNSqlGenerator::InheritSorts(_QNGenSelect& node) {
  ForEachUserCombination(node, [](_QNGenSelect& combined, const _QNGenSelect& leftmost) {
    for (int i = 0; i < leftmost.GetSortCount(); ++i)
      combined.AddSort(leftmost.GetSortObject(i), leftmost.GetSortOrder(i));
  });
  return 1;
}

int _QNSqlGenerator::CheckCombinedWithSynchro(_QNGenSelect& root) {
  if (parameters_ == nullptr || IntParameter("COMBINED_WITH_SYNCHRO", 0) == 1 || root.GetChildCount() == 0) return 0;
  using stmtforge_internal::WalkStep;
  // The root itself may be a SYNCHRO: only one below it is a combination
  // with SYNCHRO.
  const bool none = stmtforge_internal::WalkPreOrder(root, [&](const _QNGenSelect& n) {
    if (&n != &root && n.GetChildCount() > 0 && n.GetCombineKind() == kQNSelectSynchro) return WalkStep::kStop;
    return WalkStep::kDescend;
  });
  return none ? 0 : 1;
}
