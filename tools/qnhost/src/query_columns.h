// How qnhost query reads a result set's columns: the bytes bound per value
// of each column as text, from its type and declared size, and whether a
// statement can run again to read a value too long for its column whole.
//
// Values are bound in their text form and read in packets, so a column's
// width bounds every value of it. A number, date or time column of a
// database that holds values to their column's type is bound as wide as the
// longest text of such a value. On a database that keeps any value in any
// column (SQLite), such a column of a statement that can run again is bound
// as wide as the longest text the layer gives for a number or a date and
// time: a longer value is cut, and the statement runs again to read it
// whole. Every other column gets at least kQNHostBoundTextMinimum bytes:
// SQLite keeps any value in any column, and drivers report sizes for some
// types (intervals, arrays) that their texts exceed. A column of long values
// (no size, or one too large to bind) has width 0: its result set is read
// row by row instead, each value whole.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int32_t kQNHostBoundTextMinimum = 256;
inline constexpr int32_t kQNHostBoundTextMost = 8192;

// True when the database (as the layer names it) keeps every value of a
// number, date or time column of that type.
[[nodiscard]] bool QNHostColumnTypesHold(std::string_view dbmsName);

// What the width of a number, date or time column may count on.
enum class QNHostFixedForms {
  kAnyValue,   // any value, nothing to read it again with: the minimum
  kRereadCut,  // mostly the layer's own text of such a value; one cut is read again whole
  kTypesHold,  // only values of the column's type
};

// The bytes bound per value of a column (its text and the terminating zero),
// 0 when its values must be read whole.
[[nodiscard]] int32_t QNHostBoundWidth(int16_t type, int32_t size, QNHostFixedForms fixedForms);

// True when the statement can run a second time, in the read transaction of
// the first, and give the same rows in the same order: a single SELECT or
// VALUES (after blanks and comments) on SQLite, which keeps values longer
// than their columns' declared sizes. A value cut in a packet is then read
// whole by running the statement again and reading the rows after those
// printed one by one. (Only functions whose value changes from run to run,
// such as random(), differ: the rows after the cut come from the second run.)
[[nodiscard]] bool QNHostRunsAgainAlike(std::string_view dbmsName, std::string_view sql);
