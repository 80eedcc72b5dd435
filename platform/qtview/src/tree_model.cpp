// The item model over a QNTreeControl: indexes by node handle, data by role,
// and the control's changes turned into the model's signals.
#include "tree_model.h"

#include <QBrush>
#include <QDataStream>
#include <QFont>
#include <QGuiApplication>
#include <QIODevice>
#include <QMimeData>
#include <QPalette>

#include "icons.h"
#include "qt_text.h"
#include "viewkit/image_list.h"

namespace {

// The changes that alter what a view draws; Changed drops all others. Expansion counts because
// IconOf picks another image for an expanded node.
constexpr uint32_t kRepaintChanges =
    kQNTreeChangedText | kQNTreeChangedImage | kQNTreeChangedStyle | kQNTreeChangedExpanded | kQNTreeChangedCheck;

// Bitmap 5 with images 2 and 3 gives 0x0000000500020003. The casts to unsigned keep a missing
// image (-1) to 0xFFFF in its own field instead of spreading its sign over the bitmap.
quint64 IconKey(int bitmap, int shown, int selected) {
  // Image indexes are small; 16 bits each leave the bitmap its 32.
  return (static_cast<quint64>(static_cast<quint32>(bitmap)) << 32) |
         (static_cast<quint64>(static_cast<quint16>(shown)) << 16) | static_cast<quint16>(selected);
}

}  // namespace

QNQtTreeModel::QNQtTreeModel(QNTreeControl& control, QObject* parent) : QAbstractItemModel(parent), control_(control) {
  control_.AddObserver(this);
}

QNQtTreeModel::~QNQtTreeModel() {
  control_.RemoveObserver(this);
  // A reset begun for a suspension that is still open must get its end, or the views would stay in
  // the middle of it.
  if (batching_) endResetModel();
}

int QNQtTreeModel::NodeOf(const QModelIndex& index) const {
  // The internal id of another model's index is no handle of this control, so it must not be
  // looked up.
  if (!index.isValid() || index.model() != this) return kQNTreeNoNode;
  return control_.NodeOfHandle(static_cast<QNTreeHandle>(index.internalId()));
}

QModelIndex QNQtTreeModel::IndexOf(int node) const {
  if (!control_.IsNode(node)) return {};
  return createIndex(control_.Row(node), 0, static_cast<quintptr>(control_.Handle(node)));
}

QModelIndex QNQtTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  int parentNode = kQNTreeNoNode;
  if (parent.isValid()) {
    parentNode = NodeOf(parent);
    // A parent that has gone must not pass for the root: kQNTreeNoNode in ChildAt would answer
    // with a top-level node.
    if (parentNode < 0) return {};
  }
  int node = control_.ChildAt(parentNode, row);
  if (node < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(control_.Handle(node)));
}

QModelIndex QNQtTreeModel::parent(const QModelIndex& child) const {
  int node = NodeOf(child);
  if (node < 0) return {};
  // For a top-level node IndexOf gets no node and gives the invalid index, which is Qt's root.
  return IndexOf(control_.Parent(node));
}

int QNQtTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return control_.ChildCount(kQNTreeNoNode);
  if (parent.column() != 0) return 0;
  int node = NodeOf(parent);
  // As in index(), a node that has gone has no rows rather than the root's.
  return node < 0 ? 0 : control_.ChildCount(node);
}

int QNQtTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool QNQtTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

Qt::ItemFlags QNQtTreeModel::flags(const QModelIndex& index) const {
  int node = NodeOf(index);
  // The empty area below the nodes takes drops too.
  if (node < 0) return control_.IsDragDrop() && !index.isValid() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
  // A greyed node (an unusable object) is still shown and can be selected;
  // the lists decide what choosing it means.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The flag tells a view never to look for children, so the mark alone is not enough: children
  // that do exist would be hidden.
  if (control_.ChildCount(node) == 0 && control_.HasNoChildrenMark(node)) flags |= Qt::ItemNeverHasChildren;
  if (control_.HasCheckMarks()) flags |= Qt::ItemIsUserCheckable;
  if (control_.IsDragDrop()) flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  // Panes only take nodes from the tree, so this adds dragging without dropping.
  if (HasPaneDrag()) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

// ---- drag and drop ----

namespace {

// The drag's data: the window's identity and the source control's id.
struct DragPayload {
  quint64 window = 0;
  qint32 control = 0;
};

QByteArray EncodePayload(const DragPayload& payload) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << payload.window << payload.control;
  return bytes;
}

bool DecodePayload(const QByteArray& bytes, DragPayload& payload) {
  QDataStream in(bytes);
  in >> payload.window >> payload.control;
  // Data that is too short sets the stream's status, and data that is too long leaves bytes
  // behind; both are refused.
  return in.status() == QDataStream::Ok && in.atEnd();
}

quint64 WindowKey(const QNDialogState* window) { return static_cast<quint64>(reinterpret_cast<quintptr>(window)); }

}  // namespace

Qt::DropActions QNQtTreeModel::supportedDragActions() const {
  // The panes answer a drop with any effect (a move, a copy, an exchange).
  if (HasPaneDrag()) return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  return control_.IsDragDrop() ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropActions QNQtTreeModel::supportedDropActions() const {
  return control_.IsDragDrop() ? Qt::CopyAction : Qt::IgnoreAction;
}

QStringList QNQtTreeModel::mimeTypes() const { return {QString::fromLatin1(kQNTreeMimeType)}; }

QMimeData* QNQtTreeModel::mimeData(const QModelIndexList&) const {
  const bool betweenTrees = control_.IsDragDrop() && window_ != nullptr;
  // Without data the view starts no drag.
  if (!betweenTrees && !HasPaneDrag()) return nullptr;
  auto* data = new QMimeData;
  if (betweenTrees)
    data->setData(QString::fromLatin1(kQNTreeMimeType), EncodePayload({WindowKey(window_), controlId_}));
  // Both kinds can travel in one object, so the place of the drop decides which is read.
  if (HasPaneDrag()) paneDrag_(*data);
  return data;
}

int QNQtTreeModel::DragSourceOf(const QMimeData* data) const {
  if (data == nullptr || window_ == nullptr || !data->hasFormat(QString::fromLatin1(kQNTreeMimeType))) return 0;
  DragPayload payload;
  if (!DecodePayload(data->data(QString::fromLatin1(kQNTreeMimeType)), payload)) return 0;
  // Only a drag from this window counts; the key is compared, never used.
  return payload.window == WindowKey(window_) ? payload.control : 0;
}

bool QNQtTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
  const int source = DragSourceOf(data);
  // A nonzero source implies that window_ is set, so it has to be tested before the dereference.
  return source != 0 && QNTreeAcceptsDrop(*window_, source, controlId_);
}

bool QNQtTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  // Onto a node, or between nodes: the node at that row, else the parent.
  int node = NodeOf(parent);
  // Row -1 means right on the parent. With three children, row 1 gives the second child, while row
  // 3, below the last, finds none and keeps the parent.
  if (row >= 0) {
    const int child = control_.ChildAt(node, row);
    if (child >= 0) node = child;
  }
  if (dropped_) dropped_(DragSourceOf(data), node);
  // Nothing for Qt to move or remove: the logic decides what the drop does.
  return false;
}

QIcon QNQtTreeModel::IconOf(int node) const {
  const QNImageList* images = control_.ImageList();
  if (images == nullptr || !images->IsValid()) return {};
  bool expanded = control_.IsExpanded(node);
  int shown = control_.Image(node, expanded ? kQNTreeImageExpanded : kQNTreeImageNormal);
  // An expanded node shows the same image whether selected or not.
  int selected = expanded ? shown : control_.Image(node, kQNTreeImageSelected);
  if (shown < 0 && selected < 0) return {};
  quint64 key = IconKey(images->BitmapId(), shown, selected);
  // Found by image numbers alone, so OptionsChanged has to empty the cache when the list behind
  // them changes.
  if (auto it = icons_.constFind(key); it != icons_.constEnd()) return it.value();
  QIcon icon;
  QPixmap normal = shown >= 0 ? QNBitmapPixmap(images->BitmapId(), shown) : QPixmap();
  QPixmap chosen = selected >= 0 ? QNBitmapPixmap(images->BitmapId(), selected) : QPixmap();
  // A null pixmap is left out, so QIcon derives that mode from the one it has.
  if (!normal.isNull()) icon.addPixmap(normal, QIcon::Normal);
  if (!chosen.isNull()) icon.addPixmap(chosen, QIcon::Selected);
  // An icon left empty is stored too, so its images are not asked for again with each paint.
  icons_.insert(key, icon);
  return icon;
}

QVariant QNQtTreeModel::data(const QModelIndex& index, int role) const {
  int node = NodeOf(index);
  if (node < 0) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // The text needs a name of its own: the view passed to ToQt points into it.
      QNString text = control_.Text(node);
      return ToQt(std::string_view(text.data(), text.size()));
    }
    case Qt::DecorationRole: {
      QIcon icon = IconOf(node);
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::FontRole:
      if (control_.Style(node) & kQNTreeStyleItalic) {
        // Only the italic attribute is set, so the view's own font gives the rest.
        QFont font;
        font.setItalic(true);
        return font;
      }
      return {};
    case Qt::ForegroundRole:
      if (control_.Style(node) & kQNTreeStyleGreyed) {
        return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
      }
      return {};
    case Qt::CheckStateRole:
      // An empty value means no check box at all, where Unchecked would draw an empty one.
      if (!control_.HasCheckMarks()) return {};
      return control_.IsChecked(node) ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

bool QNQtTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int node = NodeOf(index);
  if (role != Qt::CheckStateRole || node < 0 || !control_.HasCheckMarks()) return false;
  const bool wanted = value.toInt() == Qt::Checked;
  // Already as wanted: this counts as success, but the toggle handler is not called.
  if (control_.IsChecked(node) == wanted) return true;
  // The user's toggle: the mark changes first, then the logic hears of it
  // and may set it back.
  if (!control_.ToggleCheck(node)) return false;
  if (checkToggled_) checkToggled_(node);
  return true;
}

// Called before a change is made, as beginResetModel requires. In a suspended fill of 3000 nodes
// the first insert opens the reset and the other 2999 find batching_ set; a suspension without
// changes causes no reset.
bool QNQtTreeModel::JoinBatch() {
  if (batching_) return true;
  if (!control_.IsRedrawSuspended()) return false;
  beginResetModel();
  batching_ = true;
  return true;
}

void QNQtTreeModel::WillInsert(int parent, int row) {
  if (JoinBatch()) return;
  // First and last row are the same because the control reports one node at a time; a parent of -1
  // becomes the root index.
  beginInsertRows(IndexOf(parent), row, row);
}

void QNQtTreeModel::DidInsert(int) {
  // Each Did call must mirror its Will call: within a batch no row insertion was begun, so none
  // may be ended.
  if (batching_) return;
  endInsertRows();
}

void QNQtTreeModel::WillRemove(int, int parent, int row, int) {
  if (JoinBatch()) return;
  // Views drop everything below a removed row along with it, so only the node's own row is
  // announced.
  beginRemoveRows(IndexOf(parent), row, row);
}

void QNQtTreeModel::DidRemove() {
  if (batching_) return;
  endRemoveRows();
}

void QNQtTreeModel::WillReset() {
  // Within a batch the reset is already open, and a second one must not be nested in it.
  if (JoinBatch()) return;
  beginResetModel();
}

void QNQtTreeModel::DidReset() {
  if (batching_) return;
  endResetModel();
}

void QNQtTreeModel::Changed(int node, uint32_t what) {
  // In a batch the views read every node anew when the reset ends, so single changes need no
  // signal.
  if (batching_ || (what & kRepaintChanges) == 0) return;
  QModelIndex index = IndexOf(node);
  if (index.isValid()) Q_EMIT dataChanged(index, index);
}

void QNQtTreeModel::RedrawSuspended(bool) {
  // The control is asked because suspensions can nest: when the inner of two ends, redraw is still
  // suspended and the batch stays open.
  if (batching_ && !control_.IsRedrawSuspended()) {
    // Cleared before the reset ends, since views react to that signal at once and a change made
    // then must be signalled normally.
    batching_ = false;
    endResetModel();
  }
}

void QNQtTreeModel::OptionsChanged() {
  // Another image list or default image changes the icons of every node.
  icons_.clear();
  if (batching_) return;
  // Makes views measure and paint all items again while keeping their selection and expanded
  // nodes, which a reset would lose. No row moves, so persistent indexes need no update.
  Q_EMIT layoutAboutToBeChanged();
  Q_EMIT layoutChanged();
}
