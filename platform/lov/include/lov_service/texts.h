// The numbers of the list-of-values service's texts (texts.tsv).
#pragma once

#include <cstdint>

inline constexpr int32_t kQNLOVTextCaption = 26100;
inline constexpr int32_t kQNLOVTextChooseOne = 26101;
inline constexpr int32_t kQNLOVTextChooseSeveral = 26102;
