// QNQueryPanel: the editor modes of the condition-editor pane (which list
// its one list control shows: the classes with their objects or predefined
// conditions, the operators, the operand kinds, the host's values), the
// descriptions the help bar shows for the tree's selection, and the wrapping
// of the result objects.
//
// The lists share the control: entering a mode empties it and fills the
// mode's list, so the mode says which list a node of the control belongs to.
#include "qpan/query_panel.h"

#include "panelbase/item_list.h"
#include "qpan/panel_list_host.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel_texts.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/dialog.h"
#include "viewkit/tree_control.h"

namespace {

// The universe options' operand-list switches, in the operand list's order.
constexpr int32_t kSubQueriesSwitch = 0;
constexpr int32_t kWizardSwitch = 1;

[[nodiscard]] int32_t CaptionText(int mode) {
  switch (mode) {
    case kQNEditorModeObjects:
      return kQNTextCaptionObjects;
    case kQNEditorModeConditions:
      return kQNTextCaptionConditions;
    case kQNEditorModeOperators:
      return kQNTextCaptionOperators;
    case kQNEditorModeOperands:
      return kQNTextCaptionOperands;
    default:
      return kQNTextCaptionHostList;
  }
}

[[nodiscard]] bool IsTreeMode(int mode) { return mode == kQNEditorModeObjects || mode == kQNEditorModeConditions; }

// The universe item of the tree's selected node, as its type and id, so that
// a refill (or a refreshed universe) can find it again.
struct TreeChoice {
  int32_t type = 0;
  int32_t id = 0;
};

[[nodiscard]] TreeChoice SelectedTreeChoice(QNCOTreeList& tree) {
  if (tree.GetSelectionType() == kQNNoSingleSelection) return {};
  const QNUniverseItem* item = tree.NodeItem(tree.CurrentNode());
  return item ? TreeChoice{item->GetType(), item->GetId()} : TreeChoice{};
}

[[nodiscard]] QNUniverseItem* FindChoice(const QNCOTreeList& tree, const TreeChoice& choice) {
  QNUniverseDictionary* dictionary = tree.Dictionary();
  if (!dictionary || choice.id == 0) return nullptr;
  switch (choice.type) {
    case kQNItemClass:
      return dictionary->GetClass(choice.id);
    case kQNItemObject:
      return dictionary->GetObject(choice.id);
    case kQNItemCondition:
      return dictionary->GetCondition(choice.id);
    default:
      return nullptr;
  }
}

}  // namespace

int QNQueryPanel::FillOperandList(int preselection) {
  CQPOperandTreeList* list = GetOperandList();
  const _QNReqCondition* condition = CurrentCondition();
  const QNUniverseItem* object = condition ? condition->GetObject() : nullptr;
  if (!list || !object) return 0;
  const std::optional<int32_t> excluded = GetExcludedObject();
  const int listOfValues = object->HasListOfValues() && CanUseListsOfValues() &&
                                   (!excluded || *excluded != object->GetId())
                               ? 1
                               : 0;
  const QNUniverse* universe = GetUniverse();
  const QNUniverseOptions* options = universe ? universe->GetOptions() : nullptr;
  const int subQueries = options && options->GetOperandListSwitch(kSubQueriesSwitch) ? 1 : 0;
  const int wizard = options && options->GetOperandListSwitch(kWizardSwitch) ? 1 : 0;
  return list->Fill(preselection, listOfValues, subQueries, wizard);
}

int QNQueryPanel::SetEditorMode(int mode, int preselection) {
  if (mode < kQNEditorModeObjects || mode > kQNEditorModeHostList) return 0;
  QNTreeControl* control = GetListControl();
  QNCOTreeList* tree = GetTree();
  if (!control || !tree) return 0;
  const _QNReqCondition* condition = CurrentCondition();
  const QNUniverseItem* object = condition ? condition->GetObject() : nullptr;
  // The operators and operand kinds belong to a condition on an object:
  // without one the pane keeps what it shows.
  if ((mode == kQNEditorModeOperators || mode == kQNEditorModeOperands) && !object) return 0;

  if (IsTreeMode(editorMode_)) {
    tree->RememberExpanded();
    const TreeChoice leaving = SelectedTreeChoice(*tree);
    treeChoiceType_ = leaving.type;
    treeChoiceId_ = leaving.id;
  }
  control->SuspendRedraw();
  control->DeleteAll();
  // The lists share the control: the mode's list brings its own images.
  if (QNConditionEditorPane* pane = GetEditorPane()) (void)pane->AttachModeList(mode);
  switch (mode) {
    case kQNEditorModeObjects:
    case kQNEditorModeConditions:
      tree->DisplayMode() = mode == kQNEditorModeObjects ? 0 : 1;
      tree->Refill(0);
      if (QNUniverseItem* item = FindChoice(*tree, {treeChoiceType_, treeChoiceId_})) (void)tree->SelectItem(item);
      break;
    case kQNEditorModeOperators:
      if (CQPOperatorTreeList* operators = GetOperatorList())
        (void)operators->Fill(QNOffersPatternOperators(object->GetDataType()) ? 1 : 0);
      break;
    case kQNEditorModeOperands:
      (void)FillOperandList(preselection);
      break;
    default:
      if (CQPHostTreeList* host = GetHostList()) (void)host->Fill();
      break;
  }
  editorMode_ = mode;
  control->ResumeRedraw();

  if (QNConditionEditorPane* pane = GetEditorPane(); pane && pane->State()) {
    QNDialogState& state = *pane->State();
    state.SetText(kQNEditorListLabel, QNResourceString(CaptionText(mode)).view());
    // Both buttons serve the tree's two modes; the lists of a condition's
    // parts have no use for them.
    const bool treeMode = IsTreeMode(mode);
    state.Enable(kQNEditorObjectsButton, treeMode);
    state.Enable(kQNEditorConditionsButton, treeMode);
    state.SetCheck(kQNEditorObjectsButton, mode == kQNEditorModeObjects ? 1 : 0);
    state.SetCheck(kQNEditorConditionsButton, mode == kQNEditorModeConditions ? 1 : 0);
  }
  return 1;
}

QNObject* QNQueryPanel::GetModeList() const {
  switch (editorMode_) {
    case kQNEditorModeObjects:
    case kQNEditorModeConditions:
      return GetTree();
    case kQNEditorModeOperators:
      return GetOperatorList();
    case kQNEditorModeOperands:
      return GetOperandList();
    case kQNEditorModeHostList:
      return GetHostList();
    default:
      return nullptr;
  }
}

int QNQueryPanel::IsListChoiceValid() const {
  switch (editorMode_) {
    case kQNEditorModeOperators: {
      CQPOperatorTreeList* list = GetOperatorList();
      return list && list->AllSelectedAreData() && list->GetSelectedOperator() != kQNListOperatorNone ? 1 : 0;
    }
    case kQNEditorModeOperands: {
      CQPOperandTreeList* list = GetOperandList();
      return list && list->AllSelectedAreData() && list->GetSelectedOperand() != kQNListOperandNone ? 1 : 0;
    }
    default:
      return 1;
  }
}

void QNQueryPanel::ShowTreeHelp() {
  QNCOTreeList* tree = GetTree();
  CQPFrameWnd* frame = GetFrame();
  if (!tree || !frame) return;
  QNString text;
  QNUniverseItem* item = nullptr;
  const int32_t type = tree->GetSelectionType();
  if (editorMode_ == kQNEditorModeObjects) {
    if (type == kQNItemObject && tree->GetFirstSelectedObject(item) && item)
      text = item->GetDescription();
    else if (tree->GetSelectedClass(item) && item)
      text = item->GetDescription();
  } else if (editorMode_ == kQNEditorModeConditions) {
    if (type == kQNItemCondition) {
      if (const QNUniverseItem* condition = ResolveTreeNode(tree->CurrentNode())) text = condition->GetDescription();
    } else if (tree->GetSelectedClass(item) && item) {
      text = item->GetDescription();
    }
  } else {
    return;
  }
  frame->SetHelpText(text.view());
}

void QNQueryPanel::ShowObjectHelp(int32_t objectId) {
  CQPFrameWnd* frame = GetFrame();
  const QNUniverse* universe = GetUniverse();
  const QNUniverseDictionary* dictionary = universe ? universe->GetDictionary() : nullptr;
  if (!frame || !dictionary) return;
  const QNUniverseItem* object = dictionary->GetObject(objectId);
  frame->SetHelpText(object ? object->GetDescription().view() : std::string_view());
}

namespace {

void SwitchWrapping(QNResultPane* pane, bool on) {
  QNItemList* items = pane ? pane->Items() : nullptr;
  if (!items) return;
  items->SuspendRedraw();
  items->SetWrap(on);
  items->ResumeRedraw();
  pane->Arrange();
}

}  // namespace

void QNQueryPanel::SetWrap() {
  wrap_ = 1;
  SwitchWrapping(GetResultPane(), true);
}

void QNQueryPanel::ClearWrap() {
  wrap_ = 0;
  SwitchWrapping(GetResultPane(), false);
}
