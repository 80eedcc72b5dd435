// CQPBaseTreeList: the base of the condition editor's flat lists (operators,
// operands, host values) on one tree control of the panel's window.
//
// The list creates its control through the owner window's control set and
// never owns it; it owns its image list (bitmap kQNPanelListBitmap, 16-pixel
// images) when it was made with images. Each node carries a code or a
// position as data; a placeholder node carries kQNNoNodeData, so that
// "nothing valid is selected" can be told from a choice.
//
// The panel's lists share one control: a fill adds its nodes to what the
// control holds, and the panel empties the control before it fills another
// list.
//
// Failure channel: nothing is shown to the user; every failure is an answer
// of 0, -1 or the list's no-choice code.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"

class QNDialogState;
class QNImageList;
class QNTreeControl;

// The bitmap of the panel's lists.
inline constexpr int32_t kQNPanelListBitmap = 25007;
// Images of that bitmap.
enum : int32_t {
  kQNPanelImageEntry = 5,        // an operator, a host value
  kQNPanelImageOperand = 6,      // an operand kind
  kQNPanelImagePlaceholder = 7,  // the only node of an empty list
};
// The data of a placeholder node.
inline constexpr int32_t kQNNoNodeData = -1;

class CQPBaseTreeList : public QNObject {
  QN_DECLARE_CLASS(CQPBaseTreeList)

 public:
  // owner: the window that will create the control (not owned). withImages:
  // nodes get images from the list's bitmap.
  CQPBaseTreeList(QNDialogState* owner, int withImages);
  ~CQPBaseTreeList() override;
  CQPBaseTreeList(const CQPBaseTreeList&) = delete;
  CQPBaseTreeList& operator=(const CQPBaseTreeList&) = delete;

  // This class shows nothing: 1.
  virtual int Fill();
  // Gathers the selection; 0 when nothing is selected, else the first node.
  virtual int GetFirstSelected(int32_t& node);
  // The next gathered node; 0 at the end.
  virtual int GetNextSelected(int32_t& node);
  // There is a control and the node's data is not kQNNoNodeData.
  virtual int IsDataNode(int32_t node);
  // The selection could be gathered, is not empty, and holds data nodes only.
  virtual int AllSelectedAreData();

  // Asks the owner for a tree control for the dialog control id (0 when it
  // cannot be had), attaches the image list (0 when the control refuses it)
  // and sets the multiple-selection switch. 1 on success.
  int CreateControl(int32_t controlId, int multipleSelection);
  // Node count; 0 without control.
  [[nodiscard]] int32_t GetCount() const;
  // Expands every node; 0 without control.
  int ExpandAll();
  // Empties the selection and copies the control's selected nodes into it;
  // answers whether any is selected.
  int GatherSelection();
  [[nodiscard]] int32_t GetSelectionCount() const;
  // The first gathered node (the cursor goes back to it); -1 when none.
  int32_t GetFirstSelectedNode();
  // The node's data; 0 without control or node.
  [[nodiscard]] intptr_t GetNodeData(int32_t node) const;
  void ClearSelection();

  // 1 after construction and after a fill that found no entry.
  [[nodiscard]] int IsEmpty() const { return empty_; }
  [[nodiscard]] int HasImages() const { return withImages_; }
  // Null until CreateControl succeeded.
  [[nodiscard]] QNTreeControl* Tree() const { return tree_; }
  [[nodiscard]] QNImageList* ImageList() const { return images_.get(); }

 protected:
  void SetEmpty(int empty) { empty_ = empty; }
  // Inserts a top-level node after the last one; -1 when refused.
  int32_t InsertTopNode(const QNString& label);
  // Sets the node's images of the kinds from 1 to lastKind to `image` (only
  // with images); 0 at the first refusal.
  int SetNodeImage(int32_t node, int32_t image, int32_t lastKind);
  // Sets the node's data; 0 when refused.
  int SetNodeData(int32_t node, intptr_t data);
  // Selects the first node whose data is `code`, walking from node 0 and
  // stopping at a node whose data is above `limit` (as unsigned); 0 when
  // there is no such node.
  int SelectNodeWithData(int32_t code, int32_t limit);
  // The data of the first selected node, or `none` when nothing is selected
  // or the data is above `limit` (as unsigned).
  int32_t FirstSelectedCode(int32_t limit, int32_t none);

  // How FillEntries shows a list's entries.
  struct EntryLook {
    int32_t image = kQNPanelImageEntry;  // each entry's image, for the kinds 1 to lastKind
    int32_t lastKind = 1;
    int32_t placeholderText = 0;  // text of the only node of an empty list; 0: an empty list stays bare
    // A node whose data reads back above this (as unsigned) fails the fill.
    uintptr_t largestData = std::numeric_limits<uintptr_t>::max();
  };
  // Adds one top-level node per label that is not empty, with the data
  // dataOf(position of the label), then expands the list; no labels mark
  // the list empty and add the placeholder (its data kQNNoNodeData). 1 on
  // success, 0 at the first node refused.
  int FillEntries(const QNStringList& labels, const std::function<intptr_t(int)>& dataOf, const EntryLook& look);

 private:
  QNTreeControl* tree_ = nullptr;
  std::unique_ptr<QNImageList> images_;
  QNDialogState* owner_ = nullptr;
  QNIntArray selection_;
  int32_t cursor_ = 0;
  int empty_ = 1;
  int withImages_ = 0;
};
