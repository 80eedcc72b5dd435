// The text forms qnhost prints tables in: tab-separated text as
// PostgreSQL's COPY writes it, and CSV as RFC 4180 describes it.
//
//   | form | fields           | NULL        | escaping                               | line end |
//   |------|------------------|-------------|----------------------------------------|----------|
//   | tsv  | separated by TAB | \N          | \t \n \r \\ for TAB, LF, CR, backslash | LF       |
//   | csv  | separated by ,   | empty field | a field holding , " CR or LF is quoted,| CRLF     |
//   |      |                  | (unquoted)  | quotes inside doubled; an empty text   |          |
//   |      |                  |             | is "" so that it differs from NULL     |          |
//
// CSV ends its lines with CRLF, as RFC 4180 asks (and sqlite3 -csv does);
// TSV with LF, as COPY does. Both begin with a header line unless it is
// turned off.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class QNHostFormat { kTsv, kCsv };

// "tsv" or "csv", without regard to case; false for any other name.
[[nodiscard]] bool QNHostParseFormat(std::string_view name, QNHostFormat& out);

// Writes one table, row by row, into a stream. Rows are gathered into a
// buffer and written in large blocks: printing a million rows is about
// the cost of formatting them.
class QNHostTableWriter {
 public:
  QNHostTableWriter(std::FILE* out, QNHostFormat format) : out_(out), format_(format) {}
  ~QNHostTableWriter() { (void)Flush(); }
  QNHostTableWriter(const QNHostTableWriter&) = delete;
  QNHostTableWriter& operator=(const QNHostTableWriter&) = delete;

  void Header(const std::vector<std::string>& names);
  void Cell(std::string_view text);
  void NullCell();
  void EndRow();
  // False when the stream refused bytes (a full disk, a closed pipe).
  [[nodiscard]] bool Flush();

 private:
  void Separate();

  std::FILE* out_;
  QNHostFormat format_;
  std::string buffer_;
  bool rowStarted_ = false;
  bool failed_ = false;
};

// The shortest text that reads back to the same double ("0.1", "1e+21").
[[nodiscard]] std::string QNHostNumberText(double value);
