// Bound widths of qnhost query's columns (query_columns.h).
#include "query_columns.h"

#include <algorithm>

#include "sqlqn/sqlqn.h"

namespace {

constexpr int32_t kBytesPerCharacter = 4;  // UTF-8
// Room for the longest text a driver gives for a number, a date, a time or a
// timestamp ("-1.7976931348623157e+308", "294276-12-31 23:59:59.999999+05:30",
// money in a locale's words), and its terminating zero.
constexpr int32_t kFixedFormBytes = 64;

bool IsFixedForm(int16_t type) {
  switch (type) {
    case kQNSqlInteger: case kQNSqlSmallInt: case kQNSqlTinyInt: case kQNSqlBigInt: case kQNSqlBit:
    case kQNSqlReal: case kQNSqlFloat: case kQNSqlDouble:
    case kQNSqlDate: case kQNSqlTime: case kQNSqlTimestamp:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool QNHostColumnTypesHold(std::string_view dbmsName) {
  // Only databases known to refuse a value of another type; any other keeps
  // the minimum width on every column.
  return dbmsName == "PostgreSQL";
}

int32_t QNHostBoundWidth(int16_t type, int32_t size, bool columnTypesHold) {
  if (type == kQNSqlLongVarChar || type == kQNSqlLongVarBinary) return 0;
  if (columnTypesHold && IsFixedForm(type)) return kFixedFormBytes;
  if (size <= 0) return 0;
  const bool binary = type == kQNSqlBinary || type == kQNSqlVarBinary;
  // Binary values reach the text form in hexadecimal, two digits a byte.
  const int64_t chars = static_cast<int64_t>(size) * (binary ? 2 : kBytesPerCharacter);
  if (chars >= kQNHostBoundTextMost) return 0;
  return std::max(kQNHostBoundTextMinimum, static_cast<int32_t>(chars) + 1);
}
