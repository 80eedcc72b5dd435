// The complex-condition wizard's sheet: which pages a run gets, the marks of
// compatible objects, and what Finish writes into the operand.
#include "qpan/condition_wizard.h"

#include "query/condition.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// Runs a multi-page sheet that rewrites the first operand of a condition. Run builds the pages,
// shows them and destroys them again; in between, a confirmed finish goes through OnFinish to
// WriteOperand, which reads the choices straight from the live pages. UpdateMarks restyles the
// object trees of the two optional pages against the object chosen on the first page. The page
// pointers are the shared state: an optional page that was not made stays null and counts as
// unused.
constexpr int32_t kSheetText = 25540;
constexpr int32_t kMessageCaption = 25568;
constexpr int32_t kQuantifierAll = 1;
constexpr int32_t kQuantifierAny = 2;

// Operand types by list position: average, count, count distinct, maximum,
// minimum, sum.
constexpr int32_t kTypeOfPosition[kQPWizardFunctionCount] = {11, 12, 13, 10, 9, 8};

}  // namespace

// A position outside the table falls back to entry 0, type 11, so the result is always a type from
// the table.
int32_t QPWizardOperandTypeOfPosition(int position) {
  return position >= 0 && position < kQPWizardFunctionCount ? kTypeOfPosition[position] : kTypeOfPosition[0];
}

// Inverse lookup: type 13 gives position 2, type 8 gives 5. A type not in the table gives 0, so
// converting it there and back turns it into 11.
int QPWizardPositionOfOperandType(int32_t type) {
  for (int position = 0; position < kQPWizardFunctionCount; ++position)
    if (kTypeOfPosition[position] == type) return position;
  return 0;
}

// A null condition, or a first operand of another class, leaves operand_ null; construction still
// succeeds and Run is what refuses.
CQPComplexConditionWizard::CQPComplexConditionWizard(QNUniverse* universe, QNReqCondition* condition,
                                                     int32_t valueIndex, const QNIntArray* candidates,
                                                     std::string_view title)
    : QNWizardLogic(title),
      universe_(universe),
      condition_(condition),
      operand_(condition != nullptr ? dynamic_cast<_QNReqConditionOperand*>(condition->GetOperand(0)) : nullptr),
      valueIndex_(valueIndex),
      candidates_(candidates) {}

CQPComplexConditionWizard::~CQPComplexConditionWizard() = default;

void CQPComplexConditionWizard::Tell(int32_t textNumber) {
  QNUI::Message(QNResourceString(textNumber).view(), QNResourceString(kMessageCaption).view());
}

int16_t CQPComplexConditionWizard::Run() {
  // Only value index 0 is handled. This test also lets WriteOperand and UpdateMarks use operand_
  // and universe_ without checking them.
  if (valueIndex_ != 0 || operand_ == nullptr || universe_ == nullptr) return 0;
  SetText(QNResourceString(kSheetText).view());
  const QNParameters* parameters = universe_->GetParameters();
  const bool groupByPosition = parameters != nullptr && parameters->IsGroupByPosition() == QNTrue;
  objectPage_ = std::make_unique<CQPWizardObjectPage>(*this);
  functionPage_ = std::make_unique<CQPWizardFunctionPage>(*this);
  if (!groupByPosition)
    perObjectsPage_ = std::make_unique<CQPWizardObjectsPage>(*this, CQPWizardObjectsPage::Role::PerObjects);
  if (candidates_ != nullptr && candidates_->Count() > 0)
    comparePage_ = std::make_unique<CQPWizardObjectsPage>(*this, CQPWizardObjectsPage::Role::Compare);
  quantifierPage_ = std::make_unique<CQPWizardQuantifierPage>(*this);
  RemoveAllPages();
  // The order here is the order in which pages are added; pages not made for this run are null and
  // skipped.
  for (QNWizardPage* page : std::initializer_list<QNWizardPage*>{
           objectPage_.get(), functionPage_.get(), perObjectsPage_.get(), comparePage_.get(), quantifierPage_.get()})
    if (page != nullptr) AddPage(*page);

  // Finish writes the operand (OnFinish), while the pages' trees still
  // exist; a cancelled wizard, or one that could not open, leaves it alone.
  const int result = QNRunWizard(*this);

  // The sheet lets go of its pages before they are destroyed, so it never refers to a dead page.
  RemoveAllPages();
  quantifierPage_.reset();
  comparePage_.reset();
  perObjectsPage_.reset();
  functionPage_.reset();
  objectPage_.reset();
  return static_cast<int16_t>(result);
}

bool CQPComplexConditionWizard::OnFinish() {
  WriteOperand();
  return true;
}

void CQPComplexConditionWizard::WriteOperand() {
  QNUniverseItem* chosen = objectPage_->ChosenObject();
  // With no object chosen the operand keeps its old content, and OnFinish still answers true.
  if (chosen == nullptr) return;
  if (operand_->GetValueCount() > 0) operand_->DeleteValue(0);
  // An object that is already an aggregate ignores the function page; for others the selected
  // position decides, so position 2 gives type 13.
  const int32_t type = chosen->IsAggregate() == QNTrue
                           ? kQNOperandAggregateNone
                           : QPWizardOperandTypeOfPosition(functionPage_->SelectedPosition());
  operand_->RemoveAllValues();
  operand_->SetType(type);
  operand_->AddValue(QNString::FromLong(chosen->GetId()));

  // The selected objects of a page that is used; else the list goes off.
  auto write = [](CQPWizardObjectsPage* page, QNIntList& list, auto setUsed) {
    // Cleared before the page is looked at, so a skipped or missing page leaves an empty list and
    // a flag of 0, not the objects of an earlier edit.
    list.Clear();
    const bool used = page != nullptr && page->IsUsed() != 0;
    setUsed(used ? 1 : 0);
    if (!used || page->TreeList() == nullptr || page->TreeList()->Tree() == nullptr) return;
    WIZCOTreeList& tree = *page->TreeList();
    // Selected nodes that are not objects add nothing to the list.
    for (int32_t node : tree.Tree()->SelectedNodes())
      if (tree.GetNodeType(node) == kQNItemObject) list.Append(tree.GetNodeObjectId(node));
  };
  write(perObjectsPage_.get(), *operand_->GetGroupByObjects(), [&](int32_t on) { operand_->SetGroupByUsed(on); });
  write(comparePage_.get(), *operand_->GetCorrelationObjects(), [&](int32_t on) { operand_->SetCorrelationUsed(on); });
  operand_->SetQuantifier(quantifierPage_->IsUsed() != 0 ? kQuantifierAny : kQuantifierAll);
}

void CQPComplexConditionWizard::UpdateMarks() {
  const QNUniverseItem* chosen = objectPage_ != nullptr ? objectPage_->ChosenObject() : nullptr;
  for (CQPWizardObjectsPage* page : {perObjectsPage_.get(), comparePage_.get()}) {
    if (page == nullptr || page->TreeList() == nullptr || page->TreeList()->Tree() == nullptr) continue;
    WIZCOTreeList& list = *page->TreeList();
    QNTreeControl& tree = *list.Tree();
    // Every object node is restyled, so marks from an earlier choice are lifted with style 0;
    // while no object is chosen, all of them are marked unavailable.
    for (int32_t node = 0; node < tree.Count(); ++node) {
      if (list.GetNodeType(node) != kQNItemObject) continue;
      const bool compatible =
          chosen != nullptr && universe_->AreCompatible(chosen->GetId(), list.GetNodeObjectId(node)) == 1;
      tree.SetStyle(node, compatible ? 0 : kQPWizardUnavailable);
    }
  }
}
