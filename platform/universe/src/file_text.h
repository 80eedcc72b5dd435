// Reading a universe file into memory: regular files only, and no more bytes
// than the settings allow, so that a device, a pipe or an oversized file
// fails at once instead of filling memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "groundlib/success.h"

namespace qn_universe {

// The built-in bound on a universe file, used when the settings set none.
inline constexpr uint64_t kDefaultMaxUniverseFileBytes = uint64_t{64} << 20;
// Where the settings may set another bound (a positive number of bytes).
inline constexpr const char* kUniverseSettingsSection = "Universes";
inline constexpr const char* kMaxFileBytesKey = "MaxFileBytes";

// The bound in force: "Universes"/"MaxFileBytes" when it holds a positive
// number, else the built-in one.
[[nodiscard]] uint64_t MaxUniverseFileBytes();

// Reads the whole of the regular file at `path` into `text` (one buffer of
// the file's size). Fails with kQNUniverseFileError and a message naming the
// path for a file that cannot be opened or read, that is not a regular file,
// or that holds more than `limit` bytes (the message gives both figures).
QNSuccess ReadUniverseFile(std::string_view path, uint64_t limit, std::string& text, std::string& error);

}  // namespace qn_universe
