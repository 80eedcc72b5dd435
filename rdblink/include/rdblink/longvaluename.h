// The names of the sub-storages that keep the long values of the RDBMS data
// access: the one place where a writer and every reader compute them.
//
// Row n (from 1, within its own result set) of the long column whose owner
// name is C (the owner's result column, "<result>.<column>") is kept in:
//
//   | case                                    | sub-storage name              |
//   |-----------------------------------------|-------------------------------|
//   | "C#n" is a name the container accepts   | C "#" n                       |
//   | otherwise (too long, or a refused       | P "~" H "#" n                 |
//   | character such as the ":" of "A/B")     |                               |
//
// The container takes names of 1 to 31 UTF-16 units without / \ : ! (and
// without NUL). The short form keeps the row's "#" n, so a result's long
// values are still told apart by their "<result>." start and "#<digits>"
// end. P is the longest start of C that leaves room for the rest, whole
// characters only, with each refused character or invalid byte written as
// "_". H is ten characters of Crockford's base 32 (digits and capitals,
// so the container's case-blind matching cannot merge two of them) for 50
// bits of the 64-bit FNV-1a hash of C's bytes: two different columns share
// a name only if they share P and H, and H is computed from the full name,
// case included. Names that fit keep the form documents were always
// written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"

namespace rdblink {

// A long text's cell in the local database holds at most this many bytes of
// it; a longer value is whole only in its sub-storage.
inline constexpr size_t kLongTextCellBytes = 32767;

// The sub-storage of row `row` (from 1) of the long column `ownerColumn`.
[[nodiscard]] QNString LongValueStorageName(std::string_view ownerColumn, uint32_t row);

// Whether the element `entry` names a long value of the result `resultName`:
// "<result>." at its start and "#<digits>" at its end, in either form above.
[[nodiscard]] bool IsLongValueStorageOf(std::string_view entry, std::string_view resultName);

// A run writes its long values under staging names first and gives them the
// names above only once the owner keeps the run's results:
//
//   "~stage~" H "~" n
//
// with H the ten characters above for the data access's name and n a number
// the run counts up. Such a name holds no "#", so it is never the name of a
// kept long value, and it fits the container whatever the access's name.
[[nodiscard]] QNString StagedLongValueName(std::string_view accessName, uint32_t sequence);

// Whether `entry` is a staging name of the data access `accessName`.
[[nodiscard]] bool IsStagedLongValueOf(std::string_view entry, std::string_view accessName);

}  // namespace rdblink
