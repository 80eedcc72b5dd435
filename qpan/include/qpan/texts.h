// Numbers of qpan's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The data-provider options dialog.
inline constexpr int32_t kQNTextOptionsCaption = 25520;
inline constexpr int32_t kQNTextOptionsOK = 25521;
inline constexpr int32_t kQNTextOptionsCancel = 25522;
inline constexpr int32_t kQNTextOptionsHelp = 25523;
inline constexpr int32_t kQNTextOptionsGroup = 25524;
inline constexpr int32_t kQNTextOptionsDuplicatesGroup = 25525;
inline constexpr int32_t kQNTextOptionsKeepDuplicates = 25526;
inline constexpr int32_t kQNTextOptionsRemoveDuplicates = 25527;
inline constexpr int32_t kQNTextOptionsRowsGroup = 25528;
inline constexpr int32_t kQNTextOptionsAllRows = 25530;
inline constexpr int32_t kQNTextOptionsTenRows = 25531;
inline constexpr int32_t kQNTextOptionsTwentyRows = 25532;
inline constexpr int32_t kQNTextOptionsCustomRows = 25533;
inline constexpr int32_t kQNTextOptionsNoRetrieve = 25534;

// A stored query that lost objects or conditions its universe no longer has.
inline constexpr int32_t kQNTextQueryObjectsDropped = 25435;

// The type texts of a query-technique provider's resource.
inline constexpr int32_t kQNTextQpanTypeName = 25441;
inline constexpr int32_t kQNTextQpanTypeDescription = 25442;
// Asked before a run that would empty the results of a refreshed provider
// set not to retrieve data.
inline constexpr int32_t kQNTextRunWithoutRetrieve = 24440;

// SQL generation: the title of its messages, one text per generator error,
// and the question before a cartesian product.
inline constexpr int32_t kQNTextGenTitle = 25400;
inline constexpr int32_t kQNTextGenFailed = 25401;
inline constexpr int32_t kQNTextGenNoMemory = 25402;
inline constexpr int32_t kQNTextGenIncompatible = 25403;
inline constexpr int32_t kQNTextGenBadOuterJoins = 25404;
inline constexpr int32_t kQNTextGenCartesianRefused = 25405;
inline constexpr int32_t kQNTextGenNoTable = 25406;
inline constexpr int32_t kQNTextGenMissingTable = 25407;
inline constexpr int32_t kQNTextGenMissingObject = 25408;
inline constexpr int32_t kQNTextGenMissingConditionSql = 25409;
inline constexpr int32_t kQNTextGenNoParameters = 25410;
inline constexpr int32_t kQNTextGenCorrelatedAlias = 25411;
inline constexpr int32_t kQNTextGenCartesianSubQuery = 25412;
inline constexpr int32_t kQNTextGenSynchroInCombination = 25414;
inline constexpr int32_t kQNTextCartesianQuestion = 25433;
inline constexpr int32_t kQNTextCartesianAdvice = 25434;
inline constexpr int32_t kQNTextCartesianRun = 25438;
inline constexpr int32_t kQNTextCartesianCancel = 25439;
inline constexpr int32_t kQNTextCartesianHelp = 25440;

// The query panel's condition editor.
// Operand kinds offered for an operator, by the kind's list code.
inline constexpr int32_t kQNTextOperandConstant = 25001;
inline constexpr int32_t kQNTextOperandListOfValues = 25004;
inline constexpr int32_t kQNTextOperandNewPrompt = 25007;
inline constexpr int32_t kQNTextOperandExistingPrompt = 25008;
inline constexpr int32_t kQNTextOperandObject = 25010;
inline constexpr int32_t kQNTextOperandSubQuery = 25012;
inline constexpr int32_t kQNTextOperandSubQueryAll = 25013;
inline constexpr int32_t kQNTextOperandSubQueryAny = 25014;
inline constexpr int32_t kQNTextOperandWizard = 25015;
inline constexpr int32_t kQNTextOperandHostChosen = 25021;
inline constexpr int32_t kQNTextOperandHostTyped = 25022;
inline constexpr int32_t kQNTextOperandHostList = 25023;
// Operator words: operator list code c has text kQNTextOperatorFirst + c
// (codes 0 to 15), condition operator code c has kQNTextOperatorNone + c
// (codes 1 to 16); kQNTextOperatorNone itself stands for no operator.
inline constexpr int32_t kQNTextOperatorNone = 25024;
inline constexpr int32_t kQNTextOperatorFirst = 25025;
inline constexpr int32_t kQNTextOperatorLast = 25040;
// The condition editor's caption, editor modes 1 to 5 from this number on.
inline constexpr int32_t kQNTextEditorModeFirst = 25044;
inline constexpr int32_t kQNTextEditorModeLast = 25048;
// Placeholder nodes: an operator that takes no operand, and a list with
// nothing to show (no host values, no select tree).
inline constexpr int32_t kQNTextNoOperand = 25052;
inline constexpr int32_t kQNTextNothingToShow = 25053;
