// UTF-8 encoding of single code points, for editors that take keys one
// character at a time.
#pragma once

#include <string>

// The UTF-8 bytes of <codePoint>; a surrogate or a value past U+10FFFF,
// which UTF-8 cannot carry, gives U+FFFD instead.
[[nodiscard]] std::string QNEncodeUtf8(char32_t codePoint);
