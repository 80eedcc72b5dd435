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
  if (!cursor->Reset(0)) return false;
  if (!Poll([&] { return cursor->Prepare(sql.view()); }) || !Poll([&] { return cursor->Execute(); })) return false;
  int16_t columns = 0;
  if (!cursor->GetColumnCount(columns)) return false;
  for (int c = 1; c <= columns; ++c) {
    QNString name;
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    if (!cursor->DescribeColumn(c, name, type, size, scale, nullable)) return false;
    if (c > 1) std::fputc('\t', stdout);
    PrintValue(name.str());
  }
  std::fputc('\n', stdout);
  for (;;) {
    int32_t rows = 0;
    const QNSuccess fetched = Poll([&] { return cursor->Fetch(rows); });
    if (!fetched) {
      if (fetched.Code() == kQNSqnNoData) break;
      return false;
    }
    if (rows == 0) break;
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

// The middleware objects of one run, closed in reverse order however the
// run ends.
struct Session {
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnCursor* cursor = nullptr;
  bool connected = false;

  // False, after printing the middleware's messages, when a step of the
  // closing fails: the rows printed are complete, but the exit code says so.
  bool Close() {
    bool ok = true;
    if (cursor != nullptr && !service.CloseCursor(cursor)) ok = false;
    cursor = nullptr;
    if (connected && !connection->Disconnect()) ok = false;
    connected = false;
    if (!ok) PrintErrors(connection, nullptr);
    if (connection != nullptr && !service.CloseConnection(connection)) ok = false;
    connection = nullptr;
    if (network != nullptr && !service.CloseNetwork(network)) ok = false;
    network = nullptr;
    if (!ok) std::fprintf(stderr, "qnhost run: the connection did not close cleanly\n");
    return ok;
  }
  ~Session() { (void)Close(); }  // on an early return; its failures are printed
};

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
  Session session;
  if (!session.service.OpenNetwork(layer.view(), session.network) ||
      !session.service.OpenConnection(session.connection, connect.view(), session.network)) {
    std::fprintf(stderr, "qnhost run: cannot open the network layer \"%s\"\n", layer.c_str());
    return 1;
  }
  QNSqnConnection* connection = session.connection;
  if (!parameters->GetExtraText().IsEmpty() && !connection->SetExtraOptions(parameters->GetExtraText().view())) {
    PrintErrors(connection, nullptr);
    return 1;
  }
  const QNString user = parameters->GetUserName();
  const QNString password = parameters->GetPassword();
  if (!user.IsEmpty()) connection->SetLogin(password.IsEmpty() ? user.view() : (user + "/" + password).view());
  if (!connection->Connect()) {
    PrintErrors(connection, nullptr);
    return 1;
  }
  session.connected = true;
  if (!session.service.OpenCursor(session.cursor, connection) ||
      !session.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1")) {
    PrintErrors(connection, session.cursor);
    return 1;
  }
  std::vector<QNString> statements;
  QNHostCollectStatements(*generation.generator->GetSelectTree(), statements);
  for (size_t i = 0; i < statements.size(); ++i) {
    if (statements.size() > 1) std::printf("-- statement %zu\n", i + 1);
    if (!RunStatement(session.cursor, statements[i])) {
      PrintErrors(connection, session.cursor);
      return 1;
    }
  }
  return session.Close() ? 0 : 1;
}

const QNHostCommandRegistrar kRegistrar({"run", "generate a query's SQL and print the rows it fetches", Run});

}  // namespace
