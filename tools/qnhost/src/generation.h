// What qnhost sql and qnhost run share (generation.cpp): reading a query
// description over a universe file, generating its SQL, and their common
// arguments.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/file_universe.h"

struct QNHostGeneration {
  std::unique_ptr<QNFileUniverse> universe;
  std::unique_ptr<_QNQuery> query;
  std::unique_ptr<_QNSqlGenerator> generator;
};

// Loads the universe (under the profile: the given one, else that of
// QN_UNIVERSE_PROFILE, else the file's default), reads the query and
// generates its SQL; prints what went wrong, prefixed "qnhost <command>:".
// Either path may be "-": standard input.
bool QNHostLoadAndGenerate(const char* command, const char* universePath, const char* queryPath,
                           const char* profile, QNHostGeneration& out);
// The SQL of every leaf of a select tree, in tree order.
void QNHostCollectStatements(_QNGenSelect& node, std::vector<QNString>& out);
// Prints statements so that a database's shell runs the output: each
// without its trailing blanks, ended by ";" and a line end; several are
// numbered in "-- statement N" lines. The stream's errors are the caller's
// to check.
void QNHostPrintStatements(std::FILE* to, const std::vector<QNString>& statements);

// UNIVERSE.json QUERY.json [--profile NAME] [--trace] [--trace-file PATH];
// the trace options only where allowTrace. Options may come before, between
// or after the two files, as "--opt value" or "--opt=value".
struct QNHostQueryArgs {
  const char* universe = nullptr;
  const char* query = nullptr;
  const char* profile = nullptr;
  bool trace = false;             // --trace: the generation trace on standard error
  const char* traceFile = nullptr;  // --trace-file PATH: the trace into a file
};
// False, with the reason in `error` (naming an unknown option), on any
// other shape.
bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out, std::string& error);
// The same, printing the reason on standard error.
bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out);
