// qnhost query: runs one SQL statement through a network layer of the
// middleware and prints its result sets as TSV or CSV (output_format.h),
// each with a header line of the driver's column names; a statement with
// several result sets names each on standard error before its rows. Long
// fetches report their progress on standard error.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "output_format.h"
#include "run_options.h"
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

// Floating-point columns: the text the driver gives, rewritten in the
// shortest form that reads back to the same double.
bool IsFloatingType(int16_t type) { return type == kQNSqlReal || type == kQNSqlDouble || type == kQNSqlFloat; }

void WriteCell(const std::string& text, bool floating, QNHostTableWriter& writer) {
  if (floating) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) {
      writer.Cell(QNHostNumberText(value));
      return;
    }
  }
  writer.Cell(text);
}

// Prints one result set; every value is read as text, chunk by chunk.
bool PrintResultSet(QNSqnCursor* cursor, QNSqnConnection* connection, const QNHostOutputOptions& output,
                    QNHostTableWriter& writer, long& total) {
  int16_t count = 0;
  if (cursor->GetColumnCount(count).IsFailure()) {
    PrintErrors("describe", connection, cursor);
    return false;
  }
  if (count == 0) return true;
  std::vector<std::string> names;
  std::vector<bool> floating;
  for (int i = 1; i <= count; ++i) {
    QNString name;
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    if (cursor->DescribeColumn(i, name, type, size, scale, nullable).IsFailure()) {
      PrintErrors("describe", connection, cursor);
      return false;
    }
    names.push_back(name.str());
    floating.push_back(IsFloatingType(type));
  }
  if (output.header) writer.Header(names);
  if (cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure()) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  int32_t rows = 0;
  QNSuccess s;
  while ((s = Poll([&] { return cursor->Fetch(rows); })).IsSuccess()) {
    for (int i = 1; i <= count; ++i) {
      char chunk[4096];
      int32_t length = 0;
      std::string value;
      bool null = false;
      QNSuccess d;
      while ((d = cursor->GetData(i, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
        if (length == kQNSqnNull || length == kQNSqnUnavailable) {
          null = true;
          break;
        }
        value += chunk;
        if (d.Code() != kQNSqnInfo) break;
      }
      if (d.IsFailure() && d.Code() != kQNSqnNoData) {
        PrintErrors("fetch", connection, cursor);
        return false;
      }
      if (null)
        writer.NullCell();
      else
        WriteCell(value, floating[static_cast<size_t>(i - 1)], writer);
    }
    writer.EndRow();
    if (++total % 10000 == 0) std::fprintf(stderr, "\r%ld rows fetched", total);
  }
  if (total >= 10000) std::fprintf(stderr, "\r%ld rows fetched\n", total);
  if (s.Code() != kQNSqnNoData) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  return true;
}

int RunQuery(std::span<char*> given) {
  std::vector<char*> args(given.begin(), given.end());
  QNHostOutputOptions output;
  std::string optionError;
  if (!QNHostTakeOutputOptions(args, output, optionError) || !QNHostKeepOperands(args, optionError)) {
    std::fprintf(stderr, "qnhost query: %s\n", optionError.c_str());
    return 2;
  }
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: qnhost query LAYER CONNECT SQL [--format tsv|csv] [--no-header]\n"
                 "  LAYER    SQLite, ODBC or Scripted\n"
                 "  CONNECT  a database file (SQLite), an ODBC connection string, a script path\n"
                 "  SQL      one statement\n"
                 "  --format tsv (default: PostgreSQL's COPY text, \\N for NULL) or csv (RFC 4180)\n"
                 "  --no-header  no line of column names\n"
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
      QNHostTableWriter writer(stdout, output.format);
      int resultSet = 0;
      QNSuccess s = Poll([&] { return cursor->ExecuteDirect(args[2]); });
      if (s.IsFailure()) {
        PrintErrors("execute", connection, cursor);
      } else {
        bool ok = true;
        for (;;) {
          if (resultSet++ > 0) {
            // The rows of the set before reach the output first, then its name.
            if (!writer.Flush()) break;
            std::fprintf(stderr, "qnhost query: result set %d\n", resultSet);
          }
          ok = PrintResultSet(cursor, connection, output, writer, total);
          if (!ok) break;
          const QNSuccess next = Poll([&] { return cursor->NextResult(); });
          if (next.IsSuccess()) continue;
          if (next.Code() != kQNSqnNoData) {
            PrintErrors("next result", connection, cursor);
            ok = false;
          }
          break;
        }
        if (!writer.Flush()) {
          std::fprintf(stderr, "qnhost query: the rows cannot be written to standard output\n");
          ok = false;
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

constexpr std::string_view kHelp =
    "usage: qnhost query LAYER CONNECT SQL [--format tsv|csv] [--no-header]\n"
    "\n"
    "Runs one SQL statement through a network layer of the middleware and\n"
    "prints its result sets; a statement of several result sets names each on\n"
    "standard error before its rows.\n"
    "\n"
    "  LAYER    SQLite, ODBC or Scripted\n"
    "  CONNECT  a database file (SQLite), an ODBC connection string, a script path\n"
    "  SQL      one statement\n"
    "\n"
    "options:\n"
    "  --format tsv|csv  tsv (default: PostgreSQL's COPY text, \\N for NULL) or csv (RFC 4180)\n"
    "  --no-header       no line of column names\n"
    "  -h, --help        this text\n"
    "\n"
    "The login comes from QN_SQN_USER and QN_SQN_PASSWORD when the connect\n"
    "string carries none.\n"
    "\n"
    "example: qnhost query SQLite retail.sqlite 'SELECT COUNT(*) FROM ORDERS'\n";

const QNHostCommandRegistrar queryCommand(
    {"query", "run one SQL statement: query LAYER CONNECT SQL", &RunQuery, kHelp});

}  // namespace
