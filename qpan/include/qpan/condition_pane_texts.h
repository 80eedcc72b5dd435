// Numbers of the conditions pane's resource texts (qpan/texts.tsv). The
// operator texts are 25024 + operator code (kQNTextOperatorBase).
#pragma once

#include <cstdint>

// Operator code c is shown as kQNTextOperatorBase + c; "no operator" as the
// base itself.
inline constexpr int32_t kQNTextOperatorBase = 25024;

// Placeholders of an operand without value.
inline constexpr int32_t kQNTextEmptyOperand = 25300;
inline constexpr int32_t kQNTextEmptyHostValue = 25301;
inline constexpr int32_t kQNTextEmptyHostList = 25302;
// Between the first and the second operand (spaces included).
inline constexpr int32_t kQNTextOperandJoin = 25303;
// Formats of an operand's text, each taking the text as its one field.
inline constexpr int32_t kQNTextCharacterConstant = 25304;
inline constexpr int32_t kQNTextPromptFormat = 25306;
inline constexpr int32_t kQNTextSubQueryFormat = 25307;
inline constexpr int32_t kQNTextAnySubQueryFormat = 25308;
inline constexpr int32_t kQNTextAllSubQueryFormat = 25309;
inline constexpr int32_t kQNTextAggregateFormat = 25311;
inline constexpr int32_t kQNTextHostValueFormat = 25312;
inline constexpr int32_t kQNTextHostListFormat = 25313;
// Connector words.
inline constexpr int32_t kQNTextConnectorAnd = 25314;
inline constexpr int32_t kQNTextConnectorOr = 25315;
// Context menu: delete, group, ungroup.
inline constexpr int32_t kQNTextConditionDelete = 25316;
inline constexpr int32_t kQNTextConditionGroup = 25318;
inline constexpr int32_t kQNTextConditionUngroup = 25319;
// The pane's title.
inline constexpr int32_t kQNTextConditionPaneTitle = 25356;
