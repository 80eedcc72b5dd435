// Starting a program as a user does, for the tests that run qnhost itself:
// standard input from a file, standard output and error into files (so
// that neither is a terminal), and what it printed and its exit code read
// back once it ended.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qnhost_tests {

struct HostRun {
  std::string out;
  std::string err;
  int code = -1;  // -1 when the program did not start or did not exit normally
};

// Changes to the environment: a value of nullopt removes the variable.
using Environment = std::map<std::string, std::optional<std::string>>;

// How a program is started: its standard input, folder and environment.
struct Launch {
  std::string input = {};
  std::filesystem::path folder = {};  // empty: the test's own folder
  Environment environment = {};
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Starts argv[0] (a path, not looked up) with the arguments and waits for it.
HostRun Start(const std::vector<std::string>& argv, const Launch& launch = {});

}  // namespace qnhost_tests
