// Taking the output and fetch options out of the arguments (run_options.h).
#include "run_options.h"

#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// One option: its name and what to do with its value (null for a flag).
struct Option {
  // The name is a view and includes the leading dashes; the text behind it must outlive the
  // option, as the string literals used below do.
  std::string_view name;
  bool takesValue;
  std::function<bool(std::string_view value, std::string& error)> apply;
};

// Zero is refused because a stored 0 means that no limit was given. The end check refuses "10x",
// where parsing stops at the x. "5000000000" overflows 32 bits and fails in the parser, while
// "3000000000" fits and is stopped by the maximum.
bool ParseLimit(std::string_view name, std::string_view text, uint32_t& out, std::string& error) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0 ||
      value > kQNHostMaxLimit) {
    error = std::string(name) + " takes a whole number from 1 to " + std::to_string(kQNHostMaxLimit) + ", not \"" +
            std::string(text) + "\"";
    return false;
  }
  out = value;
  return true;
}

// `args` is replaced only on success, but options applied before an error keep their effect on the
// target. Only pointers are moved around, so the strings stay with the caller.
bool Take(std::vector<char*>& args, const std::vector<Option>& options, std::string& error) {
  std::vector<char*> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const Option* match = nullptr;
    std::string_view value;
    bool inlineValue = false;
    for (const Option& o : options) {
      if (arg == o.name) {
        // The character after the name must be "=", so "--answers=FILE" does not match "--answer",
        // which it also begins with.
        match = &o;
      } else if (arg.size() > o.name.size() && arg.substr(0, o.name.size()) == o.name &&
                 arg[o.name.size()] == '=') {
        match = &o;
        // Only the option's own "=" is cut off: "--answer=Year=2024" gives the value "Year=2024".
        value = arg.substr(o.name.size() + 1);
        inlineValue = true;
      }
      if (match) break;
    }
    if (!match) {
      rest.push_back(args[i]);
      continue;
    }
    if (match->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        error = std::string(match->name) + " needs a value";
        return false;
      }
      // The increment also keeps the value out of `rest`. The next argument is taken whatever it
      // looks like, even with leading dashes.
      value = args[++i];
    } else if (!match->takesValue && inlineValue) {
      error = std::string(match->name) + " takes no value";
      return false;
    }
    // Options apply in the order given, so a repeated --format keeps the last value while each
    // --answer adds one.
    if (!match->apply(value, error)) return false;
  }
  args = std::move(rest);
  return true;
}

// The lambdas hold references to `out`, so the list must not outlive it.
std::vector<Option> OutputOptions(QNHostOutputOptions& out) {
  return {
      {"--format", true,
       [&out](std::string_view v, std::string& error) {
         if (QNHostParseFormat(v, out.format)) return true;
         error = "--format takes tsv or csv, not \"" + std::string(v) + "\"";
         return false;
       }},
      {"--no-header", false,
       [&out](std::string_view, std::string&) {
         out.header = false;
         return true;
       }},
  };
}

}  // namespace

// Only the two output options are known here; a --max-rows stays in `args` for the command's own
// parser.
bool QNHostTakeOutputOptions(std::vector<char*>& args, QNHostOutputOptions& out, std::string& error) {
  return Take(args, OutputOptions(out), error);
}

bool QNHostTakeRunOptions(std::vector<char*>& args, QNHostRunOptions& out, std::string& error) {
  std::vector<Option> options = OutputOptions(out.output);
  options.push_back({"--max-rows", true, [&out](std::string_view v, std::string& error) {
                       return ParseLimit("--max-rows", v, out.maxRows, error);
                     }});
  options.push_back({"--max-seconds", true, [&out](std::string_view v, std::string& error) {
                       return ParseLimit("--max-seconds", v, out.maxSeconds, error);
                     }});
  // The text is stored unparsed, so an answer without "=" is not refused at this point.
  options.push_back({"--answer", true, [&out](std::string_view v, std::string&) {
                       out.answers.emplace_back(v);
                       return true;
                     }});
  options.push_back({"--answers", true, [&out](std::string_view v, std::string&) {
                       out.answerFiles.emplace_back(v);
                       return true;
                     }});
  return Take(args, options, error);
}
