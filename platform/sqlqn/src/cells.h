// Writing layer-neutral values into bound column buffers and reading them in
// chunks, following the binding codes of sqlqn/sqlqn.h. Used by the layers
// that produce values themselves (SQLite, scripted); the ODBC layer lets the
// driver write its buffers.
#pragma once

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "layer.h"

// Writes d as the float of a bound cell; false when no float holds it (a
// finite double beyond the float range, which a plain cast leaves undefined).
inline bool QNSqnPutFloat(double d, char* cell) {
  if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return false;
  const float f = static_cast<float>(d);
  std::memcpy(cell, &f, sizeof f);
  return true;
}

// Writes value v at row `row` of the bound column. Answers false when a text
// or byte value had to be cut (the indicator still holds its full length).
bool QNSqnWriteCell(const QNSqnBound& bound, int32_t row, const QNSqnValue& v);

namespace qnsqn_detail {

inline bool TwoDigits(const char* p, int& out) {
  const unsigned a = static_cast<unsigned char>(p[0]) - '0', b = static_cast<unsigned char>(p[1]) - '0';
  out = static_cast<int>(a * 10 + b);
  return a <= 9 && b <= 9;
}

// "YYYY-MM-DD" alone, as the common date text, into the date form; false
// for anything else (the general path then decides).
inline bool PutPlainDate(char* cell, std::string_view t) {
  int c = 0, y = 0, m = 0, d = 0;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !TwoDigits(t.data(), c) || !TwoDigits(t.data() + 2, y) ||
      !TwoDigits(t.data() + 5, m) || !TwoDigits(t.data() + 8, d) || m < 1 || m > 12 || d < 1 || d > 31)
    return false;
  const int16_t year = static_cast<int16_t>(c * 100 + y);
  const uint16_t month = static_cast<uint16_t>(m), day = static_cast<uint16_t>(d);
  std::memcpy(cell, &year, sizeof year);
  std::memcpy(cell + 2, &month, sizeof month);
  std::memcpy(cell + 4, &day, sizeof day);
  return true;
}

// The room of the longest number text ("-1.7976931348623157e+308",
// "-9223372036854775808") and its terminating zero: a text cell at least
// this wide takes the text straight from std::to_chars, never cut.
inline constexpr int32_t kNumberTextRoom = 25;

// An integer or a double as its shortest text into a cell of at least
// kNumberTextRoom bytes, as QNSqnWriteCell writes it; false if a text ever
// did not fit (the cell is then left to QNSqnWriteCell).
inline bool PutNumberText(char* cell, const QNSqnValue& v, int32_t& ind) {
  char* const end = cell + kNumberTextRoom - 1;
  const std::to_chars_result r =
      v.kind == QNSqnValue::Kind::Int ? std::to_chars(cell, end, v.i) : std::to_chars(cell, end, v.d);
  if (r.ec != std::errc()) return false;
  *r.ptr = '\0';
  ind = static_cast<int32_t>(r.ptr - cell);
  return true;
}

}  // namespace qnsqn_detail

// QNSqnWriteCell with the pairs of a plain fetch written inline (integers,
// doubles, texts and plain dates into their own forms, numbers into texts;
// nulls): the same cells, indicators and answers; every other pair goes to
// QNSqnWriteCell.
inline bool QNSqnWriteCellFast(const QNSqnBound& b, int32_t row, const QNSqnValue& v) {
  using Kind = QNSqnValue::Kind;
  int32_t& ind = b.indicators[row];
  switch (b.code) {
    case kQNBindLong:
      if (v.kind == Kind::Int && v.i >= INT32_MIN && v.i <= INT32_MAX) {
        const int32_t i = static_cast<int32_t>(v.i);
        std::memcpy(b.buffer + static_cast<ptrdiff_t>(row) * sizeof i, &i, sizeof i);
        ind = sizeof i;
        return true;
      }
      break;
    case kQNBindDouble:
      if (v.kind == Kind::Real || v.kind == Kind::Int) {
        const double d = v.kind == Kind::Real ? v.d : static_cast<double>(v.i);
        std::memcpy(b.buffer + static_cast<ptrdiff_t>(row) * sizeof d, &d, sizeof d);
        ind = sizeof d;
        return true;
      }
      break;
    case kQNBindText:
      if ((v.kind == Kind::Int || v.kind == Kind::Real) && b.width >= qnsqn_detail::kNumberTextRoom &&
          qnsqn_detail::PutNumberText(b.buffer + static_cast<ptrdiff_t>(row) * b.width, v, ind))
        return true;
      if (v.kind == Kind::Text && b.width > 0 && v.bytes.size() <= static_cast<size_t>(INT32_MAX)) {
        char* cell = b.buffer + static_cast<ptrdiff_t>(row) * b.width;
        const size_t n = std::min(static_cast<size_t>(b.width) - 1, v.bytes.size());
        if (n) std::memcpy(cell, v.bytes.data(), n);
        cell[n] = '\0';
        ind = static_cast<int32_t>(v.bytes.size());
        return n == v.bytes.size();
      }
      break;
    case kQNBindDate:
      if (v.kind == Kind::Text && qnsqn_detail::PutPlainDate(b.buffer + static_cast<ptrdiff_t>(row) * 6, v.bytes)) {
        ind = 6;
        return true;
      }
      break;
    default: break;
  }
  if (v.kind == Kind::Null) {
    ind = kQNSqnNull;
    return true;
  }
  return QNSqnWriteCell(b, row, v);
}

// Delivers the next chunk of v in the given binding form. `offset` is the
// caller's position in the value (0 before the first call). Same answers as
// QNSqnCursor::GetData.
QNSuccess QNSqnReadChunk(const QNSqnValue& v, size_t& offset, int16_t code, char* buffer,
                         int32_t size, int32_t& length);

// Parses "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fff]" (or with "T") and
// "HH:MM:SS" into the six fields and nanoseconds; false when the text is none.
struct QNSqnDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;
  bool hasDate = false, hasTime = false;
};
bool QNSqnParseDateTime(std::string_view text, QNSqnDateTime& out);
