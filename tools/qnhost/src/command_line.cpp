// Command-line arguments of qnhost's commands (command_line.h).
#include "command_line.h"

#include <cstdio>
#include <utility>

namespace {

// Sorts arguments into options and operands in one pass from left to right, checking each option
// against the command's specs. The parsed result holds views into the argument strings and the
// specs, so both must outlive it. The help check and the operand filter stop looking for options
// at the same "--" as the parser.
constexpr std::string_view kEndOfOptions = "--";

// The length test makes a lone "-" an operand; "-5" counts as an option.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

const QNHostOptionSpec* Find(std::span<const QNHostOptionSpec> specs, std::string_view name) {
  for (const QNHostOptionSpec& s : specs)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace

std::string_view QNHostParsedArgs::Last(std::string_view name) const {
  std::string_view value;
  for (const QNHostParsedOption& o : options)
    if (o.name == name) value = o.value;
  return value;
}

bool QNHostParsedArgs::Has(std::string_view name) const {
  for (const QNHostParsedOption& o : options)
    if (o.name == name) return true;
  return false;
}

// Judges the last value given: "--profile= --profile=x" is not empty. A flag that was given counts
// as empty, since it is stored without a value.
bool QNHostParsedArgs::AnyGivenEmpty(std::initializer_list<std::string_view> names) const {
  for (std::string_view name : names)
    if (Has(name) && Last(name).empty()) return true;
  return false;
}

bool QNHostParseArgs(std::span<char* const> args, std::span<const QNHostOptionSpec> specs, QNHostParsedArgs& out,
                     std::string& error) {
  out = {};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || !IsOption(arg)) {
      out.operands.push_back(arg);
      continue;
    }
    if (arg == kEndOfOptions) {
      optionsEnded = true;
      continue;
    }
    // Splits at the first equals sign: "--profile=a=b" gives the name "--profile" and the value
    // "a=b". Without one, find answers npos and substr keeps the whole argument.
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const QNHostOptionSpec* spec = Find(specs, name);
    if (!spec) {
      error = "unknown option '" + std::string(name) + "'";
      return false;
    }
    if (equals != std::string_view::npos) {
      if (!spec->takesValue) {
        error = "the option " + std::string(name) + " takes no value";
        return false;
      }
      out.options.push_back({spec->name, arg.substr(equals + 1)});
    } else if (spec->takesValue) {
      if (i + 1 >= args.size()) {
        error = "the option " + std::string(name) + " needs a value";
        return false;
      }
      // Takes the next argument as the value whatever it looks like, even "--", and steps past it.
      out.options.push_back({spec->name, args[++i]});
    } else {
      out.options.push_back({spec->name, {}});
    }
  }
  return true;
}

bool QNHostKeepOperands(std::vector<char*>& args, std::string& error) {
  std::vector<char*> operands;
  bool optionsEnded = false;
  for (char* arg : args) {
    const std::string_view a = arg;
    if (!optionsEnded && a == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(a)) {
      error = "unknown option '" + std::string(a.substr(0, a.find('='))) + "'";
      return false;
    } else {
      operands.push_back(arg);
    }
  }
  // Replaced only on success; a refused option leaves args as it was.
  args = std::move(operands);
  return true;
}

bool QNHostWantsHelp(std::span<char* const> args) {
  for (const char* arg : args) {
    const std::string_view a = arg;
    if (a == kEndOfOptions) return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

bool QNHostReadStandardInput(size_t maxBytes, std::string& text, std::string& error) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    // text never exceeds maxBytes, so the subtraction cannot wrap. With a limit of 100000, a first
    // full read of 65536 leaves room for 34464, and a second read of 40000 is refused before it is
    // appended.
    if (n > maxBytes - text.size()) {
      error = "standard input is larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    text.append(buffer, n);
    // A short read means end of input or an error; ferror below tells them apart.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) {
    error = "standard input cannot be read";
    return false;
  }
  return true;
}
