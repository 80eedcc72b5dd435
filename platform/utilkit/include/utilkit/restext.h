// Resource strings by number, through textpool's table.
//
// A number the table does not hold answers the placeholder "[text N]" and a
// found flag of false, so that a missing text shows up plainly instead of an
// empty box. Formatting substitutes the arguments into the text's printf-style
// fields (%s, %b, %c, %d, %i, %u, with optional width and l or h
// flags, which are ignored; %% is a percent sign) in order,
// after turning every argument into text: a text and its arguments can never
// disagree in a way that reads the wrong memory. A field without an argument
// becomes empty; arguments without a field are dropped.
#pragma once

#include <cstdint>
#include <array>
#include <span>
#include <type_traits>

#include "groundlib/qnstring.h"

[[nodiscard]] QNString QNResourceString(int32_t number);
[[nodiscard]] QNString QNResourceString(int32_t number, bool& found);
// The same into `out`; answers whether the number was found.
bool QNLoadResourceString(int32_t number, QNString& out);

// Substitutes already converted arguments into a format text.
[[nodiscard]] QNString QNSubstituteFields(std::string_view text, std::span<const QNString> args);

namespace qn_detail {
inline QNString ResArg(const QNString& s) { return s; }
inline QNString ResArg(const std::string& s) { return QNString(s); }
inline QNString ResArg(std::string_view s) { return QNString(s); }
inline QNString ResArg(const char* s) { return QNString(s); }
inline QNString ResArg(char c) { return QNString(1, c); }
template <typename T>
  requires std::is_integral_v<T>
QNString ResArg(T v) {
  return QNString::FromLong(static_cast<int64_t>(v));
}
template <typename T>
  requires std::is_floating_point_v<T>
QNString ResArg(T v) {
  return QNString::FromDouble(static_cast<double>(v));
}
}  // namespace qn_detail

// The resource text of `number` with the arguments substituted.
template <typename... Args>
[[nodiscard]] QNString QNResourceFormat(int32_t number, const Args&... args) {
  const std::array<QNString, sizeof...(Args)> converted{qn_detail::ResArg(args)...};
  return QNSubstituteFields(QNResourceString(number).view(), converted);
}
