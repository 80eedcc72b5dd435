// Names of the long values' sub-storages (rdblink/longvaluename.h).
#include "rdblink/longvaluename.h"

#include <array>
#include <cctype>
#include <string>

namespace {

// The container's limit on an element's name, in UTF-16 units.
constexpr size_t kMaxNameUnits = 31;
constexpr char kShortFormMark = '~';
constexpr char kRowMark = '#';
constexpr char kRefusedStandIn = '_';
constexpr size_t kHashDigits = 10;
constexpr unsigned kBitsPerDigit = 5;
constexpr size_t kMaxRowDigits = 10;  // 4294967295
// Even the largest row number leaves room for a start of the column's name.
static_assert(kMaxNameUnits > 1 + kHashDigits + 1 + kMaxRowDigits);
constexpr std::string_view kStagePrefix = "~stage~";
constexpr char kStageMark = '~';
// A staging name with the largest sequence number still fits the container.
static_assert(kMaxNameUnits >= kStagePrefix.size() + kHashDigits + 1 + kMaxRowDigits);

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;
// Crockford's base 32: no I, L, O or U, and one case only.
constexpr std::string_view kDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(kDigits.size() == size_t{1} << kBitsPerDigit);

bool RefusedByContainer(char c) { return c == '\0' || c == '/' || c == '\\' || c == ':' || c == '!'; }

// The length in bytes of the well-formed UTF-8 character at text[at], and
// its size in UTF-16 units; 0 bytes for an invalid or cut sequence.
struct Utf8Char {
  size_t bytes = 0;
  size_t units = 0;
};

Utf8Char CharAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, 1};
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0u) != 0x80u) return {};
    code = (code << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past Unicode's end.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || (code >= 0xD800 && code <= 0xDFFF) ||
      code > 0x10FFFF)
    return {};
  return {length, code >= 0x10000 ? size_t{2} : size_t{1}};
}

// Whether the container takes `name` as it is.
bool FitsContainer(std::string_view name) {
  size_t units = 0;
  for (size_t at = 0; at < name.size();) {
    const Utf8Char c = CharAt(name, at);
    if (c.bytes == 0 || RefusedByContainer(name[at])) return false;
    units += c.units;
    if (units > kMaxNameUnits) return false;
    at += c.bytes;
  }
  return !name.empty();
}

// The longest start of `text` of at most `units` UTF-16 units, whole
// characters only, with refused characters and invalid bytes replaced.
std::string AcceptedStart(std::string_view text, size_t units) {
  std::string out;
  size_t used = 0;
  for (size_t at = 0; at < text.size();) {
    const Utf8Char c = CharAt(text, at);
    const size_t width = c.bytes == 0 ? 1 : c.units;
    if (used + width > units) break;
    if (c.bytes == 0 || RefusedByContainer(text[at])) {
      out += kRefusedStandIn;
      at += c.bytes == 0 ? 1 : c.bytes;
    } else {
      out.append(text.substr(at, c.bytes));
      at += c.bytes;
    }
    used += width;
  }
  return out;
}

std::string HashText(std::string_view text) {
  uint64_t h = kFnvOffset;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
  // The top bits: FNV mixes its high bits best.
  h >>= 64 - kHashDigits * kBitsPerDigit;
  std::array<char, kHashDigits> digits{};
  for (size_t i = kHashDigits; i-- > 0;) {
    digits[i] = kDigits[h & ((uint64_t{1} << kBitsPerDigit) - 1)];
    h >>= kBitsPerDigit;
  }
  return std::string(digits.data(), digits.size());
}

}  // namespace

namespace rdblink {

QNString LongValueStorageName(std::string_view ownerColumn, uint32_t row) {
  const std::string rowPart = kRowMark + std::to_string(row);
  std::string name = std::string(ownerColumn) + rowPart;
  if (FitsContainer(name)) return QNString(std::move(name));
  const size_t room = kMaxNameUnits - 1 - kHashDigits - rowPart.size();
  return QNString(AcceptedStart(ownerColumn, room) + kShortFormMark + HashText(ownerColumn) + rowPart);
}

bool IsLongValueStorageOf(std::string_view entry, std::string_view resultName) {
  const size_t prefix = resultName.size() + 1;
  if (entry.size() <= prefix || entry.substr(0, resultName.size()) != resultName || entry[resultName.size()] != '.')
    return false;
  const size_t mark = entry.rfind(kRowMark);
  if (mark == std::string_view::npos || mark < prefix || mark + 1 == entry.size()) return false;
  for (size_t i = mark + 1; i < entry.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9') return false;
  return true;
}

QNString StagedLongValueName(std::string_view accessName, uint32_t sequence) {
  return QNString(std::string(kStagePrefix) + HashText(accessName) + kStageMark + std::to_string(sequence));
}

bool IsStagedLongValueOf(std::string_view entry, std::string_view accessName) {
  const std::string start = std::string(kStagePrefix) + HashText(accessName) + kStageMark;
  // The container matches names whatever their case; so does this test.
  if (entry.size() <= start.size() || entry.size() > start.size() + kMaxRowDigits) return false;
  for (size_t i = 0; i < start.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(entry[i])) != std::toupper(static_cast<unsigned char>(start[i])))
      return false;
  for (size_t i = start.size(); i < entry.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9') return false;
  return true;
}

}  // namespace rdblink
