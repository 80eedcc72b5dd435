// The entry rules of the condition value editor, apart from any window:
// which keys a number entry lets in, and whether a text may be committed.
// Texts are UTF-8; positions are byte offsets into them; the locale's
// characters are single code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/utf8.h"  // QNEncodeUtf8, used with the decoding below

// The locale's characters a number entry uses.
struct QNNumberChars {
  char32_t decimalSeparator = U'.';
  char32_t listSeparator = U',';
  char32_t negativeSign = U'-';
};

// The first code point of a UTF-8 text, `fallback` when the text is empty.
[[nodiscard]] char32_t QNFirstCodePoint(std::string_view utf8, char32_t fallback);
// Invalid bytes decode as U+FFFD, one each.
[[nodiscard]] std::u32string QNDecodeUtf8(std::string_view utf8);

// Whether a number entry lets `key` in at the selection [selectionStart,
// selectionEnd) of `text`, judged against the text the key would replace
// the selection in: the preceding character is the one before the
// selection, the following one the one after it.
//   digits: always;
//   the negative sign: after no digit, beside no negative sign, and not
//     before a list separator;
//   "e" or "E": after a digit, before nothing, a digit or the negative sign;
//   the decimal separator: when the value it goes into (the whole text, or
//     with several values the piece between list separators) holds none yet;
//   the list separator (several values only): not at the start, not after a
//     list separator or a negative sign, not before a list separator.
// Any other character is refused. Control keys are not judged here.
[[nodiscard]] bool QNAcceptNumberKey(const QNNumberChars& chars, bool severalValues, std::string_view text,
                                     size_t selectionStart, size_t selectionEnd, char32_t key);

// Whether one value is a whole number: an optional negative sign, digits
// with at most one decimal separator (at least one digit in all), and an
// optional exponent: "e" or "E", an optional negative sign and at least one
// digit. "1e5", "-2E3", ",5" (decimal ",") and "1," pass; "1e", "1-2", "--1",
// "e" and "," fail.
[[nodiscard]] bool QNIsWholeNumber(const QNNumberChars& chars, std::u32string_view value);

// Whether a text may be committed. An empty text never may. Without number
// entry any other text may. With number entry the text is one whole number,
// or with several values a list of them cut at the list separator, where
// the only empty piece allowed is the one after a trailing separator.
[[nodiscard]] bool QNAcceptConditionText(const QNNumberChars& chars, bool numberEntry, bool severalValues,
                                         std::string_view text);
