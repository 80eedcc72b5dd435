// Which operators a connection offers and which operands fit an operator:
// the tables behind the condition editor's operator and operand lists.
#include "qpan/panel_list_codes.h"

#include <array>

#include "universe/parameters.h"
#include "universe/universe_item.h"

namespace {

constexpr std::array<QNOperatorKey, 14> kOperatorKeys{{
    {kQNOperatorEqual, "EQUAL"},
    {kQNOperatorDifferent, "DIFF"},
    {kQNOperatorGreater, "STRICT_SUP"},
    {kQNOperatorGreaterOrEqual, "SUP"},
    {kQNOperatorLess, "STRICT_INF"},
    {kQNOperatorLessOrEqual, "INF"},
    {kQNOperatorBetween, "BETWEEN"},
    {kQNOperatorNotBetween, "NOT_BETWEEN"},
    {kQNOperatorInList, "IN_LIST"},
    {kQNOperatorNotInList, "NOT_IN_LIST"},
    {kQNOperatorIsNull, "NULL"},
    {kQNOperatorIsNotNull, "NOT_NULL"},
    {kQNOperatorMatch, "MATCH"},
    {kQNOperatorNotMatch, "NOT_MATCH"},
}};

// Operator labels run from this text by code, for all sixteen operators.
constexpr int32_t kFirstOperatorText = 25025;

struct OperandLabel {
  int32_t code;
  int32_t text;
};
constexpr std::array<OperandLabel, 12> kOperandLabels{{
    {kQNOperandConstant, 25001},
    {kQNOperandListOfValues, 25004},
    {kQNOperandNewPrompt, 25007},
    {kQNOperandExistingPrompt, 25008},
    {kQNOperandObject, 25010},
    {kQNOperandSubQueryList, 25012},
    {kQNOperandSubQueryComparison, 25013},
    {kQNOperandSubQueryAny, 25014},
    {kQNOperandWizard, 25015},
    {kQNOperandHostValue, 25021},
    {kQNOperandHostEdited, 25022},
    {kQNOperandHostList, 25023},
}};

bool IsPatternOperator(int32_t code) { return code == kQNOperatorMatch || code == kQNOperatorNotMatch; }

// The entries every operator with operands starts with: a constant, the list
// of values when allowed, the two prompts.
void AddCommonOperands(std::vector<int32_t>& out, const QNOperandChoice& choice) {
  out.push_back(kQNOperandConstant);
  if (choice.listOfValues) out.push_back(kQNOperandListOfValues);
  out.push_back(kQNOperandNewPrompt);
  out.push_back(kQNOperandExistingPrompt);
}

}  // namespace

std::span<const QNOperatorKey> QNOperatorKeys() { return kOperatorKeys; }

std::vector<int32_t> QNOfferedOperators(const QNParameters* parameters, bool patterns) {
  std::vector<int32_t> codes;
  if (parameters == nullptr) return codes;
  for (const QNOperatorKey& op : kOperatorKeys) {
    if (IsPatternOperator(op.code) && !patterns) continue;
    const QNOperatorEntry* entry = parameters->GetOperator(op.key);
    // An entry without SQL text cannot be generated: it is not offered.
    if (entry != nullptr && !entry->sql.IsEmpty()) codes.push_back(op.code);
  }
  codes.push_back(kQNOperatorBoth);
  codes.push_back(kQNOperatorExcept);
  return codes;
}

std::vector<int32_t> QNOfferedOperands(int32_t operatorCode, const QNOperandChoice& choice) {
  std::vector<int32_t> codes;
  switch (operatorCode) {
    case kQNOperatorEqual:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNOperandObject);
      if (choice.subQueries) codes.push_back(kQNOperandSubQueryAny);
      if (choice.wizard) codes.push_back(kQNOperandWizard);
      break;
    case kQNOperatorDifferent:
    case kQNOperatorGreater:
    case kQNOperatorGreaterOrEqual:
    case kQNOperatorLess:
    case kQNOperatorLessOrEqual:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNOperandObject);
      if (choice.subQueries) {
        codes.push_back(kQNOperandSubQueryComparison);
        codes.push_back(kQNOperandSubQueryAny);
      }
      if (choice.wizard) codes.push_back(kQNOperandWizard);
      break;
    case kQNOperatorBetween:
    case kQNOperatorNotBetween:
      // Two bounds: neither a sub-query nor the wizard can give them.
      AddCommonOperands(codes, choice);
      codes.push_back(kQNOperandObject);
      break;
    case kQNOperatorInList:
    case kQNOperatorNotInList:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNOperandObject);
      if (choice.subQueries) codes.push_back(kQNOperandSubQueryList);
      if (choice.wizard) codes.push_back(kQNOperandWizard);
      break;
    case kQNOperatorMatch:
    case kQNOperatorNotMatch:
    case kQNOperatorBoth:
    case kQNOperatorExcept:
      AddCommonOperands(codes, choice);
      break;
    default:
      // NULL, NOT_NULL and unknown codes take no operand, not even a host one.
      return codes;
  }
  if (choice.hostEntries) {
    codes.push_back(kQNOperandHostValue);
    codes.push_back(kQNOperandHostEdited);
    codes.push_back(kQNOperandHostList);
  }
  return codes;
}

int32_t QNOperatorLabelText(int32_t operatorCode) {
  if (operatorCode < kQNOperatorEqual || operatorCode > kQNOperatorExcept) return 0;
  return kFirstOperatorText + operatorCode;
}

int32_t QNOperandLabelText(int32_t operandCode) {
  for (const OperandLabel& label : kOperandLabels)
    if (label.code == operandCode) return label.text;
  return 0;
}

bool QNOffersPatternOperators(int32_t dataType) {
  return dataType == kQNDataCharacter || dataType == kQNDataLongText;
}
