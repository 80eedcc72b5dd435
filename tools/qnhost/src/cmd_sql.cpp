// qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace] [--trace-file PATH]:
// reads a query description (docs/query-format.md), generates its SQL and
// prints each statement ended by ";", so that the database's own shell can
// run the output. The generation trace goes to standard error (--trace) or
// to a file (--trace-file), never among the statements.
#include <cstdio>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "generation.h"
#include "groundlib/bytestream.h"

namespace {

// Loads a universe and a query, lets the generator build the select tree and prints the statements
// collected from it. A requested trace comes from the same generator and is written before the
// statements, so a trace that fails ends the command with no statement printed. The trace is first
// held in memory, which lets one dump serve both standard error and a file.
constexpr const char* kUsage =
    "usage: qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace] [--trace-file PATH]\n";

constexpr std::string_view kHelp =
    "usage: qnhost sql UNIVERSE.json QUERY.json [options]\n"
    "\n"
    "Prints the SQL generated for a query description over a universe, one\n"
    "statement after the other, each ended by \";\" (a query of several\n"
    "statements separates them with a line \"-- statement N\").\n"
    "UNIVERSE.json or QUERY.json may be \"-\": standard input.\n"
    "\n"
    "options:\n"
    "  --profile NAME     the universe's parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                     else the file's default_profile)\n"
    "  --trace            the generation trace on standard error\n"
    "  --trace-file PATH  the generation trace into PATH\n"
    "  -h, --help         this text\n"
    "\n"
    "example: qnhost sql samples/retail.json samples/queries/join-path.json | sqlite3 retail.sqlite\n";

// The trace as the generator writes it.
bool TraceText(_QNSqlGenerator& generator, std::vector<uint8_t>& bytes) {
  QNMemoryStream stream;
  if (!generator.DumpTrace(stream)) return false;
  // Assigned after the dump has succeeded, so a false result leaves the caller's bytes as they
  // were.
  bytes = stream.Bytes();
  return true;
}

// The two targets are independent and may both be asked for. Standard error is served first, and a
// short write there returns before the file is opened or truncated.
bool WriteTrace(_QNSqlGenerator& generator, const QNHostQueryArgs& a) {
  std::vector<uint8_t> bytes;
  if (!TraceText(generator, bytes)) {
    std::fprintf(stderr, "qnhost sql: the generation trace cannot be written\n");
    return false;
  }
  if (a.trace && std::fwrite(bytes.data(), 1, bytes.size(), stderr) != bytes.size()) return false;
  if (a.traceFile) {
    // Binary mode keeps the bytes as the generator wrote them; on Windows, text mode would turn
    // each LF into CRLF.
    FILE* file = std::fopen(a.traceFile, "wb");
    bool ok = file != nullptr;
    if (ok) ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered, so its result counts as well. It stands before "&&
    // ok" so that the file is closed even when the write has already failed.
    if (file) ok = std::fclose(file) == 0 && ok;
    if (!ok) {
      std::fprintf(stderr, "qnhost sql: the generation trace cannot be written to %s\n", a.traceFile);
      return false;
    }
  }
  return true;
}


int RunSql(std::span<char*> args) {
  QNHostQueryArgs a;
  std::string error;
  if (!QNHostParseQueryArgs(args, true, a, error)) {
    std::fprintf(stderr, "qnhost sql: %s\n%s", error.c_str(), kUsage);
    return kQNHostExitUsage;
  }
  QNHostGeneration generation;
  if (!QNHostLoadAndGenerate("sql", a.universe, a.query, a.profile, generation)) return kQNHostExitFailure;
  if ((a.trace || a.traceFile) && !WriteTrace(*generation.generator, a)) return kQNHostExitFailure;
  std::vector<QNString> statements;
  QNHostCollectStatements(*generation.generator->GetSelectTree(), statements);
  QNHostPrintStatements(stdout, statements);
  // A flush can succeed after an earlier write has failed, so the stream's error flag, which stays
  // set, is asked too.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "qnhost sql: the statements cannot be written to standard output\n");
    return kQNHostExitFailure;
  }
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar kRegistrar(
    {"sql", "print the SQL generated for a query over a universe", RunSql, kHelp});

}  // namespace
