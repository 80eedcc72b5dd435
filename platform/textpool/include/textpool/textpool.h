// QNTextPool: the table of resource texts by number.
//
// Every library keeps its user-visible texts in its own texts.tsv (number,
// TAB, text); the build compiles all of them into one table here, refusing a
// number that appears twice. Lookups are read-only and thread-safe; the table
// lives as long as the process.
#pragma once

#include <cstdint>
#include <string_view>

class QNTextPool {
 public:
  // The text of a number; `found` tells whether the table holds it (an
  // absent number answers an empty view).
  [[nodiscard]] static std::string_view Find(int32_t number, bool& found);
  [[nodiscard]] static bool Contains(int32_t number);
  // How many texts the table holds.
  [[nodiscard]] static int Count();
};
