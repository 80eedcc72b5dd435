// qnhost entry point: dispatches the first argument to a registered command.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"

#ifdef QN_HAVE_SETTINGS
#include "settingslib/settings.h"
#endif

namespace {

std::vector<QNHostCommand>& Table() {
  static std::vector<QNHostCommand> table;
  return table;
}

int PrintVersion(std::span<char*>) {
  std::printf("qnhost %s\n", QN_VERSION);
  return 0;
}

int PrintHelp(std::span<char*>) {
  std::printf("qnhost %s: the data-layer host\n\ncommands:\n", QN_VERSION);
  for (const auto& c : QNHostCommands())
    std::printf("  %-12.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                static_cast<int>(c.summary.size()), c.summary.data());
  return 0;
}

const QNHostCommandRegistrar versionCommand({"version", "print the version", &PrintVersion});
const QNHostCommandRegistrar helpCommand({"help", "list the commands", &PrintHelp});

}  // namespace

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
    PrintVersion({});
    return PrintHelp({});
  }
  for (const auto& c : QNHostCommands())
    if (c.name == argv[1]) return c.run(args.subspan(2));
  std::fprintf(stderr, "qnhost: unknown command '%s' (try 'qnhost help')\n", argv[1]);
  return 2;
}
