// qnhost universe FILE [--profile NAME]: loads a universe file and describes
// it (classes, objects, joins, contexts and the problems found). Exit code 0
// when it loads without problems, 1 when it does not load or has problems
// (so that a script can gate on it), 2 for a wrong command line.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "universe_loading.h"
#include "universe_json/describe.h"
#include "universe_json/file_universe.h"

namespace {

// Loads one universe, prints its description and then looks for problems, whose presence decides
// the exit code. The description is written and flushed before the search, so a universe with
// problems is still described in full. Messages about the outcome go to standard error, apart from
// the description.
constexpr const char* kUsage = "usage: qnhost universe FILE [--profile NAME]\n";

constexpr std::string_view kHelp =
    "usage: qnhost universe FILE [--profile NAME]\n"
    "\n"
    "Loads a universe file (docs/universe-format.md) and describes it: its\n"
    "classes, objects, joins and contexts, then the problems found (tables no\n"
    "join reaches, loops no context resolves, ...). It fails (exit code 1) when\n"
    "the file does not load or when it prints a problem. FILE may be \"-\":\n"
    "standard input.\n"
    "\n"
    "options:\n"
    "  --profile NAME  the parameter profile (default: QN_UNIVERSE_PROFILE, else the\n"
    "                  file's default_profile)\n"
    "  -h, --help      this text\n"
    "\n"
    "example: qnhost universe samples/retail.json --profile postgresql\n";

int RunUniverse(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--profile", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) {
    std::fprintf(stderr, "qnhost universe: %s\n%s", error.c_str(), kUsage);
    return kQNHostExitUsage;
  }
  // An empty --profile value is refused here, so further down an empty profile string means that
  // the option was not given.
  if (parsed.operands.size() != 1 || (parsed.Has("--profile") && parsed.Last("--profile").empty())) {
    std::fprintf(stderr, "%s", kUsage);
    return kQNHostExitUsage;
  }
  const std::string file(parsed.operands[0]);
  const std::string profile(parsed.Last("--profile"));
  std::unique_ptr<QNFileUniverse> universe;
  // An absent profile is passed as a null pointer, not as an empty name. The pointers come from
  // file and profile, which both outlive the call.
  if (!QNHostLoadUniverse("universe", file.c_str(), profile.empty() ? nullptr : profile.c_str(), universe))
    return kQNHostExitFailure;
  const QNString text = QNDescribeUniverse(*universe);
  // Written by length and not as a printf format, so a percent sign in a name or an expression
  // stays plain text.
  std::fwrite(text.c_str(), 1, text.Length(), stdout);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "qnhost universe: the description cannot be written to standard output\n");
    return kQNHostExitFailure;
  }
  const QNStringList problems = QNFindUniverseProblems(*universe);
  // Just the number goes to standard error: three problems give "3 problem(s) found" and the
  // failure code, although the load itself succeeded.
  if (!problems.IsEmpty()) {
    std::fprintf(stderr, "qnhost universe: %s: %d problem(s) found\n", file.c_str(),
                 static_cast<int>(problems.Count()));
    return kQNHostExitFailure;
  }
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar universeCommand(
    {"universe", "load a universe file and describe it", &RunUniverse, kHelp});

}  // namespace
