// QNString: the system's 8-bit text (UTF-8 on this platform).
//
// A value type over std::string with the operations the system calls on:
// comparison (case-insensitive comparison folds ASCII letters only), search,
// replace, trim, ASCII upper/lower case, cuts that never split a UTF-8
// sequence, decimal conversion and printf-style formatting where "%b" takes a
// QNString.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class QNString {
 public:
  static constexpr size_t npos = std::string::npos;

  QNString() = default;
  QNString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit by design
  QNString(std::string s) : s_(std::move(s)) {}  // NOLINT
  QNString(std::string_view s) : s_(s) {}  // NOLINT
  QNString(const char* s, size_t n) : s_(s, n) {}
  QNString(size_t n, char c) : s_(n, c) {}

  [[nodiscard]] const char* c_str() const { return s_.c_str(); }
  [[nodiscard]] const char* data() const { return s_.data(); }
  [[nodiscard]] size_t Length() const { return s_.size(); }
  [[nodiscard]] size_t size() const { return s_.size(); }
  [[nodiscard]] bool IsEmpty() const { return s_.empty(); }
  [[nodiscard]] const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  [[nodiscard]] std::string_view view() const { return s_; }
  operator std::string_view() const { return s_; }  // NOLINT
  char operator[](size_t i) const { return s_[i]; }
  char& operator[](size_t i) { return s_[i]; }
  void Empty() { s_.clear(); }

  // Comparison: <0, 0, >0.
  [[nodiscard]] int Compare(std::string_view other) const;
  [[nodiscard]] int CompareNoCase(std::string_view other) const;
  [[nodiscard]] bool EqualsNoCase(std::string_view other) const { return CompareNoCase(other) == 0; }
  [[nodiscard]] bool StartsWith(std::string_view p) const { return s_.starts_with(p); }
  [[nodiscard]] bool EndsWith(std::string_view p) const { return s_.ends_with(p); }

  // Search: position or npos.
  [[nodiscard]] size_t Find(std::string_view what, size_t from = 0) const { return s_.find(what, from); }
  [[nodiscard]] size_t Find(char c, size_t from = 0) const { return s_.find(c, from); }
  [[nodiscard]] size_t FindNoCase(std::string_view what, size_t from = 0) const;
  [[nodiscard]] size_t ReverseFind(char c) const { return s_.rfind(c); }
  [[nodiscard]] size_t ReverseFind(std::string_view what) const { return s_.rfind(what); }

  // Replace every occurrence; answers the number of replacements.
  size_t Replace(std::string_view what, std::string_view with);

  QNString& TrimLeft();
  QNString& TrimRight();
  QNString& Trim() { return TrimRight().TrimLeft(); }
  QNString& MakeUpper();  // ASCII letters only
  QNString& MakeLower();
  [[nodiscard]] QNString Upper() const { QNString c(*this); c.MakeUpper(); return c; }
  [[nodiscard]] QNString Lower() const { QNString c(*this); c.MakeLower(); return c; }

  // Byte-based substrings (clamped to the text).
  [[nodiscard]] QNString Left(size_t n) const { return QNString(s_.substr(0, n)); }
  [[nodiscard]] QNString Right(size_t n) const {
    return n >= s_.size() ? *this : QNString(s_.substr(s_.size() - n));
  }
  [[nodiscard]] QNString Mid(size_t from, size_t n = npos) const {
    return from >= s_.size() ? QNString() : QNString(s_.substr(from, n));
  }
  // The longest prefix of at most maxBytes bytes that does not split a UTF-8 sequence.
  [[nodiscard]] QNString CutUtf8(size_t maxBytes) const;

  // Decimal conversion. The To* forms answer false on text that is not a
  // whole number (leading and trailing blanks allowed) or is out of range.
  [[nodiscard]] bool ToLong(int64_t& out) const;
  [[nodiscard]] bool ToInt(int32_t& out) const;
  [[nodiscard]] bool ToDouble(double& out) const;
  static QNString FromLong(int64_t v);
  static QNString FromDouble(double v);  // shortest form that reads back the same

  // printf-style formatting; "%b" takes a QNString (or any text) argument.
  template <typename... Args>
  static QNString Format(std::string_view fmt, const Args&... args);

  QNString& operator+=(std::string_view o) { s_.append(o); return *this; }
  QNString& operator+=(char c) { s_.push_back(c); return *this; }
  QNString& Append(std::string_view o) { s_.append(o); return *this; }
  friend QNString operator+(const QNString& a, std::string_view b) { QNString r(a); r += b; return r; }
  friend QNString operator+(const QNString& a, const char* b) { QNString r(a); r += b; return r; }
  friend QNString operator+(const char* a, const QNString& b) { QNString r(a); r += b.view(); return r; }
  friend QNString operator+(const QNString& a, const QNString& b) { QNString r(a); r += b.view(); return r; }
  friend QNString operator+(const QNString& a, char c) { QNString r(a); r += c; return r; }

  // Comparisons with every text form, so that no call is ambiguous between
  // the implicit conversions.
  friend bool operator==(const QNString& a, const QNString& b) { return a.s_ == b.s_; }
  friend bool operator==(const QNString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const QNString& a, const std::string& b) { return a.s_ == b; }
  friend bool operator==(const QNString& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
  friend std::strong_ordering operator<=>(const QNString& a, const QNString& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const QNString& a, std::string_view b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const QNString& a, const std::string& b) { return a.view() <=> std::string_view(b); }
  friend std::strong_ordering operator<=>(const QNString& a, const char* b) {
    return a.view() <=> std::string_view(b ? b : "");
  }

 private:
  static QNString FormatImpl(const char* fmt, ...);
  std::string s_;
};

namespace qn_detail {
inline const char* FormatArg(const QNString& s) { return s.c_str(); }
inline const char* FormatArg(const std::string& s) { return s.c_str(); }
inline const char* FormatArg(const char* s) { return s ? s : "(null)"; }
template <typename T>
  requires std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>
T FormatArg(T v) { return v; }
}  // namespace qn_detail

template <typename... Args>
QNString QNString::Format(std::string_view fmt, const Args&... args) {
  const std::string f(fmt);  // a C string: va_start needs a plain last parameter
  return FormatImpl(f.c_str(), qn_detail::FormatArg(args)...);
}

struct QNStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
