// qnhost run UNIVERSE.json QUERY.json [--profile NAME]: generates the SQL of
// a query (as qnhost sql does), runs each statement through the middleware
// on the universe's connection and prints the rows as tab-separated text
// with a header line. For the sample universe on SQLite, the sample
// database is built first when its file is missing.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "generation.h"
#include "query/query.h"
#include "samples/retail_sqlite.h"
#include "sqlqn/sqlqn.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/file_universe.h"

namespace {

template <typename Op>
QNSuccess Poll(Op op) {
  QNSuccess s = op();
  while (s.IsFailure() && s.Code() == kQNSqnRunning) s = op();
  return s;
}

void PrintErrors(QNSqnConnection* connection, QNSqnCursor* cursor) {
  QNString message, state;
  int32_t native = 0;
  while (cursor != nullptr && cursor->GetError(message, state, native).IsSuccess())
    std::fprintf(stderr, "qnhost run: [%s] %s\n", state.c_str(), message.c_str());
  while (connection != nullptr && connection->GetError(message, state, native).IsSuccess())
    std::fprintf(stderr, "qnhost run: [%s] %s\n", state.c_str(), message.c_str());
}

void PrintValue(const std::string& v) {
  for (char c : v) std::fputc(c == '\t' || c == '\n' || c == '\r' ? ' ' : c, stdout);
}

bool RunStatement(QNSqnCursor* cursor, const QNString& sql) {
  (void)cursor->Reset(0);
  if (!Poll([&] { return cursor->Prepare(sql.view()); }) || !Poll([&] { return cursor->Execute(); })) return false;
  int16_t columns = 0;
  (void)cursor->GetColumnCount(columns);
  for (int c = 1; c <= columns; ++c) {
    QNString name;
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    (void)cursor->DescribeColumn(c, name, type, size, scale, nullable);
    if (c > 1) std::fputc('\t', stdout);
    PrintValue(name.str());
  }
  std::fputc('\n', stdout);
  for (;;) {
    int32_t rows = 0;
    if (!Poll([&] { return cursor->Fetch(rows); }) || rows == 0) break;
    for (int c = 1; c <= columns; ++c) {
      std::string value;
      char buffer[512];
      int32_t length = 0;
      for (;;) {
        QNSuccess d = cursor->GetData(c, kQNBindText, buffer, sizeof buffer, length);
        if (d.IsFailure()) break;
        if (length == kQNSqnNull) break;
        value += buffer;
        if (d.Code() != kQNSqnInfo) break;
      }
      if (c > 1) std::fputc('\t', stdout);
      PrintValue(value);
    }
    std::fputc('\n', stdout);
  }
  return true;
}

int Run(std::span<char*> args) {
  QNHostQueryArgs a;
  if (!QNHostParseQueryArgs(args, false, a)) {
    std::fprintf(stderr, "usage: qnhost run UNIVERSE.json QUERY.json [--profile NAME]\n");
    return 2;
  }
  QNHostGeneration generation;
  if (!QNHostLoadAndGenerate("run", a.universe, a.query, a.profile, generation)) return 1;
  const QNParameters* parameters = generation.universe->GetParameters();
  const QNString layer = parameters->GetNetworkLayer();
  const QNString connect = parameters->GetConnectString();
  if (layer.EqualsNoCase("SQLite") && generation.universe->GetOptions()->GetUniverseName() == "retail" &&
      !std::filesystem::exists(connect.str())) {
    std::string error;
    std::fprintf(stderr, "qnhost run: building the sample database %s\n", connect.c_str());
    if (BuildRetailSqlite(connect.view(), RetailOptions{}, error).IsFailure()) {
      std::fprintf(stderr, "qnhost run: %s\n", error.c_str());
      return 1;
    }
  }
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnCursor* cursor = nullptr;
  if (!service.OpenNetwork(layer.view(), network) || !service.OpenConnection(connection, connect.view(), network)) {
    std::fprintf(stderr, "qnhost run: cannot open the network layer \"%s\"\n", layer.c_str());
    return 1;
  }
  if (!parameters->GetExtraText().IsEmpty()) (void)connection->SetExtraOptions(parameters->GetExtraText().view());
  const QNString user = parameters->GetUserName();
  const QNString password = parameters->GetPassword();
  if (!user.IsEmpty()) connection->SetLogin(password.IsEmpty() ? user.view() : (user + "/" + password).view());
  if (!connection->Connect() || !service.OpenCursor(cursor, connection) || !cursor->SetOption(5, "1")) {
    PrintErrors(connection, cursor);
    return 1;
  }
  std::vector<QNString> statements;
  QNHostCollectStatements(*generation.generator->GetSelectTree(), statements);
  int status = 0;
  for (size_t i = 0; i < statements.size() && status == 0; ++i) {
    if (statements.size() > 1) std::printf("-- statement %zu\n", i + 1);
    if (!RunStatement(cursor, statements[i])) {
      PrintErrors(connection, cursor);
      status = 1;
    }
  }
  (void)service.CloseCursor(cursor);
  (void)connection->Disconnect();
  return status;
}

const QNHostCommandRegistrar kRegistrar({"run", "generate a query's SQL and print the rows it fetches", Run});

}  // namespace
