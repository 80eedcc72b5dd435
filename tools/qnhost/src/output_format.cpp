// The TSV and CSV writers of qnhost (output_format.h).
#include "output_format.h"

#include <charconv>
#include <system_error>

namespace {

// Rows are written once this many bytes are waiting.
constexpr size_t kFlushBytes = 1 << 16;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

void AppendTsv(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

void AppendCsv(std::string& out, std::string_view text) {
  // An empty text is quoted so that it reads back as a text, not as NULL.
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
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

void QNHostTableWriter::Separate() {
  if (rowStarted_) buffer_ += format_ == QNHostFormat::kCsv ? ',' : '\t';
  rowStarted_ = true;
}

void QNHostTableWriter::Header(const std::vector<std::string>& names) {
  for (const std::string& name : names) Cell(name);
  EndRow();
}

void QNHostTableWriter::Cell(std::string_view text) {
  Separate();
  if (format_ == QNHostFormat::kCsv)
    AppendCsv(buffer_, text);
  else
    AppendTsv(buffer_, text);
}

void QNHostTableWriter::NullCell() {
  Separate();
  if (format_ == QNHostFormat::kTsv) buffer_ += "\\N";
}

void QNHostTableWriter::EndRow() {
  buffer_ += format_ == QNHostFormat::kCsv ? "\r\n" : "\n";
  rowStarted_ = false;
  if (buffer_.size() >= kFlushBytes) (void)Flush();  // a failure stays in failed_ for the final Flush
}

bool QNHostTableWriter::Flush() {
  if (!buffer_.empty()) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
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
