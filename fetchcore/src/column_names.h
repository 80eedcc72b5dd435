// The column names the fetch engine gives the owner: cleaned of the
// characters the local database's formula language reads as syntax, a
// numbered stand-in for an empty name, and "#1", "#2", ... on every member
// of a group of equal names, so that no two names of a result set are equal.
#pragma once

#include <vector>

#include "groundlib/qnstring.h"

// Removes "(", ")", "[", "]", "/" and ","; an empty result becomes the
// unnamed-column text, a blank and the position counted from 1.
[[nodiscard]] QNString QNDACleanColumnName(std::string_view name, int position);

// Cleans every name, then suffixes each group of two or more equal names,
// in column order, with "#1", "#2", ... (the first of the group too),
// skipping a number whose name is already taken by another column, before
// or after it in the list. Cleaning comes first so that names equal only
// once cleaned ("(A)" and "A") still end up distinct.
[[nodiscard]] std::vector<QNString> QNDAUniqueColumnNames(const std::vector<QNString>& names);
