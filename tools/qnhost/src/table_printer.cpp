// Printing local database tables (table_printer.h).
#include "table_printer.h"

#include <cstdio>

#include "localstore/value.h"

namespace {

std::string DateText(int32_t days) {
  int year = 0;
  unsigned month = 0, day = 0;
  QNLSCivilFromDays(days, year, month, day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
  return text;
}

std::string TimeText(int32_t seconds) {
  constexpr int64_t kDay = 86400;
  const int64_t s = ((static_cast<int64_t>(seconds) % kDay) + kDay) % kDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return text;
}

void WriteValue(const QNLSValue& value, QNHostTableWriter& writer) {
  switch (value.Type()) {
    case kQNLSNumber: writer.Cell(QNHostNumberText(value.AsNumber())); break;
    case kQNLSInteger: writer.Cell(std::to_string(value.AsInteger())); break;
    case kQNLSBoolean: writer.Cell(value.AsBoolean() ? "1" : "0"); break;
    case kQNLSDate: writer.Cell(DateText(value.DateDays())); break;
    case kQNLSTime: writer.Cell(TimeText(value.TimeSeconds())); break;
    case kQNLSDateTime: writer.Cell(DateText(value.DateDays()) + "T" + TimeText(value.TimeSeconds())); break;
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
      if (value.Type() == kQNLSLongValue && road.LongValue(fullNames[c], r, whole)) {
        writer.Cell(whole);
        continue;
      }
      WriteValue(value, writer);
    }
    writer.EndRow();
  }
}
