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
  if (labels_.IsEmpty()) {
    SetEmpty(1);
    return 1;
  }
  SetEmpty(0);
  for (int i = 0; i < labels_.Count(); ++i) {
    // A code whose text the texts table lacks is left out rather than shown blank.
    if (labels_.At(i).IsEmpty()) continue;
    const int32_t node = InsertTopNode(labels_.At(i));
    if (node < 0) return 0;
    if (SetNodeImage(node, kQNPanelImageEntry, kOperatorImageKinds) == 0) return 0;
    if (SetNodeData(node, codes_.At(i)) == 0) return 0;
    if (static_cast<uintptr_t>(GetNodeData(node)) > static_cast<uintptr_t>(kQNOperatorNone)) return 0;
  }
  ExpandAll();
  return 1;
}

int CQPOperatorTreeList::SelectOperator(int32_t code) {
  if (code < 0 || code > kQNOperatorNone) return 0;
  return SelectNodeWithData(code, kQNOperatorNone);
}

int32_t CQPOperatorTreeList::GetSelectedOperator() { return FirstSelectedCode(kQNOperatorNone, kQNOperatorNone); }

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
  if (labels_.IsEmpty()) {
    SetEmpty(1);
    const int32_t node = InsertTopNode(QNResourceString(kTextNoOperand));
    if (node < 0) return 0;
    SetNodeImage(node, kQNPanelImagePlaceholder, kOperandImageKinds);
    return SetNodeData(node, kQNNoNodeData);
  }
  SetEmpty(0);
  for (int i = 0; i < labels_.Count(); ++i) {
    if (labels_.At(i).IsEmpty()) continue;
    const int32_t node = InsertTopNode(labels_.At(i));
    if (node < 0) return 0;
    if (SetNodeImage(node, kQNPanelImageOperand, kOperandImageKinds) == 0) return 0;
    if (SetNodeData(node, codes_.At(i)) == 0) return 0;
    if (static_cast<uintptr_t>(GetNodeData(node)) > static_cast<uintptr_t>(kQNOperandNone)) return 0;
  }
  ExpandAll();
  return 1;
}

int CQPOperandTreeList::SelectOperand(int32_t code) {
  if (code < 0 || code > kQNOperandNone) return 0;
  return SelectNodeWithData(code, kQNOperandNone);
}

int32_t CQPOperandTreeList::GetSelectedOperand() { return FirstSelectedCode(kQNOperandNone, kQNOperandNone); }
