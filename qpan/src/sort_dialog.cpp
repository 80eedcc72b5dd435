// The sort dialog: opening, the commands of its buttons, double clicks and
// drops, the object tree's refresh and the buttons' states.
#include "qpan/sort_dialog.h"

#include <vector>

#include "qpan/sort_dialog_texts.h"
#include "query/request.h"
#include "query/sort_part.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// Pairs a control of the dialog with the resource text it shows.
struct ControlText {
  int control;
  int32_t text;
};

// OnInit walks this table to caption the dialog. The two trees and the sort picture are missing
// because they have no text of their own; each control listed must also be in OnInit's Bind call.
constexpr ControlText kControlTexts[] = {
    {CQPSortDialog::kControlHideSorted, kQNTextSortHideSorted},
    {CQPSortDialog::kControlAdd, kQNTextSortAdd},
    {CQPSortDialog::kControlRemove, kQNTextSortRemove},
    {CQPSortDialog::kControlAscending, kQNTextSortAscending},
    {CQPSortDialog::kControlDescending, kQNTextSortDescending},
    {CQPSortDialog::kControlMoveDown, kQNTextSortMoveDown},
    {CQPSortDialog::kControlMoveUp, kQNTextSortMoveUp},
    {kQNControlOK, kQNTextSortOK},
    {kQNControlCancel, kQNTextSortCancel},
    {CQPSortDialog::kControlHelp, kQNTextSortHelp},
    {CQPSortDialog::kControlObjectsLabel, kQNTextSortObjectsLabel},
    {CQPSortDialog::kControlSortsLabel, kQNTextSortListLabel},
    {CQPSortDialog::kControlHint, kQNTextSortHint},
};

// The object tree's display mode with objects under their classes.
constexpr int32_t kObjectsMode = 0;

}  // namespace

// Edits go to a clone of the request's sort part, so nothing reaches the request before OK.
// Without a request there is no clone, and OnInit then refuses to open.
CQPSortDialog::CQPSortDialog(QNSortDialogPanel* panel, _QNRequest* request) : panel_(panel), request_(request) {
  if (request_) working_ = request_->SortPart()->CloneFor(request_);
}

CQPSortDialog::~CQPSortDialog() = default;

int CQPSortDialog::Run() {
  const int code = QNUI::RunModal(*this, kQNControlCancel);
  // The lists refer to the controls of the state the run made, gone now.
  objectTree_.reset();
  // Goes after the object tree, whose filter holds a plain pointer to this list.
  sortList_.reset();
  return code;
}

QNString CQPSortDialog::Title() const { return QNResourceString(kQNTextSortCaption); }

// Returning false refuses the dialog. The steps depend on each other: controls are bound before
// use, the sort list exists before the object tree that filters by it, and both have their
// controls before Tree() is used.
bool CQPSortDialog::OnInit(QNDialogState& state) {
  if (!request_ || !working_) return false;
  if (!state.Bind({kControlHideSorted, kControlAdd, kControlRemove, kControlAscending, kControlDescending,
                   kControlMoveDown, kControlMoveUp, kQNControlOK, kQNControlCancel, kControlHelp,
                   kControlObjectsLabel, kControlSortsLabel, kControlHint, kControlObjects, kControlSorts,
                   kControlSortPicture}))
    return false;
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));

  // A tree left from an earlier opening must go before the next line replaces the sort list it
  // points to.
  objectTree_.reset();
  sortList_ = std::make_unique<CSortTreeList>(working_.get(), request_, &state);
  objectTree_ = std::make_unique<CQPSortObjectTreeList>(&state, request_->GetUniverse(), panel_, sortList_.get());
  if (!sortList_->CreateControl(kControlSorts, 1)) return false;
  if (!objectTree_->CreateControl(kControlObjects, 1, 1)) return false;
  sortList_->Tree()->SetDragDrop(true);
  objectTree_->Tree()->SetDragDrop(true);
  objectTree_->SetMode(kObjectsMode, 1);
  sortList_->Fill();

  // Counts nodes, not working sorts: Fill gives no node to a sort without order or on an
  // unresolved object, so a part holding only such sorts leaves these buttons disabled.
  const bool any = sortList_->GetCount() > 0;
  for (int id : {kControlRemove, kControlAscending, kControlDescending}) state.Enable(id, any);
  state.Enable(kControlMoveUp, false);
  state.Enable(kControlMoveDown, false);
  state.Enable(kControlAdd, objectTree_->HasSelectedObject(0) != 0);
  return true;
}

// ---- commands ----

void CQPSortDialog::AddSelectedObjects(QNDialogState& state) {
  sortList_->ClearSelection();
  // The selected objects first, then the sorts: adding changes no node of
  // the object tree, but gathering twice would be needless.
  std::vector<QNUniverseItem*> objects;
  // The walk ends when the tree reports no more objects or hands back a null one.
  QNUniverseItem* object = nullptr;
  for (int more = objectTree_->GetFirstSelectedObject(object); more && object;
       more = objectTree_->GetNextSelectedObject(object, 0))
    objects.push_back(object);
  // AddSort refuses an object that already has a node, so adding it again neither duplicates its
  // sort nor changes its order. The qualification only picks the node's image.
  for (QNUniverseItem* item : objects)
    sortList_->AddSort(item->GetId(), kQNSortOrderAscending, item->GetQualification());
  sortList_->SelectPosition(1);
  if (QNTreeControl* tree = objectTree_->Tree()) tree->ClearSelection();
  UpdateButtons(state);
  RefreshObjectTree(state);
}

// Object ids are gathered before the first removal because the gathered selection holds node
// numbers, which shift as nodes are deleted, while ids stay valid.
void CQPSortDialog::RemoveSelectedSorts(QNDialogState& state) {
  std::vector<int32_t> objectIds;
  sortList_->GatherSelection();
  int32_t objectId = 0;
  for (int more = sortList_->GetLastSelectedObject(objectId); more; more = sortList_->GetPreviousSelectedObject(objectId))
    objectIds.push_back(objectId);
  // Takes out both the node and the working sort; the request still has its own until OK.
  for (int32_t id : objectIds) sortList_->RemoveSortOf(id);
  sortList_->SelectPosition(1);
  // RefreshObjectTree skips SetMode once the list is empty, so this call covers the removal of the
  // last sort.
  objectTree_->SetMode(kObjectsMode, 1);
  UpdateButtons(state);
  RefreshObjectTree(state);
}

// Walks the gathered selection from last to first. Changing an order only changes a node's image,
// so the gathered node numbers hold throughout the loop.
void CQPSortDialog::SetSelectedOrders(int32_t order) {
  sortList_->GatherSelection();
  int32_t objectId = 0;
  for (int more = sortList_->GetLastSelectedObject(objectId); more;
       more = sortList_->GetPreviousSelectedObject(objectId)) {
    // Any order other than ascending is applied as descending.
    if (order == kQNSortOrderAscending)
      sortList_->SetAscending(objectId);
    else
      sortList_->SetDescending(objectId);
  }
}

// Serves the double click: with several nodes selected only the last one is turned round, from
// ascending to descending or back.
void CQPSortDialog::ToggleLastSelected() {
  sortList_->GatherSelection();
  int32_t objectId = 0;
  if (sortList_->GetLastSelectedObject(objectId)) sortList_->ToggleOrder(objectId);
}

// With the box checked, the tree's filter refuses objects whose sort has a node in the list. The
// filter asks the sort list itself, so call this after the list has changed.
void CQPSortDialog::RefreshObjectTree(QNDialogState& state) {
  objectTree_->SetShowSorted(state.Check(kControlHideSorted) == 1 ? 0 : 1);
  // With no node in the list there is nothing to hide, so the mode is not set again.
  if (sortList_->GetCount() > 0) objectTree_->SetMode(kObjectsMode, 1);
}

// Call after each change of the list or its selection. Moving needs exactly one selected sort and
// at least two in the list.
void CQPSortDialog::UpdateButtons(QNDialogState& state) {
  const int count = sortList_->GetCount();
  for (int id : {kControlRemove, kControlAscending, kControlDescending}) state.Enable(id, count > 0);
  bool up = false;
  bool down = false;
  if (count > 1 && sortList_->GetSelectionCount() == 1) {
    // Positions count from 1. Of three sorts, position 1 can only move down, position 2 both ways
    // and position 3 only up.
    const int position = sortList_->GetFirstSelectedPosition();
    up = position > 1;
    down = position < count;
  }
  state.Enable(kControlMoveUp, up);
  state.Enable(kControlMoveDown, down);
}

bool CQPSortDialog::OnDrop(QNDialogState& state, const QNDialogEvent& event) {
  if (event.source == event.control) return true;  // refused: the drag never left its tree
  // Same as the Add button: the new sorts go to the end of the list, wherever in it the drop
  // landed.
  if (event.source == kControlObjects && event.control == kControlSorts) {
    AddSelectedObjects(state);
    return true;
  }
  // Dragging a sort back to the objects removes the whole selection, as the Remove button does.
  if (event.source == kControlSorts && event.control == kControlObjects) {
    RemoveSelectedSorts(state);
    return true;
  }
  return false;
}

bool CQPSortDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  // The lists exist only from OnInit until Run returns, and the handlers below use them without
  // checking.
  if (!sortList_ || !objectTree_) return false;
  if (event.code == kQNNotifyPress) {
    switch (event.control) {
      case kControlAdd: AddSelectedObjects(state); return true;
      case kControlRemove: RemoveSelectedSorts(state); return true;
      case kControlAscending: SetSelectedOrders(kQNSortOrderAscending); return true;
      case kControlDescending: SetSelectedOrders(kQNSortOrderDescending); return true;
      case kControlMoveUp:
      case kControlMoveDown: {
        QNTreeControl* tree = sortList_->Tree();
        // Unless exactly one node is selected the move gets no node, which MoveUp and MoveDown
        // both refuse; MoveUp also refuses the first node and MoveDown the last.
        const int node = tree && tree->SelectedCount() == 1 ? tree->SelectedNode() : kQNTreeNoNode;
        if (event.control == kControlMoveUp)
          sortList_->MoveUp(node);
        else
          sortList_->MoveDown(node);
        UpdateButtons(state);
        return true;
      }
      case kQNControlOK:
        // The only place where the working copy reaches the request. It must come before End; a
        // dialog left any other way leaves the request's sorts as they were.
        request_->SetSortPart(*working_);
        state.End(kQNControlOK);
        return true;
      default: return false;
    }
  }
  if (event.code == kQNNotifyCheck && event.control == kControlHideSorted) {
    RefreshObjectTree(state);
    return true;
  }
  if (event.code == kQNNotifyTreeSelect) {
    // Add follows the object tree's selection, the other buttons that of the sort list.
    if (event.control == kControlObjects) state.Enable(kControlAdd, objectTree_->HasSelectedObject(1) != 0);
    if (event.control == kControlSorts) UpdateButtons(state);
    return event.control == kControlObjects || event.control == kControlSorts;
  }
  // A node opened or closed by its expander raises the same code, as a
  // notification: only a double click adds or turns an order round.
  if (event.code == kQNNotifyTreeExpand && event.kind == QNDialogEvent::Kind::DoubleClick &&
      (event.control == kControlObjects || event.control == kControlSorts)) {
    if (event.control == kControlObjects)
      AddSelectedObjects(state);
    else
      ToggleLastSelected();
    RefreshObjectTree(state);
    return true;
  }
  if (event.code == kQNNotifyTreeDrop) return OnDrop(state, event);
  return false;
}
