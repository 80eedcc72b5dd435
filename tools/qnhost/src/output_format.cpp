// The TSV and CSV writers of qnhost (output_format.h).
#include "output_format.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The TSV escape of a character, or 0 when it stands for itself.
char TsvEscape(char c) {
  switch (c) {
    case '\t': return 't';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\\': return '\\';
    default: return 0;
  }
}

bool CsvNeedsQuotes(std::string_view text) {
  // An empty text is quoted so that it reads back as a text, not as NULL.
  return text.empty() || text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

bool QNHostParseFormat(std::string_view name, QNHostFormat& out) {
  if (EqualsNoCase(name, "tsv")) {
    out = QNHostFormat::kTsv;
    return true;
  }
  if (EqualsNoCase(name, "csv")) {
    out = QNHostFormat::kCsv;
    return true;
  }
  return false;
}

QNHostTableWriter::QNHostTableWriter(std::FILE* out, QNHostFormat format)
    : out_(out), format_(format), buffer_(std::make_unique<char[]>(kBufferBytes)) {}

void QNHostTableWriter::WriteOut() {
  if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, out_) != used_) failed_ = true;
  used_ = 0;
}

void QNHostTableWriter::Append(const char* data, size_t size) {
  if (size > kBufferBytes - used_) {
    WriteOut();
    // A piece larger than the buffer goes to the stream as it is.
    if (size > kBufferBytes) {
      if (std::fwrite(data, 1, size, out_) != size) failed_ = true;
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

char* QNHostTableWriter::Room(size_t size) {
  if (size > kBufferBytes - used_) WriteOut();
  return buffer_.get() + used_;
}

void QNHostTableWriter::AppendTsv(std::string_view text) {
  // Runs of plain characters are copied whole, escapes in between.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char escape = TsvEscape(text[i]);
    if (!escape) continue;
    Append(text.data() + run, i - run);
    Append('\\');
    Append(escape);
    run = i + 1;
  }
  Append(text.data() + run, text.size() - run);
}

void QNHostTableWriter::AppendCsv(std::string_view text) {
  if (!CsvNeedsQuotes(text)) {
    Append(text.data(), text.size());
    return;
  }
  Append('"');
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    // The quote ends the run and starts the next one: it is written twice.
    Append(text.data() + run, i + 1 - run);
    run = i;
  }
  Append(text.data() + run, text.size() - run);
  Append('"');
}

void QNHostTableWriter::Separate() {
  if (rowStarted_) Append(format_ == QNHostFormat::kCsv ? ',' : '\t');
  rowStarted_ = true;
}

void QNHostTableWriter::Header(const std::vector<std::string>& names) {
  for (const std::string& name : names) Cell(name);
  EndRow();
}

void QNHostTableWriter::Cell(std::string_view text) {
  Separate();
  if (format_ == QNHostFormat::kCsv)
    AppendCsv(text);
  else
    AppendTsv(text);
}

// Numbers hold no character either form escapes, so they go in as they are.
void QNHostTableWriter::Number(double value) {
  Separate();
  char* at = Room(kRoomBytes);
  const auto [end, ec] = std::to_chars(at, at + kRoomBytes, value);
  // kRoomBytes hold every double's shortest form.
  if (ec != std::errc()) {
    *at = '0';
    used_ += 1;
    return;
  }
  used_ += static_cast<size_t>(end - at);
}

void QNHostTableWriter::Integer(int64_t value) {
  Separate();
  char* at = Room(kRoomBytes);
  const auto [end, ec] = std::to_chars(at, at + kRoomBytes, value);
  (void)ec;  // 20 digits and a sign always fit
  used_ += static_cast<size_t>(end - at);
}

void QNHostTableWriter::NullCell() {
  Separate();
  if (format_ == QNHostFormat::kTsv) Append("\\N", 2);
}

void QNHostTableWriter::EndRow() {
  if (format_ == QNHostFormat::kCsv)
    Append("\r\n", 2);
  else
    Append('\n');
  rowStarted_ = false;
}

bool QNHostTableWriter::Flush() {
  WriteOut();
  if (std::fflush(out_) != 0) failed_ = true;
  return !failed_;
}

std::string QNHostNumberText(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  // 64 characters hold every double's shortest form.
  if (ec != std::errc()) return "0";
  return std::string(text, end);
}
