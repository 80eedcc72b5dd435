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

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class QNHostFormat { kTsv, kCsv };

// "tsv" or "csv", without regard to case; false for any other name.
[[nodiscard]] bool QNHostParseFormat(std::string_view name, QNHostFormat& out);

// Writes one table, row by row, into a stream. Every cell is escaped or
// formatted straight into one output buffer, which reaches the stream in
// large writes: printing a million rows is about the cost of formatting them.
class QNHostTableWriter {
 public:
  QNHostTableWriter(std::FILE* out, QNHostFormat format);
  ~QNHostTableWriter() { (void)Flush(); }
  QNHostTableWriter(const QNHostTableWriter&) = delete;
  QNHostTableWriter& operator=(const QNHostTableWriter&) = delete;

  void Header(const std::vector<std::string>& names);
  void Cell(std::string_view text);
  // A number in the shortest form that reads back to the same double.
  void Number(double value);
  void Integer(int64_t value);
  void NullCell();
  void EndRow();
  // False when the stream refused bytes (a full disk, a closed pipe).
  [[nodiscard]] bool Flush();

 private:
  void Separate();
  void Append(const char* data, size_t size);
  void Append(char c) {
    if (used_ == kBufferBytes) WriteOut();
    buffer_[used_++] = c;
  }
  // Room for `size` more bytes (at most kRoomBytes) at the end of the buffer.
  char* Room(size_t size);
  void AppendTsv(std::string_view text);
  void AppendCsv(std::string_view text);
  // Hands the buffer to the stream (no flush of the stream itself).
  void WriteOut();

  static constexpr size_t kBufferBytes = size_t{1} << 20;
  static constexpr size_t kRoomBytes = 64;

  std::FILE* out_;
  QNHostFormat format_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool rowStarted_ = false;
  bool failed_ = false;
};

// The shortest text that reads back to the same double ("0.1", "1e+21").
[[nodiscard]] std::string QNHostNumberText(double value);
