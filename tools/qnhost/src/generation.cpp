// What qnhost sql and qnhost run share: the universe and the query read from
// their files (or standard input), the SQL generated in batch mode, the
// statements of the select tree, and the two commands' arguments.
#include "generation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "universe_loading.h"
#include "queryjson/query_reader.h"
#include "utilkit/batchmode.h"

namespace {

// A query read from standard input is held whole in memory.
constexpr size_t kMaxQueryInputBytes = size_t{64} << 20;

}  // namespace

// Batch mode: no question is asked, so several fitting contexts answer -2002.
bool QNHostLoadAndGenerate(const char* command, const char* universePath, const char* queryPath,
                           const char* profile, QNHostGeneration& out) {
  if (!QNHostLoadUniverse(command, universePath, profile, out.universe)) return false;
  std::string readError;
  if (QNHostIsStandardInput(queryPath)) {
    std::string text;
    if (!QNHostReadStandardInput(kMaxQueryInputBytes, text, readError)) {
      std::fprintf(stderr, "qnhost %s: %s\n", command, readError.c_str());
      return false;
    }
    if (QNReadQueryJson(text, *out.universe, out.query, readError).IsFailure()) {
      std::fprintf(stderr, "qnhost %s: standard input: %s\n", command, readError.c_str());
      return false;
    }
  } else if (QNReadQueryJsonFile(queryPath, *out.universe, out.query, readError).IsFailure()) {
    std::fprintf(stderr, "qnhost %s: %s: %s\n", command, queryPath, readError.c_str());
    return false;
  }
  out.generator = std::make_unique<_QNSqlGenerator>(out.query.get());
  QNBatchModeScope batch(true);
  if (!out.generator->Generate(nullptr, nullptr)) {
    const QNString& why = out.generator->GetLastErrorText();
    std::fprintf(stderr, "qnhost %s: generation failed with error %d%s%s\n", command, out.generator->GetLastError(),
                 why.IsEmpty() ? "" : ": ", why.c_str());
    return false;
  }
  return true;
}

// The statements of a tree: one per leaf of its JOIN and SYNCHRO nodes
// (their results are combined by the data provider), else the root's. The
// leaves come left to right; the walk keeps its pending nodes on the heap,
// as a combination of many requests makes the tree as deep as it is long.
void QNHostCollectStatements(_QNGenSelect& node, std::vector<QNString>& out) {
  std::vector<_QNGenSelect*> pending{&node};
  while (!pending.empty()) {
    _QNGenSelect* next = pending.back();
    pending.pop_back();
    if (next->GetChildCount() == 0) {
      out.push_back(next->GetSQL());
      continue;
    }
    for (int i = next->GetChildCount(); i-- > 0;)
      if (_QNGenSelect* child = next->GetChild(i)) pending.push_back(child);
  }
}

void QNHostPrintStatements(std::FILE* to, const std::vector<QNString>& statements) {
  for (size_t i = 0; i < statements.size(); ++i) {
    if (statements.size() > 1) std::fprintf(to, "-- statement %zu\n", i + 1);
    const std::string_view sql = statements[i].view();
    const size_t end = sql.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos) continue;
    std::string text(sql.substr(0, end + 1));
    if (text.back() != ';') text += ';';
    text += '\n';
    std::fputs(text.c_str(), to);
  }
}

bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out, std::string& error) {
  static constexpr QNHostOptionSpec kWithTrace[] = {
      {"--profile", true}, {"--trace", false}, {"--trace-file", true}};
  static constexpr QNHostOptionSpec kWithoutTrace[] = {{"--profile", true}};
  QNHostParsedArgs parsed;
  if (!QNHostParseArgs(args, allowTrace ? std::span<const QNHostOptionSpec>(kWithTrace)
                                        : std::span<const QNHostOptionSpec>(kWithoutTrace),
                       parsed, error))
    return false;
  if (parsed.operands.size() != 2) {
    error = "expected a universe file and a query file, not " + std::to_string(parsed.operands.size()) +
            " operand(s)";
    return false;
  }
  // The parsed views point into args, whose strings outlive the command.
  out.universe = parsed.operands[0].data();
  out.query = parsed.operands[1].data();
  if (QNHostIsStandardInput(out.universe) && QNHostIsStandardInput(out.query)) {
    error = "the universe and the query cannot both come from standard input";
    return false;
  }
  for (const QNHostParsedOption& o : parsed.options) {
    if (o.name == "--profile") out.profile = o.value.data();
    if (o.name == "--trace") out.trace = true;
    if (o.name == "--trace-file") out.traceFile = o.value.data();
  }
  if (out.profile && *out.profile == '\0') {
    error = "--profile needs a profile name";
    return false;
  }
  if (out.traceFile && *out.traceFile == '\0') {
    error = "--trace-file needs a file name";
    return false;
  }
  return true;
}

bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out) {
  std::string error;
  if (QNHostParseQueryArgs(args, allowTrace, out, error)) return true;
  std::fprintf(stderr, "qnhost: %s\n", error.c_str());
  return false;
}
