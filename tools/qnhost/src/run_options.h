// The output and fetch options of qnhost run and qnhost query. They are
// taken out of the arguments (as --opt value or --opt=value) before the
// command's own parser reads the rest.
//
//   --format tsv|csv    the text form of the rows (tsv, the default)
//   --no-header         no line of column names
//   --max-rows N        run: at most N rows per statement
//   --max-seconds N     run: fetch for at most N seconds per statement
//   --answer Q=V[,V]    run: the answer to the prompt Q (repeatable)
//   --answers FILE      run: answers from a JSON file ("-": standard input)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "output_format.h"

struct QNHostOutputOptions {
  QNHostFormat format = QNHostFormat::kTsv;
  bool header = true;
};

struct QNHostRunOptions {
  QNHostOutputOptions output;
  uint32_t maxRows = 0;     // 0: none given
  uint32_t maxSeconds = 0;  // 0: none given
  std::vector<std::string> answers;      // in the order given
  std::vector<std::string> answerFiles;  // in the order given
};

// The largest --max-rows and --max-seconds taken.
inline constexpr uint32_t kQNHostMaxLimit = 2000000000;

// Removes the options they know from `args` and fills the options; false,
// with the reason, for a value missing or out of range. The remaining
// arguments keep their order.
[[nodiscard]] bool QNHostTakeOutputOptions(std::vector<char*>& args, QNHostOutputOptions& out, std::string& error);
[[nodiscard]] bool QNHostTakeRunOptions(std::vector<char*>& args, QNHostRunOptions& out, std::string& error);
