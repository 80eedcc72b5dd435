// QNMgrTreeList: creating the tree control through the owner window and
// giving its nodes their images and data.
#include "objpick/mgr_tree_list.h"

#include "viewkit/control_set.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

namespace {
// Bitmap ids are 16-bit resource numbers; the high half may carry flags.
constexpr int32_t kBitmapIdMask = 0xFFFF;
}  // namespace

QN_IMPLEMENT_ABSTRACT_CLASS(QNMgrTreeList, QNObject::classQNObject)

QNMgrTreeList::QNMgrTreeList(QNDialogState* owner, int32_t bitmapId) : owner_(owner) {
  if ((bitmapId & kBitmapIdMask) != 0) images_ = std::make_unique<QNImageList>(bitmapId, kQNNodeImageWidth);
}

// The control belongs to the owner window and may already be gone, so it is
// not touched here.
QNMgrTreeList::~QNMgrTreeList() = default;

int QNMgrTreeList::CreateControl(int32_t controlId, int multipleSelection, int showAll) {
  if (owner_ == nullptr) return 0;
  QNTreeControl* tree = owner_->Models().Tree(controlId);
  if (tree == nullptr) return 0;
  // A control that refuses the images still shows the tree, without icons.
  if (images_) (void)tree->SetImageList(images_.get());
  if (multipleSelection) tree->SetMultipleSelection(true);
  showAll_ = showAll;
  tree_ = tree;
  return 1;
}

int QNMgrTreeList::SetNodeIcons(int32_t node, int32_t normal, int32_t second, int32_t expanded) {
  if (!images_ || tree_ == nullptr) return 1;
  // Kind 2, then 3, then 1: the order the control expects them in.
  if (!tree_->SetImage(node, kQNNodeImageSecond, second)) return 0;
  if (!tree_->SetImage(node, kQNNodeImageExpanded, expanded)) return 0;
  if (!tree_->SetImage(node, kQNNodeImageNormal, normal)) return 0;
  return 1;
}

int QNMgrTreeList::InsertNode(int32_t node, const void* item, int32_t normal, int32_t second, int32_t expanded) {
  if (tree_ == nullptr) return 0;
  const int icons = SetNodeIcons(node, normal, second, expanded);
  tree_->SetData(node, reinterpret_cast<QNTreeData>(item));
  return icons;
}
