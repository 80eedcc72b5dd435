// Numbers of provcore's resource texts (provcore/texts.tsv).
#pragma once

#include <cstdint>

// Shown when the universe check refuses a data access's universe (never in batch mode).
inline constexpr int32_t kQNTextUniverseRefused = 24433;
