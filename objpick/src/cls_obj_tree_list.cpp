// QNClsObjTreeList: filling the tree from the universe (classes, their
// objects or conditions, details under their dimensions, derived objects of
// date objects), the per-mode memory of the view, and the filter hooks.
#include "objpick/cls_obj_tree_list.h"

#include <algorithm>

#include "universe/universe.h"
#include "viewkit/tree_control.h"

namespace {

// The three images travel in this order through SetItemData and InsertNode to SetNodeIcons, so the
// field order must match those parameters.
struct NodeImages {
  int32_t normal;
  int32_t second;
  int32_t expanded;
};

NodeImages ImagesOf(const QNUniverseItem& item) {
  switch (item.GetType()) {
    case kQNItemCondition:
      return {kQNImageCondition, kQNImageClassClosed, kQNImageClassOpen};
    case kQNItemObject:
      switch (item.GetQualification()) {
        case kQNDetail:
          return {kQNImageDetail, kQNImageDetail, kQNImageDetail};
        case kQNMeasure:
          return {kQNImageMeasure, kQNImageMeasure, kQNImageMeasure};
        // Any qualification other than detail or measure is drawn as a dimension.
        default:
          return {kQNImageDimension, kQNImageDimension, kQNImageDimension};
      }
    default:  // classes and anything else that is neither object nor condition
      return {kQNImageClassClosed, kQNImageClassClosed, kQNImageClassOpen};
  }
}

bool IsObject(const QNUniverseItem* item) { return item != nullptr && item->GetType() == kQNItemObject; }

}  // namespace

QN_IMPLEMENT_ABSTRACT_CLASS(QNClsObjTreeList, QNMgrTreeList::classRecord())

QNClsObjTreeList::QNClsObjTreeList(QNDialogState* owner, QNUniverse* universe)
    : QNMgrTreeList(owner, kQNClsObjBitmap),
      universe_(universe),
      dictionary_(universe != nullptr ? universe->GetDictionary() : nullptr) {}

// Giving lists back calls the dictionary and the universe, so both must still exist if any list is
// held here. Each ReleaseList call erases one entry of filters_, which is what ends the loop.
QNClsObjTreeList::~QNClsObjTreeList() {
  // A derived list that kept an object list past its use still gives back
  // both the list and its filter.
  while (!filters_.empty()) ReleaseList(filters_.back().list);
}

// The node's data is only a number until it is found in items_. Data that SetItemData did not
// register yields null instead of being cast to an item.
QNUniverseItem* QNClsObjTreeList::NodeItem(int32_t node) const {
  if (Tree() == nullptr || node < 0) return nullptr;
  const QNTreeData data = Tree()->Data(node);
  return items_.count(data) != 0 ? reinterpret_cast<QNUniverseItem*>(data) : nullptr;
}

void QNClsObjTreeList::SetItemData(int32_t node, QNUniverseItem* item, int32_t normal, int32_t second,
                                   int32_t expanded) {
  // The item must be registered for NodeItem to recognise the node. Without this the node would
  // look like one of type 0 and would be passed over by the structure queries.
  items_.insert(reinterpret_cast<QNTreeData>(item));
  InsertNode(node, item, normal, second, expanded);
}

// Compares the item's address, not its id, so an equal item held elsewhere is not found.
int32_t QNClsObjTreeList::FindNodeOf(const QNUniverseItem* item) const {
  if (Tree() == nullptr || item == nullptr) return -1;
  return Tree()->FindData(reinterpret_cast<QNTreeData>(item));
}

bool QNClsObjTreeList::IsObjectNode(int32_t node) const { return IsObject(NodeItem(node)); }

int32_t QNClsObjTreeList::GetNodeType(int32_t node) const {
  const QNUniverseItem* item = NodeItem(node);
  return item != nullptr ? item->GetType() : 0;
}

// ---- modes and the remembered view ----

void QNClsObjTreeList::SetMode(int32_t mode, int remember) {
  // The old view must be stored before mode_ changes, or it would be filed under the mode being
  // entered.
  if (remember) RememberExpanded();
  mode_ = mode;
  if (Tree() == nullptr) return;
  Tree()->SuspendRedraw();
  Fill();
  // The first visible node comes back with the mode, as its expanded classes do.
  if (topNode_[ModeIndex()] >= 0) Tree()->SetFirstVisible(topNode_[ModeIndex()]);
  Tree()->ResumeRedraw();
}

// Mode 0 shows objects and any other mode shows conditions. If conditions are already shown, the
// tree is neither refilled nor remembered again.
void QNClsObjTreeList::ShowConditions(int remember) {
  if (mode_ == 0) SetMode(1, remember);
}

void QNClsObjTreeList::ShowObjects(int remember) {
  if (mode_ != 0) SetMode(0, remember);
}

// Expanded classes are kept by id because filling gives nodes new numbers, whereas the first
// visible line is kept as a plain node number. The list is rebuilt each time, so a class closed
// since then drops out.
void QNClsObjTreeList::RememberExpanded() {
  QNTreeControl* tree = Tree();
  if (tree == nullptr) return;
  const int m = ModeIndex();
  topNode_[m] = tree->FirstVisible();
  expanded_[m].Clear();
  const int32_t count = tree->Count();
  for (int32_t node = 0; node < count; ++node) {
    const int32_t type = GetNodeType(node);
    if ((type == kQNItemClass || type == kQNItemClassLike) && tree->State(node) == kQNTreeStateExpanded)
      expanded_[m].Append(NodeItem(node)->GetId());
  }
}

int QNClsObjTreeList::IsRememberedExpanded(int32_t classId) const {
  return expanded_[ModeIndex()].Contains(classId) ? 1 : 0;
}

// Does not remember the view itself: classes reopen as they were at the last RememberExpanded, so
// a caller that wants the present state must store it first.
void QNClsObjTreeList::Refill(int32_t nodeToSelect) {
  QNTreeControl* tree = Tree();
  if (tree == nullptr) return;
  tree->SuspendRedraw();
  // The item is fetched before Fill deletes the nodes, since the old node number says nothing
  // about the new tree.
  const QNUniverseItem* item = currentNode_ >= 0 ? NodeItem(currentNode_) : nullptr;
  Fill();
  // An explicit node wins over the former item. If the item is no longer shown, FindNodeOf gives
  // -1 and the selection made by Fill stands.
  if (nodeToSelect >= 0)
    currentNode_ = nodeToSelect;
  else if (item != nullptr)
    currentNode_ = FindNodeOf(item);
  if (currentNode_ >= 0) {
    // Fill has already selected node 0, which would otherwise stay selected in a control with
    // multiple selection.
    tree->ClearSelection();
    tree->Select(currentNode_);
  }
  if (topNode_[ModeIndex()] >= 0) tree->SetFirstVisible(topNode_[ModeIndex()]);
  tree->ResumeRedraw();
}

// ---- filling ----

void QNClsObjTreeList::Fill() {
  // Only the top classes are handled here; AddItem brings in their contents and sub-classes
  // recursively. Without a dictionary the tree is left empty.
  QNTreeControl* tree = Tree();
  if (tree == nullptr) return;
  tree->DeleteAll();
  if (dictionary_ == nullptr) return;
  QNIntList* top = GetChildClasses(0);
  if (top == nullptr) return;
  int32_t previous = -1;
  for (int32_t id : *top) {
    QNUniverseItem* item = dictionary_->GetClass(id);
    if (item == nullptr) continue;
    // Only the top level hides this class; a sub-class of that id stays.
    if (!ShowAll() && item->GetId() == kQNHiddenTopClassId) continue;
    // A class the control refuses leaves the next one after the last added.
    const int32_t node = AddItem(item, previous, kQNInsertAfter, IsRememberedExpanded(id), 0, 0);
    if (node >= 0) previous = node;
  }
  ReleaseList(top);
  tree->Select(0);
}

// The caller must have checked the tree and the item, as AddItem does. An unknown insert mode adds
// nothing and gives -1.
int32_t QNClsObjTreeList::InsertItem(QNUniverseItem* item, int32_t where, int32_t insertMode) {
  QNTreeControl* tree = Tree();
  const QNString text = item->GetName(1);
  int32_t node = -1;
  switch (insertMode) {
    case kQNInsertLastChild:
      node = tree->InsertLast(where, text);
      break;
    case kQNInsertAfter:
      node = tree->InsertAfter(where, text);
      break;
    case kQNInsertBefore:
      node = tree->InsertBefore(where, text);
      break;
    default:
      return -1;
  }
  if (node < 0) return -1;
  const NodeImages images = ImagesOf(*item);
  SetItemData(node, item, images.normal, images.second, images.expanded);
  SetNodeStyle(item, node);
  return node;
}

void QNClsObjTreeList::SetNodeStyle(const QNUniverseItem* item, int32_t node) {
  if (Tree() == nullptr || item == nullptr) return;
  // The style is built from zero, so calling this again also clears marks that no longer apply. An
  // item that is both unusable and hidden gets both flags.
  uint32_t style = 0;
  if (markUnusable_ && universe_ != nullptr && !universe_->IsItemAvailable(item->GetId())) style |= kQNStyleUnusable;
  if (item->GetType() != kQNItemClassLike && !item->IsShown()) style |= kQNStyleItalic;
  Tree()->SetStyle(node, style);
}

// Inserts the item together with whatever belongs under it and returns its node, or -1 if nothing
// was inserted. Fill, AddObjects, AddConditions and the class branch below all go through here.
int32_t QNClsObjTreeList::AddItem(QNUniverseItem* item, int32_t where, int32_t insertMode, int expand, int select,
                                  int32_t selectArgument) {
  QNTreeControl* tree = Tree();
  if (tree == nullptr || item == nullptr) return -1;
  const int32_t node = InsertItem(item, where, insertMode);
  if (node < 0) return -1;
  const int32_t type = item->GetType();
  if (type == kQNItemClass) {
    const int32_t classId = item->GetId();
    int32_t children = 0;
    if (both_)
      children = AddConditions(node, classId) + AddObjects(node, classId);
    else
      children = mode_ != 0 ? AddConditions(node, classId) : AddObjects(node, classId);
    // Expansion waits until the contents exist. A class holding only sub-classes is opened further
    // down through the expand argument, once those have been added.
    if (children > 0 && IsRememberedExpanded(classId)) tree->Expand(node);
    int32_t subClasses = 0;
    // At the depth limit no sub-classes are fetched, which also stops the recursion if classes
    // should contain one another. subs is then null and subClasses stays 0.
    QNIntList* subs = addDepth_ < kQNMaxClassDepth ? GetChildClasses(classId) : nullptr;
    if (subs != nullptr) {
      ++addDepth_;
      // An id without a class gives a null item, for which AddItem answers -1, so it is not
      // counted.
      for (int32_t subId : *subs)
        if (AddItem(dictionary_->GetClass(subId), node, kQNInsertLastChild, IsRememberedExpanded(subId), 0, 0) >= 0)
          ++subClasses;
      --addDepth_;
      ReleaseList(subs);
    }
    // Only a class that received neither contents nor sub-classes is marked as having no children.
    if (children == 0 && subClasses == 0) tree->SetNoChildren(node);
  } else if (type == kQNItemObject && item->GetDataType() == kQNDataDate) {
    AddDerivedObjects(node, item);
  } else if (type == kQNItemObject && item->GetQualification() == kQNDetail) {
    GiveDimensionFromTree(node, item);
  }
  // For an object or a condition it is the enclosing class that opens, not the node itself. For a
  // detail under a dimension, GetOwnerNode climbs past the dimension to the class.
  if (expand) tree->Expand(type == kQNItemClass ? node : GetOwnerNode(node));
  if (select) {
    tree->SuspendRedraw();
    tree->ClearSelection();
    tree->Select(node, true, selectArgument != 0);
    tree->EnsureVisible(node);
    tree->ResumeRedraw();
  }
  return node;
}

// Derived objects are not items of their own: each child node carries the date object's item and
// differs only in its text. Nothing is added when the owner is a class-like node.
void QNClsObjTreeList::AddDerivedObjects(int32_t node, QNUniverseItem* item) {
  QNTreeControl* tree = Tree();
  const int32_t owner = GetOwnerNode(node);
  if (owner >= 0 && GetNodeType(owner) == kQNItemClassLike) return;
  // Adding the object again replaces its derived children instead of doubling them.
  for (int32_t child = tree->FirstChild(node); child >= 0 && NodeItem(child) == item; child = tree->FirstChild(node))
    tree->DeleteNode(child);
  const NodeImages images = ImagesOf(*item);
  for (int32_t k = 0; k < kQNMaxDerivedObjects; ++k) {
    // The loop variable is the kind of derived object, and kinds the item lacks leave no gap in
    // the tree. With only kinds 0 and 2 present, two children are added.
    if (!item->HasDerivedObject(k)) continue;
    const int32_t child = tree->InsertLast(node, item->GetDerivedObjectName(k));
    if (child < 0) continue;
    SetItemData(child, item, images.normal, images.second, images.expanded);
    SetNodeStyle(item, child);
  }
}

// Writes into the item itself, so GetDimensionNode and the detail search in GetSelectedObjects see
// the new dimension too. If no dimension is found, the item is left as it was.
void QNClsObjTreeList::GiveDimensionFromTree(int32_t node, QNUniverseItem* item) {
  // The nearest dimension above the detail, among the object nodes just
  // before it, becomes its dimension; a non-object node ends the search.
  for (int32_t before = node - 1; before >= 1; --before) {
    const QNUniverseItem* previous = NodeItem(before);
    if (!IsObject(previous)) return;
    if (previous->GetQualification() == kQNDimension) {
      item->SetDimensionId(previous->GetId());
      return;
    }
  }
}

// Returns how many objects were added, counting details placed under a dimension as well as
// objects directly under the class.
int32_t QNClsObjTreeList::AddObjects(int32_t node, int32_t classId) {
  QNIntList* ids = GetClassObjects(classId);
  if (ids == nullptr) return 0;
  int32_t added = 0;
  for (int32_t id : *ids) {
    QNUniverseItem* item = dictionary_->GetObject(id);
    if (item == nullptr) continue;
    // A detail goes under its dimension only if that is already in the tree, so the order of the
    // ids matters. Dimension 10 listed before its detail 11 gives a nested node; the other way
    // round, the detail lands directly under the class.
    int32_t parent = GetDimensionNode(item);
    if (parent < 0) parent = node;
    if (AddItem(item, parent, kQNInsertLastChild, 0, 0, 0) >= 0) ++added;
  }
  // Must go through this ReleaseList and not the dictionary's, because the list may hold an object
  // filter that has to go back with it.
  ReleaseList(ids);
  return added;
}

int32_t QNClsObjTreeList::AddConditions(int32_t node, int32_t classId) {
  QNIntList* ids = GetClassConditions(classId);
  if (ids == nullptr) return 0;
  int32_t added = 0;
  for (int32_t id : *ids) {
    QNUniverseItem* item = dictionary_->GetCondition(id);
    if (item == nullptr) continue;
    if (AddItem(item, node, kQNInsertLastChild, 0, 0, 0) >= 0) ++added;
  }
  ReleaseList(ids);
  return added;
}

// Fetches the objects of the dimension's class and adds those that name it as their dimension.
// Details already under the node are not looked for, so it suits a dimension that has none yet.
void QNClsObjTreeList::AddDetails(int32_t node) {
  const QNUniverseItem* dimension = NodeItem(node);
  if (!IsObject(dimension) || dimension->GetQualification() != kQNDimension) return;
  const int32_t owner = GetOwnerNode(node);
  if (owner < 0 || GetNodeType(owner) != kQNItemClass) return;
  QNIntList* ids = GetClassObjects(NodeItem(owner)->GetId());
  if (ids == nullptr) return;
  for (int32_t id : *ids) {
    QNUniverseItem* item = dictionary_->GetObject(id);
    if (item != nullptr && item->GetQualification() == kQNDetail && item->GetDimensionId() == dimension->GetId())
      AddItem(item, node, kQNInsertLastChild, 0, 0, 0);
  }
  ReleaseList(ids);
}

// ---- structure queries ----

int32_t QNClsObjTreeList::GetDimensionNode(const QNUniverseItem* item) const {
  if (!IsObject(item) || item->GetQualification() != kQNDetail || dictionary_ == nullptr) return -1;
  const int32_t dimensionId = item->GetDimensionId();
  if (dimensionId == 0) return -1;
  return FindNodeOf(dictionary_->GetObject(dimensionId));
}

// Climbs past object nodes, since details sit under dimensions and derived objects under date
// objects. From a derived child the path is date object, then class, and the class is returned.
int32_t QNClsObjTreeList::GetOwnerNode(int32_t node) const {
  if (Tree() == nullptr || node < 0) return -1;
  int32_t parent = Tree()->Parent(node);
  while (parent >= 0 && IsObjectNode(parent)) parent = Tree()->Parent(parent);
  return parent >= 0 ? parent : -1;
}

// Judges by the item's data type, not by actual children, so it is also true for a derived child
// node, which shares the date item.
int QNClsObjTreeList::HasDerivedNodes(int32_t node) const {
  const QNUniverseItem* item = NodeItem(node);
  return IsObject(item) && item->GetDataType() == kQNDataDate ? 1 : 0;
}

int32_t QNClsObjTreeList::CountDerivedObjects(int32_t node) const {
  if (!HasDerivedNodes(node)) return 0;
  const QNUniverseItem* item = NodeItem(node);
  int32_t count = 0;
  for (int32_t k = 0; k < kQNMaxDerivedObjects; ++k)
    if (item->HasDerivedObject(k)) ++count;
  return count;
}

// A derived node is recognised by having the same item as its parent. The date object itself fails
// this test because its parent is a class or another object.
int QNClsObjTreeList::IsNestedSameItem(int32_t node) const {
  if (Tree() == nullptr || !HasDerivedNodes(node)) return 0;
  const int32_t parent = Tree()->Parent(node);
  return parent >= 0 && HasDerivedNodes(parent) && NodeItem(parent) == NodeItem(node) ? 1 : 0;
}

// A derived node shares its item with the date object, so only its text can tell which derived
// object it is. If no name matches, the date object's own id is returned.
int32_t QNClsObjTreeList::GetNodeObjectId(int32_t node) const {
  const QNUniverseItem* item = NodeItem(node);
  if (item == nullptr) return 0;
  if (IsNestedSameItem(node)) {
    const QNString text = Tree()->Text(node);
    for (int32_t k = 0; k < kQNMaxDerivedObjects; ++k)
      if (item->HasDerivedObject(k) && item->GetDerivedObjectName(k) == text) return item->GetDerivedObjectId(k);
  }
  return item->GetId();
}

int32_t QNClsObjTreeList::GetLastRootNode() const {
  if (Tree() == nullptr || Tree()->Count() == 0) return -1;
  int32_t node = 0;
  for (int32_t next = Tree()->NextSibling(node); next > 0; next = Tree()->NextSibling(node)) node = next;
  return node;
}

// ---- hooks ----

QNIntList* QNClsObjTreeList::GetChildClasses(int32_t classId) {
  if (dictionary_ == nullptr) return nullptr;
  QNIntList* list = dictionary_->GetChildClasses(classId, 0, kQNListAll);
  if (list == nullptr) return nullptr;
  const bool objectsMode = mode_ == 0;
  if (objectsMode ? AcceptAllObjectClasses() : AcceptAllConditionClasses()) return list;
  // A class stays when it shows an accepted item itself or through any
  // descendant; the search below takes object lists inside this one.
  for (int i = list->Count() - 1; i >= 0; --i) {
    const int32_t subId = list->At(i);
    QNIntList* contents = objectsMode ? GetClassObjects(subId) : GetClassConditions(subId);
    bool keep = contents != nullptr && !contents->IsEmpty();
    if (contents != nullptr) ReleaseList(contents);
    if (!keep && filterDepth_ < kQNMaxClassDepth) {
      ++filterDepth_;
      // The recursive call filters in the same way, so a non-empty answer means something accepted
      // lies deeper. If class 5 shows nothing but its sub-class 6 does, the call for 5 returns 6
      // and 5 is kept.
      QNIntList* grandChildren = GetChildClasses(subId);
      --filterDepth_;
      keep = grandChildren != nullptr && !grandChildren->IsEmpty();
      if (grandChildren != nullptr) ReleaseList(grandChildren);
    }
    if (!keep) list->RemoveAt(i);
  }
  return list;
}

// Each list returned from here has an entry in filters_, even when its filter is null, and must go
// back through ReleaseList. The index is applied and AcceptObject consulted only if
// PrepareObjectFilter returns 0.
QNIntList* QNClsObjTreeList::GetClassObjects(int32_t classId) {
  if (dictionary_ == nullptr || universe_ == nullptr) return nullptr;
  QNUniverseObjectFilter* filter = universe_->GetObjectFilter();
  int16_t index = -1;
  const int all = PrepareObjectFilter(index);
  if (!all && index >= 0 && filter != nullptr) filter->SetIndex(index);
  QNIntList* list = dictionary_->GetClassObjects(classId, 0, filter, kQNListAll);
  if (list == nullptr) {
    // With no list to attach it to, the filter has to be returned at once or it would stay taken.
    if (filter != nullptr) universe_->ReleaseObjectFilter(filter);
    return nullptr;
  }
  // The filter stays with this list, not with the list object, so that lists
  // taken inside one another each give back their own.
  filters_.push_back({list, filter});
  if (!all)
    for (int i = list->Count() - 1; i >= 0; --i)
      if (!AcceptObject(list->At(i))) list->RemoveAt(i);
  return list;
}

// Condition lists are taken without a filter, so they have no entry in filters_ and ReleaseList
// merely hands them to the dictionary.
QNIntList* QNClsObjTreeList::GetClassConditions(int32_t classId) {
  if (dictionary_ == nullptr) return nullptr;
  QNIntList* list = dictionary_->GetClassConditions(classId, 0, kQNListAll);
  if (list == nullptr || AcceptAllConditions()) return list;
  for (int i = list->Count() - 1; i >= 0; --i)
    if (!AcceptCondition(list->At(i))) list->RemoveAt(i);
  return list;
}

void QNClsObjTreeList::ReleaseList(QNIntList* list) {
  if (list == nullptr) return;
  QNUniverseObjectFilter* filter = nullptr;
  auto held = std::find_if(filters_.begin(), filters_.end(), [list](const HeldFilter& h) { return h.list == list; });
  if (held != filters_.end()) {
    // Copied out before the erase, which destroys the entry.
    filter = held->filter;
    filters_.erase(held);
  }
  // The list goes back first and its own filter directly after it, because the list was taken with
  // that filter.
  if (dictionary_ != nullptr) dictionary_->ReleaseList(list);
  if (filter != nullptr && universe_ != nullptr) universe_->ReleaseObjectFilter(filter);
}

// By default nothing is filtered and classes without contents stay visible. A derived list that
// narrows only the objects must also return 0 here if classes left empty are to disappear.
int QNClsObjTreeList::AcceptAllObjectClasses() { return 1; }
int QNClsObjTreeList::AcceptAllConditionClasses() { return 1; }
int QNClsObjTreeList::PrepareObjectFilter(int16_t& /*index*/) { return 1; }
int QNClsObjTreeList::AcceptObject(int32_t /*objectId*/) { return 1; }
int QNClsObjTreeList::AcceptAllConditions() { return 1; }
int QNClsObjTreeList::AcceptCondition(int32_t /*conditionId*/) { return 1; }
