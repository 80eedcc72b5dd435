// The complex-condition wizard's pages: what each shows when it opens and
// is activated, its radio buttons, and when it lets the user go on.
#include "qpan/condition_wizard.h"

#include "query/condition.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"

namespace {

// Messages of the pages.
constexpr int32_t kNothingSelected = 25569;
constexpr int32_t kNoFunction = 25570;
constexpr int32_t kNotAnObject = 25571;
// The function list's labels, in list order.
constexpr int32_t kFunctionLabels[kQPWizardFunctionCount] = {25547, 25548, 25549, 25550, 25551, 25552};
constexpr int32_t kQuantifierAny = 2;

// Tests the check state as well as the click, so a click that leaves the button off counts as
// unhandled and the page's choice stays as it was.
bool IsRadioOn(const QNDialogEvent& event, const QNDialogState& state, int32_t id) {
  return event.control == id && event.kind == QNDialogEvent::Kind::Click && state.Check(id) == 1;
}

// Turns one of the page's two radio buttons on and the other off.
void SetRadios(QNDialogState& state, bool firstOn) {
  state.SetCheck(kQPWizardRadioFirst, firstOn ? 1 : 0);
  state.SetCheck(kQPWizardRadioSecond, firstOn ? 0 : 1);
}

bool BindTexts(QNDialogState& state) { return state.Bind({kQPWizardText1, kQPWizardText2, kQPWizardText3}); }

}  // namespace

// Shared by the object page, which asks for single selection, and the objects pages, which allow
// several nodes. A false return makes the caller's OnInit fail; OnActivate and OnNext need it to
// have succeeded, since they use list_ without testing it.
bool CQPWizardPage::CreateTree(QNDialogState& state, int dimensionsOnly, const QNIntArray* candidates,
                               int multiple) {
  if (!state.Bind({kQPWizardTree})) return false;
  list_ = std::make_unique<WIZCOTreeList>(&state, sheet_.Universe(), dimensionsOnly, candidates);
  return list_->CreateControl(kQPWizardTree, multiple, 1) != 0;
}

// --- the object page ---------------------------------------------------------

bool CQPWizardObjectPage::OnInit(QNDialogState& state) {
  return BindTexts(state) && CreateTree(state, 0, nullptr, 0);
}

// Null covers three cases: the tree is not created yet, nothing is selected, or the selection
// holds no object. The function page calls this too.
QNUniverseItem* CQPWizardObjectPage::ChosenObject() const {
  if (list_ == nullptr || !list_->GatherSelection()) return nullptr;
  QNUniverseItem* object = nullptr;
  return list_->GetFirstSelectedObject(object) ? object : nullptr;
}

void CQPWizardObjectPage::OnActivate(QNDialogState& /*state*/, int /*kind*/) {
  QNTreeControl* tree = list_->Tree();
  // A node still selected means there is a choice to keep, so the tree is left alone; it is filled
  // from the operand only when nothing is selected.
  if (tree->SelectedNode() >= 0) return;
  list_->DisplayMode() = 0;
  list_->Refill(-1);
  tree->ClearSelection();
  // Id 0 stands for no object. With that, or with an id the dictionary does not know, nothing is
  // selected here.
  const int32_t id = Sheet().Operand()->GetValueObjectId(Sheet().ValueIndex());
  if (const QNUniverseItem* object = id != 0 ? list_->Dictionary()->GetObject(id) : nullptr)
    list_->SelectItem(object);
  Sheet().UpdateMarks();
}

bool CQPWizardObjectPage::OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) {
  if (event.control != kQPWizardTree) return false;
  Sheet().UpdateMarks();
  return true;
}

// Returning null keeps the wizard on this page. The page passed in is ignored, because the way on
// depends on the chosen object.
QNWizardPage* CQPWizardObjectPage::OnNext(QNDialogState& /*state*/, QNWizardPage* /*following*/) {
  if (!list_->GatherSelection()) {
    CQPComplexConditionWizard::Tell(kNothingSelected);
    return nullptr;
  }
  const QNUniverseItem* chosen = ChosenObject();
  if (chosen == nullptr) {
    CQPComplexConditionWizard::Tell(kNotAnObject);
    return nullptr;
  }
  if (chosen->IsAggregate() != QNTrue) return Sheet().FunctionPage();
  // Reached for aggregate objects only, which skip the function page. The first page that exists
  // wins, in the order per-objects, compare, quantifier.
  if (Sheet().PerObjectsPage() != nullptr) return Sheet().PerObjectsPage();
  if (Sheet().ComparePage() != nullptr) return Sheet().ComparePage();
  return Sheet().QuantifierPage();
}

// --- the function page -------------------------------------------------------

bool CQPWizardFunctionPage::OnInit(QNDialogState& state) {
  if (!BindTexts(state) || !state.Bind({kQPWizardObjectName, kQPWizardTree})) return false;
  QNTreeControl* functions = state.Models().Tree(kQPWizardTree);
  if (functions == nullptr) return false;
  // Kept because SelectedPosition gets no state of its own; the state therefore has to outlive the
  // page's use of it.
  state_ = &state;
  functions->Select(0);  // nothing yet: the list is filled on the first activation
  return true;
}

int CQPWizardFunctionPage::SelectedPosition() const {
  const QNTreeControl* functions = state_ != nullptr ? state_->Models().FindTree(kQPWizardTree) : nullptr;
  return functions != nullptr ? functions->SelectedNode() : -1;
}

void CQPWizardFunctionPage::OnActivate(QNDialogState& state, int kind) {
  QNTreeControl* functions = state.Models().Tree(kQPWizardTree);
  CQPWizardObjectPage* objectPage = Sheet().ObjectPage();
  // The name is copied from the object tree only when the page is reached with Next; coming back
  // from a later page leaves the text as it was.
  if (kind == kQNWizardActivateNext && objectPage != nullptr && objectPage->TreeList() != nullptr) {
    const QNTreeControl* objects = objectPage->TreeList()->Tree();
    state.SetText(kQPWizardObjectName, objects->Text(objects->SelectedNode()).view());
  }
  // An empty list marks the first activation. Later ones skip this block, so the user's function
  // survives moving back and forth.
  if (functions->Count() == 0) {
    // The order of insertion fixes the positions that the sum and count-distinct constants and
    // QPWizardPositionOfOperandType refer to, so the labels cannot be reordered alone.
    for (int32_t label : kFunctionLabels) functions->InsertLast(-1, QNResourceString(label).view());
    functions->Select(QPWizardPositionOfOperandType(Sheet().Operand()->GetType()));
    const QNParameters* parameters = Sheet().Universe()->GetParameters();
    int32_t noDistinct = 0;
    // Count distinct is blocked only if the parameter was read and equals 1; with no parameters or
    // a failed read it stays available.
    if (parameters != nullptr && parameters->GetInt("RDBMS", "GENERAL", "NO_DISTINCT", noDistinct).IsSuccess() &&
        noDistinct == 1)
      functions->SetStyle(kQPWizardCountDistinctPosition, kQPWizardUnavailable);
  }
  // A sum needs a number.
  const QNUniverseItem* chosen = objectPage != nullptr ? objectPage->ChosenObject() : nullptr;
  const bool number = chosen != nullptr && chosen->GetDataType() == kQNDataNumber;
  // Written both ways on each activation, so the sum comes back when a number object is chosen
  // again. Nothing here moves the selection off a sum that has become unavailable; OnNext refuses
  // it instead.
  functions->SetStyle(kQPWizardSumPosition, number ? 0 : kQPWizardUnavailable);
}

QNWizardPage* CQPWizardFunctionPage::OnNext(QNDialogState& state, QNWizardPage* following) {
  const QNTreeControl* functions = state.Models().FindTree(kQPWizardTree);
  const int position = SelectedPosition();
  // An unavailable function is no choice either.
  if (position < 0 || (functions->Style(position) & kQPWizardUnavailable) != 0) {
    CQPComplexConditionWizard::Tell(kNoFunction);
    return nullptr;
  }
  return following;
}

// --- the per-objects and compare-objects pages -------------------------------

QNIntList* CQPWizardObjectsPage::OperandList() const {
  // role_ decides which of the operand's two lists this page works with. The result must not be
  // null while OperandListUsed is nonzero, because OnActivate dereferences it then.
  return role_ == Role::PerObjects ? Sheet().Operand()->GetGroupByObjects() : Sheet().Operand()->GetCorrelationObjects();
}

int32_t CQPWizardObjectsPage::OperandListUsed() const {
  return role_ == Role::PerObjects ? Sheet().Operand()->IsGroupByUsed() : Sheet().Operand()->IsCorrelationUsed();
}

// Keeps used_, which OnNext reads, in step with the controls. With 0 the first button is on and
// the tree is disabled; with 1 the second is on and the tree is enabled.
void CQPWizardObjectsPage::SetUsed(QNDialogState& state, int32_t used) {
  used_ = used;
  SetRadios(state, used == 0);
  state.Enable(kQPWizardTree, used != 0);
}

bool CQPWizardObjectsPage::OnInit(QNDialogState& state) {
  if (!BindTexts(state) || !state.Bind({kQPWizardRadioFirst, kQPWizardRadioSecond})) return false;
  const bool perObjects = role_ == Role::PerObjects;
  if (!CreateTree(state, perObjects ? 1 : 0, perObjects ? nullptr : Sheet().Candidates(), 1)) return false;
  SetUsed(state, OperandListUsed() != 0 ? 1 : 0);
  return true;
}

bool CQPWizardObjectsPage::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (IsRadioOn(event, state, kQPWizardRadioFirst)) {
    SetUsed(state, 0);
    return true;
  }
  if (IsRadioOn(event, state, kQPWizardRadioSecond)) {
    SetUsed(state, 1);
    return true;
  }
  if (event.control == kQPWizardTree) {
    Sheet().UpdateMarks();
    return true;
  }
  return false;
}

void CQPWizardObjectsPage::OnActivate(QNDialogState& state, int /*kind*/) {
  QNTreeControl* tree = list_->Tree();
  if (tree->SelectedNode() < 0) {
    list_->DisplayMode() = 0;
    list_->Refill(-1);
    tree->ClearSelection();
    if (OperandListUsed() != 0) {
      const QNIntList& ids = *OperandList();
      for (int32_t node = 0; node < tree->Count(); ++node) {
        if (list_->GetNodeType(node) != kQNItemObject || list_->IsNestedSameItem(node)) continue;
        // Does not stop at the first match: with ids 4 and 9 in the list, the nodes of both are
        // selected.
        if (!ids.Contains(list_->GetNodeObjectId(node))) continue;
        tree->Select(node, true, true);
        tree->EnsureVisible(node);
      }
    }
  }
  // The chosen object may have changed since the page was last shown.
  Sheet().UpdateMarks();
  state.Enable(kQPWizardTree, state.Check(kQPWizardRadioFirst) != 1);
}

QNWizardPage* CQPWizardObjectsPage::OnNext(QNDialogState& /*state*/, QNWizardPage* following) {
  // With the list unused the selection does not matter, so nodes left selected in the disabled
  // tree do not hold the user back.
  if (used_ == 0) return following;
  if (!list_->GatherSelection()) {
    CQPComplexConditionWizard::Tell(kNothingSelected);
    return nullptr;
  }
  // One node that is not an object refuses the whole per-objects selection; the compare role
  // accepts other nodes too.
  if (role_ == Role::PerObjects)
    for (int32_t node : list_->Selection())
      if (list_->GetNodeType(node) != kQNItemObject) {
        CQPComplexConditionWizard::Tell(kNotAnObject);
        return nullptr;
      }
  return following;
}

// --- the quantifier page -----------------------------------------------------

bool CQPWizardQuantifierPage::OnInit(QNDialogState& state) {
  if (!BindTexts(state) || !state.Bind({kQPWizardRadioFirst, kQPWizardRadioSecond})) return false;
  used_ = Sheet().Operand()->GetQuantifier() == kQuantifierAny ? 1 : 0;
  // Here a nonzero used_ goes with the first button, the reverse of the objects pages, where 0
  // does.
  SetRadios(state, used_ != 0);
  return true;
}

bool CQPWizardQuantifierPage::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  if (IsRadioOn(event, state, kQPWizardRadioFirst)) {
    used_ = 1;
    SetRadios(state, true);
    return true;
  }
  if (IsRadioOn(event, state, kQPWizardRadioSecond)) {
    used_ = 0;
    SetRadios(state, false);
    return true;
  }
  return false;
}
