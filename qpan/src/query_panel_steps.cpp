// QNQueryPanel: the step machine of a condition edit. A condition is edited
// part by part, its object, its operator, then each operand, and the current
// item's edit mark says which part the user is at: the machine reads the
// mark, shows the list of the next part and, once an operand kind is chosen,
// runs its handler (query_panel_operands.cpp). The list actions of the
// condition-editor pane (object replaced, operator chosen, operand kind
// chosen) change the condition and carry the machine on.
//
// Every removal of an operand that was a sub-query takes the sub-query's
// request and its tabs with it, so no nested sub-request is left keyed by an
// element whose condition no longer refers to it.
#include "qpan/query_panel.h"

#include <algorithm>

#include "dataprovider/dataprovider.h"
#include "qpan/condition_code_tables.h"
#include "qpan/condition_pane.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "query/condition.h"
#include "querymodel/codes.h"
#include "universe/universe_item.h"
#include "valuekit/variables.h"

namespace {

[[nodiscard]] bool TakesTwoOperands(int32_t op) { return op == kQNOpBetween || op == kQNOpNotBetween; }

[[nodiscard]] bool IsSubQueryType(int32_t type) {
  return type == kQNOperandSubQueryAll || type == kQNOperandSubQueryAny || type == kQNOperandSubQuery;
}

// Types whose value is still to come when the handler returns: an object
// from the tree, a host value from the host's chooser or list.
[[nodiscard]] bool ValueComesLater(int32_t type) {
  return type == kQNOperandObject || type == kQNOperandHostValue || type == kQNOperandHostList;
}

// The operands the operator uses, never more than the condition holds (an
// operator that takes several values keeps them in one operand).
[[nodiscard]] int UsedOperandCount(const _QNReqCondition& condition) {
  return std::min(std::max(QNOperatorOperandFields(condition.GetOperator()), 0), condition.GetOperandCount());
}

// The provider's variables, null when it has none.
[[nodiscard]] QNVKVariables* VariablesOf(QNDataProvider* provider) {
  QNVKVariables* variables = nullptr;
  if (!provider || provider->GetVariables(variables).IsFailure()) return nullptr;
  return variables;
}

// A prompt whose condition no longer holds it is bound to no object: the
// run binds it again to the condition that uses it, if any.
void ForgetPromptBinding(QNVKVariables& variables, const QNString& name) {
  QNVKPrompt* prompt = variables.Find(name);
  if (!prompt) return;
  prompt->objectName = QNString();
  prompt->valueSource = QNString();
  prompt->universeRef = QNString();
}

}  // namespace

QNString QNQueryPanel::FirstOperandValue(const _QNReqCondition& condition, int operand) {
  QNString value;
  if (const _QNReqConditionOperand* o = condition.OperandAt(operand); o && o->GetValueCount() > 0)
    o->GetValue(value, 0);
  return value;
}

_QNReqCondition* QNQueryPanel::CurrentCondition() const {
  return currentItem_ && currentItem_->IsConditionItem() ? currentItem_->GetCondition() : nullptr;
}

void QNQueryPanel::EndEdit() {
  if (!currentItem_) return;
  currentItem_->SetMark(kQNPartNone, -1);
  currentItem_ = nullptr;
  editStep_ = kQNEditStepNone;
  TellPanelCallbackEditEnds();
}

void QNQueryPanel::EndEditInObjectsMode() {
  EndEdit();
  (void)SetEditorMode(kQNEditorModeObjects, 0);
}

void QNQueryPanel::SetCurrentItem(QNConditionPaneItem* item) {
  if (currentItem_ && currentItem_ != item) currentItem_->SetMark(kQNPartNone, -1);
  currentItem_ = item;
}

void QNQueryPanel::ContinueEdit() {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  if (!condition) return;
  int operand = -1;
  switch (item->MarkBits()) {
    case kQNMarkObject:
      if (SetEditorMode(kQNEditorModeOperators, 0)) item->SetMark(kQNPartOperator, 0);
      return;
    case kQNMarkOperator: {
      const int32_t op = condition->GetOperator();
      if (op == kQNOpNull || op == kQNOpNotNull) {
        EndEditInObjectsMode();
        return;
      }
      if (SetEditorMode(kQNEditorModeOperands, QNOperatorCodeToListIndex(op))) item->SetMark(kQNPartOperand, 0);
      return;
    }
    case kQNMarkFirstOperand:
      operand = 0;
      break;
    case kQNMarkSecondOperand:
      operand = 1;
      break;
    default:
      return;
  }
  CQPOperandTreeList* list = GetOperandList();
  if (!list) return;
  const int32_t kind = list->GetSelectedOperand();
  const int given = RunOperandHandler(kind, *item, operand);
  // The edit may have ended meanwhile: a sub-query's tab replaced the panes,
  // or a click elsewhere ended an in-place edit and began another edit.
  if (currentItem_ != item) {
    // Ended without another edit begun: back to the classes and objects.
    if (!currentItem_ && editorMode_ != kQNEditorModeObjects) (void)SetEditorMode(kQNEditorModeObjects, 0);
    return;
  }
  const int32_t op = condition->GetOperator();
  if (!TakesTwoOperands(op)) {
    if (ValueComesLater(condition->GetOperandType(0))) return;
    if (given) EndEditInObjectsMode();
    return;
  }
  // As for one operand, a value still to come (an object, a host value)
  // keeps the edit open on the second bound too.
  if (editStep_ != kQNEditStepSecondOperand || ValueComesLater(condition->GetOperandType(operand))) {
    // The second operand is still to come: once the first has its value it
    // is the one the next choice of the operand list gives a value to. An
    // object or a host list entry is still to come from its list (taking an
    // object moves on by itself).
    const bool firstGiven = given && kind != kQNListOperandObject && kind != kQNListOperandHostList;
    if (firstGiven && editStep_ == kQNEditStepFirstOperand) item->SetMark(kQNPartOperand, 1);
    return;
  }
  if (given) EndEditInObjectsMode();
}

int QNQueryPanel::RunOperandHandler(int32_t kind, QNConditionPaneItem& item, int operand) {
  switch (kind) {
    case kQNListOperandConstant:
      return EditConstant(item, operand);
    case kQNListOperandListOfValues:
      return ChooseFromListOfValues(item, operand);
    case kQNListOperandNewPrompt:
      return CreatePrompt(item, operand);
    case kQNListOperandExistingPrompt:
      return ChooseExistingPrompt(item, operand);
    case kQNListOperandObject:
      return PickObjectOperand(item, operand);
    case kQNListOperandSubQueryList:
    case kQNListOperandSubQueryComparison:
    case kQNListOperandSubQueryAny:
      return OpenSubQuery(item, operand);
    case kQNListOperandWizard:
      return RunConditionWizard(item, operand);
    case kQNListOperandHostList:
      return ShowHostList(item, operand);
    case kQNListOperandHostEdited:
      return EditHostValue(item, operand);
    default:
      // Kind 9 asked the host when it was chosen; anything else has no handler.
      return 0;
  }
}

int QNQueryPanel::ChangeConditionObject() {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  QNCOTreeList* tree = GetTree();
  if (!condition || condition->IsPredefinedCondition() || !tree) return 0;
  if (tree->GetSelectionType() != kQNItemObject) return 0;
  QNUniverseItem* object = ResolveTreeNode(tree->CurrentNode());
  if (!object || object->GetType() != kQNItemObject) return 0;
  editStep_ = kQNEditStepObject;
  // The same object again changes nothing: its operator and values stay.
  const bool sameObject = condition->GetKind() == 0 && condition->GetObjectId() == object->GetId();
  if (!sameObject) ClearKeepSQL();
  condition->SetObjectId(object->GetId(), 0);
  // Operands made for the old object do not fit the new one: the operator
  // is chosen again.
  if (!sameObject && condition->GetOperator() != kQNOpNoOperator) {
    if (QNVKVariables* variables = VariablesOf(GetDataProvider())) {
      for (int i = 0; i < UsedOperandCount(*condition); ++i) {
        if (condition->GetOperandType(i) != kQNOperandPrompt) continue;
        const QNString name = FirstOperandValue(*condition, i);
        if (!name.IsEmpty()) ForgetPromptBinding(*variables, name);
      }
    }
    if (condition->GetSubRequest()) (void)RemoveOperandSubQuery(condition);
    condition->SetOperator(kQNOpNoOperator);
  }
  if (currentItem_ != item) return 1;  // the tabs' removal ended the edit
  item->Refresh();
  ContinueEdit();
  return 1;
}

int QNQueryPanel::SetOperatorFromList() {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  CQPOperatorTreeList* list = GetOperatorList();
  if (!condition || !list) return 0;
  const int32_t code = list->GetSelectedOperator();
  if (code == kQNListOperatorNone) return 0;
  const int32_t op = QNListIndexToOperatorCode(code);
  editStep_ = kQNEditStepOperator;
  ClearKeepSQL();
  uint16_t newCount = 0;
  int isList = 0;
  condition->GetOperatorArity(op, newCount, isList);
  // An operator without operands drops them, a sub-query among them too.
  if (newCount == 0 && condition->GetSubRequest()) (void)RemoveOperandSubQuery(condition);
  condition->SetOperator(op);
  if (QNVKVariables* variables = VariablesOf(GetDataProvider())) {
    const bool several = QNOperatorTakesSeveralValues(op) != 0;
    for (int i = 0; i < condition->GetOperandCount(); ++i) {
      const _QNReqConditionOperand* operand = condition->OperandAt(i);
      if (!operand || operand->GetValueCount() == 0) break;
      if (operand->GetType() != kQNOperandPrompt) continue;
      if (QNVKPrompt* prompt = variables->Find(FirstOperandValue(*condition, i)))
        prompt->options.severalValues = several;
    }
  }
  if (currentItem_ != item) return 1;
  item->Refresh();
  ContinueEdit();
  return 1;
}

int QNQueryPanel::SetOperandKindFromList() {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  CQPOperandTreeList* list = GetOperandList();
  if (!condition || !list) return 0;
  int marked = -1;
  if (item->GetMark(marked) != kQNPartOperand || (marked != 0 && marked != 1)) return 0;
  const int32_t kind = list->GetSelectedOperand();
  if (kind == kQNListOperandNone) return 0;
  editStep_ = marked == 0 ? kQNEditStepFirstOperand : kQNEditStepSecondOperand;
  const int operand = TakesTwoOperands(condition->GetOperator()) ? marked : 0;
  if (operand >= condition->GetOperandCount()) return 0;
  ClearKeepSQL();
  if (operand == 0 && IsSubQueryType(condition->GetOperandType(0))) (void)RemoveOperandSubQuery(condition);
  if (currentItem_ != item) return 1;
  if (kind != kQNListOperandWizard) condition->SetOperandType(QNOperandKindToType(kind), operand);
  item->Refresh();
  if (kind == kQNListOperandHostValue) (void)OpenHostChooser();
  ContinueEdit();
  return 1;
}
