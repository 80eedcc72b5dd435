// qnhost query: runs one SQL statement through a network layer of the
// middleware and prints its result sets as tab-separated text with a header
// line; long fetches report their progress on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "sqlqn/sqlqn.h"

namespace {

void PrintErrors(const char* what, QNSqnConnection* connection, QNSqnCursor* cursor) {
  QNString message, state;
  int32_t native = 0;
  bool any = false;
  while (cursor && cursor->GetError(message, state, native).IsSuccess()) {
    std::fprintf(stderr, "qnhost query: %s: [%s] %s (native %d)\n", what, state.c_str(), message.c_str(), native);
    any = true;
  }
  while (connection && connection->GetError(message, state, native).IsSuccess()) {
    std::fprintf(stderr, "qnhost query: %s: [%s] %s (native %d)\n", what, state.c_str(), message.c_str(), native);
    any = true;
  }
  if (!any) std::fprintf(stderr, "qnhost query: %s failed\n", what);
}

template <typename Op>
QNSuccess Poll(Op op) {
  QNSuccess s = op();
  while (s.IsFailure() && s.Code() == kQNSqnRunning) s = op();
  return s;
}

// Tabs and line breaks inside a value would break the layout.
void PrintValue(const std::string& v) {
  for (char c : v) std::fputc(c == '\t' || c == '\n' || c == '\r' ? ' ' : c, stdout);
}

// Prints one result set; every value is read as text, chunk by chunk.
bool PrintResultSet(QNSqnCursor* cursor, QNSqnConnection* connection, long& total) {
  int16_t count = 0;
  if (cursor->GetColumnCount(count).IsFailure()) {
    PrintErrors("describe", connection, cursor);
    return false;
  }
  if (count == 0) return true;
  for (int i = 1; i <= count; ++i) {
    QNString name;
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    if (cursor->DescribeColumn(i, name, type, size, scale, nullable).IsFailure()) {
      PrintErrors("describe", connection, cursor);
      return false;
    }
    if (i > 1) std::fputc('\t', stdout);
    PrintValue(name.str());
  }
  std::fputc('\n', stdout);
  if (cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure()) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  int32_t rows = 0;
  QNSuccess s;
  while ((s = Poll([&] { return cursor->Fetch(rows); })).IsSuccess()) {
    for (int i = 1; i <= count; ++i) {
      if (i > 1) std::fputc('\t', stdout);
      char chunk[4096];
      int32_t length = 0;
      std::string value;
      QNSuccess d;
      while ((d = cursor->GetData(i, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
        if (length == kQNSqnNull) break;
        value += chunk;
        if (d.Code() != kQNSqnInfo) break;
      }
      PrintValue(value);
    }
    std::fputc('\n', stdout);
    if (++total % 10000 == 0) std::fprintf(stderr, "\r%ld rows fetched", total);
  }
  if (total >= 10000) std::fprintf(stderr, "\r%ld rows fetched\n", total);
  if (s.Code() != kQNSqnNoData) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  return true;
}

int RunQuery(std::span<char*> args) {
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: qnhost query LAYER CONNECT SQL\n"
                 "  LAYER    SQLite, ODBC or Scripted\n"
                 "  CONNECT  a database file (SQLite), an ODBC connection string, a script path\n"
                 "  SQL      one statement\n"
                 "The login comes from QN_SQN_USER and QN_SQN_PASSWORD when the connect\n"
                 "string carries none.\n");
    return 2;
  }
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnCursor* cursor = nullptr;
  if (service.OpenNetwork(args[0], network).IsFailure()) {
    QNString message, state;
    int32_t native = 0;
    if (service.GetError(message, state, native).IsSuccess())
      std::fprintf(stderr, "qnhost query: %s\n", message.c_str());
    else
      std::fprintf(stderr, "qnhost query: cannot open the network layer \"%s\"\n", args[0]);
    return 1;
  }
  int status = 1;
  if (service.OpenConnection(connection, args[1], network).IsSuccess()) {
    if (connection->Connect().IsFailure()) {
      PrintErrors("connect", connection, nullptr);
    } else if (service.OpenCursor(cursor, connection).IsSuccess()) {
      long total = 0;
      QNSuccess s = Poll([&] { return cursor->ExecuteDirect(args[2]); });
      if (s.IsFailure()) {
        PrintErrors("execute", connection, cursor);
      } else {
        bool ok = true;
        for (;;) {
          ok = PrintResultSet(cursor, connection, total);
          if (!ok) break;
          const QNSuccess next = Poll([&] { return cursor->NextResult(); });
          if (next.IsSuccess()) continue;
          if (next.Code() != kQNSqnNoData) {
            PrintErrors("next result", connection, cursor);
            ok = false;
          }
          break;
        }
        status = ok ? 0 : 1;
      }
      // The rows are printed; a failure to close still shows in the exit code.
      bool closed = cursor->Close().IsSuccess();
      closed = service.CloseCursor(cursor).IsSuccess() && closed;
      closed = connection->Disconnect().IsSuccess() && closed;
      if (!closed) {
        PrintErrors("close", connection, nullptr);
        status = 1;
      }
    }
    if (service.CloseConnection(connection).IsFailure()) status = 1;
  }
  if (service.CloseNetwork(network).IsFailure()) status = 1;
  return status;
}

const QNHostCommandRegistrar queryCommand({"query", "run one SQL statement: query LAYER CONNECT SQL", &RunQuery});

}  // namespace
