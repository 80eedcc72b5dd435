// qnhost entry point: dispatches the first argument to a registered command,
// and answers --help, -h, help COMMAND and --version for every command.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "command_line.h"
#include "commands.h"

#ifdef QN_HAVE_SETTINGS
#include "settingslib/settings.h"
#endif

namespace {

constexpr std::string_view kExitCodes =
    "exit codes: 0 success, 1 failure (the message on standard error says why), 2 wrong command line\n";

// A function-local static is built on first use, so registrars in other source files can add
// commands during static initialization, whatever order those files are initialized in.
std::vector<QNHostCommand>& Table() {
  static std::vector<QNHostCommand> table;
  return table;
}

// The result points into the table, so a later registration, which may move the elements, would
// invalidate it. Null means no such name; the match is exact, including case.
const QNHostCommand* FindCommand(std::string_view name) {
  for (const auto& c : QNHostCommands())
    if (c.name == name) return &c;
  return nullptr;
}

void PrintText(FILE* to, std::string_view text) { std::fwrite(text.data(), 1, text.size(), to); }

int PrintVersion(std::span<char*>) {
  std::printf("qnhost %s\n", QN_VERSION);
  return kQNHostExitSuccess;
}

void PrintOverview(FILE* to) {
  std::fprintf(to,
               "qnhost %s: the data-layer host\n\n"
               "usage: qnhost COMMAND [ARGS...]\n"
               "       qnhost help COMMAND | qnhost COMMAND --help\n"
               "       qnhost --version\n\ncommands:\n",
               QN_VERSION);
  // The views need not end in a zero byte, so the precision passes their length. Names are padded
  // to 12 columns: "sql" gets 9 spaces, while a longer name pushes its summary right.
  for (const auto& c : QNHostCommands())
    std::fprintf(to, "  %-12.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(c.summary.size()), c.summary.data());
  std::fprintf(to, "\nexample: qnhost sql samples/retail.json samples/queries/join-path.json\n\n");
  PrintText(to, kExitCodes);
}

void PrintCommandHelp(const QNHostCommand& c) {
  std::printf("qnhost %.*s: %.*s\n\n", static_cast<int>(c.name.size()), c.name.data(),
              static_cast<int>(c.summary.size()), c.summary.data());
  if (!c.help.empty()) PrintText(stdout, c.help);
  // Help text may come with or without its final newline; either way one blank line precedes the
  // exit codes.
  if (!c.help.empty() && c.help.back() != '\n') std::printf("\n");
  std::printf("\n");
  PrintText(stdout, kExitCodes);
}

// Serves both the help command and a leading --help or -h, so "qnhost --help sql" describes sql
// just as "qnhost help sql" does.
int Help(std::span<char*> args) {
  if (args.empty()) {
    PrintOverview(stdout);
    return kQNHostExitSuccess;
  }
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: qnhost help [COMMAND]\n");
    return kQNHostExitUsage;
  }
  const QNHostCommand* c = FindCommand(args[0]);
  if (!c) {
    std::fprintf(stderr, "qnhost help: unknown command '%s' (try 'qnhost help')\n", args[0]);
    return kQNHostExitUsage;
  }
  PrintCommandHelp(*c);
  return kQNHostExitSuccess;
}

int Version(std::span<char*> args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: qnhost version\n");
    return kQNHostExitUsage;
  }
  return PrintVersion(args);
}

// Constructing these objects is what registers the commands, before main looks up a name.
const QNHostCommandRegistrar versionCommand(
    {"version", "print the version", &Version, "usage: qnhost version (or qnhost --version)\n"});
const QNHostCommandRegistrar helpCommand(
    {"help", "list the commands, or describe one", &Help,
     "usage: qnhost help [COMMAND]\n\nexample: qnhost help run\n"});

}  // namespace

// Inserting at the upper bound keeps the table sorted by name, which gives the overview its order.
// Of two equal names the later one lands behind, so FindCommand returns the one registered first.
QNHostCommandRegistrar::QNHostCommandRegistrar(QNHostCommand command) {
  auto& t = Table();
  t.insert(std::upper_bound(t.begin(), t.end(), command,
                            [](const auto& a, const auto& b) { return a.name < b.name; }),
           command);
}

const std::vector<QNHostCommand>& QNHostCommands() { return Table(); }

int main(int argc, char** argv) {
#ifdef QN_HAVE_SETTINGS
  // Explicit, so that the linker keeps settingslib and its settings apply.
  QNApplyPlatformSettings();
#endif
  std::span<char*> args(argv, static_cast<size_t>(argc));
  if (argc < 2) {
    // Running without a command is a usage error, so the overview goes to standard error; when
    // asked for, Help prints it to standard output.
    PrintOverview(stderr);
    return kQNHostExitUsage;
  }
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") return Help(args.subspan(2));
  if (first == "--version") return Version(args.subspan(2));
  // The size test keeps first[0] from being read on an empty argument and lets a lone "-" fall
  // through to the command lookup.
  if (first.size() > 1 && first[0] == '-') {
    std::fprintf(stderr, "qnhost: unknown option '%s' (try 'qnhost --help')\n", argv[1]);
    return kQNHostExitUsage;
  }
  const QNHostCommand* c = FindCommand(first);
  if (!c) {
    std::fprintf(stderr, "qnhost: unknown command '%s' (try 'qnhost help')\n", argv[1]);
    return kQNHostExitUsage;
  }
  if (QNHostWantsHelp(args.subspan(2))) {
    PrintCommandHelp(*c);
    return kQNHostExitSuccess;
  }
  return c->run(args.subspan(2));
}
