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
// Room for the longest text the SQLite layer gives for an integer or a
// double ("-1.7976931348623157e+308") or for a date and time with its
// fraction and offset ("2024-01-01 12:34:56.789+05:30"), and its zero.
constexpr int32_t kLayerTextBytes = 32;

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text after the blanks and the comments that begin it.
std::string_view SkipBlanksAndComments(std::string_view sql) {
  for (;;) {
    while (!sql.empty() && IsBlank(sql.front())) sql.remove_prefix(1);
    if (sql.starts_with("--")) {
      const size_t end = sql.find('\n');
      sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 1);
    } else if (sql.starts_with("/*")) {
      const size_t end = sql.find("*/", 2);
      sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
    } else {
      return sql;
    }
  }
}

// True when sql begins with the keyword (any case) as a whole word.
bool StartsWithKeyword(std::string_view sql, std::string_view keyword) {
  if (sql.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    const char c = sql[i] >= 'a' && sql[i] <= 'z' ? static_cast<char>(sql[i] - 'a' + 'A') : sql[i];
    if (c != keyword[i]) return false;
  }
  if (sql.size() == keyword.size()) return true;
  const char next = sql[keyword.size()];
  const bool word = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') ||
                    next == '_' || next == '$' || static_cast<unsigned char>(next) >= 0x80;
  return !word;
}

}  // namespace

bool QNHostRunsAgainAlike(std::string_view dbmsName, std::string_view sql) {
  if (dbmsName != "SQLite") return false;
  // WITH may lead to an INSERT, UPDATE or DELETE: only these two read alone.
  const std::string_view text = SkipBlanksAndComments(sql);
  return StartsWithKeyword(text, "SELECT") || StartsWithKeyword(text, "VALUES");
}

bool QNHostColumnTypesHold(std::string_view dbmsName) {
  // Only databases known to refuse a value of another type; any other keeps
  // the minimum width on every column.
  return dbmsName == "PostgreSQL";
}

int32_t QNHostBoundWidth(int16_t type, int32_t size, QNHostFixedForms fixedForms) {
  if (type == kQNSqlLongVarChar || type == kQNSqlLongVarBinary) return 0;
  if (IsFixedForm(type)) {
    if (fixedForms == QNHostFixedForms::kTypesHold) return kFixedFormBytes;
    if (fixedForms == QNHostFixedForms::kRereadCut) return kLayerTextBytes;
  }
  if (size <= 0) return 0;
  const bool binary = type == kQNSqlBinary || type == kQNSqlVarBinary;
  // Binary values reach the text form in hexadecimal, two digits a byte.
  const int64_t chars = static_cast<int64_t>(size) * (binary ? 2 : kBytesPerCharacter);
  if (chars >= kQNHostBoundTextMost) return 0;
  return std::max(kQNHostBoundTextMinimum, static_cast<int32_t>(chars) + 1);
}
