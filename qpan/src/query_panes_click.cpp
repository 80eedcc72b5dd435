// QNQueryPaneSet: what a click or a double-click on the panes selects. A
// click on a result object shows its description; a click on a condition
// starts editing the part it hit (object, operator or an operand) and shows
// that part's list; a double-click on a sort mark turns the sort round, and
// on a connector flips its AND or OR (or, in a node of three children or
// more, groups the two conditions beside it under the other operator).
#include "qpan/query_panes.h"

#include "panelbase/drag.h"
#include "qpan/condition_code_tables.h"
#include "qpan/condition_pane.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_panel.h"
#include "query/condition.h"
#include "query/condition_tree.h"
#include "querymodel/codes.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

namespace {

// A node of fewer children than this flips its operator on a double-click;
// a larger one groups the two children beside the connector instead.
constexpr int kChildrenToGroup = 3;

[[nodiscard]] int32_t OtherOperator(int32_t op) { return op == kQNLinkAnd ? kQNLinkOr : kQNLinkAnd; }

// A click on a condition on an object: the hit part is edited.
void EditHitPart(QNQueryPanel& panel, QNConditionPaneItem& item, QNPoint point) {
  int operand = -1;
  int part = item.HitTest(point, operand);
  if (part < kQNPartNone || part > kQNPartOperand) part = kQNPartNone;
  panel.SetCurrentItem(&item);
  item.SetMark(part, operand);
  const _QNReqCondition* condition = item.GetCondition();
  const int32_t op = condition ? condition->GetOperator() : 0;
  switch (part) {
    case kQNPartObject:
      panel.SetEditStep(kQNEditStepObject);
      (void)panel.SetEditorMode(kQNEditorModeObjects, 0);
      if (QNCOTreeList* tree = panel.GetTree(); tree && item.GetObject()) (void)tree->SelectItem(item.GetObject());
      break;
    case kQNPartOperator:
      panel.SetEditStep(kQNEditStepOperator);
      if (CQPOperatorTreeList* list = panel.GetOperatorList(); list && panel.SetEditorMode(kQNEditorModeOperators, 0))
        (void)list->SelectOperator(QNOperatorCodeToListIndex(op));
      break;
    case kQNPartOperand:
      panel.SetEditStep(operand == 0   ? kQNEditStepFirstOperand
                        : operand == 1 ? kQNEditStepSecondOperand
                                       : kQNEditStepNone);
      if (CQPOperandTreeList* list = panel.GetOperandList();
          list && panel.SetEditorMode(kQNEditorModeOperands, QNOperatorCodeToListIndex(op)))
        (void)list->SelectOperand(QNOperandTypeToKind(item.GetOperandType(operand)));
      break;
    default:
      panel.SetEditStep(kQNEditStepNone);
      break;
  }
}

}  // namespace

void QNQueryPaneSet::OnItemClick(QNPoint point, const QNDragDescriptor& target) {
  QNQueryPanel* panel = Panel();
  if (!panel) return;
  if (target.owner == kQNResultPaneId) {
    // A click off the items is the pane's own (it deselects its item).
    if (!target.IsItem()) return;
    panel->EndEdit();
    (void)panel->SetEditorMode(kQNEditorModeObjects, 0);
    if (QNPane* pane = PaneById(kQNResultPaneId)) (void)SelectItem(*pane, target.index);
    panel->ShowObjectHelp(target.object);
    return;
  }
  if (target.owner != kQNConditionPaneId) return;
  QNConditionPane* pane = ConditionPane();
  QNConditionLayout* layout = pane ? pane->ConditionLayout() : nullptr;
  QNConditionPaneItem* item = layout && target.IsItem() ? layout->ConditionItem(target.index) : nullptr;
  panel->EndEdit();
  if (!item) {
    (void)panel->SetEditorMode(kQNEditorModeObjects, 0);
    Deselect();
    return;
  }
  if (item->IsConnectorItem()) {
    (void)panel->SetEditorMode(kQNEditorModeObjects, 0);
    (void)SelectItem(*pane, target.index);
    return;
  }
  if (item->IsPredefinedCondition()) {
    (void)panel->SetEditorMode(kQNEditorModeConditions, 0);
    (void)SelectItem(*pane, target.index);
    const _QNReqCondition* condition = item->GetCondition();
    const QNUniverse* universe = panel->GetUniverse();
    const QNUniverseDictionary* dictionary = universe ? universe->GetDictionary() : nullptr;
    QNUniverseItem* predefined = dictionary && condition ? dictionary->GetCondition(condition->GetObjectId()) : nullptr;
    if (QNCOTreeList* tree = panel->GetTree(); tree && predefined) (void)tree->SelectItem(predefined);
    return;
  }
  EditHitPart(*panel, *item, point);
}

void QNQueryPaneSet::OnItemDoubleClick(const QNDragDescriptor& target) {
  QNQueryPanel* panel = Panel();
  // Both reactions change the query.
  if (!panel || !target.IsItem() || !panel->CanEditQuery()) return;
  if (target.owner == kQNResultPaneId) {
    if (target.IsSortMark() && target.sortKind == kQNSortKindOrder) (void)panel->ToggleSortOrder(target);
    return;
  }
  if (target.owner != kQNConditionPaneId) return;
  QNConditionPane* pane = ConditionPane();
  QNConditionLayout* layout = pane ? pane->ConditionLayout() : nullptr;
  QNConditionPaneItem* item = layout ? layout->ConditionItem(target.index) : nullptr;
  _QNReqConditionElement* element = item && item->IsConnectorItem() ? item->GetElement() : nullptr;
  if (!element) return;
  if (element->GetChildCount() < kChildrenToGroup) {
    element->SetOperator(OtherOperator(element->GetOperator()));
  } else {
    const int connector = item->GetConnectorIndex();
    auto* group = connector >= 0 ? static_cast<_QNReqConditionElement*>(element->AddSubLevel(connector, 1)) : nullptr;
    if (!group) return;
    item->SetElement(group);
  }
  panel->ClearKeepSQL();
  item->Refresh();
}
