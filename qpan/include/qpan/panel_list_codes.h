// The codes of the condition editor's operator and operand lists, and which
// of them a connection and an operator offer.
//
// An operator list code is what the operator list stores as node data; the
// panel turns list code n into condition operator n + 1. Codes 0 to 13 are
// offered only when the universe's RDBMS parameters give the operator a SQL
// text under its key; 14 and 15 always are. An operand list code names the
// kind of operand the user takes next. 17 and 12 are the "no choice" answers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class QNParameters;

enum : int32_t {
  kQNListOperatorEqual = 0,
  kQNListOperatorDifferent = 1,
  kQNListOperatorGreater = 2,
  kQNListOperatorGreaterOrEqual = 3,
  kQNListOperatorLess = 4,
  kQNListOperatorLessOrEqual = 5,
  kQNListOperatorBetween = 6,
  kQNListOperatorNotBetween = 7,
  kQNListOperatorInList = 8,
  kQNListOperatorNotInList = 9,
  kQNListOperatorIsNull = 10,
  kQNListOperatorIsNotNull = 11,
  kQNListOperatorMatch = 12,
  kQNListOperatorNotMatch = 13,
  kQNListOperatorBoth = 14,
  kQNListOperatorExcept = 15,
  // No operator chosen (also the highest code a node may carry).
  kQNListOperatorNone = 17,
};

enum : int32_t {
  kQNListOperandConstant = 0,
  kQNListOperandListOfValues = 1,
  kQNListOperandNewPrompt = 2,
  kQNListOperandExistingPrompt = 3,
  kQNListOperandObject = 4,
  kQNListOperandSubQueryList = 5,        // for the list operators
  kQNListOperandSubQueryComparison = 6,  // for the comparison operators
  kQNListOperandSubQueryAny = 7,         // for equality and comparisons
  kQNListOperandWizard = 8,              // the complex-condition wizard
  kQNListOperandHostValue = 9,           // a host value, taken when chosen
  kQNListOperandHostList = 10,           // one of the host's list of values
  kQNListOperandHostEdited = 11,         // a host value typed by the user
  // No operand chosen (also the highest code a node may carry).
  kQNListOperandNone = 12,
};

// The bus-client kind of a data provider whose host supplies values: its
// operand lists end with the three host entries.
inline constexpr int32_t kQNHostModeCallback = 6;

// An operator the RDBMS must offer under `key` before the list shows it.
struct QNOperatorKey {
  int32_t code;
  std::string_view key;
};

// Codes 0 to 13 with their RDBMS parameter keys, in code order.
[[nodiscard]] std::span<const QNOperatorKey> QNOperatorKeys();

// The operator list codes the parameters offer, in code order: each keyed
// operator whose entry has a non-empty SQL text (MATCH and NOT_MATCH only
// with `patterns`), then 14 and 15. Empty without parameters.
[[nodiscard]] std::vector<int32_t> QNOfferedOperators(const QNParameters* parameters, bool patterns);

// What the operand list offers for an operator, in order. `listOfValues`,
// `subQueries` and `wizard` allow their entries; `hostEntries` adds the three
// host entries after the others (never to an operator without operands).
struct QNOperandChoice {
  bool listOfValues = false;
  bool subQueries = false;
  bool wizard = false;
  bool hostEntries = false;
};
[[nodiscard]] std::vector<int32_t> QNOfferedOperands(int32_t operatorCode, const QNOperandChoice& choice);

// The resource text that labels a code; 0 for a code without a label.
[[nodiscard]] int32_t QNOperatorLabelText(int32_t operatorCode);
[[nodiscard]] int32_t QNOperandLabelText(int32_t operandCode);

// The data-type codes whose conditions are offered the pattern operators.
[[nodiscard]] bool QNOffersPatternOperators(int32_t dataType);
