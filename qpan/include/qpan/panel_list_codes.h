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
  kQNOperatorEqual = 0,
  kQNOperatorDifferent = 1,
  kQNOperatorGreater = 2,
  kQNOperatorGreaterOrEqual = 3,
  kQNOperatorLess = 4,
  kQNOperatorLessOrEqual = 5,
  kQNOperatorBetween = 6,
  kQNOperatorNotBetween = 7,
  kQNOperatorInList = 8,
  kQNOperatorNotInList = 9,
  kQNOperatorIsNull = 10,
  kQNOperatorIsNotNull = 11,
  kQNOperatorMatch = 12,
  kQNOperatorNotMatch = 13,
  kQNOperatorBoth = 14,
  kQNOperatorExcept = 15,
  // No operator chosen (also the highest code a node may carry).
  kQNOperatorNone = 17,
};

enum : int32_t {
  kQNOperandConstant = 0,
  kQNOperandListOfValues = 1,
  kQNOperandNewPrompt = 2,
  kQNOperandExistingPrompt = 3,
  kQNOperandObject = 4,
  kQNOperandSubQueryList = 5,        // for the list operators
  kQNOperandSubQueryComparison = 6,  // for the comparison operators
  kQNOperandSubQueryAny = 7,         // for equality and comparisons
  kQNOperandWizard = 8,              // the complex-condition wizard
  kQNOperandHostValue = 9,           // a host value, taken when chosen
  kQNOperandHostList = 10,           // one of the host's list of values
  kQNOperandHostEdited = 11,         // a host value typed by the user
  // No operand chosen (also the highest code a node may carry).
  kQNOperandNone = 12,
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
