// The condition editor's code tables (qpan/condition_code_tables.h).
#include "qpan/condition_code_tables.h"

namespace {

// Translates operator and operand codes to and from list positions and kinds through fixed tables
// that hold no state, and tells how many fields and values an operator takes. The answer for input
// outside a table differs from function to function.
constexpr int32_t kNoOperator = 0;           // the operator code of "none chosen"
constexpr int32_t kHighestOperatorCode = 17;
constexpr int32_t kNoOperatorIndex = 16;     // the list position of "none chosen"
constexpr int32_t kOutsideCode = 17;         // the answer outside both ranges
constexpr int32_t kOutsideFields = -1;
constexpr int32_t kOutsideKind = 12;
constexpr int32_t kOutsideType = 0;

}  // namespace

extern "C" {

int32_t QNOperatorCodeToListIndex(int32_t operatorCode) {
  if (operatorCode == kNoOperator) return kNoOperatorIndex;
  // Codes 1 to 16 move down by one, so 1 becomes position 0 and 16 becomes 15, which leaves
  // position 16 for code 0. QNListIndexToOperatorCode must undo exactly this.
  if (operatorCode >= 1 && operatorCode <= kNoOperatorIndex) return operatorCode - 1;
  return kOutsideCode;
}

int32_t QNListIndexToOperatorCode(int32_t listIndex) {
  if (listIndex >= 0 && listIndex < kNoOperatorIndex) return listIndex + 1;
  if (listIndex == kNoOperatorIndex) return kNoOperator;
  return kOutsideCode;
}

int32_t QNOperatorTakesSeveralValues(int32_t operatorCode) {
  switch (operatorCode) {
    case 9:
    case 10:
    case 15:
      return 1;
    default:
      return 0;
  }
}

int32_t QNOperatorOperandFields(int32_t operatorCode) {
  // Code 17 passes this check and has no fields, although the list conversions also use 17 as
  // their outside answer.
  if (operatorCode < 0 || operatorCode > kHighestOperatorCode) return kOutsideFields;
  switch (operatorCode) {
    case 0:
    case 11:
    case 12:
    case 17:
      return 0;
    case 7:
    case 8:
    case 15:
      return 2;
    default:
      return 1;
  }
}

int32_t QNOperandTypeToKind(int32_t operandType) {
  switch (operandType) {
    case 1:
    case 15:
    case 16:
      return 0;
    case 2:
      return 2;
    case 3:
      return 4;
    case 5:
      return 6;
    case 6:
      return 7;
    case 7:
      return 5;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return 8;
    default:
      return kOutsideKind;
  }
}

// Not a full inverse of QNOperandTypeToKind: type 15 gives kind 0, which comes back as type 1, and
// kind 8 comes back as 0.
int32_t QNOperandKindToType(int32_t operandKind) {
  switch (operandKind) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
      return 7;
    case 6:
      return 5;
    case 7:
      return 6;
    case 9:
    case 11:
      return 15;
    case 10:
      return 16;
    default:
      return kOutsideType;
  }
}

}  // extern "C"
