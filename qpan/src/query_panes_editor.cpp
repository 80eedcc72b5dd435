// The condition-editor pane: the object behind the form view that takes
// over the form's mode buttons, pictures and list control, and turns the
// list's events into the controller's operations by editor mode.
#include "qpan/query_panes.h"

#include <cstdint>

#include "objpick/cls_obj_tree_list.h"
#include "qpan/panel_list_host.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_panel.h"
#include "universe/universe_item.h"
#include "viewkit/control_set.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

namespace {

constexpr int kButtonPressed = 1;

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
  binding_ = true;
  panel_->SetListControl(list);
  if (!panel_->CreateLists(state) || !AttachLists()) {
    // The panel does not open: nothing is left bound to this state.
    panel_->ReleaseLists();
    panel_->SetListControl(nullptr);
    state_ = nullptr;
    list_ = nullptr;
    binding_ = false;
    return false;
  }
  objectsPicture->SetPicture(objectsBitmap_);
  conditionsPicture->SetPicture(conditionsBitmap_);
  panel_->SetEditorMode(kQNEditorModeObjects, 0);
  state.SetCheck(kQNEditorObjectsButton, kButtonPressed);
  binding_ = false;
  return true;
}

QNDialogState* QNConditionEditorPane::State() const {
  const bool open = binding_ || (panel_ && panel_->IsWindowOpen());
  return open ? state_ : nullptr;
}

QNTreeControl* QNConditionEditorPane::ListControl() const { return State() ? list_ : nullptr; }

bool QNConditionEditorPane::AttachLists() {
  if (!panel_->GetTree() || !panel_->GetOperatorList() || !panel_->GetOperandList() || !panel_->GetHostList())
    return false;
  // Each list takes the control once so that it knows it; the tree goes
  // last and stays on it for editor mode 1.
  for (int mode : {kQNEditorModeOperators, kQNEditorModeOperands, kQNEditorModeHostList, kQNEditorModeObjects})
    if (!AttachModeList(mode)) return false;
  return true;
}

bool QNConditionEditorPane::AttachModeList(int mode) {
  if (!panel_) return false;
  switch (mode) {
    case kQNEditorModeObjects:
    case kQNEditorModeConditions:
      // The tree takes several objects at once (several result objects
      // added or dragged together).
      if (QNCOTreeList* tree = panel_->GetTree()) return tree->CreateControl(kQNEditorListControl, 1, 0) != 0;
      return false;
    case kQNEditorModeOperators:
      if (CQPOperatorTreeList* list = panel_->GetOperatorList()) return list->CreateControl(kQNEditorListControl, 0) != 0;
      return false;
    case kQNEditorModeOperands:
      if (CQPOperandTreeList* list = panel_->GetOperandList()) return list->CreateControl(kQNEditorListControl, 0) != 0;
      return false;
    case kQNEditorModeHostList:
      if (CQPHostTreeList* list = panel_->GetHostList()) return list->CreateControl(kQNEditorListControl, 0) != 0;
      return false;
    default:
      return false;
  }
}

bool QNConditionEditorPane::BeginListDrag() {
  QNTreeControl* list = ListControl();
  if (!panel_ || !list) return false;
  const int mode = panel_->GetEditorMode();
  if (mode < kQNEditorModeObjects || mode > kQNEditorModeHostList) return false;
  QNQueryPaneSet* paneSet = panel_->GetPaneSet();
  if (!paneSet) return false;
  QNDragDescriptor source;
  source.owner = kQNDragOwnerTree;
  source.zone = kQNDragOwnerTree;
  source.index = list->SelectedNode();
  return paneSet->BeginDrag(source);
}

bool QNConditionEditorPane::OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) {
  if (!panel_ || !State()) return false;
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
    // The list actions carry the step machine on themselves (the host
    // chooser and ContinueEdit included): the pane only calls them.
    case kQNEditorModeOperators:
      if (panel_->IsListChoiceValid() && panel_->GetCurrentItem()) panel_->SetOperatorFromList();
      return true;
    case kQNEditorModeOperands:
      if (panel_->IsListChoiceValid() && panel_->GetCurrentItem()) panel_->SetOperandKindFromList();
      return true;
    case kQNEditorModeHostList:
      // A value taken ends the edit in mode 1 (SetHostListValue does).
      if (panel_->IsListChoiceValid() && panel_->GetCurrentItem()) panel_->SetHostListValue(0);
      return true;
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
  // Each action moves the step on by itself: an object operand ends the
  // edit or marks the second operand, a new object goes on to the operators.
  const int step = panel_->GetEditStep();
  if (step == kQNEditStepFirstOperand) {
    panel_->SetObjectOperand(0);
  } else if (step == kQNEditStepSecondOperand) {
    panel_->SetObjectOperand(1);
  } else if (step == kQNEditStepObject) {
    QNCOTreeList* tree = panel_->GetTree();
    if (tree && tree->IsObjectSelected()) panel_->ChangeConditionObject();
  }
  return true;
}
