// Column-wise packet buffers handed to a table by the fetch engine.
//
// One QNLSPacketColumn describes the value buffer and the indicator buffer
// of one column for a packet of rows. Cells follow each other every `stride`
// bytes; indicators are 32-bit, one per row: -1 the cell is null, -2 its
// value is not available, any other value is the byte length of the cell
// (used by byte-string cells; texts end at their first zero byte).
//
// The buffer holds either the middleware's bound form (binding codes) or the
// form the fetch engine converted it into (stored forms):
//
//   binding code | cell layout
//   -------------|---------------------------------------------------------
//   0            | text, zero-terminated within the cell (CHAR, VARCHAR)
//   3            | int16 (SMALLINT)
//   6            | int8 (TINYINT)
//   9            | int32 (INTEGER)
//   12           | bytes, length from the indicator (BIGINT as text, BINARY)
//   13           | uint8 0/1 (BIT)
//   14           | date: int16 year, uint16 month, uint16 day
//   15           | time: uint16 hour, minute, second
//   16           | timestamp: int16 year, uint16 month, day, hour, minute,
//                |   second, then uint32 fraction (dropped)
//   17           | float32 (REAL)
//   18           | float64 (DOUBLE)
//   19           | decimal text, zero-terminated (NUMERIC)
//
//   stored form  | cell layout
//   -------------|---------------------------------------------------------
//   0            | text, zero-terminated within the cell
//   1            | int32
//   3            | float64
//   4            | int32 days since 1899-12-30
//   5            | int32 seconds since midnight
//   6            | int32 days, then int32 seconds
#pragma once

#include <cstdint>

enum class QNLSPacketForm : int32_t { Binding = 0, Stored = 1 };

enum QNLSBindingCode : int32_t {
  kQNLSBindChar = 0,
  kQNLSBindSmallInt = 3,
  kQNLSBindTinyInt = 6,
  kQNLSBindInteger = 9,
  kQNLSBindBytes = 12,
  kQNLSBindBit = 13,
  kQNLSBindDate = 14,
  kQNLSBindTime = 15,
  kQNLSBindTimestamp = 16,
  kQNLSBindReal = 17,
  kQNLSBindDouble = 18,
  kQNLSBindNumeric = 19,
};

enum QNLSStoredForm : int32_t {
  kQNLSStoredText = 0,
  kQNLSStoredInt32 = 1,
  kQNLSStoredDouble = 3,
  kQNLSStoredDate = 4,
  kQNLSStoredTime = 5,
  kQNLSStoredDateTime = 6,
};

// Indicator values with a meaning of their own.
inline constexpr int32_t kQNLSIndicatorNull = -1;
inline constexpr int32_t kQNLSIndicatorUnavailable = -2;

struct QNLSPacketColumn {
  const void* values = nullptr;        // null: every cell of the packet is null
  const int32_t* indicators = nullptr; // null: every cell holds a value
  uint32_t stride = 0;                 // bytes per row
  int32_t code = 0;                    // binding code or stored form
  QNLSPacketForm form = QNLSPacketForm::Stored;
};

// The smallest stride a cell of that code needs (0 for an unknown code).
[[nodiscard]] uint32_t QNLSMinimumStride(int32_t code, QNLSPacketForm form);
