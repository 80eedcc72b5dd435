// The operator and operand lists of the condition editor: building their
// labels and codes, showing them, and reading the user's choice back.
#include "qpan/panel_list_operators.h"

#include <vector>

#include "universe/universe.h"
#include "utilkit/restext.h"

QN_IMPLEMENT_ABSTRACT_CLASS(CQPOperatorTreeList, CQPBaseTreeList::classRecord())
QN_IMPLEMENT_ABSTRACT_CLASS(CQPOperandTreeList, CQPBaseTreeList::classRecord())

namespace {

// Shown as the only node of an operand list whose operator takes no operand.
constexpr int32_t kTextNoOperand = 25052;

// An operator node shows its image in all three kinds, an operand node only
// in the first.
constexpr int32_t kOperatorImageKinds = 3;
constexpr int32_t kOperandImageKinds = 1;

// Fills the labels and codes from the codes, each label being its code's text.
void SetEntries(const std::vector<int32_t>& codes, int32_t (*labelText)(int32_t), QNStringList& labels,
                QNIntArray& out) {
  labels.Clear();
  out.Clear();
  for (int32_t code : codes) {
    labels.Append(QNResourceString(labelText(code)));
    out.Append(code);
  }
}

}  // namespace

CQPOperatorTreeList::CQPOperatorTreeList(QNDialogState* owner, QNUniverse* universe, int32_t hostMode)
    : CQPBaseTreeList(owner, 1), universe_(universe), hostMode_(hostMode) {}

CQPOperatorTreeList::~CQPOperatorTreeList() = default;

int CQPOperatorTreeList::BuildOperators(int patterns) {
  if (universe_ == nullptr) return 0;
  const QNParameters* parameters = universe_->GetParameters();
  if (parameters == nullptr) return 0;
  SetEntries(QNOfferedOperators(parameters, patterns == 1), &QNOperatorLabelText, labels_, codes_);
  return 1;
}

int CQPOperatorTreeList::Fill(int patterns) {
  if (BuildOperators(patterns) == 0 || Tree() == nullptr) return 0;
  // No placeholder: an empty operator list stays bare.
  return FillEntries(labels_, [this](int position) { return intptr_t{codes_.At(position)}; },
                     {.image = kQNPanelImageEntry,
                      .lastKind = kOperatorImageKinds,
                      .largestData = static_cast<uintptr_t>(kQNListOperatorNone)});
}

int CQPOperatorTreeList::SelectOperator(int32_t code) {
  if (code < 0 || code > kQNListOperatorNone) return 0;
  return SelectNodeWithData(code, kQNListOperatorNone);
}

int32_t CQPOperatorTreeList::GetSelectedOperator() { return FirstSelectedCode(kQNListOperatorNone, kQNListOperatorNone); }

CQPOperandTreeList::CQPOperandTreeList(QNDialogState* owner, int32_t hostMode)
    : CQPBaseTreeList(owner, 1), hostMode_(hostMode) {}

CQPOperandTreeList::~CQPOperandTreeList() = default;

int CQPOperandTreeList::BuildOperands(int32_t operatorCode, int listOfValues, int subQueries, int wizard) {
  const QNOperandChoice choice{.listOfValues = listOfValues == 1,
                               .subQueries = subQueries == 1,
                               .wizard = wizard == 1,
                               .hostEntries = hostMode_ == kQNHostModeCallback};
  SetEntries(QNOfferedOperands(operatorCode, choice), &QNOperandLabelText, labels_, codes_);
  return 1;
}

int CQPOperandTreeList::Fill(int32_t operatorCode, int listOfValues, int subQueries, int wizard) {
  if (BuildOperands(operatorCode, listOfValues, subQueries, wizard) == 0 || Tree() == nullptr) return 0;
  return FillEntries(labels_, [this](int position) { return intptr_t{codes_.At(position)}; },
                     {.image = kQNPanelImageOperand,
                      .lastKind = kOperandImageKinds,
                      .placeholderText = kTextNoOperand,
                      .largestData = static_cast<uintptr_t>(kQNListOperandNone)});
}

int CQPOperandTreeList::SelectOperand(int32_t code) {
  if (code < 0 || code > kQNListOperandNone) return 0;
  return SelectNodeWithData(code, kQNListOperandNone);
}

int32_t CQPOperandTreeList::GetSelectedOperand() { return FirstSelectedCode(kQNListOperandNone, kQNListOperandNone); }
