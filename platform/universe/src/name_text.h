// Control characters in names. A name holding one can look like another
// ("Month" followed by a NUL and more text prints as "Month"), so the reader
// refuses them; messages show such text escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qn_universe {

// The byte offset of the first control character of UTF-8 `text` (U+0000 to
// U+001F, U+007F, U+0080 to U+009F), npos when it holds none.
[[nodiscard]] size_t FindControlCharacter(std::string_view text);

// The code point of the control character that starts at `offset`.
[[nodiscard]] unsigned ControlCodePoint(std::string_view text, size_t offset);

// `text` with every control character written as \u00XX, for messages and
// JSON paths.
[[nodiscard]] std::string EscapeControls(std::string_view text);

}  // namespace qn_universe
