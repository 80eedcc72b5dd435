// The base of the condition editor's flat lists: the control, its images,
// and the selection as the panel reads it.
#include "qpan/panel_list_base.h"

#include "utilkit/restext.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

// Wraps one tree control as a flat list whose top-level nodes each carry a number: a position, a
// code or the no-data mark. CreateControl has to find the control before nodes can be added, and
// FillEntries then turns labels into nodes. Reading back goes through GatherSelection, which
// copies the selected nodes into selection_ and resets cursor_, the state the first and next calls
// share. Most methods answer 1 for success and 0 for failure, a missing control included.
QN_IMPLEMENT_ABSTRACT_CLASS(CQPBaseTreeList, QNObject::classQNObject)

namespace {

// Width in pixels of one image of the lists' bitmap.
constexpr int32_t kImageWidth = 16;

}  // namespace

CQPBaseTreeList::CQPBaseTreeList(QNDialogState* owner, int withImages) : owner_(owner), withImages_(withImages) {
  if (withImages_ == 1) images_ = std::make_unique<QNImageList>(kQNPanelListBitmap, kImageWidth);
}

CQPBaseTreeList::~CQPBaseTreeList() = default;

int CQPBaseTreeList::Fill() { return 1; }

// tree_ is assigned last, so a failed call leaves the list with whatever control it had before.
// The image list stays owned by images_; the control is handed a bare pointer.
int CQPBaseTreeList::CreateControl(int32_t controlId, int multipleSelection) {
  if (owner_ == nullptr) return 0;
  QNTreeControl* tree = owner_->Models().Tree(controlId);
  if (tree == nullptr) return 0;
  if (withImages_ == 1 && images_ && !tree->SetImageList(images_.get())) return 0;
  tree->SetMultipleSelection(multipleSelection != 0);
  tree_ = tree;
  return 1;
}

int32_t CQPBaseTreeList::GetCount() const { return tree_ == nullptr ? 0 : tree_->Count(); }

int CQPBaseTreeList::ExpandAll() {
  if (tree_ == nullptr) return 0;
  // Nodes without children stay as they are: the control refuses to expand them.
  for (int node = 0; node < tree_->Count(); ++node)
    if (tree_->ChildCount(node) > 0) tree_->Expand(node);
  return 1;
}

// The old snapshot is dropped before the control is checked, so a 0 answer also means selection_
// is empty. A negative node in single-selection mode means nothing is selected.
int CQPBaseTreeList::GatherSelection() {
  selection_.Clear();
  cursor_ = 0;
  if (tree_ == nullptr) return 0;
  if (tree_->IsMultipleSelection()) {
    selection_ = tree_->SelectedNodes();
  } else if (const int node = tree_->SelectedNode(); node >= 0) {
    selection_.Append(node);
  }
  return selection_.IsEmpty() ? 0 : 1;
}

int32_t CQPBaseTreeList::GetSelectionCount() const { return selection_.Count(); }

// Reads the snapshot as it stands, so GatherSelection must have run first; GetFirstSelected
// gathers for itself.
int32_t CQPBaseTreeList::GetFirstSelectedNode() {
  cursor_ = 0;
  return selection_.IsEmpty() ? -1 : selection_.At(0);
}

int CQPBaseTreeList::GetFirstSelected(int32_t& node) {
  if (GatherSelection() == 0) return 0;
  cursor_ = 0;
  node = selection_.At(0);
  return 1;
}

// With three nodes gathered, the cursor goes from 0 to 1 and 2, and the third call returns 0 with
// node untouched.
int CQPBaseTreeList::GetNextSelected(int32_t& node) {
  if (cursor_ + 1 >= selection_.Count()) return 0;
  ++cursor_;
  node = selection_.At(cursor_);
  return 1;
}

intptr_t CQPBaseTreeList::GetNodeData(int32_t node) const {
  return tree_ == nullptr ? 0 : static_cast<intptr_t>(tree_->Data(node));
}

int CQPBaseTreeList::IsDataNode(int32_t node) {
  return tree_ != nullptr && tree_->IsNode(node) && GetNodeData(node) != kQNNoNodeData ? 1 : 0;
}

void CQPBaseTreeList::ClearSelection() {
  if (tree_ != nullptr) tree_->ClearSelection();
}

// Gathers again, which restarts any walk in progress with GetNextSelected. An empty selection
// counts as a failure, not as trivially true.
int CQPBaseTreeList::AllSelectedAreData() {
  if (GatherSelection() == 0) return 0;
  for (int32_t node : selection_)
    if (IsDataNode(node) == 0) return 0;
  return 1;
}

int32_t CQPBaseTreeList::InsertTopNode(const QNString& label) {
  if (tree_ == nullptr) return -1;
  return tree_->InsertLast(kQNTreeNoNode, label.view());
}

int CQPBaseTreeList::SetNodeImage(int32_t node, int32_t image, int32_t lastKind) {
  if (withImages_ != 1 || !images_) return 1;
  for (int kind = kQNTreeImageNormal; kind <= lastKind; ++kind)
    if (!tree_->SetImage(node, kind, image)) return 0;
  return 1;
}

int CQPBaseTreeList::SetNodeData(int32_t node, intptr_t data) {
  return tree_ != nullptr && tree_->SetData(node, static_cast<QNTreeData>(data)) ? 1 : 0;
}

// The selection is cleared first, so a code that is not found leaves nothing selected.
int CQPBaseTreeList::SelectNodeWithData(int32_t code, int32_t limit) {
  if (tree_ == nullptr) return 0;
  tree_->ClearSelection();
  for (int node = 0; node < tree_->Count(); ++node) {
    const QNTreeData data = tree_->Data(node);
    // The codes come first; a placeholder (all bits set) ends the walk.
    if (data > static_cast<QNTreeData>(limit)) return 0;
    if (data == static_cast<QNTreeData>(code)) return tree_->Select(node) ? 1 : 0;
  }
  return 0;
}

// The limit itself is a valid code: with limit 5, data 0 to 5 is returned and 6 gives none. The
// placeholder's data lies above the limit and gives none too.
int32_t CQPBaseTreeList::FirstSelectedCode(int32_t limit, int32_t none) {
  if (tree_ == nullptr || GatherSelection() == 0) return none;
  const QNTreeData data = tree_->Data(GetFirstSelectedNode());
  return data < static_cast<QNTreeData>(limit) + 1 ? static_cast<int32_t>(data) : none;
}

int CQPBaseTreeList::FillEntries(const QNStringList& labels, const std::function<intptr_t(int)>& dataOf,
                                 const EntryLook& look) {
  if (labels.IsEmpty()) {
    SetEmpty(1);
    if (look.placeholderText == 0) return 1;
    const int32_t node = InsertTopNode(QNResourceString(look.placeholderText));
    if (node < 0) return 0;
    SetNodeImage(node, kQNPanelImagePlaceholder, look.lastKind);
    return SetNodeData(node, kQNNoNodeData);
  }
  SetEmpty(0);
  for (int i = 0; i < labels.Count(); ++i) {
    // A label the texts table lacks is left out rather than shown blank.
    if (labels.At(i).IsEmpty()) continue;
    const int32_t node = InsertTopNode(labels.At(i));
    if (node < 0) return 0;
    if (SetNodeImage(node, look.image, look.lastKind) == 0) return 0;
    // dataOf gets the label's position, not the node's: labels "A", "", "C" make two nodes with
    // the data of positions 0 and 2, so lookups by position still match.
    if (SetNodeData(node, dataOf(i)) == 0) return 0;
    // The stored value is read back and compared unsigned, so a negative one counts as huge and
    // fails any smaller limit. Nodes inserted before a failure stay in the control.
    if (static_cast<uintptr_t>(GetNodeData(node)) > look.largestData) return 0;
  }
  ExpandAll();
  return 1;
}
