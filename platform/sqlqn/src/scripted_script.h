// The parsed form of a scripted-layer script (the format of sqlqn/scripted.h),
// shared by its parser (scripted_parser.cpp) and the layer that replays it
// (layer_scripted.cpp). The parser only builds these values; all replay state
// (positions, counters, a lost connection) belongs to the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rowset.h"

// The answer scripted for one operation.
struct QNSqnScriptAnswer {
  enum class Kind { Ok, Info, Error, Lost } kind = Kind::Ok;
  int32_t native = 0;
  std::string text;
  // How many calls answer "still running" before this answer is given.
  int running = 0;
};

// A fault placed between rows of a result set.
struct QNSqnScriptFault {
  size_t beforeRow = 0;
  QNSqnScriptAnswer answer;
};

struct QNSqnScriptResultSet {
  QNSqnRowSet rows;
  std::vector<QNSqnScriptFault> faults;  // in row order
};

// The answers to one statement.
struct QNSqnScriptBlock {
  std::string pattern;  // upper case; empty matches any statement
  QNSqnScriptAnswer prepare, execute, nextResult;
  std::vector<QNSqnScriptResultSet> results;
};

struct QNSqnScript {
  QNSqnScriptAnswer connect;
  std::map<int, std::string> options;
  std::vector<QNSqnScriptBlock> blocks;
};

// Parses a whole script. On failure answers false with `error` naming the
// line number, the reason and the line itself; `out` is then unspecified.
bool QNSqnParseScript(std::string_view text, QNSqnScript& out, std::string& error);

// ASCII upper case, the case rule of statement patterns.
std::string QNSqnScriptUpper(std::string s);
