// QNPaneContainer: the panes of a three-pane frame (owned, in registration
// order: pane index 0, 1, ...), the selected item, and the drag state
// machine between the panes, the tree list beside them and the two sort
// tools. Its hooks are what a panel overrides: the drop effect, the drop,
// clicks and double-clicks on items, the description of a tree node and
// the sort rank an item shows. Without an override a drop gets the default
// handling: an item moved (or, with the exchange modifier, exchanged)
// within its own pane; anything else is refused.
//
// Drag state machine: Idle -> BeginDrag(source) -> Dragging; DragOver
// (target, keys) answers the feedback and keeps the keys as the drag's
// modifiers; CompleteDrop(target, keys) runs the drop when the feedback is
// not kQNDropNone and returns to Idle; CancelDrag returns to Idle. The
// modifiers are those of the last DragOver or CompleteDrop: Ctrl is the
// copy modifier, Shift the exchange modifier.
#pragma once

#include <memory>
#include <vector>

#include "panelbase/drag.h"
#include "panelbase/painter.h"
#include "panelbase/pane.h"

// Makes the painters panes measure with (qtview: font metrics of the
// screen). Not owned by the container.
class QNPainterSource {
 public:
  virtual ~QNPainterSource() = default;
  [[nodiscard]] virtual std::unique_ptr<QNPainter> MakePainter() = 0;
};

// Pane-set actions a frame's commands run.
inline constexpr int kQNPaneSetActionSort = 0;        // the order sort tool on the selected item
inline constexpr int kQNPaneSetActionSecondSort = 5;  // the second-sort tool on the selected item (kept disabled)

class QNPaneContainer {
 public:
  enum class DragPhase { Idle, Dragging };

  QNPaneContainer() = default;
  virtual ~QNPaneContainer();
  QNPaneContainer(const QNPaneContainer&) = delete;
  QNPaneContainer& operator=(const QNPaneContainer&) = delete;

  // Registers a pane (owned) and answers it; null for a null pane or an id
  // already registered.
  QNPane* AddPane(std::unique_ptr<QNPane> pane);
  [[nodiscard]] int PaneCount() const { return static_cast<int>(panes_.size()); }
  [[nodiscard]] QNPane* Pane(int index) const;
  [[nodiscard]] QNPane* PaneById(int id) const;
  [[nodiscard]] int IndexOf(const QNPane* pane) const;

  // Font and measuring painters for the panes.
  void SetFont(const QNPanelFont& font) { font_ = font; }
  [[nodiscard]] const QNPanelFont& Font() const { return font_; }
  void SetPainterSource(QNPainterSource* source) { painterSource_ = source; }
  // Null without a painter source.
  [[nodiscard]] std::unique_ptr<QNPainter> MakeMeasuringPainter() const;

  // Selection: one item of one pane at a time.
  bool SelectItem(QNPane& pane, int index);
  void Deselect();
  [[nodiscard]] QNPane* SelectedPane() const { return selectedPane_; }
  [[nodiscard]] int SelectedIndex() const { return selectedPane_ ? selectedIndex_ : -1; }
  [[nodiscard]] QNPanelItem* SelectedItem() const;
  // The descriptor of the selected item (owner -1 without one).
  [[nodiscard]] QNDragDescriptor SelectedDescriptor() const;

  // The drag state machine.
  bool BeginDrag(const QNDragDescriptor& source);
  int DragOver(const QNDragDescriptor& target, QNDragKeys keys);
  bool CompleteDrop(const QNDragDescriptor& target, QNDragKeys keys);
  void CancelDrag();
  [[nodiscard]] DragPhase Phase() const { return phase_; }
  [[nodiscard]] const QNDragDescriptor& DragSource() const { return source_; }
  [[nodiscard]] bool ExchangeModifier() const { return keys_.shift; }
  [[nodiscard]] bool CopyModifier() const { return keys_.ctrl; }

  // Sort tools and the places that take a sort. The frame shows two sort
  // tools, draggable buttons for kQNSortKindOrder and kQNSortKindSecond;
  // SortTool(kind) is the descriptor a drag from one of them starts with.
  [[nodiscard]] static QNDragDescriptor SortTool(int sortKind);
  // The descriptor of a drag from the tree list beside the panes, started
  // on `node` (the tree's selected node; -1 for a drop onto the tree).
  [[nodiscard]] static QNDragDescriptor TreeNode(int node);
  // An item of an item list with sort marks that takes a sort.
  [[nodiscard]] bool TakesSort(const QNDragDescriptor& target) const;
  // A sort tool dropped on a place that takes a sort, whose item does not
  // carry that tool's mark yet.
  [[nodiscard]] bool CheckSortPair(const QNDragDescriptor& source, const QNDragDescriptor& target) const;

  // Pane-set actions (kQNPaneSetActionSort; kQNPaneSetActionSecondSort is
  // never available).
  [[nodiscard]] bool IsPaneSetActionAvailable(int action) const;
  bool RunPaneSetAction(int action);

  // Hooks.
  [[nodiscard]] virtual int GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target);
  // Called while the drag moves over a target; answers the feedback.
  virtual int OnDragOver(const QNDragDescriptor& source, const QNDragDescriptor& target) {
    return GetDropEffect(source, target);
  }
  virtual bool Drop(const QNDragDescriptor& source, const QNDragDescriptor& target);
  // A click in a pane (target index -1: no item hit); the item is already
  // selected.
  virtual void OnItemClick(QNPoint /*point*/, const QNDragDescriptor& /*target*/) {}
  virtual void OnItemDoubleClick(const QNDragDescriptor& /*target*/) {}
  // Fills the description of a node of the tree list; the default leaves
  // it as it is.
  virtual void DescribeTreeNode(int /*node*/, QNTreeNodeDescription& /*description*/) {}
  // The sort rank an item shows (1 the first key), -1 for none.
  [[nodiscard]] virtual int GetSortRank(int /*paneIndex*/, int /*itemIndex*/, int /*flag*/) { return -1; }

  // The default handling of drops within one pane.
  [[nodiscard]] int DefaultDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) const;
  bool DefaultDrop(const QNDragDescriptor& source, const QNDragDescriptor& target);

 private:
  [[nodiscard]] QNPanelItem* ItemOf(const QNDragDescriptor& d) const;

  std::vector<std::unique_ptr<QNPane>> panes_;
  QNPanelFont font_;
  QNPainterSource* painterSource_ = nullptr;
  QNPane* selectedPane_ = nullptr;
  int selectedIndex_ = -1;
  DragPhase phase_ = DragPhase::Idle;
  QNDragDescriptor source_;
  QNDragKeys keys_;
};
