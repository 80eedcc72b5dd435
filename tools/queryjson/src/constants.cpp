/*
 * Checks one JSON constant against the data type code of the object it is compared with and gives
 * the text the query model is to keep. ConstantText branches on the type code: strings meant for a
 * number object are trimmed and passed to IsNumberText, strings for a date object go to
 * IsDateText, and text types take the string unchanged. The text checks keep no state. A refusal
 * puts a message without a JSON path in why, and the caller in the query reader adds the path.
 */
#include "constants.h"

#include <cctype>
#include <cmath>

#include "universe/universe_item.h"

namespace queryjson_internal {
namespace {

constexpr int kMonths = 12;
constexpr int kHours = 24;
constexpr int kMinutes = 60;
constexpr int kDaysInMonth[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr size_t kDateLength = 10;      // YYYY-MM-DD
constexpr size_t kDateTimeLength = 19;  // YYYY-MM-DD HH:MM:SS

// Running past the end of the text counts as a mismatch, so callers need no length check for the
// digits. Callers ask for at most 4 digits, which keeps out far from overflow.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsDateText(std::string_view text) {
  if (text.size() != kDateLength && text.size() != kDateTimeLength) return false;
  int year = 0, month = 0, day = 0;
  if (!Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day))
    return false;
  if (month < 1 || month > kMonths || day < 1) return false;
  // The month test above keeps the index inside the table. February 2024 gives 28 + 1 = 29; 1900
  // divides by 100 but not by 400 and stays at 28, while 2000 gets 29.
  const int lastDay = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > lastDay) return false;
  if (text.size() == kDateLength) return true;
  int hour = 0, minute = 0, second = 0;
  // Seconds share the limit of 60 with minutes: 23:59:59 passes, while 24:00:00 and a leap second
  // written :60 do not.
  return text[10] == ' ' && Digits(text, 11, 2, hour) && text[13] == ':' && Digits(text, 14, 2, minute) &&
         text[16] == ':' && Digits(text, 17, 2, second) && hour < kHours && minute < kMinutes && second < kMinutes;
}

bool IsNumberText(std::string_view v) {
  size_t i = 0;
  auto digitsFrom = [&] {
    const size_t start = i;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
    return i > start;
  };
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  bool digits = digitsFrom();
  if (i < v.size() && v[i] == '.') {
    ++i;
    // The call must stand left of ||. The other way round, "1.5" would skip the call once the 1 is
    // found, leave i at the 5 and fail the final end test. "5." and ".5" both pass; a lone "." has
    // no digits and fails.
    digits = digitsFrom() || digits;
  }
  if (!digits) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    if (!digitsFrom()) return false;
  }
  return i == v.size();
}

bool ConstantText(int32_t dataType, const json& value, std::string& text, std::string& why) {
  switch (dataType) {
    case kQNDataNumber:
      if (value.is_number()) {
        // dump() writes a non-finite double as null, which would otherwise become the constant's
        // text.
        if (value.is_number_float() && !std::isfinite(value.get<double>())) {
          why = "a number too large for SQL";
          return false;
        }
        text = value.dump();
        return true;
      }
      if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // The SQL takes the number without the spaces around it.
        size_t first = 0, last = s.size();
        while (first < last && IsSpace(s[first])) ++first;
        while (last > first && IsSpace(s[last - 1])) --last;
        // A blank string trims to nothing and is refused here, since a number needs at least one
        // digit.
        if (IsNumberText(std::string_view(s).substr(first, last - first))) {
          text = s.substr(first, last - first);
          return true;
        }
        why = Quote(s) + " is not a number (the object is a number)";
        return false;
      }
      why = "expected a number (the object is a number)";
      return false;
    case kQNDataDate:
      if (value.is_string() && IsDateText(value.get_ref<const std::string&>())) {
        text = value.get<std::string>();
        return true;
      }
      why = (value.is_string() ? Quote(value.get_ref<const std::string&>()) + " is not a date" : "expected a date text") +
            " (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS; the object is a date)";
      return false;
    case kQNDataCharacter:
    case kQNDataLongText:
      if (!value.is_string()) {
        // A number would reach the SQL in its JSON spelling, not as written.
        why = "expected a string (the object is a text)";
        return false;
      }
      text = value.get<std::string>();
      if (text.find('\0') != std::string::npos) {
        why = "a NUL character inside the constant";
        return false;
      }
      return true;
    default:
      why = "the object's data type takes no constant";
      return false;
  }
}

}  // namespace queryjson_internal
