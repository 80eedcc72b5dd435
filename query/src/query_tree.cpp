// The request-combination tree: its nodes, its construction from the
// requests' combine operators and levels by precedence linking, and the
// node editing that keeps the requests in step.
#include "query/tree_item.h"

#include <algorithm>

#include "class_reader.h"
#include "link_rule.h"
#include "precedence_linker.h"
#include "query/query.h"
#include "query/request.h"

// Turns the query's flat list of requests into a tree of operator nodes and request leaves, and
// carries edits of the tree back to the requests. Each request supplies two nodes, and a linker
// joins them by precedence under a root whose precedence is -1. Nodes refer to one another by id
// and are looked up through the query, which owns them in treeItems_ and keeps their order in
// treeIds_. InitRequestTree must run before the nodes are used; GetRootRequest calls it when the
// tree is stale, and that destroys the nodes handed out before.
QN_IMPLEMENT_CLASS(_QNReqTreeItem, QNObject::classQNObject)

namespace {
// The tree laid out in node-id order, for the precedence linker.
struct TreeLayout {
  using Node = _QNReqTreeItem;
  static constexpr bool kSkipMissing = false;
  const _QNQuery& query;
  [[nodiscard]] int Count() const { return static_cast<int>(query.GetTreeItemIds()->size()); }
  // Positions index treeIds_, not the node ids themselves; a position out of range gives null, so
  // the linker can step past either end.
  [[nodiscard]] Node* At(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    return query.TreeItemAt((*query.GetTreeItemIds())[static_cast<size_t>(position)]);
  }
  static int Precedence(const Node* node) { return node->GetPrecedence(); }
  static QNNodeId Id(const Node* node) { return node->GetId(); }
  static QNNodeId ParentId(const Node* node) { return node->GetParentId(); }
  // A link is held on both sides, as the child's parent id and in the parent's child list, and
  // both must be changed together.
  static void Link(Node* parent, Node* child) {
    child->SetParentId(parent->GetId());
    parent->AddChildId(child->GetId());
  }
};

// A level is a bracket depth, read as the condition links read theirs: a
// negative one would bind looser than the first request, so that its
// operator found no parent (and its requests were lost from the tree), and
// a deeper one than fits would wrap the 16-bit precedence.
int16_t PrecedenceOf(int32_t op, int16_t level) {
  if (op == kQNCombineFirst) return -1;
  // Each level spans two values, with intersection binding tighter within a level: level 0 gives 0
  // or 1, level 1 gives 2 or 3. Any operator at a deeper level thus binds tighter than an
  // intersection further out.
  return static_cast<int16_t>(2 * QNLinkLevel(level) + (op == kQNCombineIntersection ? 1 : 0));
}
}  // namespace

// ---- nodes

_QNReqTreeItem::_QNReqTreeItem(_QNQuery* query, const _QNRequest& request, int operatorNode) : query_(query) {
  bool first = query && query->GetRequestCount() == 0;
  if (operatorNode) {
    operator_ = first ? kQNCombineFirst : request.GetCombineOperator();
    precedence_ = PrecedenceOf(operator_, request.GetLevel());
  } else {
    operator_ = 0;
    request_ = std::make_unique<_QNRequest>(request);
    if (first) request_->SetCombineOperator(kQNCombineFirst);
  }
  if (operator_ == kQNCombineFirst) precedence_ = -1;
}

_QNReqTreeItem::~_QNReqTreeItem() = default;

QNRequest* _QNReqTreeItem::GetRequest() const { return request_.get(); }

void _QNReqTreeItem::SetRequest(std::unique_ptr<_QNRequest> request) { request_ = std::move(request); }

QNReqTreeItem* _QNReqTreeItem::GetParent() const { return query_ ? query_->TreeItemAt(parentId_) : nullptr; }

QNReqTreeItem* _QNReqTreeItem::GetChild(int index) const {
  return query_ ? query_->TreeItemAt(GetChildId(index)) : nullptr;
}

// Returns 0 for an index out of range; InitRequestTree numbers nodes from 1, so 0 names no node
// there.
QNNodeId _QNReqTreeItem::GetChildId(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)] : 0;
}

void _QNReqTreeItem::ReplaceChildId(QNNodeId oldId, QNNodeId newId) {
  auto it = std::find(children_.begin(), children_.end(), oldId);
  if (it != children_.end()) *it = newId;
}

void _QNReqTreeItem::AddChildId(QNNodeId id) {
  if (std::find(children_.begin(), children_.end(), id) == children_.end()) children_.push_back(id);
}

void _QNReqTreeItem::RemoveChildId(QNNodeId id) {
  auto it = std::find(children_.begin(), children_.end(), id);
  if (it != children_.end()) children_.erase(it);
}

// Gives the node a precedence that fits under its parent and stores operator and level in the
// request owning it. Without a query, or for the root operator, only the operator itself changes.
void _QNReqTreeItem::SetOperator(int32_t op) {
  if (op == operator_) return;
  operator_ = op;
  if (op == kQNCombineFirst || !query_) return;
  QNReqTreeItem* parent = GetParent();
  int precedence = 0;
  if (parent && parent->GetOperator() == op)
    precedence = parent->GetPrecedence();
  else if (parent && parent->GetOperator() == kQNCombineFirst)
    precedence = op == kQNCombineIntersection ? 1 : 0;
  else if (parent)
    precedence = parent->GetPrecedence() + 1;
  // Two is taken off because RaiseTreeItem adds it back while also lifting operator children that
  // would bind looser. A union placed under an intersection of precedence 1 aims for 2, is set to
  // 0 and is raised to 2.
  precedence_ = static_cast<int16_t>(precedence - 2);
  query_->RaiseTreeItem(id_);
  int at = query_->FindRequestByNodeId(id_, 1);
  if (_QNRequest* request = query_->RequestAt(at)) {
    request->SetCombineOperator(op);
    // Undoes the formula of PrecedenceOf and replaces the level that RaiseTreeItem has just
    // incremented: precedence 3 with intersection, or 2 with another operator, gives level 1.
    int level = op == kQNCombineIntersection ? (precedence_ - 1) / 2 : precedence_ / 2;
    request->SetLevel(static_cast<int16_t>(level));
  }
}

// Deletes everything below this node, including the requests behind it, but keeps the node itself.
void _QNReqTreeItem::Collapse() {
  if (!query_) return;
  const QNNodeIdList children = children_;
  for (QNNodeId childId : children) {
    _QNReqTreeItem* child = query_->TreeItemAt(childId);
    if (!child) continue;
    bool isOperator = child->request_ == nullptr;
    // Goes down before detaching, while the child and its descendants can still be found through
    // the query.
    if (isOperator) child->Collapse();
    std::unique_ptr<_QNReqTreeItem> detached = query_->DetachTreeItem(childId);
    // A request can be reached from its operator node or its leaf. Whichever comes first removes
    // it, and the later lookup finds nothing.
    query_->DeleteRequestOfNode(childId, isOperator);
  }
  children_.clear();
}

// ---- the tree in the query

_QNReqTreeItem* _QNQuery::TreeItemAt(QNNodeId id) const {
  auto it = treeItems_.find(id);
  return it == treeItems_.end() ? nullptr : it->second.get();
}

QNReqTreeItem* _QNQuery::GetTreeItem(QNNodeId id) const { return TreeItemAt(id); }

void _QNQuery::ClearTree() {
  treeItems_.clear();
  treeIds_.clear();
}

// Hands ownership to the caller and leaves parent and child links untouched; the caller has to
// repair those. Returns null for an unknown id.
std::unique_ptr<_QNReqTreeItem> _QNQuery::DetachTreeItem(QNNodeId id) {
  std::unique_ptr<_QNReqTreeItem> node;
  if (auto found = treeItems_.find(id); found != treeItems_.end()) {
    node = std::move(found->second);
    treeItems_.erase(found);
  }
  auto it = std::find(treeIds_.begin(), treeIds_.end(), id);
  if (it != treeIds_.end()) treeIds_.erase(it);
  return node;
}

void _QNQuery::DeleteRequestOfNode(QNNodeId id, bool operatorNode) {
  int at = FindRequestByNodeId(id, operatorNode ? 1 : 0);
  if (at >= 0) RemoveRequestAt(at);
}

// Builds the tree anew from the requests and renumbers the nodes, so ids kept from an earlier tree
// may now name other nodes.
int _QNQuery::InitRequestTree() {
  ClearTree();
  for (int i = 0; i < requests_.Count(); ++i) {
    _QNRequest* request = requests_.At(i);
    // Request i gets id 2i+1 for its operator and 2i+2 for its leaf, so the third request has 5
    // and 6. The operator goes first in treeIds_, placing it between its own operand and the
    // previous one, as the linker needs.
    auto a = static_cast<QNNodeId>(2 * i + 1);
    // Nodes are built as if the query had requests: the first node is made
    // the root explicitly.
    auto op = std::make_unique<_QNReqTreeItem>(nullptr, *request, 1);
    op->SetId(a);
    if (i == 0) {
      op->SetPrecedence(-1);
      op->SetOperatorRaw(kQNCombineFirst);
    }
    op->SetQuery(this);
    request->SetOperatorNodeId(a);
    treeItems_[a] = std::move(op);
    treeIds_.push_back(a);
    auto leaf = std::make_unique<_QNReqTreeItem>(nullptr, *request, 0);
    leaf->SetId(static_cast<QNNodeId>(a + 1));
    leaf->SetQuery(this);
    request->SetLeafNodeId(static_cast<QNNodeId>(a + 1));
    treeItems_[static_cast<QNNodeId>(a + 1)] = std::move(leaf);
    treeIds_.push_back(static_cast<QNNodeId>(a + 1));
  }
  // The next free id after the nodes: three requests make six nodes, and the counter becomes 7.
  idCounter_ = static_cast<int16_t>(treeIds_.size() + 1);
  // Linking waits until every node exists, because the links are resolved by id through the query.
  QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).LinkAll();
  treeStale_ = false;
  return 1;
}

// Returns the first child of the root operator, not that operator itself, and null when there are
// no requests.
QNReqTreeItem* _QNQuery::GetRootRequest() {
  // Rebuilt whenever the requests changed since the tree was built, not only
  // when there are more of them.
  if (treeStale_ || static_cast<size_t>(requests_.Count()) * 2 != treeIds_.size()) InitRequestTree();
  for (const auto& [id, node] : treeItems_)
    if (node->GetOperator() == kQNCombineFirst) return node->GetChild(0);
  return nullptr;
}

// Removes a node with its subtree and requests, and dissolves a parent operator that would be left
// with a single operand.
void _QNQuery::RemoveTreeItem(QNNodeId id) {
  _QNReqTreeItem* node = TreeItemAt(id);
  if (!node) return;
  node->Collapse();
  _QNReqTreeItem* parent = TreeItemAt(node->GetParentId());
  _QNReqTreeItem* grand = parent ? TreeItemAt(parent->GetParentId()) : nullptr;
  // Nothing would remain beside a node directly under the root, so removing it empties the whole
  // query.
  if (!parent || parent->GetOperator() == kQNCombineFirst || !grand) {
    ClearTree();
    requests_.Clear();
    requestIds_.Clear();
    return;
  }
  int noted = -1;
  // Fewer than three children means at most one sibling survives. It moves up to the grandparent,
  // and the request owning the dissolved operator is noted for the merge.
  if (parent->GetChildCount() < 3) {
    for (QNNodeId childId : QNNodeIdList(parent->ChildIds())) {
      if (childId == id) continue;
      if (_QNReqTreeItem* child = TreeItemAt(childId)) child->SetParentId(grand->GetId());
      grand->AddChildId(childId);
    }
    grand->RemoveChildId(parent->GetId());
    QNNodeId parentId = parent->GetId();
    std::unique_ptr<_QNReqTreeItem> detachedParent = DetachTreeItem(parentId);
    noted = FindRequestByNodeId(parentId, 1);
  }
  std::unique_ptr<_QNReqTreeItem> detached = DetachTreeItem(id);
  int own = FindRequestByNodeId(id, detached->GetRequest() ? 0 : 1);
  detached.reset();
  // The request owning the dissolved operator may be the survivor and then inherits the removed
  // one's link. In R1 union R2 intersect R3, removing R2 dissolves R3's intersection; R3 takes
  // over the union, leaving R1 union R3.
  if (own >= 0) MergeRequestLink(noted, own);
}

void _QNQuery::MergeRequestLink(int destination, int source) {
  // Here the removed request also owned the dissolved operator, so its link goes with it and there
  // is nothing to pass on.
  if (destination == source) {
    RemoveRequestAt(source);
    return;
  }
  _QNRequest* from = requests_.At(source);
  _QNRequest* to = requests_.At(destination);
  if (from && to) {
    to->SetCombineOperator(from->GetCombineOperator());
    to->SetLevel(from->GetLevel());
  }
  RemoveRequestAt(source);
}

int _QNQuery::FindRequestByNodeId(QNNodeId id, int operatorNode) const {
  for (int i = 0; i < requests_.Count(); ++i) {
    const _QNRequest* request = requests_.At(i);
    if ((operatorNode ? request->GetOperatorNodeId() : request->GetLeafNodeId()) == id) return i;
  }
  return -1;
}

int _QNQuery::FindTreeItemPosition(QNNodeId id) const {
  auto it = std::find(treeIds_.begin(), treeIds_.end(), id);
  return it == treeIds_.end() ? -1 : static_cast<int>(it - treeIds_.begin());
}

void _QNQuery::LinkTreeItem(int position) { QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).LinkParent(position); }

void _QNQuery::RelinkTreeNeighbours(int position) {
  QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).LinkChildren(position);
}

// Raises an operator by one bracket level, which is 2 in precedence and 1 in the request's level.
void _QNQuery::RaiseTreeItem(QNNodeId id) {
  _QNReqTreeItem* node = TreeItemAt(id);
  if (!node) return;
  node->SetPrecedence(static_cast<int16_t>(node->GetPrecedence() + 2));
  if (_QNRequest* request = requests_.At(FindRequestByNodeId(id, 1)))
    request->SetLevel(static_cast<int16_t>(request->GetLevel() + 1));
  for (QNNodeId childId : QNNodeIdList(node->ChildIds())) {
    _QNReqTreeItem* child = TreeItemAt(childId);
    // Keeps operator children binding at least as tightly as their parent. When a node goes from 1
    // to 3, a child at 2 is raised to 4 and a child at 3 stays.
    if (child && !child->GetRequest() && child->GetPrecedence() < node->GetPrecedence()) RaiseTreeItem(childId);
  }
}

QNReqTreeItem* _QNQuery::FindPreviousTreeItem(int position, int precedence) const {
  return QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).FindPrevious(position, precedence);
}

QNReqTreeItem* _QNQuery::FindNextTreeItem(int position, int precedence) const {
  return QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).FindNext(position, precedence);
}

QNReqTreeItem* _QNQuery::FindLeftTreeParent(int position, int precedence) const {
  return QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).FindLeft(position, precedence);
}

QNReqTreeItem* _QNQuery::FindRightTreeParent(int position, int precedence) const {
  return QNPrecedenceLinker<TreeLayout>(TreeLayout{*this}).FindRight(position, precedence);
}
