// The tree: a QTreeView over the control's item model (tree_model.h). The
// model follows the nodes; this view keeps what a QTreeView holds apart from
// its model in step with the control: the selection, which nodes are open
// and the first visible node.
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include "activation_keys.h"
#include "tree_model.h"
#include "view_kinds.h"
#include "viewkit/control_set.h"
#include "viewkit/notify_codes.h"

namespace {

class TreeView : public QNQtControlView, private QNTreeObserver {
 public:
  TreeView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), view_(new QTreeView(parent)) {
    control_ = State().Models().Tree(Id());
    view_->setHeaderHidden(true);
    view_->setUniformRowHeights(true);  // 20,000 nodes lay out without measuring each
    // A double click is the logic's to answer (it opens or closes the node
    // through the control), so Qt must not toggle the node as well.
    view_->setExpandsOnDoubleClick(false);
    if (control_ == nullptr) return;  // the id holds a model of another kind
    model_ = new QNQtTreeModel(*control_, view_);
    view_->setModel(model_);
    control_->AddObserver(this);
    model_->SetCheckToggled(
        [this](int node) { Raise(QNDialogEvent::Kind::Change, kQNNotifyTreeCheck, node); });
    model_->SetDragSource(&State(), Id());
    model_->SetDropped([this](int source, int node) {
      QNDialogEvent event;
      event.kind = QNDialogEvent::Kind::Notify;
      event.control = Id();
      event.code = kQNNotifyTreeDrop;
      event.detail = node;
      event.source = source;
      Sink().Raise(event);
    });
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this] { TakeSelection(); });
    QObject::connect(view_, &QTreeView::expanded, view_, [this](const QModelIndex& index) { TakeExpansion(index, true); });
    QObject::connect(view_, &QTreeView::collapsed, view_,
                     [this](const QModelIndex& index) { TakeExpansion(index, false); });
    QObject::connect(view_, &QTreeView::doubleClicked, view_, [this](const QModelIndex& index) {
      if (control_ == nullptr) return;
      Raise(QNDialogEvent::Kind::DoubleClick, kQNNotifyTreeExpand, model_->NodeOf(index));
    });
    QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, view_, [this] { TakeScroll(); });
    new QNQtActivationKeys(view_, [this](int detail) {
      if (control_ == nullptr) return;
      Raise(QNDialogEvent::Kind::Activate, kQNNotifyTreeActivate, detail);
    });
  }
  ~TreeView() override { Release(); }
  void Release() override {
    if (control_ == nullptr) return;
    control_->RemoveObserver(this);
    // The model observes the control too; it goes now, with an empty
    // model in its place, while the widget may live a little longer.
    view_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    control_ = nullptr;
  }
  QWidget* Widget() const override { return view_; }
  QNControlKind Kind() const override { return QNControlKind::Tree; }

  void Show(const QNControlState&) override {
    if (control_ == nullptr || model_->IsBatching()) return;
    // The model's signals are not blocked by the view's blocker.
    const QSignalBlocker selectionBlocker(view_->selectionModel());
    const QSignalBlocker scrollBlocker(view_->verticalScrollBar());
    view_->setSelectionMode(control_->IsMultipleSelection() ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
    // Drops come only from trees; a drag may also go to a panel's panes.
    const bool takesDrops = control_->IsDragDrop();
    const bool drags = takesDrops || model_->HasPaneDrag();
    if (view_->dragEnabled() != drags || view_->acceptDrops() != takesDrops) {
      view_->setDragEnabled(drags);
      view_->setAcceptDrops(takesDrops);
      view_->setDropIndicatorShown(takesDrops);
      view_->setDragDropMode(takesDrops ? QAbstractItemView::DragDrop
                                        : (drags ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop));
      view_->setDefaultDropAction(Qt::CopyAction);
    }
    ShowExpansion();
    ShowSelection();
    ShowFirstVisible();
    view_->viewport()->update();
  }

 private:
  void ShowExpansion() {
    for (int node = 0; node < control_->Count(); ++node) {
      if (control_->ChildCount(node) == 0) continue;
      const QModelIndex index = model_->IndexOf(node);
      if (view_->isExpanded(index) != control_->IsExpanded(node)) view_->setExpanded(index, control_->IsExpanded(node));
    }
  }

  void ShowSelection() {
    QItemSelectionModel* selection = view_->selectionModel();
    QItemSelection wanted;
    for (int node : control_->SelectedNodes()) {
      const QModelIndex index = model_->IndexOf(node);
      wanted.select(index, index);
    }
    if (selection->selection().indexes() != wanted.indexes())
      selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    const QModelIndex caret = model_->IndexOf(control_->SelectedNode());
    if (caret.isValid() && selection->currentIndex() != caret)
      selection->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
  }

  void ShowFirstVisible() {
    const int first = control_->FirstVisible();
    if (first == shownFirst_) return;
    shownFirst_ = first;
    const QModelIndex index = model_->IndexOf(first);
    if (index.isValid()) view_->scrollTo(index, QAbstractItemView::PositionAtTop);
  }

  void TakeSelection() {
    if (control_ == nullptr) return;
    const QModelIndexList picked = view_->selectionModel()->selectedIndexes();
    control_->ClearSelection();
    // The caret goes last, so the control's caret is the view's current node.
    const int current = model_->NodeOf(view_->selectionModel()->currentIndex());
    for (const QModelIndex& index : picked) {
      const int node = model_->NodeOf(index);
      if (node != current) control_->Select(node, true, true);
    }
    for (const QModelIndex& index : picked)
      if (model_->NodeOf(index) == current) control_->Select(current, true, true);
    Raise(QNDialogEvent::Kind::Select, kQNNotifyTreeSelect, control_->SelectedNode());
  }

  void TakeExpansion(const QModelIndex& index, bool open) {
    if (control_ == nullptr) return;
    const int node = model_->NodeOf(index);
    if (node < 0 || control_->IsExpanded(node) == open) return;
    control_->Expand(node, open);
    Raise(QNDialogEvent::Kind::Notify, kQNNotifyTreeExpand, node);
  }

  void TakeScroll() {
    if (control_ == nullptr) return;
    const int node = model_->NodeOf(view_->indexAt(QPoint(0, 0)));
    if (node < 0 || node == control_->FirstVisible()) return;
    shownFirst_ = node;
    control_->SetFirstVisible(node);
  }

  // QNTreeObserver: EnsureVisible scrolls at once, not at the next sync.
  void MadeVisible(int node) override {
    if (model_->IsBatching()) return;
    const QModelIndex index = model_->IndexOf(node);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) view_->expand(up);
    view_->scrollTo(index);
  }

  QTreeView* view_;
  QNTreeControl* control_ = nullptr;
  QNQtTreeModel* model_ = nullptr;  // owned by the view widget
  int shownFirst_ = -2;             // none shown yet
};

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeTreeView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<TreeView>(spec, sink, parent);
}
