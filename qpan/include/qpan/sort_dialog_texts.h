// Numbers of the sort dialog's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// These text numbers are separate from the dialog's control ids, so the two must not be mixed: the
// add button is control 1001 but its text is 25358.
inline constexpr int32_t kQNTextSortCaption = 25357;
inline constexpr int32_t kQNTextSortAdd = 25358;
inline constexpr int32_t kQNTextSortRemove = 25359;
inline constexpr int32_t kQNTextSortAscending = 25360;
inline constexpr int32_t kQNTextSortDescending = 25361;
inline constexpr int32_t kQNTextSortMoveUp = 25362;
inline constexpr int32_t kQNTextSortMoveDown = 25363;
inline constexpr int32_t kQNTextSortOK = 25364;
inline constexpr int32_t kQNTextSortCancel = 25365;
inline constexpr int32_t kQNTextSortHelp = 25366;
inline constexpr int32_t kQNTextSortHideSorted = 25367;
// Texts of controls 1014, 1016 and 1017, in that order; the check box above, control 1012, takes
// 25367.
inline constexpr int32_t kQNTextSortObjectsLabel = 25368;
inline constexpr int32_t kQNTextSortListLabel = 25369;
inline constexpr int32_t kQNTextSortHint = 25370;
