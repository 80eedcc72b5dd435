// qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace]: reads a
// query description (docs/query-format.md), generates its SQL and prints the
// SQL of each statement (with --trace, the generation trace).
#include <cstdio>

#include "commands.h"
#include "generation.h"
#include "groundlib/bytestream.h"

namespace {

int RunSql(std::span<char*> args) {
  QNHostQueryArgs a;
  if (!QNHostParseQueryArgs(args, true, a)) {
    std::fprintf(stderr, "usage: qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace]\n");
    return 2;
  }
  QNHostGeneration generation;
  if (!QNHostLoadAndGenerate("sql", a.universe, a.query, a.profile, generation)) return 1;
  if (a.trace) {
    QNMemoryStream stream;
    if (!generation.generator->DumpTrace(stream)) {
      std::fprintf(stderr, "qnhost sql: the generation trace cannot be written\n");
      return 1;
    }
    const std::vector<uint8_t> bytes = stream.Bytes();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
  }
  std::vector<QNString> statements;
  QNHostCollectStatements(*generation.generator->GetSelectTree(), statements);
  for (size_t i = 0; i < statements.size(); ++i) {
    if (statements.size() > 1) std::printf("-- statement %zu\n", i + 1);
    std::fputs(statements[i].c_str(), stdout);
  }
  return 0;
}

const QNHostCommandRegistrar kRegistrar({"sql", "print the SQL generated for a query over a universe", RunSql});

}  // namespace
