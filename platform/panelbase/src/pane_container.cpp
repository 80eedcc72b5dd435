// The pane container: panes, selection, the drag state machine, sort tools
// and the default drop handling.
#include "panelbase/pane_container.h"

#include "panelbase/item_list.h"

// Holds the panes and runs selection and drag and drop across them. A drag goes from BeginDrag
// through any number of DragOver calls to CompleteDrop or CancelDrag, with source, keys and phase
// kept here in between. Places are passed as descriptors that name a pane by id and an item by
// index, so they are resolved again at each use. The default drop reorders items inside one pane,
// and the sort action goes through the same effect and drop calls without starting a drag.
QNPaneContainer::~QNPaneContainer() = default;

QNPane* QNPaneContainer::AddPane(std::unique_ptr<QNPane> pane) {
  // Ids must be unique, because descriptors find their pane by id and PaneById stops at the first
  // match.
  if (!pane || PaneById(pane->Id())) return nullptr;
  pane->SetContainer(this);
  panes_.push_back(std::move(pane));
  return panes_.back().get();
}

QNPane* QNPaneContainer::Pane(int index) const {
  return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].get() : nullptr;
}

QNPane* QNPaneContainer::PaneById(int id) const {
  for (const auto& pane : panes_)
    if (pane->Id() == id) return pane.get();
  return nullptr;
}

int QNPaneContainer::IndexOf(const QNPane* pane) const {
  for (int i = 0; i < PaneCount(); ++i)
    if (panes_[static_cast<size_t>(i)].get() == pane) return i;
  return -1;
}

std::unique_ptr<QNPainter> QNPaneContainer::MakeMeasuringPainter() const {
  return painterSource_ ? painterSource_->MakePainter() : nullptr;
}

// A pane that isn't held here is refused, since its pointer would be kept. Selecting the current
// item again succeeds without a redraw.
bool QNPaneContainer::SelectItem(QNPane& pane, int index) {
  QNPanelItem* item = pane.Layout()->Item(index);
  if (!item || IndexOf(&pane) < 0) return false;
  if (item == SelectedItem()) return true;
  // This has to run before the fields below change: it finds the old item through them.
  Deselect();
  item->SetSelected(true);
  pane.Layout()->Invalidate();
  selectedPane_ = &pane;
  selectedIndex_ = index;
  return true;
}

void QNPaneContainer::Deselect() {
  if (QNPanelItem* item = SelectedItem()) {
    item->SetSelected(false);
    selectedPane_->Layout()->Invalidate();
  }
  selectedPane_ = nullptr;
  selectedIndex_ = -1;
}

// The selection is a pane and an index, not an item pointer. If item 2 is taken out, another item
// may move to index 2, but it lacks the selected flag and so doesn't count.
QNPanelItem* QNPaneContainer::SelectedItem() const {
  if (!selectedPane_) return nullptr;
  QNPanelItem* item = selectedPane_->Layout()->Item(selectedIndex_);
  // The layout may have lost the item since it was selected.
  return item && item->IsSelected() ? item : nullptr;
}

QNDragDescriptor QNPaneContainer::SelectedDescriptor() const {
  return SelectedItem() ? selectedPane_->Describe(selectedIndex_) : QNDragDescriptor();
}

// Starts a drag just from Idle. Tree sources pass without an item check, sort tools need a known
// kind, and other sources must resolve to an item in a pane.
bool QNPaneContainer::BeginDrag(const QNDragDescriptor& source) {
  if (phase_ != DragPhase::Idle || source.owner == kQNDragOwnerNowhere) return false;
  if (source.owner == kQNDragOwnerSortTool) {
    if (source.sortKind != kQNSortKindOrder && source.sortKind != kQNSortKindSecond) return false;
  } else if (source.owner != kQNDragOwnerTree) {
    const QNPanelItem* item = ItemOf(source);
    if (!item) return false;
    // A sort mark drags the mark the item carries; any other part the
    // item, when it is draggable.
    if (source.IsSortMark()) {
      const bool carried = source.sortKind == kQNSortKindOrder ? item->SortMark() != kQNSortNone
                                                               : item->HasSecondSortMark();
      if (!carried) return false;
    } else if (!item->HasFeature(kQNItemDraggable)) {
      return false;
    }
  }
  phase_ = DragPhase::Dragging;
  source_ = source;
  keys_ = {};
  return true;
}

int QNPaneContainer::DragOver(const QNDragDescriptor& target, QNDragKeys keys) {
  if (phase_ != DragPhase::Dragging) return kQNDropNone;
  keys_ = keys;
  return OnDragOver(source_, target);
}

bool QNPaneContainer::CompleteDrop(const QNDragDescriptor& target, QNDragKeys keys) {
  if (phase_ != DragPhase::Dragging) return false;
  keys_ = keys;
  // A local copy, so a CancelDrag call reached from Drop can't wipe the source while it is in use.
  // The phase stays Dragging until Drop returns, which also keeps a new drag from starting inside
  // it.
  const QNDragDescriptor source = source_;
  const bool done = GetDropEffect(source, target) != kQNDropNone && Drop(source, target);
  phase_ = DragPhase::Idle;
  // The drag ends whether or not the drop was accepted; the last keys stay until the next
  // BeginDrag or CancelDrag.
  source_ = {};
  return done;
}

void QNPaneContainer::CancelDrag() {
  phase_ = DragPhase::Idle;
  source_ = {};
  keys_ = {};
}

QNDragDescriptor QNPaneContainer::TreeNode(int node) {
  QNDragDescriptor d;
  d.owner = kQNDragOwnerTree;
  d.zone = kQNDragOwnerTree;
  d.index = node;
  return d;
}

QNDragDescriptor QNPaneContainer::SortTool(int sortKind) {
  QNDragDescriptor d;
  d.owner = kQNDragOwnerSortTool;
  d.zone = kQNDragOwnerSortTool;
  d.sortKind = sortKind;
  return d;
}

QNPanelItem* QNPaneContainer::ItemOf(const QNDragDescriptor& d) const {
  const QNPane* pane = PaneById(d.owner);
  return pane ? pane->Layout()->Item(d.index) : nullptr;
}

// True for an existing item that accepts sort marks, in an item list that has them turned on.
// Other layout types fail the cast and take none.
bool QNPaneContainer::TakesSort(const QNDragDescriptor& target) const {
  const QNPane* pane = PaneById(target.owner);
  const auto* list = pane ? dynamic_cast<const QNItemList*>(pane->Layout()) : nullptr;
  const QNPanelItem* item = list ? list->Item(target.index) : nullptr;
  return list && list->HasSortMarks() && item && item->HasFeature(kQNItemTakesSort);
}

bool QNPaneContainer::CheckSortPair(const QNDragDescriptor& source, const QNDragDescriptor& target) const {
  // TakesSort has proved that the target item exists, so the lines below use ItemOf's result
  // without a null test.
  if (source.owner != kQNDragOwnerSortTool || !TakesSort(target)) return false;
  const QNPanelItem* item = ItemOf(target);
  if (source.sortKind == kQNSortKindOrder) return item->SortMark() == kQNSortNone;
  if (source.sortKind == kQNSortKindSecond) return !item->HasSecondSortMark();
  return false;
}

bool QNPaneContainer::IsPaneSetActionAvailable(int action) const {
  if (action != kQNPaneSetActionSort) return false;
  return CheckSortPair(SortTool(kQNSortKindOrder), SelectedDescriptor());
}

// Adds the order mark to the selected item as if the tool had been dropped on it. The drag phase
// isn't touched.
bool QNPaneContainer::RunPaneSetAction(int action) {
  if (!IsPaneSetActionAvailable(action)) return false;
  const QNDragDescriptor source = SortTool(kQNSortKindOrder);
  const QNDragDescriptor target = SelectedDescriptor();
  return GetDropEffect(source, target) != kQNDropNone && Drop(source, target);
}

int QNPaneContainer::GetDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  return DefaultDropEffect(source, target);
}

bool QNPaneContainer::Drop(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  return DefaultDrop(source, target);
}

// Both ends must lie in the same pane and differ in index. An exchange needs an item to trade
// with, while a plain move may also land on empty space.
int QNPaneContainer::DefaultDropEffect(const QNDragDescriptor& source, const QNDragDescriptor& target) const {
  if (source.IsSortMark() || !ItemOf(source) || source.owner != target.owner) return kQNDropNone;
  if (target.index == source.index) return kQNDropNone;
  if (ExchangeModifier()) return target.IsItem() ? kQNDropExchange : kQNDropNone;
  return kQNDropMove;
}

bool QNPaneContainer::DefaultDrop(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  const int effect = DefaultDropEffect(source, target);
  QNPane* pane = PaneById(source.owner);
  if (effect == kQNDropNone || !pane) return false;
  // The selection is held by index, so after a reorder it would point at whichever item took that
  // place.
  Deselect();
  QNPanelLayout& layout = *pane->Layout();
  // Empty space becomes -1, the end of the list: dropping item 0 of three there makes it item 2.
  const bool done = effect == kQNDropExchange ? layout.Swap(source.index, target.index)
                                              : layout.Move(source.index, target.IsItem() ? target.index : -1);
  // Swap and Move change just the order; the items keep their old rectangles until this runs.
  if (done) pane->Arrange();
  return done;
}
