// QNClsObjTreeList: the selection queries (gathering, the single selected
// node's type, walking the selection by type, the selected objects with
// their details) and selecting the node of an item.
#include "objpick/cls_obj_tree_list.h"

#include "universe/universe.h"
#include "viewkit/tree_control.h"

// Every query below starts here, so selection_ always reflects the control at that moment. It also
// rewinds cursor_, which means that another gathering query made in the middle of a
// FindNextSelected walk restarts that walk.
int QNClsObjTreeList::GatherSelection() {
  selection_.Clear();
  cursor_ = 0;
  QNTreeControl* tree = Tree();
  if (tree == nullptr) return 0;
  if (tree->IsMultipleSelection()) {
    selection_ = tree->SelectedNodes();
  } else {
    const int32_t node = tree->SelectedNode();
    if (node < 0) return 0;
    selection_.Append(node);
  }
  return selection_.IsEmpty() ? 0 : 1;
}

// Answers kQNNoSingleSelection for zero or several selected nodes, and 0 for one node without a
// known item. currentNode_ is left on the single node, or at -1, and the callers below read it
// straight afterwards.
int32_t QNClsObjTreeList::GetSelectionType() {
  currentNode_ = -1;
  if (!GatherSelection() || selection_.Count() != 1) return kQNNoSingleSelection;
  currentNode_ = selection_[0];
  return GetNodeType(currentNode_);
}

int QNClsObjTreeList::IsClassSelected() { return GetSelectionType() == kQNItemClass ? 1 : 0; }

int QNClsObjTreeList::IsObjectSelected() { return GetSelectionType() == kQNItemObject ? 1 : 0; }

int QNClsObjTreeList::GetSelectedClass(QNUniverseItem*& out) {
  out = nullptr;
  if (GetSelectionType() != kQNItemClass) return 0;
  out = NodeItem(currentNode_);
  return 1;
}

// A derived node of a date object carries the same item as its parent, so selecting either one
// hands out the same object here.
int QNClsObjTreeList::GetSelectedObject(QNUniverseItem*& out) {
  out = nullptr;
  if (GetSelectionType() != kQNItemObject) return 0;
  out = NodeItem(currentNode_);
  return 1;
}

int32_t QNClsObjTreeList::GetSelectedText(QNString& out) {
  out = QNString();
  const int32_t type = GetSelectionType();
  if (type == kQNItemClass || type == kQNItemObject || type == kQNItemCondition) out = Tree()->Text(currentNode_);
  return type;
}

// With keepOnlyType the other types are removed from selection_ itself, so later steps of the walk
// no longer meet them. The loop runs backwards because RemoveAt shifts the entries after i.
int32_t QNClsObjTreeList::FindFirstSelected(int32_t type, int keepOnlyType) {
  if (!GatherSelection()) return kQNNoSingleSelection;
  if (keepOnlyType)
    for (int i = selection_.Count() - 1; i >= 0; --i)
      if (GetNodeType(selection_[i]) != type) selection_.RemoveAt(i);
  return FindNextSelected(type, 0);
}

// The offset is subtracted from the gathered node number, for a caller whose tree has lost nodes
// since the gathering. With entry 7 and offset 2, node 5 is examined.
int32_t QNClsObjTreeList::FindNextSelected(int32_t type, int32_t offset) {
  while (cursor_ < selection_.Count()) {
    // The cursor moves on before the type test, so a match is not returned again by the next call.
    currentNode_ = selection_[cursor_++] - offset;
    if (GetNodeType(currentNode_) == type) return type;
  }
  return kQNNoSingleSelection;
}

int QNClsObjTreeList::HasSelectedObject(int keepOnlyObjects) {
  return FindFirstSelected(kQNItemObject, keepOnlyObjects) == kQNItemObject ? 1 : 0;
}

int QNClsObjTreeList::GetFirstSelectedObject(QNUniverseItem*& out) {
  out = nullptr;
  if (FindFirstSelected(kQNItemObject, 0) != kQNItemObject) return 0;
  out = NodeItem(currentNode_);
  return 1;
}

int QNClsObjTreeList::GetNextSelectedObject(QNUniverseItem*& out, int32_t offset) {
  out = nullptr;
  if (FindNextSelected(kQNItemObject, offset) != kQNItemObject) return 0;
  out = NodeItem(currentNode_);
  return 1;
}

// Narrows selection_ in place and then copies its items to out, which may be null when only the
// answer matters. The result speaks of selection_, not of out: if skipDerived passes over the only
// node left, out is empty and the result is still 1.
int QNClsObjTreeList::GetSelectedObjects(QNPtrList<QNUniverseItem>* out, int closeDescendants, int skipDerived,
                                         int dropUnusable) {
  if (out != nullptr) out->Clear();
  if (!GatherSelection()) return 0;
  QNTreeControl* tree = Tree();
  if (dropUnusable && universe_ != nullptr) {
    for (int i = selection_.Count() - 1; i >= 0; --i) {
      const QNUniverseItem* item = NodeItem(selection_[i]);
      const int32_t id = item != nullptr ? item->GetId() : 0;
      // Nodes without an item, or with id 0, are not tested for availability and stay in the
      // selection.
      if (id != 0 && !universe_->IsItemAvailable(id)) selection_.RemoveAt(i);
    }
  }
  if (closeDescendants) {
    // A node under another selected node is covered by it. The selection is
    // in display order, so an ancestor can only be an earlier entry.
    for (int i = selection_.Count() - 1; i >= 0; --i) {
      // Climbs through all ancestors, not just the parent. With a class at 2, an unselected
      // dimension at 4 and its detail at 5, selecting 2 and 5 drops 5.
      for (int32_t up = tree->Parent(selection_[i]); up >= 0; up = tree->Parent(up)) {
        const int at = selection_.IndexOf(up);
        if (at >= 0 && at < i) {
          selection_.RemoveAt(i);
          break;
        }
      }
    }
  }
  if (out != nullptr) {
    for (int32_t node : selection_) {
      if (skipDerived && IsNestedSameItem(node)) continue;
      QNUniverseItem* item = NodeItem(node);
      if (item == nullptr) continue;
      out->Append(item);
      if (!closeDescendants || item->GetType() != kQNItemObject) continue;
      // The details under a selected dimension come with it. A date
      // dimension's derived-object children come first under it and are
      // passed over, so that its details still follow.
      for (int32_t child = tree->FirstChild(node); child >= 0; child = tree->NextSibling(child)) {
        if (IsNestedSameItem(child)) continue;
        QNUniverseItem* detail = NodeItem(child);
        // The first child that is not a detail of this dimension ends the search, so details are
        // expected to stand together.
        if (detail == nullptr || detail->GetDimensionId() != item->GetId()) break;
        if (universe_ == nullptr || universe_->IsItemAvailable(detail->GetId())) out->Append(detail);
      }
    }
  }
  return selection_.IsEmpty() ? 0 : 1;
}

int32_t QNClsObjTreeList::SelectItem(const QNUniverseItem* item) {
  QNTreeControl* tree = Tree();
  const int32_t node = FindNodeOf(item);
  // FindNodeOf also answers -1 when there is no control, so this test keeps the calls below from
  // using a null tree.
  if (node < 0) return -1;
  tree->ClearSelection();
  for (int32_t up = tree->Parent(node); up >= 0; up = tree->Parent(up)) tree->Expand(up);
  tree->Select(node);
  tree->EnsureVisible(node);
  return node;
}
