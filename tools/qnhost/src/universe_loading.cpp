// Loading the universe a command names (universe_loading.h).
#include "universe_loading.h"

#include <cstdio>
#include <string>

#include "command_line.h"

namespace {

// A universe read from standard input is held whole in memory; files keep
// the loader's own bound.
constexpr size_t kMaxUniverseInputBytes = size_t{64} << 20;

}  // namespace

bool QNHostLoadUniverse(const char* command, const char* universePath, const char* profile,
                        std::unique_ptr<QNFileUniverse>& out) {
  QNUniverseLoadOptions options;
  options.profile = QNUniverseProfileOrEnvironment(profile ? QNString(profile) : QNString());
  QNString error;
  if (QNHostIsStandardInput(universePath)) {
    std::string text, readError;
    if (!QNHostReadStandardInput(kMaxUniverseInputBytes, text, readError)) {
      std::fprintf(stderr, "qnhost %s: %s\n", command, readError.c_str());
      return false;
    }
    // Relative database paths of a universe from standard input are read
    // against the current folder.
    if (QNFileUniverse::FromText(text, options, out, error).IsFailure()) {
      std::fprintf(stderr, "qnhost %s: standard input: %s\n", command, error.c_str());
      return false;
    }
    return true;
  }
  if (QNFileUniverse::FromFile(universePath, options, out, error).IsFailure()) {
    std::fprintf(stderr, "qnhost %s: %s\n", command, error.c_str());
    return false;
  }
  return true;
}
