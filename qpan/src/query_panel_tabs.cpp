// QNQueryPanel: the tab list (every request and nested sub-request of the
// working query, depth first), the current request, the walk over the saved
// condition tree, the conditions pane's metrics, and the tab operations:
// combined requests added or inserted, sub-query requests opened, a request
// deleted with its nested sub-requests (the one path every deletion of a
// request takes, so that the tab list always follows the query).
#include <algorithm>
#include <functional>
#include <string>

#include "qpan/condition_pane.h"
#include "qpan/condition_pane_texts.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "utilkit/restext.h"
#include "viewkit/tab_control.h"

namespace {

// The conditions pane's metrics, from its font and its connector words.
constexpr int kConnectorPadding = 6;
constexpr int kIndentConnectors = 20;

// Sub-requests nest at most this deep in the tab walks (a stream may hold
// deeper ones; the walks are recursive).
constexpr int kMaxTabDepth = kQNMaxSubRequestDepth;

// Calls `visit` for the request and its nested sub-requests, depth first;
// false when the nesting is deeper than the walks take.
bool WalkRequest(_QNRequest* request, int depth, const std::function<void(_QNRequest*)>& visit) {
  if (depth > kMaxTabDepth) return false;
  visit(request);
  for (int i = 0; i < request->GetSubRequestCount(); ++i) {
    _QNRequest* sub = request->SubRequestAt(i);
    if (sub == nullptr || !WalkRequest(sub, depth + 1, visit)) return false;
  }
  return true;
}

// The elements from `element` up to (not counting) `root`: its depth under
// the root; -1 when the root is not above it.
int DepthUnder(const QNReqConditionElement* element, const QNReqConditionElement* root) {
  int depth = 0;
  for (const QNReqConditionElement* at = element; at != nullptr; at = at->GetParent()) {
    if (at == root) return depth;
    if (++depth > kQNMaxConditionDepth) break;
  }
  return -1;
}

// By id: a child's id is at hand, looking the child up is not.
int ChildIndex(const QNReqConditionElement* parent, const QNReqConditionElement* child) {
  const QNNodeId id = child->GetId();
  for (int i = 0; i < parent->GetChildCount(); ++i)
    if (parent->GetChildId(i) == id) return i;
  return -1;
}

// The child positions on the path from `root` down to `element`; false when
// the element is not under the root.
bool PathPositions(const QNReqConditionElement* root, const QNReqConditionElement* element,
                   std::vector<int>& positions) {
  positions.clear();
  for (const QNReqConditionElement* at = element; at != root; at = at->GetParent()) {
    const QNReqConditionElement* parent = at ? at->GetParent() : nullptr;
    if (parent == nullptr || static_cast<int>(positions.size()) >= kQNMaxConditionDepth) return false;
    const int index = ChildIndex(parent, at);
    if (index < 0) return false;
    positions.push_back(index);
  }
  std::reverse(positions.begin(), positions.end());
  return true;
}

}  // namespace

// ---- the tab list -------------------------------------------------------------

int QNQueryPanel::GetTabCount() const {
  if (query_ == nullptr) return -1;
  int count = 0;
  for (int i = 0; i < query_->GetRequestCount(); ++i) {
    _QNRequest* request = query_->RequestAt(i);
    if (request == nullptr) return -1;
    if (!WalkRequest(request, 0, [&count](_QNRequest*) { ++count; })) return -1;
  }
  return count;
}

void QNQueryPanel::RebuildTabList() {
  tabList_.clear();
  if (query_ == nullptr) return;
  for (int i = 0; i < query_->GetRequestCount(); ++i) {
    _QNRequest* request = query_->RequestAt(i);
    if (request == nullptr) continue;
    (void)WalkRequest(request, 0, [this](_QNRequest* r) { tabList_.push_back(r); });
  }
}

_QNRequest* QNQueryPanel::GetRequestOfTab(int tab) {
  if (static_cast<int>(tabList_.size()) != GetTabCount()) RebuildTabList();
  if (tab < 0 || tab >= static_cast<int>(tabList_.size())) return nullptr;
  return tabList_[static_cast<size_t>(tab)];
}

int QNQueryPanel::GetTabOfRequest(const _QNRequest* request) const {
  if (request == nullptr) return -1;
  const auto at = std::find(tabList_.begin(), tabList_.end(), request);
  return at == tabList_.end() ? -1 : static_cast<int>(at - tabList_.begin());
}

int QNQueryPanel::GetCurrentTab() const { return GetTabOfRequest(currentRequest_); }

int QNQueryPanel::GetNestedTabCount(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(tabList_.size())) return 0;
  int count = -1;  // the request itself is no nested tab
  (void)WalkRequest(tabList_[static_cast<size_t>(tab)], 0, [&count](_QNRequest*) { ++count; });
  return std::max(count, 0);
}

bool QNQueryPanel::IsSubRequestTab(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(tabList_.size())) return false;
  return tabList_[static_cast<size_t>(tab)]->IsSubRequest();
}

_QNRequest* QNQueryPanel::GetParentRequest(const _QNRequest* request) const {
  return request ? static_cast<_QNRequest*>(request->GetParentRequest()) : nullptr;
}

int QNQueryPanel::SelectRequest(int tab) {
  _QNRequest* request = GetRequestOfTab(tab);
  if (request == nullptr) return 0;
  if (request == currentRequest_) return 1;
  TakeRequest(request);
  return 1;
}

void QNQueryPanel::SelectTab(int tab) {
  CQPFrameWnd* frame = GetFrame();
  QNTabControl* tabs = frame ? frame->TabControl() : nullptr;
  if (tabs) (void)tabs->SetCurSel(std::max(tab, 0));
}

void QNQueryPanel::RefreshTabData() {
  CQPFrameWnd* frame = GetFrame();
  QNTabControl* tabs = frame ? frame->TabControl() : nullptr;
  if (tabs == nullptr) return;
  RebuildTabList();
  const int count = std::min(tabs->Count(), static_cast<int>(tabList_.size()));
  for (int i = 0; i < count; ++i)
    (void)tabs->SetItemData(i, reinterpret_cast<std::intptr_t>(tabList_[static_cast<size_t>(i)]));
}

QNString QNQueryPanel::GetTabLabelPath(const _QNRequest* request) const {
  return request ? request->LabelPath() : QNString();
}

// ---- the walk over the saved condition tree -----------------------------------

QNReqConditionElement* QNQueryPanel::FirstLeaf(QNReqConditionElement* root) {
  cursor_ = QNConditionTreeCursor{};
  if (root == nullptr) return nullptr;
  cursor_.root = root;
  QNReqConditionElement* at = root;
  while (at->GetChildCount() > 0 && cursor_.depth < kQNMaxConditionDepth) {
    QNReqConditionElement* child = at->GetChild(0);
    if (child == nullptr) break;
    cursor_.remainingChildren = at->GetChildCount() - 1;
    at = child;
    ++cursor_.depth;
    cursor_.positions.push_back(0);
  }
  cursor_.current = at;
  if (at->GetChildCount() == 0 && at != root) cursor_.leafCount = 1;
  return at;
}

QNReqConditionElement* QNQueryPanel::NextLeaf() {
  QNReqConditionElement* at = cursor_.current;
  if (at == nullptr || at == cursor_.root) {
    cursor_.current = nullptr;
    return nullptr;
  }
  QNReqConditionElement* parent = at->GetParent();
  std::vector<int>& positions = cursor_.positions;
  // The kept position holds while nobody edited the tree since the last
  // step; otherwise the path is found again.
  const bool kept = parent != nullptr && !positions.empty() && parent->GetChildId(positions.back()) == at->GetId();
  if (parent == nullptr || (!kept && !PathPositions(cursor_.root, at, positions)) || positions.empty()) {
    // An element its parent does not list: the tree is not walkable.
    cursor_.current = nullptr;
    return nullptr;
  }
  const int index = positions.back();
  if (index + 1 >= parent->GetChildCount()) {
    // The last child done: the operator node is reached after it.
    positions.pop_back();
    cursor_.current = parent;
    cursor_.depth = std::max(cursor_.depth - 1, 0);
    cursor_.remainingChildren = 0;
    return parent;
  }
  at = parent->GetChild(index + 1);
  if (at == nullptr) {
    cursor_.current = nullptr;
    return nullptr;
  }
  positions.back() = index + 1;
  cursor_.remainingChildren = parent->GetChildCount() - index - 2;
  int guard = 0;
  while (at->GetChildCount() > 0 && at->GetChild(0) != nullptr && ++guard <= kQNMaxConditionDepth) {
    cursor_.remainingChildren = at->GetChildCount() - 1;
    at = at->GetChild(0);
    positions.push_back(0);
  }
  cursor_.depth = std::max(DepthUnder(at, cursor_.root), 0);
  cursor_.current = at;
  if (at->GetChildCount() == 0) ++cursor_.leafCount;
  return at;
}

int QNQueryPanel::GetCursorDepth() const {
  const QNReqConditionElement* at = cursor_.current;
  if (at == nullptr || at == cursor_.root) return 0;
  if (at->GetKind() == kQNNodeOperator) return std::max(DepthUnder(at, cursor_.root), 0);
  const QNReqConditionElement* parent = at->GetParent();
  if (parent == nullptr) return 0;
  const int parentDepth = std::max(DepthUnder(parent, cursor_.root), 0);
  return parentDepth + (parent->GetChildCount() >= 2 ? 1 : 0);
}

// ---- the conditions pane's metrics --------------------------------------------

int QNQueryPanel::MeasureLayoutMetrics() {
  if (metrics_.computed) return 1;
  QNConditionPane* pane = GetConditionPane();
  if (pane == nullptr) return 0;
  std::unique_ptr<QNPainter> painter = pane->BeginMeasure();
  if (!painter) return 0;
  painter->SelectFont(pane->Font());
  const QNFontMeasure measure = painter->MeasureFont();
  const int andWidth = painter->TextExtent(QNResourceString(kQNTextConnectorAnd).view()).width;
  const int orWidth = painter->TextExtent(QNResourceString(kQNTextConnectorOr).view()).width;
  metrics_.connectorWidth = std::max(andWidth, orWidth) + kConnectorPadding;
  metrics_.rowHeight = measure.RowHeight();
  metrics_.indent = kIndentConnectors * metrics_.connectorWidth;
  metrics_.secondRowHeight = metrics_.rowHeight;
  metrics_.computed = true;
  return 1;
}

// ---- tab operations -----------------------------------------------------------

void QNQueryPanel::ShowCurrentRequest() {
  const int tab = GetCurrentTab();
  if (tab < 0) return;
  EndEdit();
  (void)RefreshResultPane(tab);
  (void)RefreshConditionPane(tab);
}

bool QNQueryPanel::HasRoomForTab() const {
  const int count = GetTabCount();
  return count >= 0 && count < kQNMaxRequestTabs;
}

int QNQueryPanel::CopyResultObjects(int fromTab, int toTab) {
  if (fromTab == toTab) return 1;
  _QNRequest* from = GetRequestOfTab(fromTab);
  _QNRequest* to = GetRequestOfTab(toTab);
  if (from == nullptr || to == nullptr) return 0;
  _QNReqResultPart* source = from->ResultPart();
  _QNReqResultPart* target = to->ResultPart();
  for (int i = 0; i < source->GetObjectCount(); ++i) {
    const _QNReqObject* object = source->ObjectAt(i);
    if (object == nullptr) continue;
    auto* copy = static_cast<_QNReqObject*>(target->AddObject(object->GetObjectId(), 0));
    if (copy != nullptr && object->IsVisible() == 0) copy->SetVisible(0);
  }
  return 1;
}

_QNRequest* QNQueryPanel::AddCombinedRequest() {
  if (query_ == nullptr || !HasRoomForTab()) return nullptr;
  auto* request = static_cast<_QNRequest*>(query_->AddRequest());
  if (request == nullptr) return nullptr;
  ClearKeepSQL();
  request->SetCombineOperator(kQNCombineUnion);
  RebuildTabList();
  const int tab = GetTabOfRequest(request);
  if (!SelectRequest(tab)) return nullptr;
  (void)CopyResultObjects(0, tab);
  ShowCurrentRequest();
  return currentRequest_;
}

_QNRequest* QNQueryPanel::InsertCombinedRequest(int tab, int /*nestedCount*/) {
  if (query_ == nullptr || !HasRoomForTab()) return nullptr;
  _QNRequest* after = GetRequestOfTab(tab);
  if (after == nullptr || after->IsSubRequest()) return nullptr;
  int position = -1;
  for (int i = 0; i < query_->GetRequestCount(); ++i)
    if (query_->RequestAt(i) == after) position = i;
  if (position < 0) return nullptr;
  auto* request = static_cast<_QNRequest*>(query_->InsertRequest(position + 1));
  if (request == nullptr) return nullptr;
  ClearKeepSQL();
  request->SetCombineOperator(kQNCombineUnion);
  RebuildTabList();
  // The new request's tab follows tab t's group of nested tabs (t + n + 1).
  const int newTab = GetTabOfRequest(request);
  if (!SelectRequest(newTab)) return nullptr;
  (void)CopyResultObjects(0, newTab);
  ShowCurrentRequest();
  return currentRequest_;
}

_QNRequest* QNQueryPanel::AddSubQueryRequest(int tab, QNNodeId elementId) {
  if (query_ == nullptr || !HasRoomForTab()) return nullptr;
  _QNRequest* parent = GetRequestOfTab(tab);
  if (parent == nullptr) return nullptr;
  // A sub-request holds one nested sub-request at most; and one element
  // keys one sub-request.
  if (parent->IsSubRequest() && parent->GetSubRequestCount() > 0) return nullptr;
  if (parent->FindSubRequest(elementId) != nullptr) return nullptr;
  auto* sub = static_cast<_QNRequest*>(parent->AddSubRequest(elementId));
  if (sub == nullptr) return nullptr;
  RebuildTabList();
  if (QNConditionPaneItem* item = currentItem_) {
    _QNReqCondition* condition = item->GetCondition();
    if (condition != nullptr && condition->GetElementId() == elementId && condition->GetOperandCount() > 0) {
      QNStringList value;
      value.Append(GetTabLabelPath(sub));
      (void)condition->SetOperandValues(value, 0);
    }
  }
  if (!SelectRequest(GetTabOfRequest(sub))) return nullptr;
  ShowCurrentRequest();
  return currentRequest_;
}

int QNQueryPanel::DeleteRequestTab(int tab, std::vector<int>& removed, bool reselect) {
  removed.clear();
  _QNRequest* request = GetRequestOfTab(tab);
  if (request == nullptr || query_ == nullptr) return 0;
  auto* parent = static_cast<_QNRequest*>(request->GetParentRequest());
  int position = -1;
  if (parent != nullptr) {
    for (int i = 0; i < parent->GetSubRequestCount(); ++i)
      if (parent->SubRequestAt(i) == request) position = i;
  } else {
    for (int i = 0; i < query_->GetRequestCount(); ++i)
      if (query_->RequestAt(i) == request) position = i;
    // The query keeps one request at least: the panel always shows one.
    if (query_->GetRequestCount() < 2) return 0;
  }
  if (position < 0) return 0;
  const int nested = GetNestedTabCount(tab);

  // The tab to select afterwards, counted before the deletion (every tab
  // before `tab` keeps its number).
  int previous = 0;
  if (nested > 0) {
    previous = nested == 1 && tab > 0 ? tab - 1 : tab;
  } else if (parent != nullptr) {
    previous = position > 0 ? GetTabOfRequest(parent->SubRequestAt(position - 1)) : GetTabOfRequest(parent);
  } else {
    previous = position > 0 ? GetTabOfRequest(query_->RequestAt(position - 1)) : 0;
  }

  // Whatever the deletion takes must not stay current.
  bool currentGoes = false;
  (void)WalkRequest(request, 0, [this, &currentGoes](_QNRequest* r) { currentGoes = currentGoes || r == currentRequest_; });
  if (currentGoes) {
    EndEdit();
    TakeRequest(nullptr);
  }

  ClearKeepSQL();
  if (parent != nullptr)
    (void)parent->DeleteSubRequest(position);
  else
    query_->DeleteRequest(position);
  for (int i = 0; i <= nested; ++i) removed.push_back(tab + i);
  RebuildTabList();

  if (reselect || currentGoes) {
    const int last = static_cast<int>(tabList_.size()) - 1;
    (void)SelectRequest(std::clamp(previous, 0, std::max(last, 0)));
    ShowCurrentRequest();
  }
  return 1;
}

int QNQueryPanel::RemoveOperandSubQuery(QNReqCondition* condition) {
  if (condition == nullptr) return 0;
  // By the key, not through the operand: the caller may already have given
  // the operand its new kind, which no longer names a sub-request.
  QNRequest* owner = condition->GetRequest();
  QNRequest* sub = owner ? owner->FindSubRequest(condition->GetElementId()) : nullptr;
  RebuildTabList();
  const int tab = GetTabOfRequest(static_cast<_QNRequest*>(sub));
  if (tab < 0) return 1;
  std::vector<int> removed;
  if (!DeleteRequestTab(tab, removed, false)) return 0;
  RemoveFrameTabs(removed);
  return 1;
}

int QNQueryPanel::DeleteOrphanSubRequests(const QNNodeIdList& removedElements) {
  if (currentRequest_ == nullptr) return 0;
  int deleted = 0;
  for (QNNodeId id : removedElements) {
    // The nested sub-request keyed by the element, and only one: an element
    // keys at most one.
    RebuildTabList();
    const int tab = GetTabOfRequest(static_cast<_QNRequest*>(currentRequest_->FindSubRequest(id)));
    if (tab < 0) continue;
    std::vector<int> removed;
    if (!DeleteRequestTab(tab, removed, false)) continue;
    RemoveFrameTabs(removed);
    ++deleted;
  }
  return deleted;
}

void QNQueryPanel::RemoveFrameTabs(const std::vector<int>& removed) {
  CQPFrameWnd* frame = GetFrame();
  if (frame == nullptr || frame->TabControl() == nullptr) return;
  frame->RemoveTabs(removed);
  // The frame's selection follows the current request, which the removal
  // of tabs after it (or of another group) may have moved.
  SelectTab(GetCurrentTab());
  frame->UpdateTabBar();
  RefreshTabData();
}
