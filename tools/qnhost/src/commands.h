// The table of qnhost's commands. Each job lives in its own cmd_<name>.cpp and
// registers itself with a static QNHostCommandRegistrar, so that adding a job
// touches no shared file.
#pragma once

#include <span>
#include <string_view>
#include <vector>

struct QNHostCommand {
  std::string_view name;
  std::string_view summary;
  int (*run)(std::span<char*> args);  // args after the command name; answers the exit code
  // What "qnhost help NAME" and "qnhost NAME --help" print: usage, options,
  // an example. The host adds the exit codes.
  std::string_view help = {};
};

// Every command the host knows, sorted by name.
const std::vector<QNHostCommand>& QNHostCommands();

struct QNHostCommandRegistrar {
  explicit QNHostCommandRegistrar(QNHostCommand command);
};
