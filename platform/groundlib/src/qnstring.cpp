// QNString operations: ASCII case folding, UTF-8-safe cuts, decimal
// conversion and printf-style formatting with "%b".
#include "groundlib/qnstring.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
}  // namespace

int QNString::Compare(std::string_view other) const {
  int c = std::string_view(s_).compare(other);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int QNString::CompareNoCase(std::string_view other) const {
  size_t n = std::min(s_.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    auto a = static_cast<unsigned char>(FoldAscii(s_[i]));
    auto b = static_cast<unsigned char>(FoldAscii(other[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (s_.size() == other.size()) return 0;
  return s_.size() < other.size() ? -1 : 1;
}

size_t QNString::FindNoCase(std::string_view what, size_t from) const {
  if (what.empty()) return from <= s_.size() ? from : npos;
  for (size_t i = from; i + what.size() <= s_.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && FoldAscii(s_[i + k]) == FoldAscii(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return npos;
}

size_t QNString::Replace(std::string_view what, std::string_view with) {
  if (what.empty()) return 0;
  size_t count = 0;
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = s_.find(what, pos)) != npos; pos = hit + what.size()) {
    out.append(s_, pos, hit - pos);
    out.append(with);
    ++count;
  }
  if (count == 0) return 0;
  out.append(s_, pos, npos);
  s_ = std::move(out);
  return count;
}

QNString& QNString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

QNString& QNString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && IsBlank(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

QNString& QNString::MakeUpper() {
  for (char& c : s_)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return *this;
}

QNString& QNString::MakeLower() {
  for (char& c : s_) c = FoldAscii(c);
  return *this;
}

QNString QNString::CutUtf8(size_t maxBytes) const {
  if (s_.size() <= maxBytes) return *this;
  size_t n = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the lead byte, then drop
  // the lead byte too: its sequence does not fit in the cut.
  while (n > 0 && (static_cast<unsigned char>(s_[n]) & 0xC0) == 0x80) --n;
  return QNString(s_.substr(0, n));
}

namespace {
// A whole-text number: blanks around it allowed, a leading "+" allowed,
// nothing else.
template <typename T>
bool ParseWhole(const std::string& text, T& out) {
  QNString t(text);
  t.Trim();
  if (t.IsEmpty()) return false;
  const char* b = t.data();
  const char* e = b + t.Length();
  if (*b == '+' && ++b != e && *b == '-') return false;  // "+-5" is no number
  T v{};
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return false;
  out = v;
  return true;
}
}  // namespace

bool QNString::ToLong(int64_t& out) const { return ParseWhole(s_, out); }

bool QNString::ToInt(int32_t& out) const {
  int64_t v = 0;
  if (!ToLong(v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool QNString::ToDouble(double& out) const {
  double v = 0;
  if (!ParseWhole(s_, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

QNString QNString::FromLong(int64_t v) {
  // Cannot fail: the buffer holds every digit of any 64-bit integer and its sign.
  char buf[32];
  static_assert(sizeof buf > std::numeric_limits<int64_t>::digits10 + 2);
  const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return QNString(buf, static_cast<size_t>(end - buf));
}

QNString QNString::FromDouble(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return QNString("0");
  return QNString(buf, static_cast<size_t>(p - buf));
}

QNString QNString::FormatImpl(const char* format, ...) {
  const std::string_view fmt(format);
  // "%b" is our text conversion; its argument has already been turned into a
  // const char*, so it becomes "%s". "%%b" stays a literal "%b".
  std::string f;
  f.reserve(fmt.size());
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      f.push_back(fmt[i]);
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      f.append("%%");
      ++i;
      continue;
    }
    f.push_back('%');
    // Copy flags, width, precision and length up to the conversion.
    size_t j = i + 1;
    while (j < fmt.size() && std::string_view("-+ #0123456789.*hlLqjzt").find(fmt[j]) != npos) f.push_back(fmt[j++]);
    if (j < fmt.size()) f.push_back(fmt[j] == 'b' ? 's' : fmt[j]);
    i = j;
  }
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, f.c_str(), ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, f.c_str(), ap2);
  }
  va_end(ap2);
  return QNString(std::move(out));
}
