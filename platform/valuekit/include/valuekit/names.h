// The rule for names of tables and columns that formulas refer to: a name
// may not hold a character the formula language reads as syntax, so that no
// name can change what a formula means.
#pragma once

#include <string_view>

#include "groundlib/success.h"

// Result code of a refused name.
inline constexpr uint16_t kQNVKBadName = 301;

// Refuses (kQNVKBadName) an empty name, a name holding "," "(" ")" "/" "["
// "]" "'" '"' or a control character, a name starting with "$" (the start of
// a placeholder) and one with blanks at either end (they would be trimmed
// away when read back). Names such as "DAC1#0" or "R.Country Name" pass.
QNSuccess QNVKCheckName(std::string_view name);
