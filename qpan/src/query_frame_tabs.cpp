// The query panel frame's tabs: one per request and nested sub-request of
// the working query, in the controller's tab order. Clicks select a
// request, double-clicks and the tab menu change a combined request's
// operator, and the frame adds and removes tabs as requests come and go.
#include <algorithm>
#include <functional>

#include "qpan/query_frame.h"
#include "qpan/query_frame_texts.h"
#include "qpan/query_panel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "utilkit/restext.h"
#include "viewkit/popup_menu.h"
#include "viewkit/tab_control.h"
#include "viewkit/ui.h"

namespace {

// Combine operators of a request.
constexpr int32_t kOperatorUnion = 1;
constexpr int32_t kOperatorMinus = 2;
constexpr int32_t kOperatorIntersection = 3;
// The operator of the first request, which combines with nothing.
constexpr int32_t kOperatorFirst = 6;

constexpr const char kConfirmAbortTitle[] = "Confirm Abort";

// A null request or one with no result part counts as having no result objects, so callers that
// need the difference test for null first.
bool HasResultObjects(_QNRequest* request) {
  QNReqResultPart* results = request ? request->GetResultPart() : nullptr;
  return results != nullptr && results->GetObjectCount() > 0;
}

}  // namespace

// Turns a combine operator into the tab's picture. The first request's operator 6 has no case of
// its own and falls to the default, so that tab wears the same picture as a sub-request.
int CQPFrameWnd::CombineImage(int32_t combineOperator) {
  switch (combineOperator) {
    case kOperatorUnion:
      return kImageUnion;
    case kOperatorMinus:
      return kImageMinus;
    case kOperatorIntersection:
      return kImageIntersection;
    default:
      return kImageSubRequest;
  }
}

// Joins the word for the kind of request, a space and the path the controller works out from the
// tab order, so the label depends on where the request stands when this is called.
QNString CQPFrameWnd::TabLabel(const _QNRequest& request) const {
  const int32_t text = request.IsSubRequest() ? kQNTextTabSubRequest : kQNTextTabRequest;
  return QNResourceString(text) + " " + controller_.GetTabLabelPath(&request);
}

// The bar shows from two tabs up. The count comes from the control and not from the controller, so
// call this after the tabs have been inserted or deleted.
void CQPFrameWnd::UpdateTabBar() {
  if (QNTabControl* tabs = TabControl()) ShowTabBar(tabs->Count() >= 2);
}

int CQPFrameWnd::CurrentTab() const { return controller_.GetCurrentTab(); }

void CQPFrameWnd::SelectFrameTab(int tab) {
  if (QNTabControl* tabs = TabControl()) (void)tabs->SetCurSel(tab);
}

// Rebuilds the control from the controller's tab order, so that a tab index means the same request
// in both. With no tab inserted it returns early and leaves the bar, the selection and the tab
// data alone.
void CQPFrameWnd::FillTabs() {
  QNTabControl* tabs = TabControl();
  if (tabs == nullptr) return;
  tabs->DeleteAllItems();
  const int count = controller_.GetTabCount();
  for (int tab = 0; tab < count; ++tab) {
    _QNRequest* request = controller_.GetRequestOfTab(tab);
    if (request == nullptr) break;
    const int image = request->IsSubRequest() ? kImageSubRequest : CombineImage(request->GetCombineOperator());
    (void)tabs->InsertItem(-1, TabLabel(*request).view(), image);
  }
  if (tabs->Count() == 0) return;
  UpdateTabBar();
  SelectFrameTab(0);
  controller_.RefreshTabData();
}

void CQPFrameWnd::RemoveTabs(const std::vector<int>& removed) {
  QNTabControl* tabs = TabControl();
  if (tabs == nullptr) return;
  std::vector<int> order = removed;
  // From the last to the first, so each index still names its tab.
  std::sort(order.begin(), order.end(), std::greater<>());
  // Deleting the same index twice would also take the tab that slid into its place. Removing {1,
  // 3, 1} sorts to 3, 1, 1 and becomes 3, 1; unique drops only neighbouring duplicates, so the
  // sort has to come first.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (const int tab : order) (void)tabs->DeleteItem(tab);
}

void CQPFrameWnd::OnTabEvent(int code, int tab) {
  switch (code) {
    case kQNTabClick:
      OnTabClick(tab);
      break;
    case kQNTabDoubleClick:
      OnTabDoubleClick(tab);
      break;
    case kQNTabMenu:
      OnTabMenu(tab);
      break;
    case kQNTabChanging:
      // The verdict is kept together with the tab it was given for, so that OnTabClick can reuse
      // it without asking the user again: 1 lets the user leave, -1 refuses, 0 means not asked.
      pendingLeaveTab_ = CurrentTab();
      pendingLeave_ = OnTabChanging() ? 1 : -1;
      break;
    default:
      break;
  }
}

bool CQPFrameWnd::OnTabChanging() {
  const int leaving = CurrentTab();
  _QNRequest* request = controller_.GetRequestOfTab(leaving);
  // A request with result objects may be left freely, and so may a tab that has no request. The
  // messages below concern empty requests only.
  if (request == nullptr || HasResultObjects(request)) return true;
  if (request->IsSubRequest()) {
    // A warning only: the user may leave the sub-request whatever the answer.
    (void)QNUI::Ask(QNResourceString(kQNTextConfirmAbort).view(), kConfirmAbortTitle, QNButtonsYesNo());
    return true;
  }
  (void)QNUI::Message(QNResourceString(kQNTextLeaveEmptyRequest).view());
  SelectFrameTab(leaving);
  return false;
}

void CQPFrameWnd::OnTabClick(int tab) {
  const int current = CurrentTab();
  // A verdict counts only while the tab it was given for is still current; otherwise it reads as 0
  // and the check runs below. If tab 0 refused and the click is on tab 2, current is still 0,
  // checked is -1 and tab 0 is selected again.
  const int checked = pendingLeaveTab_ == current ? pendingLeave_ : 0;
  // Cleared before the early returns, so a verdict serves one click and cannot leak into a later
  // one.
  pendingLeave_ = 0;
  pendingLeaveTab_ = -1;
  QNTabControl* tabs = TabControl();
  if (tabs == nullptr || tab < 0 || tab >= tabs->Count()) return;
  if (tab == current) return;
  // A click without the changing notice before it is checked here; one the
  // notice refused keeps the tab it was on.
  if (checked < 0 || (checked == 0 && !OnTabChanging())) {
    SelectFrameTab(current);
    return;
  }
  // Editing ends and the editor returns to objects mode while the old request is still current;
  // the switch to the new request follows.
  controller_.EndEdit();
  (void)controller_.SetEditorMode(kQNEditorModeObjects, 0);
  if (controller_.SelectRequest(tab) == 0) return;
  (void)controller_.RefreshResultPane(tab);
  (void)controller_.RefreshConditionPane(tab);
}

bool CQPFrameWnd::SetTabOperator(int tab, int32_t combineOperator) {
  QNTabControl* tabs = TabControl();
  _QNRequest* request = controller_.GetRequestOfTab(tab);
  if (tabs == nullptr || request == nullptr || request->IsSubRequest() || tab == 0) return false;
  // The picture changes first: if the control refuses it, the request keeps its operator and the
  // two still agree.
  if (!tabs->SetItemImage(tab, CombineImage(combineOperator))) return false;
  request->SetCombineOperator(combineOperator);
  // SQL the user kept was written for the old combination.
  controller_.ClearKeepSQL();
  return true;
}

// Steps a combined request through union, intersection, minus and back to union, that is 1, 3, 2,
// 1. Any other operator starts again at union.
void CQPFrameWnd::OnTabDoubleClick(int tab) {
  _QNRequest* request = controller_.GetRequestOfTab(tab);
  if (tab <= 0 || request == nullptr || request->IsSubRequest()) return;
  int32_t next = kOperatorUnion;
  switch (request->GetCombineOperator()) {
    case kOperatorUnion:
      next = kOperatorIntersection;
      break;
    case kOperatorIntersection:
      next = kOperatorMinus;
      break;
    default:
      next = kOperatorUnion;
      break;
  }
  (void)SetTabOperator(tab, next);
}

void CQPFrameWnd::OnTabMenu(int tab) {
  _QNRequest* request = controller_.GetRequestOfTab(tab);
  if (request == nullptr) return;
  const bool subRequest = request->IsSubRequest();
  const bool operators = !subRequest && tab != 0;
  const int32_t op = request->GetCombineOperator();
  const _QNQuery* query = controller_.GetWorkingQuery();
  // Counts requests, not tabs: a lone request with a sub-request has two tabs, yet its delete
  // entry stays disabled.
  const bool deletable = !subRequest && query != nullptr && query->GetRequestCount() > 1;
  QNPopupMenu menu;
  menu.title = TabLabel(*request);
  menu.Add(kMenuUnion, QNResourceString(kQNTextTabUnion).view(), operators, !subRequest && op == kOperatorUnion)
      .Add(kMenuIntersection, QNResourceString(kQNTextTabIntersection).view(), operators,
           !subRequest && op == kOperatorIntersection)
      .Add(kMenuMinus, QNResourceString(kQNTextTabMinus).view(), operators, !subRequest && op == kOperatorMinus)
      .AddSeparator()
      .Add(kMenuDelete, QNResourceString(kQNTextTabDelete).view(), deletable);
  switch (QNUI::PopupMenu(menu)) {
    case kMenuUnion:
      (void)SetTabOperator(tab, kOperatorUnion);
      break;
    case kMenuIntersection:
      (void)SetTabOperator(tab, kOperatorIntersection);
      break;
    case kMenuMinus:
      (void)SetTabOperator(tab, kOperatorMinus);
      break;
    case kMenuDelete:
      (void)DeleteRequest(tab);
      break;
    default:
      break;
  }
}

bool CQPFrameWnd::NewRequest() {
  QNTabControl* tabs = TabControl();
  const int current = CurrentTab();
  _QNRequest* request = controller_.GetRequestOfTab(current);
  if (tabs == nullptr || request == nullptr) return false;
  if (request->IsSubRequest()) {
    (void)QNUI::Message(QNResourceString(kQNTextNewFromSubRequest).view());
    return false;
  }
  if (!HasResultObjects(request)) {
    (void)QNUI::Message(QNResourceString(kQNTextRequestWithoutResults).view());
    return false;
  }
  const int count = controller_.GetTabCount();
  // A ninth tab is refused without a word: the command is there, the room is not.
  if (count < 0 || count >= kQNMaxRequestTabs) return false;
  // The new tab goes behind the current request and its nested tabs. With current 1 and two nested
  // tabs, after is 4: a count of 4 means adding at the end, a count of 6 means inserting in
  // between.
  const int after = current + controller_.GetNestedTabCount(current) + 1;
  _QNRequest* added = nullptr;
  if (after >= count)
    added = controller_.AddCombinedRequest();
  else
    added = controller_.InsertCombinedRequest(current, controller_.GetNestedTabCount(current));
  if (added == nullptr) return false;
  const int tab = std::min(after, tabs->Count());
  (void)tabs->InsertItem(tab, TabLabel(*added).view(), kImageUnion);
  controller_.RefreshTabData();
  SelectFrameTab(tab);
  UpdateTabBar();
  return true;
}

// Answers the new tab's index, or -1 when nothing was added. Unlike NewRequest it accepts a
// sub-request as the current tab, so sub-requests can nest.
int CQPFrameWnd::OpenSubQueryTab(QNNodeId elementId) {
  QNTabControl* tabs = TabControl();
  const int count = controller_.GetTabCount();
  if (tabs == nullptr || count <= 0 || count >= kQNMaxRequestTabs) return -1;
  const int current = CurrentTab();
  _QNRequest* request = controller_.GetRequestOfTab(current);
  if (request == nullptr) return -1;
  if (!HasResultObjects(request)) {
    (void)QNUI::Message(QNResourceString(kQNTextRequestWithoutResults).view());
    return -1;
  }
  // Worked out before the request is added, while the nested count still leaves it out; used only
  // if the controller cannot name the new request's tab.
  const int tab = current + controller_.GetNestedTabCount(current) + 1;
  _QNRequest* added = controller_.AddSubQueryRequest(current, elementId);
  if (added == nullptr) return -1;
  // The new sub-request is its parent's last: its tab follows the parent's group.
  const int at = controller_.GetTabOfRequest(added);
  const int position = at >= 0 ? at : tab;
  (void)tabs->InsertItem(position, TabLabel(*added).view(), kImageSubRequest);
  controller_.RefreshTabData();
  (void)controller_.SelectRequest(position);
  SelectFrameTab(position);
  UpdateTabBar();
  return position;
}

bool CQPFrameWnd::DeleteRequest(int tab) {
  QNTabControl* tabs = TabControl();
  _QNRequest* request = controller_.GetRequestOfTab(tab);
  if (tabs == nullptr || request == nullptr || tabs->Count() < 2) return false;
  if (request->IsSubRequest()) {
    (void)QNUI::Message(QNResourceString(kQNTextDeleteSubRequest).view());
    return false;
  }
  std::vector<int> removed;
  if (controller_.DeleteRequestTab(tab, removed, true) == 0) return false;
  RemoveTabs(removed);
  // When tab 0 is among those removed, another request has moved to the front. With {0, 1}
  // removed, the old tab 2 is now tab 0 and must lose its operator and picture.
  if (tabs->Count() > 0 && std::find(removed.begin(), removed.end(), 0) != removed.end()) {
    // The new first request combines with nothing.
    if (_QNRequest* first = controller_.GetRequestOfTab(0)) first->SetCombineOperator(kOperatorFirst);
    (void)tabs->SetItemImage(0, kImageSubRequest);
  }
  controller_.RefreshTabData();
  // A negative current tab is raised to 0, so a valid index is selected after the deletion.
  SelectFrameTab(std::max(CurrentTab(), 0));
  UpdateTabBar();
  return true;
}
