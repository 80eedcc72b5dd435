// Numbers of the query panel controller's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The condition-editor pane's caption in each editor mode (1 to 5).
inline constexpr int32_t kQNTextCaptionObjects = 25044;
inline constexpr int32_t kQNTextCaptionConditions = 25045;
inline constexpr int32_t kQNTextCaptionOperators = 25046;
inline constexpr int32_t kQNTextCaptionOperands = 25047;
inline constexpr int32_t kQNTextCaptionHostList = 25048;

// A list of values asked for when none can be shown: no list-of-values
// service answers, or the list failed without saying why.
inline constexpr int32_t kQNTextNoListOfValuesService = 25385;
inline constexpr int32_t kQNTextListOfValuesFailed = 25386;
