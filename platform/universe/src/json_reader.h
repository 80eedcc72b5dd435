// Reads a universe model from the JSON text of a universe file, checking it
// as it goes; the first problem ends the reading with a message that names
// its JSON path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model.h"
#include "universe_json/file_universe.h"

namespace qn_universe {

// Deeper nesting than this is refused before parsing (no universe needs it,
// and it bounds the parser's and the destructor's work).
inline constexpr int kMaxJsonDepth = 64;

// Each element of the parsed document is freed once it is read: the
// document shrinks as the model grows.
QNSuccess ReadUniverseModel(std::string_view json, const QNUniverseLoadOptions& options,
                            std::unique_ptr<UniverseModel>& out, std::string& error);

// The same, from a buffer it frees once the text is parsed, so that the text
// and the model are never held at once.
QNSuccess ReadUniverseModelConsuming(std::string& json, const QNUniverseLoadOptions& options,
                                     std::unique_ptr<UniverseModel>& out, std::string& error);

}  // namespace qn_universe
