// The two trees of the sort dialog (qpan/sort_dialog.h):
//
// CSortTreeList shows the working sorts of a request in precedence order,
// one top-level node per shown sort. A node's data is the sort itself, so
// every operation finds nodes and sorts by identity: sorts the list does not
// show (no order, or an object the request cannot resolve) keep their place
// among the working sorts and never shift which sort a node stands for.
//
// CQPSortObjectTreeList is the query panel's class-and-object tree as the
// sort dialog filters it: only objects the panel lets rows be ordered by,
// and, with the show-sorted flag cleared, only objects not sorted yet.
//
// Failure channel: 0 (nothing done) or 1; operations on a missing control,
// node, sort or object do nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "qpan/panel_list_objects.h"

class QNDialogState;
class QNImageList;
class QNReqSort;
class QNRequest;
class QNTreeControl;
class _QNReqSortPart;

// The sort list's node images (bitmap 3999) and the picture beside it.
inline constexpr int32_t kQNSortBitmap = 3999;
inline constexpr int32_t kQNSortPicture = 20522;
enum : int32_t {
  kQNSortImageDescending = 11,
  kQNSortImageDescendingMeasure = 12,
  kQNSortImageAscending = 13,
  kQNSortImageAscendingMeasure = 14,
};

// Sort orders of a request's sort (query/sort_part.h).
inline constexpr int32_t kQNSortOrderAscending = 1;
inline constexpr int32_t kQNSortOrderDescending = 2;

// The node image of a sort of the order on an object of the qualification.
[[nodiscard]] int32_t QNSortImage(int32_t order, int32_t qualification);

// What the sort dialog asks of the query panel that opens it.
class QNSortDialogPanel {
 public:
  virtual ~QNSortDialogPanel() = default;
  // Non-zero when rows may be ordered by the object.
  [[nodiscard]] virtual int CanSortObject(int32_t objectId) = 0;
};

class CSortTreeList : public QNObject {
  QN_DECLARE_CLASS(CSortTreeList)

 public:
  // The sort part and the owner's state are not owned; the request is the
  // one the sorts belong to (it resolves their objects).
  CSortTreeList(_QNReqSortPart* sorts, QNRequest* request, QNDialogState* owner);
  ~CSortTreeList() override;
  CSortTreeList(const CSortTreeList&) = delete;
  CSortTreeList& operator=(const CSortTreeList&) = delete;

  // Makes the tree on the control id and the picture beside it (control
  // 1013), with the node images and the selection mode; 0 when a control
  // cannot be had.
  int CreateControl(int32_t controlId, int multipleSelection);
  // One node per shown sort, in order; selects node 1 when there are two
  // nodes or more, else node 0.
  void Fill();

  // Adds a sort on the object as the last one and selects its node; 0 when
  // the object is already shown or unknown. An object whose sort is kept
  // unshown (without order) gets the order and moves to the end.
  int AddSort(int32_t objectId, int32_t order, int32_t qualification);
  // Removes the object's sort and its node.
  int RemoveSortOf(int32_t objectId);
  void SetAscending(int32_t objectId);
  void SetDescending(int32_t objectId);
  // Ascending becomes descending and back; other orders stay.
  void ToggleOrder(int32_t objectId);
  // Moves the node's sort above the sort of the node before it / below the
  // one after it, and selects the moved node.
  int MoveUp(int32_t node);
  int MoveDown(int32_t node);
  // Non-zero when a node shows a sort on the object.
  [[nodiscard]] int IsSorted(int32_t objectId) const;

  // Selection: GatherSelection copies the selected nodes and answers their
  // count; the last / previous gathered node's sorted object walks them
  // backwards (0 when none is left).
  int GatherSelection();
  int GetLastSelectedObject(int32_t& objectId);
  int GetPreviousSelectedObject(int32_t& objectId);
  [[nodiscard]] int GetSelectionCount() const;
  // 1-based; 0 when nothing is selected.
  [[nodiscard]] int GetFirstSelectedPosition() const;
  // Selects only the node at the 1-based position.
  int SelectPosition(int position);
  void ClearSelection();
  // The node count, 0 without control.
  [[nodiscard]] int GetCount() const;

  // The sort a node holds (null for none); the node holding a sort (-1).
  [[nodiscard]] QNReqSort* NodeSort(int32_t node) const;
  [[nodiscard]] int32_t NodeOf(const QNReqSort* sort) const;
  [[nodiscard]] QNTreeControl* Tree() const { return tree_; }
  [[nodiscard]] const QNImageList* ImageList() const { return images_.get(); }

 private:
  [[nodiscard]] int IndexOfSort(const QNReqSort* sort) const;
  [[nodiscard]] QNReqSort* SortOf(int32_t objectId) const;
  [[nodiscard]] int32_t ImageOf(const QNReqSort* sort) const;
  int32_t InsertSortNode(QNReqSort* sort, int32_t where, bool before);
  void SetOrder(int32_t objectId, int32_t order);

  _QNReqSortPart* sorts_ = nullptr;
  QNRequest* request_ = nullptr;
  QNDialogState* owner_ = nullptr;
  QNTreeControl* tree_ = nullptr;
  std::unique_ptr<QNImageList> images_;
  QNIntArray selection_;
  int cursor_ = -1;
};

class CQPSortObjectTreeList : public QNCOTreeList {
 public:
  // panel may be null (every object may then be sorted); the sort list is
  // not owned.
  CQPSortObjectTreeList(QNDialogState* owner, QNUniverse* universe, QNSortDialogPanel* panel,
                        const CSortTreeList* sortList);
  ~CQPSortObjectTreeList() override;

  // Accepted: what the panel's tree accepts, that the panel lets rows be
  // ordered by, and (with show-sorted cleared) that is not sorted yet.
  int AcceptObject(int32_t objectId) override;

  void SetShowSorted(int show) { showSorted_ = show; }
  [[nodiscard]] int ShowSorted() const { return showSorted_; }

 private:
  QNSortDialogPanel* panel_ = nullptr;
  const CSortTreeList* sortList_ = nullptr;
  int showSorted_ = 1;
};
