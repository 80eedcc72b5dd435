// What qnhost sql and qnhost run share: the universe and the query read from
// their files, the SQL generated in batch mode, the statements of the
// select tree, and the two commands' arguments.
#include "generation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "queryjson/query_reader.h"
#include "utilkit/batchmode.h"

// Batch mode: no question is asked, so several fitting contexts answer -2002.
bool QNHostLoadAndGenerate(const char* command, const char* universePath, const char* queryPath,
                           const char* profile, QNHostGeneration& out) {
  QNUniverseLoadOptions options;
  if (profile != nullptr) options.profile = profile;
  QNString error;
  if (QNFileUniverse::FromFile(universePath, options, out.universe, error).IsFailure()) {
    std::fprintf(stderr, "qnhost %s: %s\n", command, error.c_str());
    return false;
  }
  std::string readError;
  if (QNReadQueryJsonFile(queryPath, *out.universe, out.query, readError).IsFailure()) {
    std::fprintf(stderr, "qnhost %s: %s: %s\n", command, queryPath, readError.c_str());
    return false;
  }
  out.generator = std::make_unique<_QNSqlGenerator>(out.query.get());
  QNBatchModeScope batch(true);
  if (!out.generator->Generate(nullptr, nullptr)) {
    std::fprintf(stderr, "qnhost %s: generation failed with error %d\n", command, out.generator->GetLastError());
    return false;
  }
  return true;
}

// The statements of a tree: one per leaf of its JOIN and SYNCHRO nodes
// (their results are combined by the data provider), else the root's.
void QNHostCollectStatements(_QNGenSelect& node, std::vector<QNString>& out) {
  if (node.GetChildCount() == 0) {
    out.push_back(node.GetSQL());
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) QNHostCollectStatements(*node.GetChild(i), out);
}

bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out) {
  const char* paths[2] = {nullptr, nullptr};
  size_t n = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (allowTrace && std::strcmp(args[i], "--trace") == 0) {
      out.trace = true;
    } else if (std::strcmp(args[i], "--profile") == 0 && i + 1 < args.size()) {
      out.profile = args[++i];
    } else if (n < 2) {
      paths[n++] = args[i];
    } else {
      return false;
    }
  }
  out.universe = paths[0];
  out.query = paths[1];
  return n == 2;
}
