// What qnhost sql and qnhost run share (generation.cpp): reading a query
// description over a universe file, generating its SQL, and their common
// arguments.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/file_universe.h"

struct QNHostGeneration {
  std::unique_ptr<QNFileUniverse> universe;
  std::unique_ptr<_QNQuery> query;
  std::unique_ptr<_QNSqlGenerator> generator;
};

// Loads the universe (under the profile, when given), reads the query and
// generates its SQL; prints what went wrong, prefixed "qnhost <command>:".
bool QNHostLoadAndGenerate(const char* command, const char* universePath, const char* queryPath,
                           const char* profile, QNHostGeneration& out);
// The SQL of every leaf of a select tree, in tree order.
void QNHostCollectStatements(_QNGenSelect& node, std::vector<QNString>& out);

// UNIVERSE.json QUERY.json [--profile NAME] [--trace]; --trace only where
// allowTrace. Answers false on any other shape.
struct QNHostQueryArgs {
  const char* universe = nullptr;
  const char* query = nullptr;
  const char* profile = nullptr;
  bool trace = false;
};
bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out);
