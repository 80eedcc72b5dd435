// Column description and value conversion of the RDBMS data access: the
// buffer each described column needs, the binding code handed to the
// middleware, the type the owner is told, and the in-place conversion of a
// fetched packet into the stored forms of localstore/packet.h.
//
// Buffers hold one cell per row every `bytes` bytes (the buffer size per
// row). The middleware writes fixed binding forms at their own element size
// (QNSqnFixedStride) and variable forms at the bound width. A conversion
// works in place, row by row from the last, and writes each converted value
// at the start of its row's cell, so rows never overwrite a value not yet
// read and nothing is allocated per packet. Columns already in their stored
// form (INTEGER, DOUBLE, texts that end within their cell) are left as the
// middleware wrote them.
//
// Departures from the plain tables, each for a value that would otherwise be
// lost or garbled:
//   - CHAR and VARCHAR cells hold up to four bytes per character (UTF-8), and
//     converted texts are cut on a character boundary;
//   - NUMERIC wider than a double's 15 significant digits keeps its decimal
//     text (owner type text) instead of becoming a rounded number;
//   - BIGINT is stored as the decimal text of its value;
//   - VARBINARY (and BINARY fetched into a cell) is stored as hex text;
//   - cells whose indicator says null or unavailable are never converted.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

namespace rdblink {

struct ColumnDesc {
  QNString name;
  int16_t type = 0;   // ODBC SQL type code
  int32_t size = 0;   // column size in characters, digits or bytes
  int16_t scale = 0;  // digits after the point
};

// Resource text stored in the cell of a long byte-string value, followed by
// the row's number.
inline constexpr int32_t kQNRdbTextBinaryPlaceholder = 24412;

// The most significant digits a double keeps exactly.
inline constexpr int32_t kDoubleDigits = 15;

// LONGVARBINARY, LONGVARCHAR and BINARY: read row by row into a "BLOB" stream.
[[nodiscard]] bool IsLongType(int16_t type);
// The binding code the middleware delivers the column's values in.
[[nodiscard]] int16_t BindingCode(int16_t type);

// Bytes per row of the column's buffer (0: no buffer), and whether its
// values need converting. Fails for type 0. `longBufferLimit` is the data
// access's long buffer limit, which the long types set as they are asked.
// `singleRow`: the result set is read one row per fetch.
QNSuccess ColumnBufferSize(const ColumnDesc& column, bool singleRow, int32_t& longBufferLimit, uint32_t& bytes,
                           bool& converted);

// Whether the column's packets go to the local database unconverted, in
// the middleware's binding form (`code`, cells every `stride` bytes): the
// fixed forms whose stored cell the local database makes from the bound
// cell as it appends it (SMALLINT, TINYINT, BIT, REAL, DATE, TIME,
// TIMESTAMP), so that each cell is converted once.
[[nodiscard]] bool KeepsBindingForm(const ColumnDesc& column, int32_t& code, uint32_t& stride);

// The owner's type for the column: flag 0 the stored form of its converted
// cells, flag 1 its value type. Types outside the table leave `out` as it is.
void ConvertType(const ColumnDesc& column, int32_t flag, int32_t& out);

// Converts `rows` cells of the column in place (cells every `bytes` bytes).
// Fails for type 0 and for cells narrower than the column's layout (nothing
// converted); other types without a conversion are left as they are.
QNSuccess ConvertColumn(const ColumnDesc& column, uint32_t bytes, void* buffer, const int32_t* indicators,
                        uint32_t rows);

// The described name as the owner gets it: "(" and "[" become "{", ")" and
// "]" become "}", "/" becomes ":" and "," becomes ";".
[[nodiscard]] QNString OwnerColumnName(std::string_view described);

// The stored names of result set k: entries [begin, end) of the list, where
// an empty entry ends each result set. False when result set k has no
// closing empty entry.
[[nodiscard]] bool FindStoredNames(const QNStringList& stored, int k, int& begin, int& end);

}  // namespace rdblink
