// QNCipher: the reversible scrambling of stored text (passwords kept in
// documents). It is obfuscation, not encryption: it keeps a secret from
// showing in a hex dump, nothing more.
//
// A text of L bytes becomes (L/8)*8+8 bytes: it is padded to the next whole
// block of 8 (a full block when L is a multiple of 8) and each block is
// scrambled with a key stream taken from the key. The key is a setting
// ("Security", "TextKey") with a fixed default; changing it makes texts stored
// under the old key unreadable, and Decode then answers failure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNCipher {
 public:
  [[nodiscard]] static size_t EncodedLength(size_t plainLength) { return (plainLength / 8) * 8 + 8; }
  [[nodiscard]] static std::vector<uint8_t> Encode(std::string_view plain);
  // Fails (code 1) on a length that is not a whole number of blocks or on
  // padding that does not check, as when the key changed.
  static QNSuccess Decode(std::span<const uint8_t> coded, QNString& plain);
  // The key in use: the default unless SetKey changed it.
  static void SetKey(std::string_view key);
  static void ResetKey();
  [[nodiscard]] static const char* DefaultKey();
};
