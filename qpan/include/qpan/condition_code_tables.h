// The code tables of the query panel's condition editor: condition operator
// codes (querymodel's operators, 0 to 17) against the positions of the
// operator list, what an operator takes, and operand types against the
// kinds of operand the editor offers (qpan/panel_list_codes.h). Exported by
// name for callers outside the system.
//
//   operator code -> list index : 0 -> 16, 1..16 -> code - 1, other -> 17
//   list index -> operator code : 0..15 -> index + 1, 16 -> 0, other -> 17
//   several values              : 9, 10, 15 -> 1; any other -> 0
//   operand fields to edit      : 0, 11, 12, 17 -> 0; 7, 8, 15 -> 2;
//                                 other codes up to 17 -> 1; outside -> -1
//   operand type -> kind        : 1, 15, 16 -> 0; 2 -> 2; 3 -> 4; 5 -> 6;
//                                 6 -> 7; 7 -> 5; 8..12 -> 8; other -> 12
//   operand kind -> type        : 0, 1 -> 1; 2, 3 -> 2; 4 -> 3; 5 -> 7;
//                                 6 -> 5; 7 -> 6; 9, 11 -> 15; 10 -> 16;
//                                 other -> 0
// Negative codes count as outside every range.
#pragma once

#include <cstdint>

extern "C" {
int32_t QNOperatorCodeToListIndex(int32_t operatorCode);
int32_t QNListIndexToOperatorCode(int32_t listIndex);
int32_t QNOperatorTakesSeveralValues(int32_t operatorCode);
int32_t QNOperatorOperandFields(int32_t operatorCode);
int32_t QNOperandTypeToKind(int32_t operandType);
int32_t QNOperandKindToType(int32_t operandKind);
}
