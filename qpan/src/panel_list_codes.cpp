// Which operators a connection offers and which operands fit an operator:
// the tables behind the condition editor's operator and operand lists.
#include "qpan/panel_list_codes.h"

#include <array>

#include "universe/parameters.h"
#include "universe/universe_item.h"

namespace {

// Works out which operators a connection can offer and which operands fit a chosen operator, and
// maps both kinds of code to the text numbers of their labels. Nothing is kept between calls:
// results depend on the arguments and the constant tables, and each list is built afresh in
// display order. This table's order is the order in which operators are offered, and its keys are
// what the connection's parameters are searched by.
constexpr std::array<QNOperatorKey, 14> kOperatorKeys{{
    {kQNListOperatorEqual, "EQUAL"},
    {kQNListOperatorDifferent, "DIFF"},
    {kQNListOperatorGreater, "STRICT_SUP"},
    {kQNListOperatorGreaterOrEqual, "SUP"},
    {kQNListOperatorLess, "STRICT_INF"},
    {kQNListOperatorLessOrEqual, "INF"},
    {kQNListOperatorBetween, "BETWEEN"},
    {kQNListOperatorNotBetween, "NOT_BETWEEN"},
    {kQNListOperatorInList, "IN_LIST"},
    {kQNListOperatorNotInList, "NOT_IN_LIST"},
    {kQNListOperatorIsNull, "NULL"},
    {kQNListOperatorIsNotNull, "NOT_NULL"},
    {kQNListOperatorMatch, "MATCH"},
    {kQNListOperatorNotMatch, "NOT_MATCH"},
}};

// Operator labels run from this text by code, for all sixteen operators.
constexpr int32_t kFirstOperatorText = 25025;

struct OperandLabel {
  int32_t code;
  int32_t text;
};
// Operand texts are not consecutive, 25001 being followed by 25004, so each code is paired with
// its text here. A new operand code needs a row, or QNOperandLabelText answers 0 for it.
constexpr std::array<OperandLabel, 12> kOperandLabels{{
    {kQNListOperandConstant, 25001},
    {kQNListOperandListOfValues, 25004},
    {kQNListOperandNewPrompt, 25007},
    {kQNListOperandExistingPrompt, 25008},
    {kQNListOperandObject, 25010},
    {kQNListOperandSubQueryList, 25012},
    {kQNListOperandSubQueryComparison, 25013},
    {kQNListOperandSubQueryAny, 25014},
    {kQNListOperandWizard, 25015},
    {kQNListOperandHostValue, 25021},
    {kQNListOperandHostEdited, 25022},
    {kQNListOperandHostList, 25023},
}};

bool IsPatternOperator(int32_t code) { return code == kQNListOperatorMatch || code == kQNListOperatorNotMatch; }

// The entries every operator with operands starts with: a constant, the list
// of values when allowed, the two prompts.
void AddCommonOperands(std::vector<int32_t>& out, const QNOperandChoice& choice) {
  out.push_back(kQNListOperandConstant);
  if (choice.listOfValues) out.push_back(kQNListOperandListOfValues);
  out.push_back(kQNListOperandNewPrompt);
  out.push_back(kQNListOperandExistingPrompt);
}

}  // namespace

// The span views a constant table with static lifetime, so callers may keep it.
std::span<const QNOperatorKey> QNOperatorKeys() { return kOperatorKeys; }

// Null parameters give an empty list, without even the two codes added at the end.
std::vector<int32_t> QNOfferedOperators(const QNParameters* parameters, bool patterns) {
  std::vector<int32_t> codes;
  if (parameters == nullptr) return codes;
  for (const QNOperatorKey& op : kOperatorKeys) {
    if (IsPatternOperator(op.code) && !patterns) continue;
    const QNOperatorEntry* entry = parameters->GetOperator(op.key);
    // An entry without SQL text cannot be generated: it is not offered.
    if (entry != nullptr && !entry->sql.IsEmpty()) codes.push_back(op.code);
  }
  // These two have no key in the table, so they are offered without looking for SQL text. A
  // connection that defines none of the fourteen keyed operators still gets a list of two, and one
  // that defines them all gets sixteen, or fourteen without patterns.
  codes.push_back(kQNListOperatorBoth);
  codes.push_back(kQNListOperatorExcept);
  return codes;
}

// The switch picks the entries by operator and the host entries follow. For kQNListOperatorEqual
// with a list of values, sub-queries and host entries but no wizard, the result is four common
// entries, the object, one sub-query and three host entries: nine codes.
std::vector<int32_t> QNOfferedOperands(int32_t operatorCode, const QNOperandChoice& choice) {
  std::vector<int32_t> codes;
  switch (operatorCode) {
    case kQNListOperatorEqual:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNListOperandObject);
      // Equality gets only this sub-query form, while the other comparisons below also get
      // kQNListOperandSubQueryComparison, placed before it.
      if (choice.subQueries) codes.push_back(kQNListOperandSubQueryAny);
      if (choice.wizard) codes.push_back(kQNListOperandWizard);
      break;
    case kQNListOperatorDifferent:
    case kQNListOperatorGreater:
    case kQNListOperatorGreaterOrEqual:
    case kQNListOperatorLess:
    case kQNListOperatorLessOrEqual:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNListOperandObject);
      if (choice.subQueries) {
        codes.push_back(kQNListOperandSubQueryComparison);
        codes.push_back(kQNListOperandSubQueryAny);
      }
      if (choice.wizard) codes.push_back(kQNListOperandWizard);
      break;
    case kQNListOperatorBetween:
    case kQNListOperatorNotBetween:
      // Two bounds: neither a sub-query nor the wizard can give them.
      AddCommonOperands(codes, choice);
      codes.push_back(kQNListOperandObject);
      break;
    case kQNListOperatorInList:
    case kQNListOperatorNotInList:
      AddCommonOperands(codes, choice);
      codes.push_back(kQNListOperandObject);
      // List operators take the list form of sub-query alone, not the comparison or any forms.
      if (choice.subQueries) codes.push_back(kQNListOperandSubQueryList);
      if (choice.wizard) codes.push_back(kQNListOperandWizard);
      break;
    case kQNListOperatorMatch:
    case kQNListOperatorNotMatch:
    case kQNListOperatorBoth:
    case kQNListOperatorExcept:
      // These stop at the common entries: three codes, or four with a list of values, before the
      // host ones.
      AddCommonOperands(codes, choice);
      break;
    default:
      // NULL, NOT_NULL and unknown codes take no operand, not even a host one.
      return codes;
  }
  // Reached only by operators that take operands, so the host entries never turn an empty operand
  // list into a filled one.
  if (choice.hostEntries) {
    codes.push_back(kQNListOperandHostValue);
    codes.push_back(kQNListOperandHostEdited);
    codes.push_back(kQNListOperandHostList);
  }
  return codes;
}

// Relies on the operator codes being consecutive from kQNListOperatorEqual to
// kQNListOperatorExcept, in the same order as their texts: code 3 gives 25028. Outside that range
// the answer is 0, meaning no text.
int32_t QNOperatorLabelText(int32_t operatorCode) {
  if (operatorCode < kQNListOperatorEqual || operatorCode > kQNListOperatorExcept) return 0;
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
