// CSortTreeList: the sort dialog's ordered list of sorts, each node holding
// its sort, and CQPSortObjectTreeList's filter.
#include <algorithm>

#include "qpan/sort_dialog_lists.h"
#include "query/sort_part.h"
#include "querymodel/request.h"
#include "universe/universe_item.h"
#include "viewkit/controls.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int32_t kSortImageWidth = 16;
// The picture beside the sorts, made with the list.
constexpr int kSortPictureControl = 1013;

QNTreeData DataOf(const QNReqSort* sort) { return reinterpret_cast<QNTreeData>(sort); }

bool HasOrder(const QNReqSort* sort) {
  return sort->GetOrder() == kQNSortOrderAscending || sort->GetOrder() == kQNSortOrderDescending;
}

}  // namespace

int32_t QNSortImage(int32_t order, int32_t qualification) {
  const bool measure = qualification == kQNMeasure;
  if (order == kQNSortOrderDescending) return measure ? kQNSortImageDescendingMeasure : kQNSortImageDescending;
  return measure ? kQNSortImageAscendingMeasure : kQNSortImageAscending;
}

QN_IMPLEMENT_ABSTRACT_CLASS(CSortTreeList, QNObject::classQNObject)

CSortTreeList::CSortTreeList(_QNReqSortPart* sorts, QNRequest* request, QNDialogState* owner)
    : sorts_(sorts),
      request_(request),
      owner_(owner),
      images_(std::make_unique<QNImageList>(kQNSortBitmap, kSortImageWidth)) {}

// The control belongs to the owner window and may already be gone, so it is
// not touched here; the window shows the tree only while the list lives.
CSortTreeList::~CSortTreeList() = default;

int CSortTreeList::CreateControl(int32_t controlId, int multipleSelection) {
  if (!owner_) return 0;
  QNTreeControl* tree = owner_->Models().Tree(controlId);
  QNPictureControl* picture = owner_->Models().Picture(kSortPictureControl);
  if (!tree || !picture) return 0;
  if (images_) {
    if (!tree->SetImageList(images_.get())) return 0;
    if (!tree->SetDefaultImage(kQNTreeImageNormal, kQNSortImageAscending)) return 0;
    picture->SetPicture(kQNSortPicture);
  }
  tree->SetMultipleSelection(multipleSelection != 0);
  tree_ = tree;
  return 1;
}

// ---- sorts and nodes by identity ----

int CSortTreeList::IndexOfSort(const QNReqSort* sort) const {
  if (!sorts_ || !sort) return -1;
  for (int i = 0; i < sorts_->GetSortCount(); ++i)
    if (sorts_->GetSort(i) == sort) return i;
  return -1;
}

QNReqSort* CSortTreeList::SortOf(int32_t objectId) const {
  if (!sorts_ || objectId == 0) return nullptr;
  for (int i = 0; i < sorts_->GetSortCount(); ++i)
    if (QNReqSort* sort = sorts_->GetSort(i); sort && sort->GetObjectId() == objectId) return sort;
  return nullptr;
}

QNReqSort* CSortTreeList::NodeSort(int32_t node) const {
  if (!tree_ || !tree_->IsNode(node)) return nullptr;
  // Only a sort of the working part counts: a node's data is trusted as a
  // sort once it is found among them.
  for (int i = 0; sorts_ && i < sorts_->GetSortCount(); ++i)
    if (DataOf(sorts_->GetSort(i)) == tree_->Data(node)) return sorts_->GetSort(i);
  return nullptr;
}

int32_t CSortTreeList::NodeOf(const QNReqSort* sort) const {
  return tree_ && sort ? tree_->FindData(DataOf(sort)) : kQNTreeNoNode;
}

int32_t CSortTreeList::ImageOf(const QNReqSort* sort) const {
  const QNUniverseItem* object = request_ ? request_->GetObject(sort->GetObjectId()) : nullptr;
  return QNSortImage(sort->GetOrder(), object ? object->GetQualification() : kQNDimension);
}

// A node for the sort after (or before) node `where` (-1: at the end).
int32_t CSortTreeList::InsertSortNode(QNReqSort* sort, int32_t where, bool before) {
  QNString text;
  if (!sort->GetObjectName(text)) return kQNTreeNoNode;
  int32_t node = kQNTreeNoNode;
  if (where < 0)
    node = tree_->InsertLast(kQNTreeNoNode, text.view());
  else
    node = before ? tree_->InsertBefore(where, text.view()) : tree_->InsertAfter(where, text.view());
  if (node < 0) return node;
  tree_->SetImage(node, kQNTreeImageNormal, ImageOf(sort));
  tree_->SetData(node, DataOf(sort));
  return node;
}

// ---- filling and editing ----

void CSortTreeList::Fill() {
  if (!tree_ || !sorts_) return;
  tree_->SuspendRedraw();
  tree_->DeleteAll();
  // Sorts without order or on objects the request cannot resolve get no
  // node; they stay among the working sorts and are written back.
  for (int i = 0; i < sorts_->GetSortCount(); ++i) {
    QNReqSort* sort = sorts_->GetSort(i);
    if (!sort || !HasOrder(sort) || !request_ || !request_->GetObject(sort->GetObjectId())) continue;
    InsertSortNode(sort, kQNTreeNoNode, false);
  }
  constexpr int kSecondNode = 1;
  if (tree_->Count() > kSecondNode)
    tree_->Select(kSecondNode);
  else if (tree_->Count() > 0)
    tree_->Select(0);
  tree_->ResumeRedraw();
}

int CSortTreeList::AddSort(int32_t objectId, int32_t order, int32_t qualification) {
  if (!tree_ || !sorts_ || objectId == 0 || IsSorted(objectId)) return 0;
  if (!request_ || !request_->GetObject(objectId)) return 0;
  // An unshown sort on the object (one without order) is the one the part
  // hands back: it takes the order and goes last, where its node goes.
  QNReqSort* sort = sorts_->AddSort(objectId, 0);
  if (!sort) return 0;
  sort->SetOrder(order);
  if (const int at = IndexOfSort(sort); at >= 0 && at + 1 < sorts_->GetSortCount())
    sorts_->MoveSort(at, sorts_->GetSortCount());
  QNString text;
  if (!sort->GetObjectName(text)) return 0;
  const int32_t node = tree_->InsertLast(kQNTreeNoNode, text.view());
  if (node < 0) return 0;
  tree_->SetImage(node, kQNTreeImageNormal, QNSortImage(order, qualification));
  tree_->SetData(node, DataOf(sort));
  tree_->Select(node);
  return 1;
}

int CSortTreeList::RemoveSortOf(int32_t objectId) {
  QNReqSort* sort = SortOf(objectId);
  const int at = IndexOfSort(sort);
  if (at < 0) return 0;
  const int32_t node = NodeOf(sort);
  if (node >= 0) tree_->DeleteNode(node);
  sorts_->DeleteSort(at);
  return 1;
}

void CSortTreeList::SetOrder(int32_t objectId, int32_t order) {
  QNReqSort* sort = SortOf(objectId);
  if (!sort) return;
  sort->SetOrder(order);
  if (const int32_t node = NodeOf(sort); node >= 0) tree_->SetImage(node, kQNTreeImageNormal, ImageOf(sort));
}

void CSortTreeList::SetAscending(int32_t objectId) { SetOrder(objectId, kQNSortOrderAscending); }

void CSortTreeList::SetDescending(int32_t objectId) { SetOrder(objectId, kQNSortOrderDescending); }

void CSortTreeList::ToggleOrder(int32_t objectId) {
  const QNReqSort* sort = SortOf(objectId);
  if (!sort) return;
  if (sort->GetOrder() == kQNSortOrderAscending)
    SetOrder(objectId, kQNSortOrderDescending);
  else if (sort->GetOrder() == kQNSortOrderDescending)
    SetOrder(objectId, kQNSortOrderAscending);
}

int CSortTreeList::MoveUp(int32_t node) {
  if (!tree_ || node <= 0 || !tree_->IsNode(node)) return 0;
  QNReqSort* sort = NodeSort(node);
  const QNReqSort* above = NodeSort(node - 1);
  const int from = IndexOfSort(sort);
  const int to = IndexOfSort(above);
  if (from < 0 || to < 0) return 0;
  // Before the sort shown above it; unshown sorts between keep their place.
  sorts_->MoveSort(from, to);
  tree_->DeleteNode(node);
  const int32_t moved = InsertSortNode(sort, node - 1, true);
  if (moved < 0) return 0;
  tree_->Select(moved);
  return 1;
}

int CSortTreeList::MoveDown(int32_t node) {
  if (!tree_ || node < 0 || node + 1 >= tree_->Count()) return 0;
  QNReqSort* sort = NodeSort(node);
  const QNReqSort* below = NodeSort(node + 1);
  const int from = IndexOfSort(sort);
  const int to = IndexOfSort(below);
  if (from < 0 || to < 0) return 0;
  // Taken out first, the sort goes in at the old place of the one below,
  // which is then just after it.
  sorts_->MoveSort(from, to);
  tree_->DeleteNode(node);
  const int32_t moved = InsertSortNode(sort, node, false);
  if (moved < 0) return 0;
  tree_->Select(moved);
  return 1;
}

int CSortTreeList::IsSorted(int32_t objectId) const {
  const QNReqSort* sort = SortOf(objectId);
  return sort && NodeOf(sort) >= 0 ? 1 : 0;
}

// ---- selection ----

int CSortTreeList::GatherSelection() {
  selection_.Clear();
  cursor_ = -1;
  if (!tree_) return 0;
  selection_ = tree_->SelectedNodes();
  return selection_.Count();
}

int CSortTreeList::GetLastSelectedObject(int32_t& objectId) {
  cursor_ = selection_.Count();
  return GetPreviousSelectedObject(objectId);
}

int CSortTreeList::GetPreviousSelectedObject(int32_t& objectId) {
  objectId = 0;
  while (--cursor_ >= 0) {
    if (const QNReqSort* sort = NodeSort(selection_[cursor_])) {
      objectId = sort->GetObjectId();
      return 1;
    }
  }
  cursor_ = -1;
  return 0;
}

int CSortTreeList::GetSelectionCount() const { return tree_ ? tree_->SelectedCount() : 0; }

int CSortTreeList::GetFirstSelectedPosition() const {
  if (!tree_) return 0;
  const QNIntArray selected = tree_->SelectedNodes();
  return selected.IsEmpty() ? 0 : selected[0] + 1;
}

int CSortTreeList::SelectPosition(int position) {
  if (!tree_ || !tree_->IsNode(position - 1)) return 0;
  return tree_->Select(position - 1) ? 1 : 0;
}

void CSortTreeList::ClearSelection() {
  if (tree_) tree_->ClearSelection();
}

int CSortTreeList::GetCount() const { return tree_ ? tree_->Count() : 0; }

// ---- the object tree's filter ----

CQPSortObjectTreeList::CQPSortObjectTreeList(QNDialogState* owner, QNUniverse* universe, QNSortDialogPanel* panel,
                                             const CSortTreeList* sortList)
    : QNCOTreeList(owner, universe), panel_(panel), sortList_(sortList) {}

CQPSortObjectTreeList::~CQPSortObjectTreeList() = default;

int CQPSortObjectTreeList::AcceptObject(int32_t objectId) {
  if (!QNCOTreeList::AcceptObject(objectId)) return 0;
  if (panel_ && !panel_->CanSortObject(objectId)) return 0;
  return showSorted_ || !sortList_ || !sortList_->IsSorted(objectId) ? 1 : 0;
}
