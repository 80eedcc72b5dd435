// Writing layer-neutral values into bound column buffers and reading them in
// chunks, following the binding codes of sqlqn/sqlqn.h. Used by the layers
// that produce values themselves (SQLite, scripted); the ODBC layer lets the
// driver write its buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layer.h"

// Writes value v at row `row` of the bound column. Answers false when a text
// or byte value had to be cut (the indicator still holds its full length).
bool QNSqnWriteCell(const QNSqnBound& bound, int32_t row, const QNSqnValue& v);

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
