// Printing local database tables (table_printer.h).
#include "table_printer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "localstore/value.h"
#include "rdblink/longvaluename.h"

namespace {

// A cell that may hold only the beginning of a long value: a long value, or
// a text that fills a long text's cell (a shorter one is whole in its cell).
bool MayBeCut(const QNLSValue& value) {
  if (value.Type() == kQNLSLongValue) return true;
  return value.Type() == kQNLSText && value.AsText().size() >= rdblink::kLongTextCellBytes - 1;
}

// Dates and times are written into a small array on the stack: no text is
// allocated per value.
constexpr size_t kDateTimeChars = 48;

// Two digits of a value below 100.
char* TwoDigits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
  return at + 2;
}

char* DateText(int32_t days, char* at, char* end) {
  int year = 0;
  unsigned month = 0, day = 0;
  QNLSCivilFromDays(days, year, month, day);
  constexpr int kLastFourDigitYear = 9999;
  if (year < 0 || year > kLastFourDigitYear) {
    // Outside four digits the printf form is the one kept (a sign, more digits).
    const int n = std::snprintf(at, static_cast<size_t>(end - at), "%04d-%02u-%02u", year, month, day);
    return n < 0 ? at : at + std::min<ptrdiff_t>(n, end - at - 1);
  }
  at = TwoDigits(at, static_cast<unsigned>(year) / 100);
  at = TwoDigits(at, static_cast<unsigned>(year) % 100);
  *at++ = '-';
  at = TwoDigits(at, month);
  *at++ = '-';
  return TwoDigits(at, day);
}

char* TimeText(int32_t seconds, char* at) {
  constexpr int64_t kDay = 86400;
  const int64_t s = ((static_cast<int64_t>(seconds) % kDay) + kDay) % kDay;
  at = TwoDigits(at, static_cast<unsigned>(s / 3600));
  *at++ = ':';
  at = TwoDigits(at, static_cast<unsigned>(s / 60 % 60));
  *at++ = ':';
  return TwoDigits(at, static_cast<unsigned>(s % 60));
}

void WriteValue(const QNLSValue& value, QNHostTableWriter& writer) {
  char text[kDateTimeChars];
  char* const end = text + sizeof text;
  switch (value.Type()) {
    case kQNLSNumber: writer.Number(value.AsNumber()); break;
    case kQNLSInteger: writer.Integer(value.AsInteger()); break;
    case kQNLSBoolean: writer.Cell(value.AsBoolean() ? "1" : "0"); break;
    case kQNLSDate: writer.Cell(std::string_view(text, static_cast<size_t>(DateText(value.DateDays(), text, end) - text))); break;
    case kQNLSTime: writer.Cell(std::string_view(text, static_cast<size_t>(TimeText(value.TimeSeconds(), text) - text))); break;
    case kQNLSDateTime: {
      char* at = DateText(value.DateDays(), text, end);
      *at++ = 'T';
      at = TimeText(value.TimeSeconds(), at);
      writer.Cell(std::string_view(text, static_cast<size_t>(at - text)));
      break;
    }
    case kQNLSText: case kQNLSLongValue: writer.Cell(value.AsText().view()); break;
    default: writer.NullCell(); break;  // no value: null, or not available
  }
}

}  // namespace

std::vector<std::string> QNHostColumnNames(QNLDBTable& table) {
  std::vector<std::string> names;
  for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
    QNString name;
    QNLDBColumn* column = table.GetColumn(c);
    if (column) (void)column->GetName(name);  // an unnamed column stays empty
    const size_t dot = name.view().find('.');
    names.push_back(dot == std::string_view::npos ? name.str() : std::string(name.view().substr(dot + 1)));
  }
  return names;
}

void QNHostPrintTable(QNLDBTable& table, const std::vector<std::string>& names, bool header,
                      const QNHostFetchRoad& road, QNHostTableWriter& writer) {
  QNHostPrintTable(
      table, names, header,
      [&road](const QNString& column, uint32_t row, std::string& out) { return road.LongValue(column, row, out); },
      writer);
}

void QNHostPrintTable(QNLDBTable& table, const std::vector<std::string>& names, bool header,
                      const QNHostLongValueReader& longValues, QNHostTableWriter& writer) {
  if (header) writer.Header(names);
  const uint32_t columnCount = table.GetColumnCount();
  std::vector<QNLDBColumn*> columns(columnCount);
  std::vector<QNString> fullNames(columnCount);
  for (uint32_t c = 0; c < columnCount; ++c) {
    columns[c] = table.GetColumn(c);
    if (columns[c]) (void)columns[c]->GetName(fullNames[c]);  // see QNHostColumnNames
  }
  std::string whole;
  QNLSValue value;
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    for (uint32_t c = 0; c < columnCount; ++c) {
      if (!columns[c] || columns[c]->GetValue(r, value).IsFailure()) {
        writer.NullCell();
        continue;
      }
      // A long value's cell holds its beginning; the whole is kept beside it.
      if (MayBeCut(value) && longValues && longValues(fullNames[c], r, whole)) {
        writer.Cell(whole);
        continue;
      }
      WriteValue(value, writer);
    }
    writer.EndRow();
  }
}
