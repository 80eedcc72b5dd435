// The tree control model: nodes in slots linked by parent and child lists,
// a numbering vector in pre-order, and an index from data to nodes.
//
// Numbering invariant (what keeps fills linear): order_ always lists the
// slots in pre-order; a node's stored index is trusted only when it is
// below validUpTo_. Every node whose position is below validUpTo_ stores it
// correctly, and every node at or beyond it stores a value at or beyond
// it, so "stored < validUpTo_" proves the stored index right. An insert or a
// removal at position p lowers validUpTo_ to p (an append at the end keeps
// the numbering whole); the first read of an untrusted index renumbers the
// tail once.
#include "viewkit/tree_control.h"

#include <algorithm>

#include "viewkit/image_list.h"

namespace {

// Holds a tree whose nodes callers name by pre-order number, while internally a node keeps one
// slot for as long as it lives. Methods check the number, turn it into a slot, change the node and
// tell the observers. Inserts and removals must keep several records in step: child lists and
// rows, subtree sizes up to the root, order_, and the data index. Since they also shift the
// numbers of later nodes, a caller that needs a lasting name takes a handle, which pairs the slot
// with a generation.
constexpr int kFirstImageKind = kQNTreeImageNormal;
constexpr int kLastImageKind = kQNTreeImageExpanded;
// A handle has the generation above bit 32 and the slot in the low 32 bits, which NodeOfHandle
// masks out.
constexpr int kGenerationShift = 32;

bool IsImageKind(int kind) { return kind >= kFirstImageKind && kind <= kLastImageKind; }

}  // namespace

QNTreeControl::QNTreeControl() {
  nodes_.emplace_back();  // the invisible root
  nodes_[kRootSlot].live = true;
  // A size counts the node itself. The root reports kQNTreeNoNode as its index, so in an empty
  // tree -1 + 1 puts the first node at position 0.
  nodes_[kRootSlot].size = 1;
}

QNTreeControl::~QNTreeControl() = default;

void QNTreeControl::AddObserver(QNTreeObserver* observer) {
  // Null and an observer already listed are ignored, so one observer is told once per event.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void QNTreeControl::RemoveObserver(QNTreeObserver* observer) {
  // While observers are being told, the entry is only nulled; erasing it would shift the list
  // under the walk.
  if (telling_ > 0) {
    std::replace(observers_.begin(), observers_.end(), observer, static_cast<QNTreeObserver*>(nullptr));
    return;
  }
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void QNTreeControl::DropRemovedObservers() {
  // Sweeps out the nulls that RemoveObserver leaves while telling_ is above zero.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
}

bool QNTreeControl::SetImageList(const QNImageList* images) {
  // Null is accepted and detaches the images. Only the pointer is stored, so the list must stay
  // alive while it is set here.
  if (images && !images->IsValid()) return false;
  images_ = images;
  Tell([&](QNTreeObserver& o) { o.OptionsChanged(); });
  return true;
}

void QNTreeControl::SetMultipleSelection(bool on) {
  if (multiple_ == on) return;
  multiple_ = on;
  if (!on && selectedCount_ > 1) {
    // Single selection holds one node at most: the caret when selected.
    const Slot keep = caret_ != kRootSlot && nodes_[caret_].selected ? caret_ : kRootSlot;
    // When the caret is not selected, keep is the root, which order_ does not contain, so the
    // whole selection is dropped.
    for (Slot s : order_)
      if (s != keep) Deselect(nodes_[s]);
    Tell([&](QNTreeObserver& o) { o.SelectionChanged(); });
  }
  Tell([&](QNTreeObserver& o) { o.OptionsChanged(); });
}

bool QNTreeControl::SetDefaultImage(int kind, int image) {
  if (!IsImageKind(kind)) return false;
  // Any negative image is stored as -1, the value that means none.
  defaultImages_[static_cast<size_t>(kind - kFirstImageKind)] = image < 0 ? -1 : image;
  Tell([&](QNTreeObserver& o) { o.OptionsChanged(); });
  return true;
}

int QNTreeControl::DefaultImage(int kind) const {
  return IsImageKind(kind) ? defaultImages_[static_cast<size_t>(kind - kFirstImageKind)] : -1;
}

void QNTreeControl::SetCheckMarks(bool on) {
  if (checkMarks_ == on) return;
  checkMarks_ = on;
  Tell([&](QNTreeObserver& o) { o.OptionsChanged(); });
}

void QNTreeControl::SetDragDrop(bool on) {
  if (dragDrop_ == on) return;
  dragDrop_ = on;
  Tell([&](QNTreeObserver& o) { o.OptionsChanged(); });
}

// ---- numbering ----

void QNTreeControl::Renumber() const {
  // Starts at validUpTo_, because the positions below it already store their own number. This runs
  // from const readers, so even a lookup may write indexes.
  for (auto i = static_cast<size_t>(validUpTo_); i < order_.size(); ++i)
    nodes_[order_[i]].index = static_cast<std::uint32_t>(i);
  validUpTo_ = static_cast<std::uint32_t>(order_.size());
}

int QNTreeControl::IndexOf(Slot slot) const {
  if (slot == kRootSlot) return kQNTreeNoNode;
  // Reading the number of one untrusted node renumbers the tail, after which further lookups are
  // direct until the next insert or removal.
  if (nodes_[slot].index >= validUpTo_) Renumber();
  return static_cast<int>(nodes_[slot].index);
}

QNTreeControl::Slot QNTreeControl::NewSlot() {
  if (!freeSlots_.empty()) {
    const Slot s = freeSlots_.back();
    freeSlots_.pop_back();
    // The generation is carried over and raised before the node is reset, so handles to the slot's
    // former node stop matching.
    const std::uint32_t generation = nodes_[s].generation + 1;
    nodes_[s] = Node();
    nodes_[s].generation = generation;
    nodes_[s].live = true;
    return s;
  }
  // Growing the vector can move the nodes, so a Node reference taken before this call must not be
  // used after it.
  nodes_.emplace_back();
  nodes_.back().live = true;
  return static_cast<Slot>(nodes_.size() - 1);
}

// ---- inserts and removals ----

int QNTreeControl::InsertAt(Slot parent, std::uint32_t row, std::string_view text) {
  // The place in order_ follows from the numbers: under a parent at 3 with size 4, which covers 3
  // to 6, a new last child goes to 7, while a child with a next sibling takes that sibling's
  // number.
  Node& p = nodes_[parent];
  const int parentIndex = IndexOf(parent);
  // The new node goes where its next sibling is, or after the parent's
  // subtree when it becomes the last child.
  const auto position = static_cast<std::uint32_t>(
      row < p.children.size() ? IndexOf(p.children[row]) : parentIndex + static_cast<int>(p.size));
  // Told before anything changes, so observers still see the old numbering.
  Tell([&](QNTreeObserver& o) { o.WillInsert(parentIndex, static_cast<int>(row)); });

  const Slot s = NewSlot();
  Node& parentNode = nodes_[parent];  // NewSlot may have moved the vector
  Node& n = nodes_[s];
  n.parent = parent;
  n.row = row;
  n.text = QNString(text);
  n.index = position;
  parentNode.children.insert(parentNode.children.begin() + row, s);
  // Later siblings move down one row; rows are stored so that finding a sibling needs no search of
  // the child list.
  for (auto r = static_cast<size_t>(row) + 1; r < parentNode.children.size(); ++r)
    nodes_[parentNode.children[r]].row = static_cast<std::uint32_t>(r);
  // A node that gains a child loses its mark of having none.
  parentNode.noChildren = false;
  // The loop tests for the root after counting, so the root's size grows too.
  for (Slot a = parent;; a = nodes_[a].parent) {
    ++nodes_[a].size;
    if (a == kRootSlot) break;
  }

  const bool atEnd = position == order_.size();
  order_.insert(order_.begin() + position, s);
  if (atEnd) {
    // An append extends the trusted range only if it reached the old end; otherwise the new node
    // joins the untrusted tail.
    if (validUpTo_ == position) validUpTo_ = position + 1;
  } else {
    // With 10 trusted nodes, an insert at 4 lowers the bound to 4. The node that stored 4 now
    // stands at 5, and its stale value fails the trust test.
    validUpTo_ = std::min(validUpTo_, position);
  }
  IndexData(s);
  Tell([&](QNTreeObserver& o) { o.DidInsert(static_cast<int>(position)); });
  return static_cast<int>(position);
}

int QNTreeControl::InsertLast(int parent, std::string_view text) {
  if (parent >= 0 && !IsNode(parent)) return kQNTreeNoNode;
  // Any negative parent means the top level.
  const Slot p = parent < 0 ? kRootSlot : SlotOf(parent);
  return InsertAt(p, static_cast<std::uint32_t>(nodes_[p].children.size()), text);
}

int QNTreeControl::InsertAfter(int sibling, std::string_view text) {
  // A negative sibling means the first place at the top level; InsertBefore takes it as the last.
  if (sibling < 0) return InsertAt(kRootSlot, 0, text);
  if (!IsNode(sibling)) return kQNTreeNoNode;
  const Node& n = nodes_[SlotOf(sibling)];
  // Parent and row are passed by value, since n may dangle once NewSlot grows the vector.
  return InsertAt(n.parent, n.row + 1, text);
}

int QNTreeControl::InsertBefore(int sibling, std::string_view text) {
  if (sibling < 0) return InsertLast(kQNTreeNoNode, text);
  if (!IsNode(sibling)) return kQNTreeNoNode;
  const Node& n = nodes_[SlotOf(sibling)];
  return InsertAt(n.parent, n.row, text);
}

bool QNTreeControl::DeleteNode(int node) {
  if (!IsNode(node)) return false;
  // Everything the removal needs is read first, while the node, its row and its subtree size are
  // intact.
  const Slot s = SlotOf(node);
  const Slot parent = nodes_[s].parent;
  const std::uint32_t row = nodes_[s].row;
  const std::uint32_t count = nodes_[s].size;
  const int parentIndex = IndexOf(parent);
  Tell([&](QNTreeObserver& o) {
    o.WillRemove(node, parentIndex, static_cast<int>(row), static_cast<int>(count));
  });

  // A subtree is a contiguous run of the numbering.
  const auto first = order_.begin() + node;
  bool selectionChanged = false;
  for (auto it = first; it != first + count; ++it) {
    Node& n = nodes_[*it];
    if (n.selected) {
      Deselect(n);
      selectionChanged = true;
    }
    // Must happen before the slot is given up, or FindData could return a dead node.
    UnindexData(*it);
    // The root slot stands for no caret, and likewise for no first visible node, which
    // FirstVisible reads as 0.
    if (*it == caret_) caret_ = kRootSlot;
    if (*it == firstVisible_) firstVisible_ = kRootSlot;
    n.live = false;
    n.children.clear();
    // clear() alone would keep the memory of the child list in the free slot.
    n.children.shrink_to_fit();
    n.text = QNString();
    freeSlots_.push_back(*it);
  }
  order_.erase(first, first + count);
  // After removing two nodes at 3, the node that stored 5 stands at 3; 5 is not below the new
  // bound, so it is renumbered on the next read.
  validUpTo_ = std::min(validUpTo_, static_cast<std::uint32_t>(node));

  Node& p = nodes_[parent];
  p.children.erase(p.children.begin() + row);
  for (auto r = static_cast<size_t>(row); r < p.children.size(); ++r)
    nodes_[p.children[r]].row = static_cast<std::uint32_t>(r);
  // The ancestors, root included, shrink by the size of the whole subtree and not by one.
  for (Slot a = parent;; a = nodes_[a].parent) {
    nodes_[a].size -= count;
    if (a == kRootSlot) break;
  }
  // A node without children cannot be expanded, as Expand also insists, so losing the last child
  // collapses the parent.
  const bool collapsed = parent != kRootSlot && p.children.empty() && p.expanded;
  if (collapsed) p.expanded = false;

  Tell([&](QNTreeObserver& o) { o.DidRemove(); });
  // Told after DidRemove, so the observers already count without the removed nodes.
  if (collapsed)
    Tell([&](QNTreeObserver& o) { o.Changed(IndexOf(parent), kQNTreeChangedExpanded); });
  if (selectionChanged)
    Tell([&](QNTreeObserver& o) { o.SelectionChanged(); });
  return true;
}

void QNTreeControl::DeleteAll() {
  Tell([&](QNTreeObserver& o) { o.WillReset(); });
  const bool hadSelection = selectedCount_ > 0;
  // Generations survive, so a handle from before the reset never names a
  // node made after it.
  for (size_t s = 1; s < nodes_.size(); ++s) {
    // A dead slot is in freeSlots_ already; adding it again would hand the same slot to two nodes.
    if (!nodes_[s].live) continue;
    nodes_[s].live = false;
    nodes_[s].children = {};
    nodes_[s].text = QNString();
    freeSlots_.push_back(static_cast<Slot>(s));
  }
  nodes_[kRootSlot].children.clear();
  nodes_[kRootSlot].size = 1;
  order_.clear();
  validUpTo_ = 0;
  byData_.clear();
  // The selected flags stay set in the freed slots, but NewSlot resets a node before it is used
  // again.
  selectedCount_ = 0;
  caret_ = kRootSlot;
  firstVisible_ = kRootSlot;
  Tell([&](QNTreeObserver& o) { o.DidReset(); });
  if (hadSelection)
    Tell([&](QNTreeObserver& o) { o.SelectionChanged(); });
}

// ---- structure ----

int QNTreeControl::Parent(int node) const {
  // A top-level node gives kQNTreeNoNode, the same answer as an invalid one.
  return IsNode(node) ? IndexOf(nodes_[SlotOf(node)].parent) : kQNTreeNoNode;
}

int QNTreeControl::FirstChild(int node) const { return ChildAt(node, 0); }

int QNTreeControl::NextSibling(int node) const {
  if (!IsNode(node)) return kQNTreeNoNode;
  const Node& n = nodes_[SlotOf(node)];
  const Node& p = nodes_[n.parent];
  return n.row + 1 < p.children.size() ? IndexOf(p.children[n.row + 1]) : kQNTreeNoNode;
}

int QNTreeControl::PreviousSibling(int node) const {
  if (!IsNode(node)) return kQNTreeNoNode;
  const Node& n = nodes_[SlotOf(node)];
  return n.row > 0 ? IndexOf(nodes_[n.parent].children[n.row - 1]) : kQNTreeNoNode;
}

int QNTreeControl::ChildCount(int node) const {
  if (node < 0) return static_cast<int>(nodes_[kRootSlot].children.size());
  return IsNode(node) ? static_cast<int>(nodes_[SlotOf(node)].children.size()) : 0;
}

int QNTreeControl::ChildAt(int node, int row) const {
  // A negative node stands for the root, so its children are the top-level nodes.
  if (node >= 0 && !IsNode(node)) return kQNTreeNoNode;
  const Node& p = nodes_[node < 0 ? kRootSlot : SlotOf(node)];
  if (row < 0 || static_cast<size_t>(row) >= p.children.size()) return kQNTreeNoNode;
  return IndexOf(p.children[static_cast<size_t>(row)]);
}

int QNTreeControl::Row(int node) const {
  return IsNode(node) ? static_cast<int>(nodes_[SlotOf(node)].row) : kQNTreeNoNode;
}

QNTreeHandle QNTreeControl::Handle(int node) const {
  if (!IsNode(node)) return 0;
  const Slot s = SlotOf(node);
  // Generation 2 in slot 5 gives 0x200000005. Slot 0 is the root, so 0 is free to mean no node.
  return (static_cast<QNTreeHandle>(nodes_[s].generation) << kGenerationShift) | s;
}

int QNTreeControl::NodeOfHandle(QNTreeHandle handle) const {
  const auto s = static_cast<Slot>(handle & 0xFFFFFFFFu);
  const auto generation = static_cast<std::uint32_t>(handle >> kGenerationShift);
  if (s == kRootSlot || s >= nodes_.size()) return kQNTreeNoNode;
  const Node& n = nodes_[s];
  // A deleted node fails the live test, and one whose slot was reused fails the generation test.
  return n.live && n.generation == generation ? IndexOf(s) : kQNTreeNoNode;
}

// ---- contents ----

void QNTreeControl::Notify(int node, uint32_t what) {
  Tell([&](QNTreeObserver& o) { o.Changed(node, what); });
}

bool QNTreeControl::SetText(int node, std::string_view text) {
  if (!IsNode(node)) return false;
  nodes_[SlotOf(node)].text = QNString(text);
  Notify(node, kQNTreeChangedText);
  return true;
}

QNString QNTreeControl::Text(int node) const { return IsNode(node) ? nodes_[SlotOf(node)].text : QNString(); }

bool QNTreeControl::SetImage(int node, int kind, int image) {
  if (!IsNode(node) || !IsImageKind(kind)) return false;
  nodes_[SlotOf(node)].images[static_cast<size_t>(kind - kFirstImageKind)] = image < 0 ? -1 : image;
  Notify(node, kQNTreeChangedImage);
  return true;
}

int QNTreeControl::Image(int node, int kind) const {
  if (!IsNode(node) || !IsImageKind(kind)) return -1;
  const int own = nodes_[SlotOf(node)].images[static_cast<size_t>(kind - kFirstImageKind)];
  // A node without an image of its own shows the tree's default for that kind.
  return own >= 0 ? own : DefaultImage(kind);
}

void QNTreeControl::IndexData(Slot slot) {
  const QNTreeData data = nodes_[slot].data;
  if (data != 0) byData_[data].push_back(slot);
}

void QNTreeControl::UnindexData(Slot slot) {
  const QNTreeData data = nodes_[slot].data;
  if (data == 0) return;
  auto it = byData_.find(data);
  if (it == byData_.end()) return;
  auto& slots = it->second;
  slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
  // Empty lists are dropped, so the index holds only values some node carries.
  if (slots.empty()) byData_.erase(it);
}

bool QNTreeControl::SetData(int node, QNTreeData data) {
  if (!IsNode(node)) return false;
  const Slot s = SlotOf(node);
  if (nodes_[s].data != data) {
    // UnindexData finds the list by the node's stored data, so it must run before the new value is
    // written.
    UnindexData(s);
    nodes_[s].data = data;
    IndexData(s);
  }
  Notify(node, kQNTreeChangedData);
  return true;
}

QNTreeData QNTreeControl::Data(int node) const { return IsNode(node) ? nodes_[SlotOf(node)].data : 0; }

int QNTreeControl::FindData(QNTreeData data) const {
  if (data == 0) {
    // Nodes start with data 0, so it is not indexed: a scan finds the first.
    for (size_t i = 0; i < order_.size(); ++i)
      if (nodes_[order_[i]].data == 0) return static_cast<int>(i);
    return kQNTreeNoNode;
  }
  auto it = byData_.find(data);
  if (it == byData_.end()) return kQNTreeNoNode;
  int first = kQNTreeNoNode;
  // Slots are listed in the order they got the value, not in tree order, so the lowest number has
  // to be picked out.
  for (Slot s : it->second) {
    const int index = IndexOf(s);
    if (first < 0 || index < first) first = index;
  }
  return first;
}

bool QNTreeControl::SetStyle(int node, uint32_t style) {
  if (!IsNode(node)) return false;
  nodes_[SlotOf(node)].style = style;
  Notify(node, kQNTreeChangedStyle);
  return true;
}

uint32_t QNTreeControl::Style(int node) const { return IsNode(node) ? nodes_[SlotOf(node)].style : 0; }

bool QNTreeControl::SetNoChildren(int node) {
  if (!IsNode(node)) return false;
  // The mark changes no children, and the next child inserted under the node clears it.
  nodes_[SlotOf(node)].noChildren = true;
  Notify(node, kQNTreeChangedChildrenMark);
  return true;
}

bool QNTreeControl::HasNoChildrenMark(int node) const {
  return IsNode(node) && nodes_[SlotOf(node)].noChildren;
}

bool QNTreeControl::SetCheck(int node, bool checked) {
  if (!IsNode(node)) return false;
  Node& n = nodes_[SlotOf(node)];
  if (n.checked != checked) {
    n.checked = checked;
    Notify(node, kQNTreeChangedCheck);
  }
  return true;
}

bool QNTreeControl::IsChecked(int node) const { return IsNode(node) && nodes_[SlotOf(node)].checked; }

bool QNTreeControl::ToggleCheck(int node) {
  // Needs check marks switched on, whereas SetCheck works without them.
  if (!checkMarks_ || !IsNode(node)) return false;
  return SetCheck(node, !IsChecked(node));
}

// ---- expansion and scrolling ----

bool QNTreeControl::Expand(int node, bool expand) {
  if (!IsNode(node)) return false;
  Node& n = nodes_[SlotOf(node)];
  // Expanding a childless node fails, but collapsing one succeeds without a notice.
  if (expand && n.children.empty()) return false;
  if (n.expanded != expand) {
    n.expanded = expand;
    Notify(node, kQNTreeChangedExpanded);
  }
  return true;
}

bool QNTreeControl::IsExpanded(int node) const { return IsNode(node) && nodes_[SlotOf(node)].expanded; }

int QNTreeControl::State(int node) const { return IsExpanded(node) ? kQNTreeStateExpanded : 0; }

bool QNTreeControl::IsShown(int node) const {
  if (!IsNode(node)) return false;
  // Only the ancestors count; the node's own expansion and the scroll position play no part.
  for (Slot a = nodes_[SlotOf(node)].parent; a != kRootSlot; a = nodes_[a].parent)
    if (!nodes_[a].expanded) return false;
  return true;
}

bool QNTreeControl::EnsureVisible(int node) {
  if (!IsNode(node)) return false;
  // Slots are collected, not numbers, and each number is looked up when its notice is sent.
  std::vector<Slot> collapsed;
  for (Slot a = nodes_[SlotOf(node)].parent; a != kRootSlot; a = nodes_[a].parent)
    if (!nodes_[a].expanded) collapsed.push_back(a);
  // Outermost first, so a view opens the path from the top.
  for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) {
    nodes_[*it].expanded = true;
    Notify(IndexOf(*it), kQNTreeChangedExpanded);
  }
  // The model scrolls by itself only upwards; for a node further down, MadeVisible leaves the
  // scrolling to the observers.
  if (node < FirstVisible()) SetFirstVisible(node);
  Tell([&](QNTreeObserver& o) { o.MadeVisible(node); });
  return true;
}

bool QNTreeControl::SetFirstVisible(int node) {
  if (!IsNode(node)) return false;
  const Slot s = SlotOf(node);
  if (s == firstVisible_) return true;
  // Storing the slot keeps the same node first when inserts or removals shift its number.
  firstVisible_ = s;
  Tell([&](QNTreeObserver& o) { o.FirstVisibleChanged(node); });
  return true;
}

int QNTreeControl::FirstVisible() const {
  if (order_.empty()) return kQNTreeNoNode;
  return firstVisible_ == kRootSlot ? 0 : IndexOf(firstVisible_);
}

void QNTreeControl::SuspendRedraw() {
  // Calls nest: after two suspends, only the first was told, and only the second resume is told. A
  // resume too many is ignored.
  if (suspended_++ == 0)
    Tell([&](QNTreeObserver& o) { o.RedrawSuspended(true); });
}

void QNTreeControl::ResumeRedraw() {
  if (suspended_ == 0) return;
  if (--suspended_ == 0)
    Tell([&](QNTreeObserver& o) { o.RedrawSuspended(false); });
}

// ---- selection ----

void QNTreeControl::Deselect(Node& n) {
  // The test keeps selectedCount_ right when a node is not selected. No notice is sent from here,
  // so callers tell the observers once for the whole change.
  if (!n.selected) return;
  n.selected = false;
  --selectedCount_;
}

bool QNTreeControl::Select(int node, bool on, bool keepOthers) {
  if (!IsNode(node)) return false;
  const Slot s = SlotOf(node);
  if (!on) {
    if (!nodes_[s].selected) return true;
    Deselect(nodes_[s]);
  } else {
    // Others keep their selection only in multiple mode with keepOthers. The node itself is
    // skipped, so selecting it again does not count it twice.
    if (!(multiple_ && keepOthers) && selectedCount_ > 0)
      for (Slot other : order_)
        if (other != s) Deselect(nodes_[other]);
    if (!nodes_[s].selected) {
      nodes_[s].selected = true;
      ++selectedCount_;
    }
    // The caret follows the last node selected, and deselecting leaves it in place.
    caret_ = s;
  }
  Tell([&](QNTreeObserver& o) { o.SelectionChanged(); });
  return true;
}

void QNTreeControl::ClearSelection() {
  if (selectedCount_ == 0) return;
  for (Slot s : order_) Deselect(nodes_[s]);
  Tell([&](QNTreeObserver& o) { o.SelectionChanged(); });
}

bool QNTreeControl::IsSelected(int node) const { return IsNode(node) && nodes_[SlotOf(node)].selected; }

int QNTreeControl::SelectedNode() const {
  if (selectedCount_ == 0) return kQNTreeNoNode;
  // The caret is preferred; if it is not selected, the first selected node in tree order is given.
  if (caret_ != kRootSlot && nodes_[caret_].selected) return IndexOf(caret_);
  for (size_t i = 0; i < order_.size(); ++i)
    if (nodes_[order_[i]].selected) return static_cast<int>(i);
  return kQNTreeNoNode;
}

QNIntArray QNTreeControl::SelectedNodes() const {
  QNIntArray out;
  if (selectedCount_ == 0) return out;
  // Positions in order_ are the node numbers, so the result is ascending.
  for (size_t i = 0; i < order_.size(); ++i)
    if (nodes_[order_[i]].selected) out.Append(static_cast<int32_t>(i));
  return out;
}

bool QNTreeAcceptsDrop(const QNDialogState& state, int source, int target) {
  // A drop within the same tree is refused; otherwise both trees must exist with drag and drop on,
  // and the source must have a selection to carry.
  if (source == target) return false;
  const QNTreeControl* from = state.Models().FindTree(source);
  const QNTreeControl* onto = state.Models().FindTree(target);
  return from && onto && from->IsDragDrop() && onto->IsDragDrop() && from->SelectedCount() > 0;
}
