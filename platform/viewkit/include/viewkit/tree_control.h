// QNTreeControl: the toolkit-free model of a tree control. A view (qtview's
// tree adaptor, a test) reads it and follows its changes through an
// observer; the system's tree lists write it.
//
// Nodes are numbered from 0 in pre-order over all nodes, expanded or not:
// a node, then its subtree, then its next sibling. An insert or a removal
// renumbers the nodes after it. Numbering is kept lazily, so that filling a
// tree in display order (each insert at the end of the subtree being built)
// costs constant time per node, and a batch of inserts in the middle costs
// one renumbering when an index is next read, not one per insert.
//
// Every node has a text, three images (kind 1 shown normally, kind 2 while
// selected, kind 3 while expanded; -1 for the control's default of that
// kind), a data value, style bits, an expanded state and a "no children"
// mark (the view shows no expander even before children are known).
//
// Options a tree list chooses: check marks (a box before every node's text,
// one mark per node; the user's toggle changes the mark, then the dialog's
// logic hears kQNNotifyTreeCheck with the node and may set the mark back),
// and drag and drop (the tree is both a drag source of its selected nodes and
// a drop target; QNTreeAcceptsDrop says whether a drop may end).
//
// Arguments naming a node that does not exist answer -1, false, an empty
// text or 0, and change nothing; -1 as a parent means the top level.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

class QNImageList;

// A node's data: an item pointer, a code or -1, as its owner chooses.
using QNTreeData = std::uintptr_t;
inline constexpr QNTreeData kQNTreeNoData = static_cast<QNTreeData>(-1);

// A node's identity for views: stable while the node lives, never reused for
// another node (Handle, NodeOfHandle).
using QNTreeHandle = std::uint64_t;

inline constexpr int kQNTreeNoNode = -1;

enum QNTreeImageKind : int {
  kQNTreeImageNormal = 1,
  kQNTreeImageSelected = 2,
  kQNTreeImageExpanded = 3,
};

// State answers this for an expanded node and 0 for any other.
inline constexpr int kQNTreeStateExpanded = 3;

// Style bits a view renders.
inline constexpr uint32_t kQNTreeStyleItalic = 0x02;
inline constexpr uint32_t kQNTreeStyleGreyed = 0x10;

// What changed on a node (QNTreeObserver::Changed); bits may combine.
enum QNTreeChange : uint32_t {
  kQNTreeChangedText = 0x01,
  kQNTreeChangedImage = 0x02,
  kQNTreeChangedData = 0x04,
  kQNTreeChangedStyle = 0x08,
  kQNTreeChangedExpanded = 0x10,
  kQNTreeChangedChildrenMark = 0x20,
  kQNTreeChangedCheck = 0x40,
};

// Told of every change as it happens, also while redrawing is suspended
// (the suspension is a hint to repaint once, not a licence to miss rows).
// Node numbers are those valid at the moment of the call. An observer may
// read the tree from inside a call but not change it. Default bodies do
// nothing, so a view overrides what it needs.
class QNTreeObserver {
 public:
  virtual ~QNTreeObserver() = default;
  // One node is about to be inserted as child number row of parent (-1: top
  // level); DidInsert names it once it is in place.
  virtual void WillInsert(int /*parent*/, int /*row*/) {}
  virtual void DidInsert(int /*node*/) {}
  // node (child number row of parent) and its subtree of count nodes are
  // about to go; DidRemove follows once they are gone.
  virtual void WillRemove(int /*node*/, int /*parent*/, int /*row*/, int /*count*/) {}
  virtual void DidRemove() {}
  // DeleteAll: every node is about to go / has gone.
  virtual void WillReset() {}
  virtual void DidReset() {}
  virtual void Changed(int /*node*/, uint32_t /*what*/) {}
  virtual void SelectionChanged() {}
  virtual void FirstVisibleChanged(int /*node*/) {}
  // EnsureVisible asked for node to be scrolled into view.
  virtual void MadeVisible(int /*node*/) {}
  virtual void RedrawSuspended(bool /*suspended*/) {}
  // The image list, the default images or the multiple-selection option.
  virtual void OptionsChanged() {}
};

class QNTreeControl : public QNControlModel {
 public:
  QNTreeControl();
  ~QNTreeControl() override;
  [[nodiscard]] QNControlKind Kind() const override { return QNControlKind::Tree; }
  QNTreeControl(const QNTreeControl&) = delete;
  QNTreeControl& operator=(const QNTreeControl&) = delete;

  // Observers are not owned; one removes itself before it goes.
  void AddObserver(QNTreeObserver* observer);
  void RemoveObserver(QNTreeObserver* observer);

  // Options. The image list is not owned (the tree list that made it keeps
  // it); null detaches. Refused (false) for a list without a valid width.
  bool SetImageList(const QNImageList* images);
  [[nodiscard]] const QNImageList* ImageList() const { return images_; }
  // Switching multiple selection off keeps only the caret node selected.
  void SetMultipleSelection(bool on);
  [[nodiscard]] bool IsMultipleSelection() const { return multiple_; }
  // The image of a kind for nodes that have none of their own (-1: none).
  bool SetDefaultImage(int kind, int image);
  [[nodiscard]] int DefaultImage(int kind) const;
  // Check marks shown before the nodes' texts. Marks are kept whether shown
  // or not; switching the option off clears none.
  void SetCheckMarks(bool on);
  [[nodiscard]] bool HasCheckMarks() const { return checkMarks_; }
  // Drag and drop with other trees of the window: source and target.
  void SetDragDrop(bool on);
  [[nodiscard]] bool IsDragDrop() const { return dragDrop_; }

  // Inserts: each answers the new node's number, or -1 when the node named
  // does not exist. InsertAfter(-1) puts the node first at the top level,
  // InsertBefore(-1) last there; InsertLast(-1) appends a top-level node.
  int InsertLast(int parent, std::string_view text);
  int InsertAfter(int sibling, std::string_view text);
  int InsertBefore(int sibling, std::string_view text);
  // Removes the node and its subtree.
  bool DeleteNode(int node);
  void DeleteAll();

  [[nodiscard]] int Count() const { return static_cast<int>(order_.size()); }
  [[nodiscard]] bool IsNode(int node) const { return node >= 0 && node < Count(); }

  // Structure. FirstChild(-1) and ChildAt(-1, row) reach the top level.
  [[nodiscard]] int Parent(int node) const;
  [[nodiscard]] int FirstChild(int node) const;
  [[nodiscard]] int NextSibling(int node) const;
  [[nodiscard]] int PreviousSibling(int node) const;
  [[nodiscard]] int ChildCount(int node) const;
  [[nodiscard]] int ChildAt(int node, int row) const;
  // The node's position among its parent's children.
  [[nodiscard]] int Row(int node) const;
  [[nodiscard]] QNTreeHandle Handle(int node) const;  // 0 for no node
  [[nodiscard]] int NodeOfHandle(QNTreeHandle handle) const;

  // Node contents.
  bool SetText(int node, std::string_view text);
  [[nodiscard]] QNString Text(int node) const;
  // kind 1, 2 or 3; image -1 falls back to the default of the kind.
  bool SetImage(int node, int kind, int image);
  // The node's image of the kind, or the default when it has none.
  [[nodiscard]] int Image(int node, int kind) const;
  bool SetData(int node, QNTreeData data);
  [[nodiscard]] QNTreeData Data(int node) const;  // 0 for no node
  // The first node in numbering order holding data, or -1.
  [[nodiscard]] int FindData(QNTreeData data) const;
  bool SetStyle(int node, uint32_t style);
  [[nodiscard]] uint32_t Style(int node) const;
  // Marks a node as having no children: no expander is shown for it while
  // it has none (an inserted child lifts the mark).
  bool SetNoChildren(int node);
  [[nodiscard]] bool HasNoChildrenMark(int node) const;
  // The node's check mark (kQNTreeChangedCheck when it changes).
  bool SetCheck(int node, bool checked);
  [[nodiscard]] bool IsChecked(int node) const;
  // The user's toggle of a node's mark (views and scripts); false, changing
  // nothing, on a tree without check marks or for no node.
  bool ToggleCheck(int node);

  // Expansion. Only a node with children can be expanded; a node that
  // loses its last child collapses.
  bool Expand(int node, bool expand = true);
  [[nodiscard]] bool IsExpanded(int node) const;
  [[nodiscard]] int State(int node) const;  // kQNTreeStateExpanded or 0
  // True when every ancestor of the node is expanded.
  [[nodiscard]] bool IsShown(int node) const;
  // Expands every ancestor and asks the view to scroll to the node; it
  // becomes the first visible node when it lies above it.
  bool EnsureVisible(int node);
  // The first visible node: 0 in a tree that never set one, -1 when empty.
  // Views report scrolling through SetFirstVisible too.
  bool SetFirstVisible(int node);
  [[nodiscard]] int FirstVisible() const;

  // Redrawing: suspensions nest; the view repaints once when the last ends.
  void SuspendRedraw();
  void ResumeRedraw();
  [[nodiscard]] bool IsRedrawSuspended() const { return suspended_ > 0; }

  // Selection. With single selection, selecting a node replaces the
  // selection. With multiple selection, keepOthers leaves the other selected
  // nodes selected; without it the node becomes the only one. Select(node,
  // false) takes one node out. The caret is the node selected last.
  bool Select(int node, bool on = true, bool keepOthers = false);
  void ClearSelection();
  [[nodiscard]] bool IsSelected(int node) const;
  // The caret when it is selected, else the first selected node, else -1.
  [[nodiscard]] int SelectedNode() const;
  // Every selected node in numbering order.
  [[nodiscard]] QNIntArray SelectedNodes() const;
  [[nodiscard]] int SelectedCount() const { return selectedCount_; }

 private:
  using Slot = std::uint32_t;
  static constexpr Slot kRootSlot = 0;
  static constexpr int kImageKinds = 3;

  struct Node {
    Slot parent = kRootSlot;
    std::uint32_t generation = 0;
    std::uint32_t row = 0;    // position among the parent's children
    std::uint32_t size = 1;   // nodes in the subtree, itself included
    mutable std::uint32_t index = 0;  // numbering position, trusted below validUpTo_
    std::vector<Slot> children;
    QNString text;
    std::array<int, kImageKinds> images{-1, -1, -1};
    QNTreeData data = 0;
    uint32_t style = 0;
    bool live = false;
    bool expanded = false;
    bool noChildren = false;
    bool selected = false;
    bool checked = false;
  };

  [[nodiscard]] Slot SlotOf(int node) const { return order_[static_cast<size_t>(node)]; }
  [[nodiscard]] int IndexOf(Slot slot) const;
  void Renumber() const;
  int InsertAt(Slot parent, std::uint32_t row, std::string_view text);
  Slot NewSlot();
  void Notify(int node, uint32_t what);
  // Calls f on every observer. An observer may add or remove observers
  // from inside its call: a removed one is blanked and dropped afterwards,
  // so no other observer misses the event.
  template <typename F>
  void Tell(F&& f) {
    ++telling_;
    for (size_t i = 0; i < observers_.size(); ++i)
      if (observers_[i]) f(*observers_[i]);
    if (--telling_ == 0) DropRemovedObservers();
  }
  void DropRemovedObservers();
  void IndexData(Slot slot);
  void UnindexData(Slot slot);
  void Deselect(Node& n);

  std::vector<Node> nodes_;         // by slot; slot 0 is the invisible root
  std::vector<Slot> freeSlots_;
  std::vector<Slot> order_;         // slots in numbering order
  mutable std::uint32_t validUpTo_ = 0;
  std::unordered_map<QNTreeData, std::vector<Slot>> byData_;
  std::vector<QNTreeObserver*> observers_;
  int telling_ = 0;
  const QNImageList* images_ = nullptr;
  std::array<int, kImageKinds> defaultImages_{-1, -1, -1};
  bool multiple_ = false;
  bool checkMarks_ = false;
  bool dragDrop_ = false;
  int suspended_ = 0;
  int selectedCount_ = 0;
  Slot caret_ = kRootSlot;         // root: none
  Slot firstVisible_ = kRootSlot;  // root: none set
};

// Whether a drag of the selected nodes of tree control `source` may end on
// control `target` of the same window: both are trees with drag and drop on,
// the source has a selection, and they are different controls (a drop onto
// the control the drag came from is refused).
[[nodiscard]] bool QNTreeAcceptsDrop(const QNDialogState& state, int source, int target);
