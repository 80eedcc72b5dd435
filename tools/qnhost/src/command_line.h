// Reading a command's arguments the way command-line tools do: options as
// "--name value" or "--name=value", flags as "--name", "--" ending the
// options, "-" an operand (standard input where a file is read), and an
// option the command does not know refused by name.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct QNHostOptionSpec {
  std::string_view name;  // "--profile"
  bool takesValue = false;
};

struct QNHostParsedOption {
  std::string_view name;   // the option's declared name
  std::string_view value;  // empty for a flag
};

struct QNHostParsedArgs {
  std::vector<QNHostParsedOption> options;  // in the order given
  std::vector<std::string_view> operands;   // in the order given

  // The last value given for the option; empty when it was not given.
  [[nodiscard]] std::string_view Last(std::string_view name) const;
  [[nodiscard]] bool Has(std::string_view name) const;
  // True when one of the options was given with an empty value.
  [[nodiscard]] bool AnyGivenEmpty(std::initializer_list<std::string_view> names) const;
};

// The exit codes every command answers.
inline constexpr int kQNHostExitSuccess = 0;
inline constexpr int kQNHostExitFailure = 1;
inline constexpr int kQNHostExitUsage = 2;

// Splits args into options of `specs` and operands; false, with the reason
// naming the option, for an unknown option, a value missing or a value
// given to a flag.
[[nodiscard]] bool QNHostParseArgs(std::span<char* const> args, std::span<const QNHostOptionSpec> specs,
                                   QNHostParsedArgs& out, std::string& error);

// For a command whose options were taken out before (run_options.h): keeps
// the operands of args, drops a "--" and refuses, by name, an option left.
[[nodiscard]] bool QNHostKeepOperands(std::vector<char*>& args, std::string& error);

// True when the arguments ask for help ("--help" or "-h" before any "--").
[[nodiscard]] bool QNHostWantsHelp(std::span<char* const> args);

// "-" names standard input.
[[nodiscard]] inline bool QNHostIsStandardInput(std::string_view path) { return path == "-"; }

// Reads all of standard input, at most maxBytes; false with the reason when
// it cannot be read or is larger.
[[nodiscard]] bool QNHostReadStandardInput(size_t maxBytes, std::string& text, std::string& error);
