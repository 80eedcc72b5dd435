// The query panel frame's commands and their enablers, the drill-depth box
// and the condition made from a result object's list of values.
#include <memory>

#include "pagekit/universeref.h"
#include "qpan/dataprovider.h"
#include "qpan/options_dialog.h"
#include "qpan/panel.h"
#include "qpan/panel_list_codes.h"
#include "qpan/query_frame.h"
#include "qpan/query_frame_texts.h"
#include "qpan/query_panel.h"
#include "qpan/query_panel_texts.h"
#include "qpan/query_panes.h"
#include "qpan/scope_dialog.h"
#include "qpan/sort_dialog.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe/universe_repository.h"
#include "utilkit/restext.h"
#include "held_list_of_values.h"
#include "universe_access.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

// The bus-client kind of a provider with every right, whose universe the
// panel may not refresh.
constexpr int32_t kKindFullPermissions = 3;
// Operators of a condition made from chosen values: EQUAL for one, IN_LIST
// for several.
constexpr int kOperatorIndexEqual = 0;
constexpr int kOperatorIndexInList = 8;
// Orders of SetSortOrder.
constexpr int kSortAscending = 1;
// Dialog answers.
constexpr int kDialogOK = 1;

QNCommandStatus Enabled(bool on, bool checked = false) { return QNCommandStatus{on, checked}; }

// What the sort dialog may offer: objects of the query's universe that may
// be sorted.
class SortPermission : public QNSortDialogPanel {
 public:
  // Keeps a reference, not a copy, so the query must outlive this object. OnSortDialog meets this
  // by making it on the stack beside the query it has just fetched.
  explicit SortPermission(const _QNQuery& query) : query_(query) {}
  // An object the dictionary does not find, or a query without a dictionary, counts as not
  // sortable.
  int CanSortObject(int32_t objectId) override {
    QNUniverseDictionary* dictionary = query_.GetDictionary();
    QNUniverseItem* object = dictionary ? dictionary->GetObject(objectId) : nullptr;
    return object != nullptr && object->CanBeSorted() != QNFalse ? 1 : 0;
  }

 private:
  const _QNQuery& query_;
};

}  // namespace

// ---- helpers -------------------------------------------------------------------

bool CQPFrameWnd::IsEditable() const { return controller_.CanEditQuery() != 0; }

// A panel without a provider is not refreshable, which disables both accept and run.
bool CQPFrameWnd::IsRefreshable() const {
  QNQpanDataProvider* provider = controller_.GetQpanProvider();
  if (provider == nullptr) return false;
  // A provider that leaves the answer unchanged (one without a resource yet)
  // counts as refreshable, as its refresh does.
  int32_t refreshable = 1;
  (void)provider->IsRefreshable(refreshable);
  return refreshable != 0;
}

// Returns 0 for "no object", which callers test for or pass on to ObjectOf. A selection in any
// pane other than the result pane also gives 0, so the commands built on this act on result
// objects alone.
int32_t CQPFrameWnd::SelectedResultObject() const {
  QNQueryPaneSet* panes = controller_.GetPaneSet();
  if (panes == nullptr) return 0;
  const QNPane* pane = panes->SelectedPane();
  const QNPanelItem* item = panes->SelectedItem();
  if (pane == nullptr || item == nullptr || pane->Id() != kQNResultPaneId) return 0;
  return item->Object();
}

namespace {

// Takes the 0 of SelectedResultObject and returns null without a lookup, so an enabler can chain
// the two calls and test only the final pointer.
QNUniverseItem* ObjectOf(const QNQueryPanel& controller, int32_t objectId) {
  if (objectId == 0) return nullptr;
  const _QNQuery* query = controller.GetWorkingQuery();
  QNUniverseDictionary* dictionary = query ? query->GetDictionary() : nullptr;
  return dictionary ? dictionary->GetObject(objectId) : nullptr;
}

bool HasResultObjects(_QNRequest* request) {
  QNReqResultPart* results = request ? request->GetResultPart() : nullptr;
  return results != nullptr && results->GetObjectCount() > 0;
}

}  // namespace

// ---- enablers ------------------------------------------------------------------

QNCommandStatus CQPFrameWnd::UpdateAccept() const {
  // Callback mode has no accept, but run stays available there: the other two conditions are the
  // same as in UpdateRun.
  return Enabled(mode_ != kQNPanelModeCallback && controller_.IsQueryComplete() != 0 && IsRefreshable());
}

QNCommandStatus CQPFrameWnd::UpdateRun() const {
  return Enabled(controller_.IsQueryComplete() != 0 && IsRefreshable());
}

QNCommandStatus CQPFrameWnd::UpdateEdit() const { return Enabled(IsEditable()); }

// The check mark follows the pane's actual state and not a stored flag, so it stays right however
// the pane was hidden.
QNCommandStatus CQPFrameWnd::UpdateShowTree() const { return Enabled(true, IsPaneShown(0)); }

QNCommandStatus CQPFrameWnd::UpdateShowHelpBar() const {
  return Enabled(true, IsBarShown(CQPHelpBar::kBarId));
}

QNCommandStatus CQPFrameWnd::UpdateWrapResults() const { return Enabled(true, controller_.GetWrap() == 1); }

QNCommandStatus CQPFrameWnd::UpdateListOfValues() const {
  if (!IsEditable() || controller_.CanUseListsOfValues() == 0) return Enabled(false);
  const int32_t objectId = SelectedResultObject();
  // The controller can bar one object from this command, and that object is turned away even if it
  // would pass the tests below.
  if (objectId == 0 || controller_.GetExcludedObject() == objectId) return Enabled(false);
  QNUniverseItem* object = ObjectOf(controller_, objectId);
  // The chosen values become a condition, so having a list is not enough: the object must also be
  // allowed in conditions and must not be a measure.
  return Enabled(object != nullptr && object->HasListOfValues() != QNFalse && object->CanBeCondition() != QNFalse &&
                 object->GetQualification() != kQNMeasure);
}

QNCommandStatus CQPFrameWnd::UpdateSortSelected() const {
  // Sorting the selection is offered on the first tab only; on any other tab the command is
  // disabled whatever is selected.
  if (!IsEditable() || CurrentTab() != 0) return Enabled(false);
  QNUniverseItem* object = ObjectOf(controller_, SelectedResultObject());
  return Enabled(object != nullptr && object->CanBeSorted() != QNFalse);
}

QNCommandStatus CQPFrameWnd::UpdateScope() const {
  return Enabled(IsEditable() && mode_ != kQNPanelModeCallback && mode_ != kQNPanelModeListOfValues);
}

QNCommandStatus CQPFrameWnd::UpdateNewRequest() const {
  if (!IsEditable()) return Enabled(false);
  QNQueryPanel& controller = controller_;
  const int current = CurrentTab();
  // A new request is refused when there is no current tab, and when either the current tab or tab
  // 0 holds a subrequest.
  if (current < 0 || controller.IsSubRequestTab(current) || controller.IsSubRequestTab(0)) return Enabled(false);
  // Tab 0 is the one tested, whichever tab is current: its request needs at least one result
  // object before another can be combined with it.
  if (!HasResultObjects(controller.GetRequestOfTab(0))) return Enabled(false);
  QNUniverse* universe = controller.GetUniverse();
  QNUniverseOptions* options = universe ? universe->GetOptions() : nullptr;
  return Enabled(options != nullptr && options->AreCombinedRequestsAllowed() != QNFalse);
}

QNCommandStatus CQPFrameWnd::UpdateDepth() const {
  return Enabled(mode_ != kQNPanelModeCallback && mode_ != kQNPanelModeListOfValues);
}

QNCommandStatus CQPFrameWnd::UpdateShowSql() const {
  // Unlike accept and run, this does not ask whether the provider can be refreshed, so the SQL of
  // a complete query can still be viewed when it cannot.
  return Enabled(controller_.CanViewSQL() != 0 && controller_.IsQueryComplete() != 0);
}

QNCommandStatus CQPFrameWnd::UpdateRefreshUniverse() const {
  QNQpanDataProvider* provider = controller_.GetQpanProvider();
  return Enabled(controller_.CanRefreshUniverse() != 0 && IsEditable() && provider != nullptr &&
                 provider->GetKind() != kKindFullPermissions);
}

// ---- commands ------------------------------------------------------------------

void CQPFrameWnd::OnAccept() { (void)controller_.Finish(kQNPanelExitAccept); }

void CQPFrameWnd::OnRun() { (void)controller_.Finish(kQNPanelExitRun); }

void CQPFrameWnd::OnCancel() { controller_.Cancel(); }

void CQPFrameWnd::OnOptions() {
  QNWaitCursor wait;
  if (QNQpanDataProvider* provider = controller_.GetQpanProvider()) {
    QNDPOptionsDialog dialog(nullptr, *provider);
    (void)dialog.Run();
  }
}

void CQPFrameWnd::OnShowTree() { ShowPane(0, !IsPaneShown(0)); }

void CQPFrameWnd::OnShowHelpBar() {
  // The new value is worked out from what is on screen and then stored, so that SaveSettings
  // writes the state the user sees. A visible bar gives 0 and is hidden; a hidden one gives 1 and
  // is shown.
  helpBarShown_ = IsBarShown(CQPHelpBar::kBarId) ? 0 : 1;
  ShowBar(CQPHelpBar::kBarId, helpBarShown_ == 1);
}

void CQPFrameWnd::OnWrapResults() {
  if (controller_.GetWrap() == 1)
    controller_.ClearWrap();
  else
    controller_.SetWrap();
}

void CQPFrameWnd::OnListOfValues() {
  QNWaitCursor wait;
  (void)MakeConditionFromListOfValues();
}

// Runs in three stages: find the object and the universe reference, let the user choose values,
// then add the condition. It returns true only if the condition was added.
bool CQPFrameWnd::MakeConditionFromListOfValues() {
  const int32_t objectId = SelectedResultObject();
  QNQpanDataProvider* provider = controller_.GetQpanProvider();
  if (objectId == 0 || provider == nullptr) return false;
  QNUniverseRef reference;
  if (provider->GetUniverseRef(reference).IsFailure()) return false;

  QNStringList values;
  // Starts as failed, so that a list which refuses the universe reference or the object is
  // reported below just like one that could not be shown.
  int32_t shown = kQNLOVFailed;
  QNString error;
  {
    // The list is held only inside this block. The values and the error text are therefore copied
    // out before it ends, and the list is already released when the condition is added.
    HeldListOfValues held(provider);
    QNLOVProvider* list = held.Get();
    if (list == nullptr) {
      // The command was offered: a press that does nothing would leave the user guessing.
      (void)QNUI::Message(QNResourceString(kQNTextNoListOfValuesService).view());
      return false;
    }
    if (list->SetUniverseRef(reference).IsSuccess() && list->SetObject(objectId).IsSuccess()) {
      shown = list->Show(kQNLOVMultiple);
      if (shown == kQNLOVChosen)
        for (int32_t i = 0; i < list->GetValueCount(); ++i) values.Append(list->GetValue(i));
    }
    // The error has to be asked for here, while the list is still held.
    if (shown == kQNLOVFailed) error = list->GetLastError();
  }
  // Cancelling and confirming without a value are treated alike: no message, no condition, and the
  // editor goes back to its objects mode.
  if (shown == kQNLOVCancelled || (shown == kQNLOVChosen && values.IsEmpty())) {
    (void)controller_.SetEditorMode(kQNEditorModeObjects, 0);
    return false;
  }
  if (shown != kQNLOVChosen) {
    // The reason the list could not be shown is the user's only lead.
    (void)QNUI::Message(error.IsEmpty() ? QNResourceString(kQNTextListOfValuesFailed).view() : error.view());
    return false;
  }
  // One chosen value gives EQUAL and three give IN_LIST. An empty choice cannot get here, as it
  // was turned away above.
  const int operatorIndex = values.Count() == 1 ? kOperatorIndexEqual : kOperatorIndexInList;
  return controller_.AddConditionWithValues(objectId, operatorIndex, kQNListOperandConstant, values) != 0;
}

void CQPFrameWnd::OnSortSelected() {
  QNWaitCursor wait;
  const int32_t objectId = SelectedResultObject();
  if (objectId != 0) (void)controller_.SetSortOrder(objectId, kSortAscending);
}

void CQPFrameWnd::OnSecondSort() {
  if (QNQueryPaneSet* panes = controller_.GetPaneSet()) (void)panes->RunPaneSetAction(kQNPaneSetActionSecondSort);
}

void CQPFrameWnd::OnSortDialog() {
  QNWaitCursor wait;
  const int tab = CurrentTab();
  // The tab's request must be selected first, because GetCurrentRequest is asked for it right
  // after. Without this the dialog could edit the request of another tab.
  if (tab < 0 || controller_.SelectRequest(tab) == 0) return;
  _QNRequest* request = controller_.GetCurrentRequest();
  const _QNQuery* query = controller_.GetWorkingQuery();
  if (request == nullptr || query == nullptr) return;
  // Only an OK changed the sorts; a dialog that did not open changed nothing.
  SortPermission permission(*query);
  CQPSortDialog dialog(&permission, request);
  if (dialog.Run() != kDialogOK) return;
  // SQL kept from before was written for the old sort order, so it is no longer kept once the
  // sorts have changed.
  controller_.ClearKeepSQL();
  (void)controller_.RefreshSortMarks();
}

void CQPFrameWnd::OnScope() {
  QNWaitCursor wait;
  _QNQuery* query = controller_.GetWorkingQuery();
  // The dialog works on the query itself, so without a working query there is nothing to open it
  // on.
  if (query == nullptr) return;
  QNScopeDialog dialog(query, nullptr, nullptr);
  if (dialog.Run() != kDialogOK) return;
  controller_.ClearKeepSQL();
  // The dialog may have changed the depth or made the scope a custom one, so the box is brought
  // into line with the query.
  ShowDepth();
}

void CQPFrameWnd::OnNewRequest() { (void)NewRequest(); }

void CQPFrameWnd::OnShowSql() {
  QNWaitCursor wait;
  (void)controller_.ShowSql();
}

void CQPFrameWnd::OnRefreshUniverse() {
  QNWaitCursor wait;
  QNQpanDataProvider* provider = controller_.GetQpanProvider();
  _QNQuery* query = controller_.GetWorkingQuery();
  // The universe refreshed is the working query's own, since that is the one the panel's objects
  // are looked up in.
  QNUniverse* universe = query ? query->GetUniverse() : nullptr;
  QNUniverseRepository* repository = provider ? QNQpanReadyRepository(*provider) : nullptr;
  if (universe == nullptr || repository == nullptr) return;
  // After a failed refresh the editor mode and the universe are left as they are. After a
  // successful one the editor first returns to its objects mode, and only then is the universe
  // told that the refresh is over.
  if (repository->Refresh(universe).IsFailure()) return;
  (void)controller_.SetEditorMode(kQNEditorModeObjects, 0);
  (void)universe->AfterRefresh();
}

void CQPFrameWnd::OnHelp() { QNUI::ShowHelp(kQNHelpQueryPanel); }

// ---- the drill-depth box -------------------------------------------------------

QNComboControl* CQPFrameWnd::DepthBox() const {
  // Null until the frame has its state and the box has been made, so each caller tests the result.
  return State() ? State()->Models().FindCombo(kQNCmdDepth) : nullptr;
}

// Deletes the custom entry unless it stands at the index given in keep. Passing -1 spares nothing,
// since a custom entry that exists has an index of 0 or more.
void CQPFrameWnd::RemoveCustomEntry(int keep) {
  QNComboControl* box = DepthBox();
  if (box == nullptr || customEntry_ < 0 || customEntry_ == keep) return;
  (void)box->DeleteString(customEntry_);
  // Marks the entry as gone. A stale index here would make a later call delete an ordinary depth
  // entry.
  customEntry_ = -1;
}

void CQPFrameWnd::ShowDepth() {
  QNComboControl* box = DepthBox();
  const _QNQuery* query = controller_.GetWorkingQuery();
  if (box == nullptr || query == nullptr) return;
  // The box is filled only while it has fewer than the standard entries, so normally on the first
  // call; later calls just move the selection and manage the custom entry.
  if (box->Count() < kDepthEntries) {
    box->ResetContent();
    // Emptying the box has removed the custom entry too, so its remembered index no longer means
    // anything.
    customEntry_ = -1;
    for (int depth = 0; depth < kDepthEntries; ++depth) {
      // The texts are found by adding the depth to the first identifier, so their identifiers must
      // stay consecutive and in order of depth.
      const int index = box->AddString(QNResourceString(kQNTextDepthFirst + depth).view());
      (void)box->SetItemData(index, depth);
    }
  }
  const int depth = query->GetDrillDepth();
  // A depth beyond the deepest one shown leaves the box exactly as it was, its custom entry
  // included.
  if (depth > kDeepestShownDepth) return;
  if (query->IsCustomScope() != 0) {
    // Any earlier custom entry goes before a new one is added, so repeated calls do not pile up
    // duplicates.
    RemoveCustomEntry(-1);
    customEntry_ = box->AddString(QNResourceString(kQNTextCustomScope).view());
    (void)box->SetItemData(customEntry_, kCustomScopeData);
    (void)box->SetCurSel(customEntry_);
    return;
  }
  // A scope no longer custom: its entry would offer a scope the query has not.
  RemoveCustomEntry(-1);
  (void)box->SetCurSel(depth < kDepthEntries ? depth : 0);
}

// Returns true only when a depth was written to the query. A bad index, or choosing the custom
// entry again, changes nothing and returns false.
bool CQPFrameWnd::ChooseDepth(int index) {
  QNComboControl* box = DepthBox();
  _QNQuery* query = controller_.GetWorkingQuery();
  if (box == nullptr || query == nullptr || index < 0 || index >= box->Count()) return false;
  // The custom entry stands for the scope the user edited: choosing it again keeps that scope.
  if (index == customEntry_) return false;
  // Read before the custom entry is removed, because a deletion can shift the indexes. The
  // selection is restored by data for the same reason: choosing the entry with data 2 drops the
  // custom entry, sets depth 2 and then looks for the entry whose data is 2.
  const std::intptr_t depth = box->ItemData(index);
  RemoveCustomEntry(index);
  // The custom entry was turned away above, so the value is one of the depths ShowDepth stored,
  // from 0 to kDepthEntries - 1, and fits the cast.
  query->SetDrillDepth(static_cast<uint16_t>(depth));
  // The kept SQL was written for the old scope.
  controller_.ClearKeepSQL();
  (void)box->SetCurSel(box->FindData(depth));
  return true;
}

bool CQPFrameWnd::OnControlEvent(const QNDialogEvent& event) {
  if (event.control != kQNCmdDepth || event.code != kQNNotifyListSelect) return C3PaneFrameWnd::OnControlEvent(event);
  // A choice made while the box is disabled counts as handled, so it reaches neither the query nor
  // the base class.
  if (!UpdateDepth().enabled) return true;
  QNComboControl* box = DepthBox();
  // The event's own index is preferred, and the box's selection serves when the event carries
  // none. Without a box the result is -1, which ChooseDepth rejects.
  const int index = event.detail >= 0 ? event.detail : (box ? box->CurSel() : -1);
  (void)ChooseDepth(index);
  return true;
}
