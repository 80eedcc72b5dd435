// QNQueryPanel: the result objects and sorts of the current request. Each
// operation changes the model first and then shows the change in the
// result-objects pane; the pane always shows the visible result objects in
// their order, so an item's index in the pane is the rank of its object
// among the visible ones (hidden objects, which the scope of analysis adds,
// have no item).
#include "qpan/query_panel.h"

#include <memory>
#include <vector>

#include "panelbase/item_list.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_panes.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kSortOrderAscending = 1;
constexpr int kSortOrderDescending = 2;

// Every sort handler that takes a drag checks this first, so past the check its else branch can
// only mean kQNSortKindSecond.
[[nodiscard]] bool IsSortKind(int kind) { return kind == kQNSortKindOrder || kind == kQNSortKindSecond; }

}  // namespace

// ---- lookups ------------------------------------------------------------------

QNUniverseItem* QNQueryPanel::ResolveTreeNode(int32_t node) const {
  // Only class, object and condition nodes resolve. A node nested under the same item gives the
  // derived object its text names, or null when no name matches, never the date object itself.
  QNCOTreeList* tree = GetTree();
  if (!tree || !tree->Tree()) return nullptr;
  const int32_t type = tree->GetNodeType(node);
  if (type != kQNItemClass && type != kQNItemObject && type != kQNItemCondition) return nullptr;
  QNUniverseItem* item = tree->NodeItem(node);
  if (!item || !tree->IsNestedSameItem(node)) return item;
  // A node nested under the node of the same date object stands for one of
  // its derived objects, told apart by its text.
  const QNString text = tree->Tree()->Text(node);
  int32_t derivedId = 0;
  // The scan runs from the highest slot down and stops at the first match, so if two slots carry
  // the same name the higher one wins.
  for (int32_t k = kQNMaxDerivedObjects - 1; k >= 0; --k) {
    if (item->HasDerivedObject(k) && item->GetDerivedObjectName(k) == text) {
      derivedId = item->GetDerivedObjectId(k);
      break;
    }
  }
  QNUniverseDictionary* dictionary = tree->Dictionary();
  // An id of 0 means no slot matched.
  return dictionary && derivedId != 0 ? dictionary->GetObject(derivedId) : nullptr;
}

// Hidden objects are passed over, so an object held only for the scope of analysis counts as
// absent and can still be added as a result. Without a result part the answer is 0.
int QNQueryPanel::IsVisibleResultObject(int32_t objectId) const {
  const _QNReqResultPart* part = GetResultPart();
  if (!part) return 0;
  for (int i = 0; i < part->GetObjectCount(); ++i) {
    const _QNReqObject* object = part->ObjectAt(i);
    if (object && object->IsVisible() && object->GetObjectId() == objectId) return 1;
  }
  return 0;
}

QNItemList* QNQueryPanel::ResultList() const {
  QNResultPane* pane = GetResultPane();
  return pane ? pane->Items() : nullptr;
}

// Turns a pane index into an index in the result part. With A visible, H hidden and B visible,
// item 1 gives 2: A is counted as 0, H is skipped, B matches 1. A negative index, or one past the
// last visible object, gives -1. Code that changes the part needs this index, not the pane's.
int QNQueryPanel::ResultIndexOfItem(int itemIndex) const {
  const _QNReqResultPart* part = GetResultPart();
  if (!part || itemIndex < 0) return -1;
  int visible = 0;
  for (int i = 0; i < part->GetObjectCount(); ++i) {
    const _QNReqObject* object = part->ObjectAt(i);
    if (!object || !object->IsVisible()) continue;
    if (visible++ == itemIndex) return i;
  }
  return -1;
}

_QNReqObject* QNQueryPanel::ResultObjectOfItem(int itemIndex) const {
  const int at = ResultIndexOfItem(itemIndex);
  // An index of 0 or more is only found with a result part at hand, so the part is not checked
  // again.
  return at >= 0 ? GetResultPart()->ObjectAt(at) : nullptr;
}

// Takes null, which does not qualify; callers rely on this when a tree node resolves to nothing.
bool QNQueryPanel::QualifiesAsResult(const QNUniverseItem* item) const {
  return item && item->GetType() == kQNItemObject && item->CanBeResult() && !IsVisibleResultObject(item->GetId());
}

// ---- showing ------------------------------------------------------------------

void QNQueryPanel::ShowResultObjects() {
  // Rebuilds the whole list from the model, so it must run after the model has changed. It does
  // nothing without a pane list or a result part.
  QNItemList* list = ResultList();
  _QNReqResultPart* part = GetResultPart();
  if (!list || !part) return;
  // The pane set's selection may name an item about to go.
  if (QNQueryPaneSet* paneSet = GetPaneSet(); paneSet && paneSet->SelectedPane() == GetResultPane())
    paneSet->Deselect();
  // Nothing between here and ResumeRedraw leaves the function; an early return added in between
  // would leave the redraw suspended.
  list->SuspendRedraw();
  list->Clear();
  for (int i = 0; i < part->GetObjectCount(); ++i) {
    _QNReqObject* object = part->ObjectAt(i);
    if (!object || !object->IsVisible()) continue;
    QNString name;
    object->GetObjectName(name);
    list->Add(std::make_unique<QNPanelItem>(name, object->GetObjectId()));
  }
  list->ResumeRedraw();
  // The new items are made from a name and an id alone, so their sort marks have to be set again
  // after each rebuild.
  RefreshSortMarks();
}

int QNQueryPanel::RefreshResultPane(int tab) {
  // The request is selected first because the result part looked up next belongs to the current
  // request.
  if (!SelectRequest(tab) || !ResultList() || !GetResultPart()) return 0;
  ShowResultObjects();
  return 1;
}

// Sets both marks of each item from the model. Items are matched to objects by rank, so after
// objects are added, moved or deleted the list must be rebuilt before this runs.
int QNQueryPanel::RefreshSortMarks() {
  QNItemList* list = ResultList();
  if (!list || !GetResultPart()) return 0;
  for (int index = 0; index < list->Count(); ++index) {
    const _QNReqObject* object = ResultObjectOfItem(index);
    if (!object) continue;
    const int32_t order = object->GetSortOrder();
    // An order that is neither ascending nor descending shows as no sort.
    list->SetSortMark(index, order == kSortOrderAscending    ? kQNSortAscending
                             : order == kSortOrderDescending ? kQNSortDescending
                                                             : kQNSortNone);
    list->SetSecondSortMark(index, object->GetSortFlag() != 0);
  }
  // Every rank may move when one sort comes or goes.
  list->RefreshSortRanks();
  list->Invalidate();
  if (QNResultPane* pane = GetResultPane()) pane->Arrange();
  return 1;
}

// ---- adding from the tree -----------------------------------------------------

int QNQueryPanel::PlaceResultObject(QNUniverseItem* item, int position, bool withAssociated) {
  // Returns how many objects were added, 0 to 2. The position is an index in the result part,
  // hidden objects included, not a pane index.
  _QNReqResultPart* part = GetResultPart();
  if (!part || !QualifiesAsResult(item)) return 0;
  // With three objects, positions 0 to 2 insert, while -1 or 3 and above append. The choice is
  // made once, before the part grows, and holds for the dimension too.
  const bool append = position < 0 || position >= part->GetObjectCount();
  QNReqObject* added = append ? part->AddObject(item->GetId(), 0) : part->InsertObject(item->GetId(), position, 0);
  if (!added) return 0;
  int count = 1;
  // A detail brings its dimension right after it, once.
  if (withAssociated && item->GetQualification() == kQNDetail && GetCurrentRequest()) {
    QNUniverseItem* associated = GetCurrentRequest()->GetObject(item->GetDimensionId());
    if (associated && associated->GetType() == kQNItemObject && !IsVisibleResultObject(associated->GetId())) {
      // A detail inserted at 2 gets its dimension at 3. If the dimension cannot be added the
      // detail stays and the count is 1.
      QNReqObject* next = append ? part->AddObject(associated->GetId(), 0)
                                 : part->InsertObject(associated->GetId(), position + 1, 0);
      if (next) ++count;
    }
  }
  return count;
}

int QNQueryPanel::AddSelectedObject() {
  QNCOTreeList* tree = GetTree();
  if (!tree || !GetResultPart() || tree->GetSelectionType() != kQNItemObject) return 0;
  // This may be null, which PlaceResultObject answers with 0 objects added.
  QNUniverseItem* item = ResolveTreeNode(tree->CurrentNode());
  ClearKeepSQL();
  const int added = PlaceResultObject(item, -1, true);
  ShowResultObjects();
  return added > 0 ? 1 : 0;
}

// The position counts only when inserting; otherwise every object is appended. Classes are
// expanded into their objects, while an object selected by itself may also bring its dimension.
int QNQueryPanel::AddTreeSelection(int position, bool inserting) {
  QNCOTreeList* tree = GetTree();
  _QNReqResultPart* part = GetResultPart();
  _QNRequest* request = GetCurrentRequest();
  if (!tree || !tree->Tree() || !part || !request) return 0;
  // A node under another selected one is covered by it.
  if (!tree->GetSelectedObjects(nullptr, 1, 0, 0)) return 0;
  const std::vector<int32_t> nodes(tree->Selection().begin(), tree->Selection().end());
  QNTreeControl& control = *tree->Tree();
  int added = 0;
  bool failed = false;
  auto place = [&](QNUniverseItem* item, bool withAssociated) {
    // Shifting by the number already placed keeps the selection's order. From position 2, a detail
    // with its dimension takes 2 and 3, so the next item goes to 4. A refused item adds 0 and
    // leaves no gap.
    const int count = PlaceResultObject(item, inserting ? position + added : -1, withAssociated);
    added += count;
  };
  for (int32_t node : nodes) {
    if (failed) break;
    if (tree->GetNodeType(node) == kQNItemClass) {
      // The class's own objects, in the order the tree shows them; details
      // hang under their dimensions and derived objects under their date
      // object (those are left out: they stand for other objects).
      const int32_t classNode = node;
      std::vector<int32_t> pending;
      for (int32_t child = control.FirstChild(classNode); child >= 0; child = control.NextSibling(child))
        pending.push_back(child);
      // The list grows inside the loop, so it is walked by index and its size is read again on
      // each turn; iterators would not survive the insert.
      for (size_t k = 0; k < pending.size() && !failed; ++k) {
        const int32_t at = pending[k];
        // Skipped before its children are gathered, so nothing below such a node is visited
        // either; a class nested in this one is not expanded.
        if (tree->GetNodeType(at) != kQNItemObject || tree->IsNestedSameItem(at)) continue;
        std::vector<int32_t> below;
        for (int32_t child = control.FirstChild(at); child >= 0; child = control.NextSibling(child))
          below.push_back(child);
        // The children go right behind their parent, which gives a depth-first walk: A, B with a1
        // and a2 under A becomes A, a1, a2, B.
        pending.insert(pending.begin() + static_cast<std::ptrdiff_t>(k) + 1, below.begin(), below.end());
        QNUniverseItem* item = tree->NodeItem(at);
        // An object the request does not know stops the whole addition. Those already placed stay
        // in the result and are shown below, though the method returns 0.
        if (!item || !request->GetObject(item->GetId())) {
          failed = true;
          break;
        }
        // Only inserting leaves out the details of a class; appending takes them. Their children
        // are already in the pending list and are still visited.
        if (inserting && item->GetQualification() == kQNDetail) continue;
        // No dimension is brought along here, since the walk reaches a dimension before the
        // details under it.
        place(item, false);
      }
      continue;
    }
    if (tree->GetNodeType(node) != kQNItemObject) continue;
    // Unlike in the class walk, a derived object selected by itself is resolved and added.
    place(ResolveTreeNode(node), true);
  }
  ShowResultObjects();
  if (failed) return 0;
  return added > 0 ? 1 : 0;
}

int QNQueryPanel::AppendTreeObjects(const QNDragDescriptor& /*source*/, const QNDragDescriptor& /*target*/) {
  if (!GetTree() || !GetResultPart()) return 0;
  ClearKeepSQL();
  return AddTreeSelection(-1, false);
}

int QNQueryPanel::InsertTreeObjects(const QNDragDescriptor& /*source*/, const QNDragDescriptor& target) {
  _QNReqResultPart* part = GetResultPart();
  if (!part) return 0;
  // Before the target's object; past the last one when the target is no item.
  int position = ResultIndexOfItem(target.index);
  if (position < 0) position = part->GetObjectCount();
  return AddTreeSelection(position, true);
}

// ---- moving, exchanging, deleting ---------------------------------------------

int QNQueryPanel::MoveResultObject(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqResultPart* part = GetResultPart();
  const int from = ResultIndexOfItem(source.index);
  if (!part || from < 0) return 0;
  const int to = target.index >= 0 ? ResultIndexOfItem(target.index) : -1;
  // A target index that matches no visible object is refused here, so MoveObject gets -1 only when
  // the drop named no item.
  if (target.index >= 0 && to < 0) return 0;
  part->MoveObject(from, to);
  ShowResultObjects();
  return 1;
}

int QNQueryPanel::SwapResultObjects(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqResultPart* part = GetResultPart();
  const int a = ResultIndexOfItem(source.index);
  const int b = ResultIndexOfItem(target.index);
  // The swap comes last in the test, so it runs only with a part and two valid indexes.
  if (!part || a < 0 || b < 0 || !part->SwapObjects(a, b)) return 0;
  ShowResultObjects();
  return 1;
}

int QNQueryPanel::DeleteResultObject(int index) {
  _QNReqResultPart* part = GetResultPart();
  if (!part) return 0;
  ClearKeepSQL();
  const int at = ResultIndexOfItem(index);
  if (at < 0) return 0;
  const int before = part->GetObjectCount();
  part->DeleteObject(at);
  // Success is judged by the count, which must have dropped by exactly one. The pane is rebuilt
  // either way.
  const bool done = part->GetObjectCount() == before - 1;
  ShowResultObjects();
  return done ? 1 : 0;
}

// ---- sorts --------------------------------------------------------------------

_QNReqSort* QNQueryPanel::SortOfObject(int32_t objectId) const {
  // Null means that the object has no sort key, or that there is no sort part. The first key
  // naming the object is the one returned.
  _QNReqSortPart* sorts = GetSortPart();
  if (!sorts) return nullptr;
  for (int i = 0; i < sorts->GetSortCount(); ++i)
    if (_QNReqSort* sort = sorts->SortAt(i); sort && sort->GetObjectId() == objectId) return sort;
  return nullptr;
}

int QNQueryPanel::ApplySort(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqObject* object = ResultObjectOfItem(target.index);
  if (!object || !GetSortPart() || !IsSortKind(source.sortKind)) return 0;
  if (source.sortKind == kQNSortKindOrder) {
    _QNReqSort* sort = SortOfObject(object->GetObjectId());
    if (!sort) {
      if (!object->SetSortOrder(kSortOrderAscending)) return 0;
    } else {
      // An existing key keeps its rank among the sorts and only turns ascending, even if it was
      // descending.
      sort->SetOrder(kSortOrderAscending);
    }
  } else {
    // The second kind is a flag on the object itself, with no key in the sort part.
    object->SetSortFlag(1);
  }
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::RemoveSort(const QNDragDescriptor& source) {
  _QNReqObject* object = ResultObjectOfItem(source.index);
  _QNReqSortPart* sorts = GetSortPart();
  if (!object || !sorts || !IsSortKind(source.sortKind)) return 0;
  if (source.sortKind == kQNSortKindOrder) {
    // Removing an order sort the object does not have fails, whereas clearing the second sort's
    // flag succeeds even if it was not set.
    if (!SortOfObject(object->GetObjectId())) return 0;
    sorts->DeleteSortById(object->GetObjectId());
  } else {
    object->SetSortFlag(0);
  }
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::ExchangeSorts(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqObject* a = ResultObjectOfItem(source.index);
  _QNReqObject* b = ResultObjectOfItem(target.index);
  if (!a || !b || a == b || !IsSortKind(source.sortKind)) return 0;
  if (source.sortKind == kQNSortKindOrder) {
    _QNReqSort* sortA = SortOfObject(a->GetObjectId());
    _QNReqSort* sortB = SortOfObject(b->GetObjectId());
    if (!sortA || !sortB) return 0;
    // Each key takes the other's order and object: the objects trade ranks
    // and keep their own orders.
    const int32_t orderA = sortA->GetOrder();
    const int32_t idA = a->GetObjectId();
    // With A ascending in the first key and B descending in the second, the first ends as B
    // descending and the second as A ascending.
    sortA->SetOrder(sortB->GetOrder());
    sortB->SetOrder(orderA);
    // Until the next line both keys name the same object, so a lookup by id could find the wrong
    // one; both keys were fetched beforehand.
    sortA->SetObject(b->GetObjectId(), 0);
    sortB->SetObject(idA, 0);
  } else if (!a->GetSortFlag() || !b->GetSortFlag()) {
    // When both flags are set there is nothing to trade, and the exchange counts as done.
    return 0;
  }
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::MoveSort(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqObject* from = ResultObjectOfItem(source.index);
  _QNReqObject* to = ResultObjectOfItem(target.index);
  if (!from || !to || from == to || !IsSortKind(source.sortKind)) return 0;
  if (source.sortKind == kQNSortKindOrder) {
    _QNReqSort* sort = SortOfObject(from->GetObjectId());
    // A target that already has a key is refused, as two keys would otherwise name the same
    // object.
    if (!sort || SortOfObject(to->GetObjectId())) return 0;
    // The key stays where it is among the sorts, with its order.
    sort->SetObject(to->GetObjectId(), 0);
  } else {
    if (!from->GetSortFlag() || to->GetSortFlag()) return 0;
    from->SetSortFlag(0);
    to->SetSortFlag(1);
  }
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::CopySort(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  _QNReqObject* from = ResultObjectOfItem(source.index);
  _QNReqObject* to = ResultObjectOfItem(target.index);
  if (!from || !to || from == to || !IsSortKind(source.sortKind)) return 0;
  if (source.sortKind == kQNSortKindOrder) {
    const _QNReqSort* sort = SortOfObject(from->GetObjectId());
    if (!sort || SortOfObject(to->GetObjectId())) return 0;
    // The target gets a sort of its own with the source's order, and the source keeps its key.
    if (!to->SetSortOrder(sort->GetOrder())) return 0;
  } else {
    if (!from->GetSortFlag()) return 0;
    to->SetSortFlag(1);
  }
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::ToggleSortOrder(const QNDragDescriptor& target) {
  const _QNReqObject* object = ResultObjectOfItem(target.index);
  _QNReqSort* sort = object ? SortOfObject(object->GetObjectId()) : nullptr;
  if (!sort) return 0;
  // Any order other than ascending becomes ascending.
  sort->SetOrder(sort->GetOrder() == kSortOrderAscending ? kSortOrderDescending : kSortOrderAscending);
  RefreshSortMarks();
  return 1;
}

int QNQueryPanel::SetSortOrder(int32_t objectId, int order) {
  // Only the two real orders pass, so this method cannot be used to remove a sort.
  if (order != kSortOrderAscending && order != kSortOrderDescending) return 0;
  _QNReqSortPart* sorts = GetSortPart();
  if (!sorts || objectId == 0) return 0;
  QNReqSort* sort = SortOfObject(objectId);
  // An object that already has a key keeps its rank and only changes order. The object is given by
  // id, so it needs no item in the pane.
  if (!sort) sort = sorts->AddSort(objectId, 0);
  if (!sort) return 0;
  sort->SetOrder(order);
  RefreshSortMarks();
  return 1;
}
