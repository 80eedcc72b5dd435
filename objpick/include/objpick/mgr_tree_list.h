// QNMgrTreeList: a tree list bound to one tree control of a viewkit window,
// with 16-pixel node images taken from a bitmap resource.
//
// The list creates its control through the owner window's control set and
// never owns it (the window does); it owns the image list it makes from its
// bitmap, which the control refers to, so a window shows the tree only while
// the list lives. Operations answer 0 (failure) or 1; nothing is shown to
// the user.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/object.h"

class QNDialogState;
class QNImageList;
class QNTreeControl;

// The three images a tree node keeps: shown normally, and the two shown when
// the node is expanded.
enum : int32_t {
  kQNNodeImageNormal = 1,
  kQNNodeImageSecond = 2,
  kQNNodeImageExpanded = 3,
};

// Width in pixels of one node image of the list's bitmap.
inline constexpr int32_t kQNNodeImageWidth = 16;

class QNMgrTreeList : public QNObject {
  QN_DECLARE_CLASS(QNMgrTreeList)

 public:
  // Makes the image list from the bitmap when the low 16 bits of bitmapId are
  // non-zero; owner is the window that will create the control (not owned).
  QNMgrTreeList(QNDialogState* owner, int32_t bitmapId);
  ~QNMgrTreeList() override;
  QNMgrTreeList(const QNMgrTreeList&) = delete;
  QNMgrTreeList& operator=(const QNMgrTreeList&) = delete;

  // Asks the owner for a tree control for the dialog control id (0 when it
  // cannot be had: the list then stays without a control), attaches the image
  // list, switches multiple selection on when asked and keeps showAll (0:
  // a top-level class with id 32700 is left out of the tree). 1 on success.
  virtual int CreateControl(int32_t controlId, int multipleSelection, int showAll);

  // Sets the node's images, kind 2, then 3, then 1, stopping at the first the
  // control refuses (answers 0 then); does nothing without an image list.
  int SetNodeIcons(int32_t node, int32_t normal, int32_t second, int32_t expanded);
  // SetNodeIcons, then the item becomes the node's data.
  int InsertNode(int32_t node, const void* item, int32_t normal, int32_t second, int32_t expanded);

  // Null until CreateControl succeeded.
  [[nodiscard]] QNTreeControl* Tree() const { return tree_; }
  [[nodiscard]] QNImageList* ImageList() const { return images_.get(); }
  [[nodiscard]] QNDialogState* Owner() const { return owner_; }
  [[nodiscard]] int ShowAll() const { return showAll_; }

 private:
  QNTreeControl* tree_ = nullptr;
  int showAll_ = 0;
  QNDialogState* owner_ = nullptr;
  std::unique_ptr<QNImageList> images_;
};
