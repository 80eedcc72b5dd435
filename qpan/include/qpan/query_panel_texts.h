// Numbers of the query panel controller's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The condition-editor pane's caption in each editor mode (1 to 5).
inline constexpr int32_t kQNTextCaptionObjects = 25044;
inline constexpr int32_t kQNTextCaptionConditions = 25045;
inline constexpr int32_t kQNTextCaptionOperators = 25046;
inline constexpr int32_t kQNTextCaptionOperands = 25047;
inline constexpr int32_t kQNTextCaptionHostList = 25048;
