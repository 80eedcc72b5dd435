// qnhost universe FILE [--profile NAME]: loads a universe file and describes
// it (classes, objects, joins, contexts and the problems found). Exit code 0
// when it loads, 1 when it does not (the message names the problem), 2 for a
// wrong command line.
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands.h"
#include "universe_json/describe.h"
#include "universe_json/file_universe.h"

namespace {

int RunUniverse(std::span<char*> args) {
  const char* file = nullptr;
  QNUniverseLoadOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--profile") == 0 && i + 1 < args.size()) {
      options.profile = args[++i];
    } else if (!file && args[i][0] != '-') {
      file = args[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: qnhost universe FILE [--profile NAME]\n");
    return 2;
  }
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  if (QNFileUniverse::FromFile(file, options, universe, error).IsFailure()) {
    std::fprintf(stderr, "qnhost universe: %s\n", error.c_str());
    return 1;
  }
  QNString text = QNDescribeUniverse(*universe);
  std::fwrite(text.c_str(), 1, text.Length(), stdout);
  return 0;
}

const QNHostCommandRegistrar universeCommand({"universe", "load a universe file and describe it", &RunUniverse});

}  // namespace
