// Control characters in names.
#include "name_text.h"

#include <cstdio>

namespace qn_universe {
namespace {

constexpr unsigned char kDelete = 0x7F;
// C1 controls are U+0080..U+009F: 0xC2 then 0x80..0x9F in UTF-8.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kC1First = 0x80, kC1Last = 0x9F;

// The length in bytes of the control character at `i`, 0 when there is none.
size_t ControlLength(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == kDelete) return 1;
  if (c == kC1Lead && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= kC1First && next <= kC1Last) return 2;
  }
  return 0;
}

}  // namespace

size_t FindControlCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (ControlLength(text, i) != 0) return i;
  return std::string_view::npos;
}

unsigned ControlCodePoint(std::string_view text, size_t offset) {
  const size_t length = offset < text.size() ? ControlLength(text, offset) : 0;
  if (length == 1) return static_cast<unsigned char>(text[offset]);
  if (length == 2) return static_cast<unsigned char>(text[offset + 1]);
  return 0;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = ControlLength(text, i);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    char escaped[sizeof "\\u0000"];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", ControlCodePoint(text, i));
    out += escaped;
    i += length;
  }
  return out;
}

}  // namespace qn_universe
