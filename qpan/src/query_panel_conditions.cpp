// QNQueryPanel: the conditions of the current request, edited through the
// saved condition tree: showing them in the conditions pane, creating them
// from the tree and from lists of values, deleting, moving and regrouping
// them.
//
// The pane shows one condition item per leaf and one connector item per gap
// between an operator node's children. Operations that only add a leaf add
// its items; operations that reshape the tree (moves, regrouping) rebuild
// the pane from the tree, so that the connector items always match the
// nodes' child counts. Every removal hands the ids of the deleted elements
// to DeleteOrphanSubRequests (the conditions layout does so for the items
// it removes), so that no nested sub-request outlives its condition.
#include "qpan/query_panel.h"

#include <memory>
#include <vector>

#include "qpan/condition_code_tables.h"
#include "qpan/condition_pane.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

namespace {

// Condition kinds of _QNReqCondition::SetObjectId.
constexpr int32_t kConditionOnObject = 0;
constexpr int32_t kConditionOnPredefined = 1;
// The operator-list indexes AddConditionWithValues takes (operators 1 to 16).
constexpr int kLastValueOperatorIndex = 15;

[[nodiscard]] bool IsSubQueryOperand(int32_t type) {
  return type == kQNOperandSubQueryAll || type == kQNOperandSubQueryAny || type == kQNOperandSubQuery;
}

[[nodiscard]] _QNReqCondition* LeafCondition(_QNReqConditionElement* element) {
  return element && element->IsLeaf() ? element->Condition() : nullptr;
}

}  // namespace

// ---- showing ------------------------------------------------------------------

QNConditionLayout* QNQueryPanel::ConditionItems() const {
  QNConditionPane* pane = GetConditionPane();
  return pane ? pane->ConditionLayout() : nullptr;
}

QNConditionPaneItem* QNQueryPanel::ConditionItemAt(int itemIndex) const {
  QNConditionLayout* layout = ConditionItems();
  return layout ? layout->ConditionItem(itemIndex) : nullptr;
}

int QNQueryPanel::ShowConditions() {
  QNConditionPane* pane = GetConditionPane();
  _QNReqConditionPart* part = GetConditionPart();
  if (!pane || !part) return 0;
  QNConditionLayout* layout = pane->ConditionLayout();
  // Every item goes: no edit or selection may keep one.
  EndEdit();
  if (QNQueryPaneSet* paneSet = GetPaneSet(); paneSet && paneSet->SelectedPane() == pane) paneSet->Deselect();
  layout->SuspendRedraw();
  pane->Clear();
  _QNReqConditionElement* root = part->RootElement();
  int done = 0;
  if (root && !root->IsLeaf() && root->GetChildCount() > 0) {
    done = 1;
    // The walk comes first: making an item lays the pane out, and laying
    // out walks the tree with the same cursor. The cursor reaches every
    // leaf, and every operator node after its last child; it cannot reach
    // more elements than the part holds.
    std::vector<_QNReqConditionElement*> walk;
    const size_t bound = 2 * part->GetElementMap()->size() + 2;
    for (QNReqConditionElement* at = FirstLeaf(root); at && walk.size() < bound; at = NextLeaf())
      walk.push_back(static_cast<_QNReqConditionElement*>(at));
    // Every connector made lays the whole pane out, which over a tree of a
    // thousand conditions costs seconds; the layout places nothing in a
    // pane narrower than its minimum, so the pane is laid out once, when
    // its width comes back (only faster: the places are the same).
    const QNSize client = pane->ClientSize();
    pane->SetClientSize({0, client.height});
    for (_QNReqConditionElement* element : walk) {
      if (element->IsLeaf()) {
        if (!pane->CreateItem(element)) done = 0;
        continue;
      }
      for (int gap = 0; gap + 1 < element->GetChildCount(); ++gap)
        if (!pane->CreateItem(element)) done = 0;
    }
    pane->SetClientSize(client);
  } else {
    pane->Arrange();
  }
  layout->ResumeRedraw();
  return done;
}

int QNQueryPanel::RefreshConditionPane(int tab) {
  if (!SelectRequest(tab)) return 0;
  MeasureLayoutMetrics();
  EndEdit();
  return ShowConditions();
}

// ---- creating -----------------------------------------------------------------

QNUniverseItem* QNQueryPanel::SelectedConditionObject() const {
  QNCOTreeList* tree = GetTree();
  if (!tree) return nullptr;
  const int32_t type = tree->GetSelectionType();
  if (type == kQNItemClass || type == kQNNoSingleSelection) return nullptr;
  QNUniverseItem* item = ResolveTreeNode(tree->CurrentNode());
  return item && item->GetType() == kQNItemObject && item->CanBeCondition() ? item : nullptr;
}

QNConditionPaneItem* QNQueryPanel::ShowNewLeaf(_QNReqConditionElement* parent, bool parentHadChildren,
                                               _QNReqConditionElement* leaf) {
  QNConditionPane* pane = GetConditionPane();
  if (!pane) return nullptr;
  QNConditionPaneItem* item = pane->CreateConditionItems(parentHadChildren ? parent : nullptr, leaf);
  pane->Arrange();
  return item;
}

// Takes the new leaf back out of the tree when its items could not be made,
// so that the pane and the tree stay alike.
void QNQueryPanel::DropNewLeaf(_QNReqConditionElement* parent, _QNReqConditionElement* leaf) {
  if (!parent || !leaf) return;
  QNNodeIdList removed;
  parent->RemoveChild(leaf->GetId(), &removed);
  DeleteOrphanSubRequests(removed);
  ShowConditions();
}

void QNQueryPanel::BeginNewConditionEdit(QNConditionPaneItem* item) {
  QNConditionPane* pane = GetConditionPane();
  QNQueryPaneSet* paneSet = GetPaneSet();
  SetCurrentItem(item);
  if (pane && paneSet) paneSet->SelectItem(*pane, pane->Layout()->IndexOf(item));
  item->SetMark(kQNPartObject, 0);
  ContinueEdit();
}

int QNQueryPanel::AddCondition() {
  ClearKeepSQL();
  MeasureLayoutMetrics();
  _QNReqConditionPart* part = GetConditionPart();
  _QNReqConditionElement* root = part ? part->RootElement() : nullptr;
  QNUniverseItem* object = SelectedConditionObject();
  if (!root || root->IsLeaf() || !object || !GetConditionPane()) return 0;
  const bool hadChildren = root->GetChildCount() > 0;
  auto* leaf = static_cast<_QNReqConditionElement*>(root->AddNewChild());
  _QNReqCondition* condition = LeafCondition(leaf);
  if (!condition) return 0;
  condition->SetObjectId(object->GetId(), kConditionOnObject);
  condition->SetOperator(kQNOpNoOperator);
  QNConditionPaneItem* item = ShowNewLeaf(root, hadChildren, leaf);
  if (!item) {
    DropNewLeaf(root, leaf);
    return 0;
  }
  BeginNewConditionEdit(item);
  return 1;
}

int QNQueryPanel::InsertCondition(const QNDragDescriptor& target) {
  ClearKeepSQL();
  MeasureLayoutMetrics();
  QNConditionPaneItem* targetItem = ConditionItemAt(target.index);
  _QNReqConditionElement* targetElement = targetItem ? targetItem->GetElement() : nullptr;
  QNUniverseItem* object = SelectedConditionObject();
  if (!targetElement || !object) return 0;
  _QNReqConditionElement* parent = nullptr;
  _QNReqConditionElement* leaf = nullptr;
  bool hadChildren = true;
  if (targetElement->IsLeaf()) {
    // Before the target among its parent's children.
    parent = targetElement->Parent();
    const uint16_t at = parent ? parent->GetChildIndex(targetElement->GetId()) : kQNNoPosition;
    if (at == kQNNoPosition) return 0;
    leaf = static_cast<_QNReqConditionElement*>(parent->InsertNewChild(at));
  } else {
    // At the end of the target node's children.
    parent = targetElement;
    hadChildren = parent->GetChildCount() > 0;
    leaf = static_cast<_QNReqConditionElement*>(parent->AddNewChild());
  }
  _QNReqCondition* condition = LeafCondition(leaf);
  if (!condition) return 0;
  condition->SetObjectId(object->GetId(), kConditionOnObject);
  condition->SetOperator(kQNOpNoOperator);
  QNConditionPaneItem* item = ShowNewLeaf(parent, hadChildren, leaf);
  if (!item) {
    DropNewLeaf(parent, leaf);
    return 0;
  }
  BeginNewConditionEdit(item);
  return 1;
}

int QNQueryPanel::AddPredefinedCondition(int32_t conditionId) {
  ClearKeepSQL();
  MeasureLayoutMetrics();
  _QNReqConditionPart* part = GetConditionPart();
  _QNReqConditionElement* root = part ? part->RootElement() : nullptr;
  QNUniverseDictionary* dictionary = part ? part->GetDictionary() : nullptr;
  QNUniverseItem* predefined = dictionary ? dictionary->GetCondition(conditionId) : nullptr;
  if (!root || root->IsLeaf() || !predefined || !GetConditionPane()) return 0;
  const bool hadChildren = root->GetChildCount() > 0;
  auto* leaf = static_cast<_QNReqConditionElement*>(root->AddNewChild());
  _QNReqCondition* condition = LeafCondition(leaf);
  if (!condition) return 0;
  condition->SetObjectId(predefined->GetId(), kConditionOnPredefined);
  QNConditionPaneItem* item = ShowNewLeaf(root, hadChildren, leaf);
  if (!item) {
    DropNewLeaf(root, leaf);
    return 0;
  }
  QNConditionPane* pane = GetConditionPane();
  if (QNQueryPaneSet* paneSet = GetPaneSet()) paneSet->SelectItem(*pane, pane->Layout()->IndexOf(item));
  return 1;
}

int QNQueryPanel::AddConditionWithValues(int32_t objectId, int operatorIndex, int operandKind,
                                         const QNStringList& values) {
  ClearKeepSQL();
  MeasureLayoutMetrics();
  _QNReqConditionPart* part = GetConditionPart();
  _QNReqConditionElement* root = part ? part->RootElement() : nullptr;
  _QNRequest* request = GetCurrentRequest();
  QNUniverseItem* object = request ? request->GetObject(objectId) : nullptr;
  if (!root || root->IsLeaf() || !object || object->GetType() != kQNItemObject || !GetConditionPane()) return 0;
  if (operatorIndex < 0 || operatorIndex > kLastValueOperatorIndex) return 0;
  const bool hadChildren = root->GetChildCount() > 0;
  auto* leaf = static_cast<_QNReqConditionElement*>(root->AddNewChild());
  _QNReqCondition* condition = LeafCondition(leaf);
  if (!condition) return 0;
  condition->SetObjectId(objectId, kConditionOnObject);
  const int32_t op = QNListIndexToOperatorCode(operatorIndex);
  condition->SetOperatorRaw(op);
  const bool takesOperands = QNOperatorOperandFields(op) > 0;
  if (takesOperands) {
    const int at = condition->AddOperand(kQNOperandConstant);
    condition->SetOperandType(QNOperandKindToType(operandKind), at);
    condition->SetOperandValues(values, at);
  }
  QNConditionPaneItem* item = ShowNewLeaf(root, hadChildren, leaf);
  if (!item) {
    DropNewLeaf(root, leaf);
    return 0;
  }
  if (takesOperands && object->GetDataType() == kQNDataDate) {
    // Values come as the database gives them: each is brought to the
    // object's stored date form; one that cannot be read stays as it is.
    QNStringList stored;
    for (int i = 0; i < values.Count(); ++i) {
      QNString value = values.At(i);
      QNString converted = value;
      if (item->FormatDate(converted, object) && item->ParseDate(converted, object)) value = converted;
      stored.Append(value);
    }
    item->SetOperandValues(0, stored);
  }
  return 1;
}

// ---- deleting -----------------------------------------------------------------

int QNQueryPanel::RemoveConditionItem(int itemIndex, QNConditionPaneItem* item) {
  QNConditionPane* pane = GetConditionPane();
  if (!pane || !item) return 0;
  // The items may go with their elements: no edit may keep pointing at one.
  EndEdit();
  if (QNQueryPaneSet* paneSet = GetPaneSet(); paneSet && paneSet->SelectedPane() == pane) paneSet->Deselect();
  return pane->RemoveItem(itemIndex, item) ? 1 : 0;
}

int QNQueryPanel::DeleteCondition(int itemIndex) {
  ClearKeepSQL();
  QNConditionPaneItem* item = ConditionItemAt(itemIndex);
  if (!item || !item->GetElement()) return 0;
  if (item->IsConditionItem() && !item->IsPredefinedCondition()) {
    // A sub-query operand's request must be one of the tabs: the removal
    // takes its tabs with it.
    _QNReqCondition* condition = item->GetCondition();
    if (condition && condition->GetOperandCount() > 0 && IsSubQueryOperand(condition->GetOperandType(0))) {
      auto* sub = static_cast<_QNRequest*>(condition->GetSubRequest());
      if (!sub || GetTabOfRequest(sub) < 0) return 0;
    }
  }
  const int done = RemoveConditionItem(itemIndex, item);
  SetEditorMode(kQNEditorModeObjects, 0);
  return done;
}

int QNQueryPanel::DeleteConditionNode(int itemIndex) {
  ClearKeepSQL();
  QNConditionPaneItem* item = ConditionItemAt(itemIndex);
  if (!item || !item->GetElement()) return 0;
  // A condition on an object goes through DeleteCondition.
  if (item->IsConditionItem() && !item->IsPredefinedCondition()) return 0;
  return RemoveConditionItem(itemIndex, item);
}

// ---- moving and regrouping ----------------------------------------------------

int QNQueryPanel::MoveCondition(const QNDragDescriptor& source, const QNDragDescriptor& target, bool exchange,
                                bool copy) {
  QNConditionPaneItem* sourceItem = ConditionItemAt(source.index);
  QNConditionPaneItem* targetItem = ConditionItemAt(target.index);
  _QNReqConditionElement* moving = sourceItem ? sourceItem->GetElement() : nullptr;
  _QNReqConditionElement* place = targetItem ? targetItem->GetElement() : nullptr;
  if (!moving || !place || !moving->IsLeaf() || moving == place) return 0;
  if (exchange && copy) return 0;
  _QNReqConditionElement* placeParent = place->Parent();
  const uint16_t placeAt = placeParent ? placeParent->GetChildIndex(place->GetId()) : kQNNoPosition;
  if (placeAt == kQNNoPosition) return 0;
  ClearKeepSQL();
  EndEdit();
  QNNodeIdList removed;
  int moved = 0;
  if (copy) {
    // A new leaf before the target with the source's object and operator.
    _QNReqCondition* original = LeafCondition(moving);
    auto* leaf = static_cast<_QNReqConditionElement*>(placeParent->InsertNewChild(placeAt));
    _QNReqCondition* condition = LeafCondition(leaf);
    if (!original || !condition) return 0;
    condition->SetObjectId(original->GetObjectId(), original->GetKind());
    condition->SetOperator(original->GetOperator());
    moved = 1;
  } else if (exchange) {
    // Among the source's own siblings, to the target's position.
    moved = moving->MoveTo(moving->GetParentId(), placeAt, nullptr) ? 1 : 0;
  } else {
    // Under the target's parent at the target's position; the source's old
    // parent may collapse.
    moved = moving->MoveTo(placeParent->GetId(), placeAt, &removed) ? 1 : 0;
  }
  // The tree may have changed shape (a parent collapsed, a node gained a
  // child): the pane is rebuilt from it whether or not anything moved.
  ShowConditions();
  // A collapsed parent is an operator node, which keys no sub-request; the
  // ids still go the one way every removal goes.
  if (!removed.empty()) DeleteOrphanSubRequests(removed);
  return moved;
}

int QNQueryPanel::RegroupConditions(const QNDragDescriptor& source, const QNDragDescriptor& target) {
  QNConditionPaneItem* connector = ConditionItemAt(source.index);
  _QNReqConditionElement* node = connector && connector->IsConnectorItem() ? connector->GetElement() : nullptr;
  if (!node || node->IsLeaf()) return 0;
  ClearKeepSQL();
  EndEdit();
  int done = 0;
  if (source.point.x < target.point.x) {
    // The two children on either side of the connector form a node of
    // their own, with the same operator.
    const int gap = connector->GetConnectorIndex();
    if (gap >= 0 && node->GetChildCount() > 2) done = node->AddSubLevel(gap, 0) ? 1 : 0;
  } else {
    // The connector's node melts into its parent.
    done = node->Collapse() ? 1 : 0;
  }
  ShowConditions();
  return done;
}
