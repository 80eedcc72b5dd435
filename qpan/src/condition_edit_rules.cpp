// The condition value editor's key and commit rules (condition_edit_rules.h).
#include "condition_edit_rules.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kNone = 0;  // no neighbour: the start or the end of the text

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsExponent(char32_t c) { return c == U'e' || c == U'E'; }

// Decodes one code point at `pos`, advancing it; invalid bytes give U+FFFD.
char32_t DecodeOne(std::string_view s, size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
  }
  return cp;
}

}  // namespace

char32_t QNFirstCodePoint(std::string_view utf8, char32_t fallback) {
  if (utf8.empty()) return fallback;
  size_t pos = 0;
  return DecodeOne(utf8, pos);
}

std::u32string QNDecodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (size_t pos = 0; pos < utf8.size();) out.push_back(DecodeOne(utf8, pos));
  return out;
}

bool QNAcceptNumberKey(const QNNumberChars& chars, bool severalValues, std::string_view text, size_t selectionStart,
                       size_t selectionEnd, char32_t key) {
  if (IsDigit(key)) return true;
  // The text as the key would find it: the selection gone, the key going in
  // at `at`.
  // A selection may run either way; both ends stay inside the text.
  const size_t start = std::min({selectionStart, selectionEnd, text.size()});
  const size_t end = std::min(std::max(selectionStart, selectionEnd), text.size());
  const std::u32string before = QNDecodeUtf8(text.substr(0, start));
  const std::u32string after = QNDecodeUtf8(text.substr(end));
  const char32_t preceding = before.empty() ? kNone : before.back();
  const char32_t following = after.empty() ? kNone : after.front();

  if (key == chars.negativeSign) {
    return !IsDigit(preceding) && preceding != chars.negativeSign && following != chars.negativeSign &&
           following != chars.listSeparator;
  }
  if (IsExponent(key)) {
    return IsDigit(preceding) && (following == kNone || IsDigit(following) || following == chars.negativeSign);
  }
  if (key == chars.decimalSeparator) {
    // The value the separator goes into: with several values only the piece
    // between the list separators around the insertion point.
    for (auto c = before.rbegin(); c != before.rend(); ++c) {
      if (severalValues && *c == chars.listSeparator) break;
      if (*c == chars.decimalSeparator) return false;
    }
    for (char32_t c : after) {
      if (severalValues && c == chars.listSeparator) break;
      if (c == chars.decimalSeparator) return false;
    }
    return true;
  }
  if (severalValues && key == chars.listSeparator) {
    return !before.empty() && preceding != chars.listSeparator && preceding != chars.negativeSign &&
           following != chars.listSeparator;
  }
  return false;
}

bool QNIsWholeNumber(const QNNumberChars& chars, std::u32string_view value) {
  size_t i = 0;
  auto digitsFrom = [&]() {
    const size_t first = i;
    while (i < value.size() && IsDigit(value[i])) ++i;
    return i - first;
  };
  if (i < value.size() && value[i] == chars.negativeSign) ++i;
  size_t mantissaDigits = digitsFrom();
  if (i < value.size() && value[i] == chars.decimalSeparator) {
    ++i;
    mantissaDigits += digitsFrom();
  }
  if (mantissaDigits == 0) return false;
  if (i < value.size() && IsExponent(value[i])) {
    ++i;
    if (i < value.size() && value[i] == chars.negativeSign) ++i;
    if (digitsFrom() == 0) return false;
  }
  return i == value.size();
}

bool QNAcceptConditionText(const QNNumberChars& chars, bool numberEntry, bool severalValues, std::string_view text) {
  if (text.empty()) return false;
  if (!numberEntry) return true;
  const std::u32string all = QNDecodeUtf8(text);
  if (!severalValues) return QNIsWholeNumber(chars, all);
  std::u32string_view rest(all);
  while (true) {
    const size_t cut = rest.find(chars.listSeparator);
    const std::u32string_view piece = rest.substr(0, cut);
    if (cut == std::u32string_view::npos) {
      // The last piece: empty only after a trailing separator, and the text
      // is not empty, so an empty one here follows a separator.
      return piece.empty() || QNIsWholeNumber(chars, piece);
    }
    if (!QNIsWholeNumber(chars, piece)) return false;
    rest.remove_prefix(cut + 1);
  }
}
