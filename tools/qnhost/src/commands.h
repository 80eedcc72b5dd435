// The table of qnhost's commands: each job registers its name, a one-line
// description and its entry point here.
#pragma once

#include <span>
#include <string_view>
#include <vector>

struct QNHostCommand {
  std::string_view name;
  std::string_view summary;
  int (*run)(std::span<char*> args);  // args after the command name; answers the exit code
};

// Every command the host knows, in the order `help` lists them.
const std::vector<QNHostCommand>& QNHostCommands();
