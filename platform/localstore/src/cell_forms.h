// The stored form a decoded cell takes in each column storage: one set of
// rules shared by the cell-by-cell append and the column-wise packet append,
// so that both store the same bytes. Inline because the packet append calls
// them once per cell in its inner loops.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "localstore/column.h"

namespace qnls_detail {

inline constexpr int64_t kSecondsPerDay = 86400;

// A decimal or number text as a 64-bit integer (numbers rounded).
bool ParseInteger(std::string_view s, int64_t& out);
// A number text as a double.
bool ParseNumber(std::string_view s, double& out);
// The text cell (text storage) of any value cell.
QNString TextForm(const QNLSCell& cell);

inline bool RoundToInteger(double d, int64_t& out) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
  out = std::llround(d);
  return true;
}

// The integer cell of a column of `type` (integer storage); false when the
// cell has no form there (the cell is then stored null).
inline bool IntegerForm(const QNLSCell& cell, int32_t type, int64_t& v) {
  using K = QNLSCell::Kind;
  bool ok = true;
  switch (cell.kind) {
    case K::Integer: v = cell.i; break;
    case K::Number: ok = RoundToInteger(type == kQNLSColDate ? std::floor(cell.d) : cell.d, v); break;
    case K::Date:
      if (type == kQNLSColTime) ok = false;
      else v = type == kQNLSColDateTime ? cell.i * kSecondsPerDay : cell.i;
      break;
    case K::Time:
      if (type == kQNLSColDate) ok = false;
      else v = cell.t;
      break;
    case K::DateTime:
      if (type == kQNLSColDateTime) v = cell.i * kSecondsPerDay + cell.t;
      else if (type == kQNLSColTime) v = cell.t;
      else v = cell.i;
      break;
    case K::Text: ok = ParseInteger(cell.s, v); break;
    default: ok = false; break;
  }
  if (ok && type == kQNLSColBoolean) v = v != 0;
  return ok;
}

// The number cell (number storage); false when the cell has no form there.
inline bool NumberForm(const QNLSCell& cell, double& v) {
  using K = QNLSCell::Kind;
  switch (cell.kind) {
    case K::Integer: case K::Date: v = static_cast<double>(cell.i); return true;
    case K::Number: v = cell.d; return true;
    case K::Time: v = cell.t; return true;
    case K::DateTime: v = static_cast<double>(cell.i) + cell.t / static_cast<double>(kSecondsPerDay); return true;
    case K::Text: return ParseNumber(cell.s, v);
    default: return false;
  }
}

}  // namespace qnls_detail
