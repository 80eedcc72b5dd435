// The condition-editor pane: the object behind the form view that takes
// over the form's mode buttons, pictures and list control, and turns the
// list's events into the controller's operations by editor mode.
#include <cstdint>

#include "objpick/cls_obj_tree_list.h"
#include "qpan/condition_pane.h"
#include "qpan/panel_list_codes.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_panel.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "universe/universe_item.h"
#include "viewkit/control_set.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kButtonPressed = 1;

// The number of operands the condition item's operator takes (0 without a
// condition).
int OperatorArity(const QNConditionPaneItem* item) {
  const _QNReqCondition* condition = item ? item->GetCondition() : nullptr;
  if (!condition) return 0;
  uint16_t count = 0;
  int isList = 0;
  condition->GetOperatorArity(item->GetOperator(), count, isList);
  return count;
}

bool IsListActivation(const QNDialogEvent& event) {
  if (event.code == kQNNotifyTreeExpand) return true;
  return event.code == kQNNotifyTreeActivate &&
         (event.detail == kQNActivateEnter || event.detail == kQNActivateCtrlEnter);
}

}  // namespace

QNConditionEditorPane::QNConditionEditorPane(QNQueryPanel* panel, QNUniverse* universe)
    : panel_(panel),
      universe_(universe),
      objectsBitmap_(kQNEditorObjectsBitmap),
      conditionsBitmap_(kQNEditorConditionsBitmap) {}

QNConditionEditorPane::~QNConditionEditorPane() = default;

bool QNConditionEditorPane::OnInitialUpdate(QNDialogState& state) {
  if (!panel_) return false;
  for (int id : {kQNEditorObjectsButton, kQNEditorConditionsButton, kQNEditorObjectsPicture,
                 kQNEditorConditionsPicture, kQNEditorListControl})
    if (!state.Has(id)) return false;
  QNTreeControl* list = state.Models().Tree(kQNEditorListControl);
  QNPictureControl* objectsPicture = state.Models().Picture(kQNEditorObjectsPicture);
  QNPictureControl* conditionsPicture = state.Models().Picture(kQNEditorConditionsPicture);
  if (!list || !objectsPicture || !conditionsPicture) return false;

  state_ = &state;
  list_ = list;
  panel_->SetListControl(list);
  if (!panel_->CreateLists(state)) {
    panel_->SetListControl(nullptr);
    state_ = nullptr;
    list_ = nullptr;
    return false;
  }
  objectsPicture->SetPicture(objectsBitmap_);
  conditionsPicture->SetPicture(conditionsBitmap_);
  panel_->SetEditorMode(kQNEditorModeObjects, 0);
  state.SetCheck(kQNEditorObjectsButton, kButtonPressed);
  return true;
}

bool QNConditionEditorPane::BeginListDrag() {
  if (!panel_ || !list_) return false;
  const int mode = panel_->GetEditorMode();
  if (mode < kQNEditorModeObjects || mode > kQNEditorModeHostList) return false;
  QNQueryPaneSet* paneSet = panel_->GetPaneSet();
  if (!paneSet) return false;
  QNDragDescriptor source;
  source.owner = kQNDragOwnerTree;
  source.zone = kQNDragOwnerTree;
  source.index = list_->SelectedNode();
  return paneSet->BeginDrag(source);
}

bool QNConditionEditorPane::OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) {
  if (!panel_ || !state_) return false;
  if (event.code == kQNNotifyRadio) {
    if (event.control == kQNEditorObjectsButton)
      panel_->SetEditorMode(kQNEditorModeObjects, 0);
    else if (event.control == kQNEditorConditionsButton)
      panel_->SetEditorMode(kQNEditorModeConditions, 0);
    else
      return false;
    panel_->ShowTreeHelp();
    return true;
  }
  if (event.control != kQNEditorListControl) return false;
  if (event.code == kQNNotifyTreeSelect) {
    const int mode = panel_->GetEditorMode();
    if (mode == kQNEditorModeObjects || mode == kQNEditorModeConditions) panel_->ShowTreeHelp();
    return true;
  }
  if (IsListActivation(event)) return OnListActivate(event.code, event.detail);
  return false;
}

bool QNConditionEditorPane::OnListActivate(int code, int detail) {
  // The list's activation edits the query: nothing without the right.
  if (!panel_->CanEditQuery()) return true;
  switch (panel_->GetEditorMode()) {
    case kQNEditorModeObjects:
      return ActivateInObjectsMode(code, detail);
    case kQNEditorModeConditions: {
      if (!panel_->IsListChoiceValid()) return true;
      QNCOTreeList* tree = panel_->GetTree();
      // The tree must show predefined conditions and hold exactly one
      // selected.
      if (!tree || tree->DisplayMode() == 0 || tree->GetSelectionType() != kQNItemCondition) return true;
      if (const QNUniverseItem* condition = tree->NodeItem(tree->CurrentNode()))
        panel_->AddPredefinedCondition(condition->GetId());
      return true;
    }
    case kQNEditorModeOperators:
      if (panel_->IsListChoiceValid() && panel_->GetCurrentItem()) {
        panel_->SetOperatorFromList();
        panel_->ContinueEdit();
      }
      return true;
    case kQNEditorModeOperands: {
      if (!panel_->IsListChoiceValid() || !panel_->GetCurrentItem()) return true;
      // Read the kind first: setting it refills the list.
      CQPOperandTreeList* operands = panel_->GetOperandList();
      const int32_t kind = operands ? operands->GetSelectedOperand() : kQNListOperandNone;
      panel_->SetOperandKindFromList();
      if (kind == kQNListOperandHostValue) panel_->OpenHostChooser();
      panel_->ContinueEdit();
      return true;
    }
    case kQNEditorModeHostList: {
      if (!panel_->IsListChoiceValid() || !panel_->GetCurrentItem()) return true;
      const int operand = panel_->GetEditStep() == kQNEditStepSecondOperand ? 1 : 0;
      if (panel_->SetHostListValue(operand) == 1) {
        panel_->SetEditStep(kQNEditStepNone);
        panel_->SetEditorMode(kQNEditorModeObjects, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

bool QNConditionEditorPane::ActivateInObjectsMode(int code, int detail) {
  // Ctrl+Enter first makes a condition of the tree's selection.
  if (code == kQNNotifyTreeActivate && detail == kQNActivateCtrlEnter && !panel_->AddCondition()) return true;
  QNConditionPaneItem* item = panel_->GetCurrentItem();
  if (!item) {
    panel_->AddSelectedObject();
    return true;
  }
  const int step = panel_->GetEditStep();
  if (step == kQNEditStepFirstOperand || step == kQNEditStepSecondOperand) {
    const int operand = step == kQNEditStepFirstOperand ? 0 : 1;
    if (!panel_->SetObjectOperand(operand)) return true;
    // The operand may already have moved the step on or ended the edit.
    if (panel_->GetCurrentItem() != item || panel_->GetEditStep() != step) return true;
    if (step == kQNEditStepFirstOperand && OperatorArity(item) >= 2)
      panel_->SetEditStep(kQNEditStepSecondOperand);
    else
      panel_->EndEdit();
    return true;
  }
  if (step == kQNEditStepObject) {
    QNCOTreeList* tree = panel_->GetTree();
    if (tree && tree->IsObjectSelected()) {
      panel_->ChangeConditionObject();
      panel_->ContinueEdit();
    }
  }
  return true;
}
