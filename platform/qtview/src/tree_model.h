// QNQtTreeModel: viewkit's QNTreeControl as a Qt item model, so a QTreeView
// shows the control's nodes and follows every change the control reports
// through its observer, row by row, without rebuilding.
//
// A model index carries the node's handle (QNTreeControl::Handle), which
// stays valid while the node lives, so indexes survive inserts and removals
// elsewhere; an index of a node that has gone answers nothing.
//
// A fill of thousands of nodes inside SuspendRedraw (what the tree lists'
// Refill does) is reported to views as one model reset when the last
// suspension ends, instead of one signal per node: the view lays the tree
// out once. Outside a suspension every change is signalled as it happens.
//
// What the model shows of a node:
//   text         Qt::DisplayRole
//   images       Qt::DecorationRole, from the control's image list (bitmap
//                and index, painted by icons.h): kind 3 while the node is
//                expanded, else kind 1, and kind 2 in the icon's selected mode
//   style 0x02   Qt::FontRole, italic
//   style 0x10   Qt::ForegroundRole, the palette's disabled text colour
//   check mark   Qt::CheckStateRole, on a control with check marks; the
//                user's toggle (setData) changes the mark, then calls the
//                toggle handler with the node
//
// Drag and drop, on a control with drag and drop on: the drag carries data
// of kQNTreeMimeType naming the window and the source control (the nodes
// dragged are the source's selection, which the logic reads); a drop is
// taken only from another tree of the same window, as QNTreeAcceptsDrop
// allows, and handed to the drop handler with the source control and the
// target node (-1: the empty area). Nothing moves by itself: the drop is a
// copy for Qt, and what it means is the logic's.
//
// The control must outlive the model (it lives in the dialog's state, which
// outlives the dialog's window).
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <functional>
#include <utility>

#include "viewkit/tree_control.h"

class QMimeData;

// The MIME type of a drag between the trees of a window.
inline constexpr char kQNTreeMimeType[] = "application/x-qn-tree-nodes";

class QNQtTreeModel : public QAbstractItemModel, private QNTreeObserver {
 public:
  explicit QNQtTreeModel(QNTreeControl& control, QObject* parent = nullptr);
  ~QNQtTreeModel() override;

  [[nodiscard]] QNTreeControl& Control() const { return control_; }
  // The node of an index (-1 for the root or a node that has gone), and the
  // index of a node (invalid for -1 or no node).
  [[nodiscard]] int NodeOf(const QModelIndex& index) const;
  [[nodiscard]] QModelIndex IndexOf(int node) const;
  // True between the first change of a suspended batch and the end of the
  // suspension, while views wait for the model's reset.
  [[nodiscard]] bool IsBatching() const { return batching_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Called after the user toggled a node's check mark (null: none).
  void SetCheckToggled(std::function<void(int node)> handler) { checkToggled_ = std::move(handler); }

  // The window (its dialog state, compared, never read through the drag's
  // data) and the id of the control the model shows, for drags.
  void SetDragSource(const QNDialogState* window, int controlId) {
    window_ = window;
    controlId_ = controlId;
  }
  // A drag of the selected nodes towards a panel's panes: adds what the
  // drag's data carries for them. With one the tree drags (and only drags)
  // even when the control takes no drops between trees.
  void SetPaneDrag(std::function<void(QMimeData& data)> addData) { paneDrag_ = std::move(addData); }
  [[nodiscard]] bool HasPaneDrag() const { return static_cast<bool>(paneDrag_); }
  // Called for an accepted drop (null: none).
  void SetDropped(std::function<void(int source, int node)> handler) { dropped_ = std::move(handler); }
  [[nodiscard]] Qt::DropActions supportedDragActions() const override;
  [[nodiscard]] Qt::DropActions supportedDropActions() const override;
  [[nodiscard]] QStringList mimeTypes() const override;
  [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
  [[nodiscard]] bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                     const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  // QNTreeObserver
  void WillInsert(int parent, int row) override;
  void DidInsert(int node) override;
  void WillRemove(int node, int parent, int row, int count) override;
  void DidRemove() override;
  void WillReset() override;
  void DidReset() override;
  void Changed(int node, uint32_t what) override;
  void RedrawSuspended(bool suspended) override;
  void OptionsChanged() override;

  // Starts the batch of a suspension: true when the change is covered by it.
  bool JoinBatch();
  [[nodiscard]] QIcon IconOf(int node) const;
  // The source control of a drag from this window; 0 for any other data.
  [[nodiscard]] int DragSourceOf(const QMimeData* data) const;
  [[nodiscard]] bool Drags() const { return control_.IsDragDrop() || HasPaneDrag(); }

  QNTreeControl& control_;
  bool batching_ = false;
  // Icons by (bitmap, shown image, selected image): a tree shows a handful
  // of different images on thousands of nodes.
  mutable QHash<quint64, QIcon> icons_;
  std::function<void(int node)> checkToggled_;
  const QNDialogState* window_ = nullptr;
  int controlId_ = 0;
  std::function<void(int source, int node)> dropped_;
  std::function<void(QMimeData& data)> paneDrag_;
};
