// qnhost query: runs one SQL statement through a network layer of the
// middleware and prints its result sets as TSV or CSV (output_format.h),
// each with a header line of the driver's column names; a statement with
// several result sets names each on standard error before its rows. Long
// fetches report their progress on standard error.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "output_format.h"
#include "query_columns.h"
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

void WriteCell(std::string_view text, bool floating, QNHostTableWriter& writer) {
  if (floating) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) {
      writer.Number(value);
      return;
    }
  }
  writer.Cell(text);
}

// Result sets are read in packets with every column bound as text
// (query_columns.h), at most kPacketRowsMost rows or kPacketBytesMost bytes
// of values a packet.
constexpr int32_t kPacketRowsMost = 1000;
constexpr size_t kPacketBytesMost = size_t{16} << 20;

struct ColumnPlan {
  std::string name;
  bool floating = false;
  int32_t width = 0;  // bytes bound per value, 0 for a long column
};

// Ends the progress line of a long fetch.
void EndProgress(long total) {
  if (total >= 10000) std::fprintf(stderr, "\r%ld rows fetched\n", total);
}

// The buffers of one result set read in packets; they stay bound until the
// cursor is closed, so they live as long as the command.
struct PacketBuffers {
  std::vector<std::unique_ptr<char[]>> values;
  std::vector<std::unique_ptr<int32_t[]>> indicators;
};

// Prints the rows of a result set after its first `skip` rows.
bool PrintRowByRow(QNSqnCursor* cursor, QNSqnConnection* connection, const std::vector<ColumnPlan>& columns,
                   QNHostTableWriter& writer, long& total, long skip = 0) {
  if (cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure()) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  int32_t rows = 0;
  QNSuccess s;
  std::string value;
  while ((s = Poll([&] { return cursor->Fetch(rows); })).IsSuccess()) {
    if (skip > 0) {
      --skip;
      continue;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      char chunk[4096];
      int32_t length = 0;
      value.clear();
      bool null = false;
      QNSuccess d;
      while ((d = cursor->GetData(static_cast<int>(c + 1), kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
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
        WriteCell(value, columns[c].floating, writer);
    }
    writer.EndRow();
    if (++total % 10000 == 0) std::fprintf(stderr, "\r%ld rows fetched", total);
  }
  EndProgress(total);
  if (s.Code() != kQNSqnNoData) {
    PrintErrors("fetch", connection, cursor);
    return false;
  }
  return true;
}

// How reading a result set in packets ended.
enum class PacketsEnd {
  kDone,
  kFailed,  // the message is printed
  kCut,     // a value was longer than its column's width: the rows before it are printed
};

// The first column whose value in row r of the packet was cut to the bound
// width, -1 when none was.
int CutColumn(const PacketBuffers& buffers, const std::vector<ColumnPlan>& columns, int32_t r) {
  for (size_t c = 0; c < columns.size(); ++c) {
    const int32_t length = buffers.indicators[c][r];
    if (length == kQNSqnNull || length == kQNSqnUnavailable) continue;
    if (length < 0 || length >= columns[c].width) return static_cast<int>(c);
  }
  return -1;
}

// Prints the rows of a result set from packets, up to a row holding a value
// cut to its column's width (its column in cutColumn); `printed` counts the
// rows printed.
PacketsEnd PrintInPackets(QNSqnCursor* cursor, QNSqnConnection* connection, const std::vector<ColumnPlan>& columns,
                          QNHostTableWriter& writer, long& total, long& printed, int& cutColumn,
                          std::vector<PacketBuffers>& kept) {
  size_t rowBytes = 0;
  for (const ColumnPlan& c : columns) rowBytes += static_cast<size_t>(c.width) + sizeof(int32_t);
  const auto packet = static_cast<int32_t>(
      std::clamp<size_t>(kPacketBytesMost / rowBytes, 1, static_cast<size_t>(kPacketRowsMost)));
  if (connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(packet)).IsFailure() ||
      cursor->SetOption(kQNSqnOptionOneRowPerFetch, "0").IsFailure()) {
    PrintErrors("fetch", connection, cursor);
    return PacketsEnd::kFailed;
  }
  PacketBuffers& buffers = kept.emplace_back();
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto rows = static_cast<size_t>(packet);
    buffers.values.push_back(std::make_unique<char[]>(rows * static_cast<size_t>(columns[c].width)));
    buffers.indicators.push_back(std::make_unique<int32_t[]>(rows));
    if (cursor->BindColumn(static_cast<int>(c + 1), kQNBindText, buffers.values[c].get(), columns[c].width,
                           buffers.indicators[c].get())
            .IsFailure()) {
      PrintErrors("bind", connection, cursor);
      return PacketsEnd::kFailed;
    }
  }
  int32_t rows = 0;
  QNSuccess s;
  for (;;) {
    s = Poll([&] { return cursor->Fetch(rows); });
    if (s.IsFailure() && s.Code() != kQNSqnNoData) break;
    for (int32_t r = 0; r < rows; ++r) {
      if (const int cut = CutColumn(buffers, columns, r); cut >= 0) {
        cutColumn = cut;
        return PacketsEnd::kCut;
      }
      for (size_t c = 0; c < columns.size(); ++c) {
        const int32_t length = buffers.indicators[c][r];
        if (length == kQNSqnNull || length == kQNSqnUnavailable) {
          writer.NullCell();
          continue;
        }
        const int32_t width = columns[c].width;
        const char* cell = buffers.values[c].get() + static_cast<ptrdiff_t>(r) * width;
        // The text ends at its first zero, as it does when read in chunks.
        WriteCell(std::string_view(cell, strnlen(cell, static_cast<size_t>(length))), columns[c].floating, writer);
      }
      writer.EndRow();
      ++printed;
      if (++total % 10000 == 0) std::fprintf(stderr, "\r%ld rows fetched", total);
    }
    if (s.IsFailure()) break;
  }
  EndProgress(total);
  if (s.Code() != kQNSqnNoData) {
    PrintErrors("fetch", connection, cursor);
    return PacketsEnd::kFailed;
  }
  return PacketsEnd::kDone;
}

// What printing a result set needs to know of its statement.
struct StatementPlan {
  std::string_view sql;
  bool columnTypesHold = false;
  // The statement may run a second time with the same rows in the same
  // order (query_columns.h): a value cut in a packet is then read whole.
  bool rereadable = false;

  [[nodiscard]] QNHostFixedForms FixedForms() const {
    if (columnTypesHold) return QNHostFixedForms::kTypesHold;
    return rereadable ? QNHostFixedForms::kRereadCut : QNHostFixedForms::kAnyValue;
  }
};

// Prints one result set, in packets unless a column may hold long values.
// A value longer than its packet lets through makes a rereadable statement
// run again, its rows after those printed read row by row, each value whole.
bool PrintResultSet(QNSqnCursor* cursor, QNSqnConnection* connection, const QNHostOutputOptions& output,
                    const StatementPlan& statement, QNHostTableWriter& writer, long& total,
                    std::vector<PacketBuffers>& kept) {
  int16_t count = 0;
  if (cursor->GetColumnCount(count).IsFailure()) {
    PrintErrors("describe", connection, cursor);
    return false;
  }
  if (count == 0) return true;
  std::vector<ColumnPlan> columns;
  std::vector<std::string> names;
  bool inPackets = true;
  for (int i = 1; i <= count; ++i) {
    QNString name;
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    if (cursor->DescribeColumn(i, name, type, size, scale, nullable).IsFailure()) {
      PrintErrors("describe", connection, cursor);
      return false;
    }
    ColumnPlan& c = columns.emplace_back();
    c.name = name.str();
    c.floating = IsFloatingType(type);
    c.width = QNHostBoundWidth(type, size, statement.FixedForms());
    if (c.width == 0) inPackets = false;
    names.push_back(c.name);
  }
  if (output.header) writer.Header(names);
  if (!inPackets) return PrintRowByRow(cursor, connection, columns, writer, total);
  long printed = 0;
  int cut = -1;
  switch (PrintInPackets(cursor, connection, columns, writer, total, printed, cut, kept)) {
    case PacketsEnd::kDone: return true;
    case PacketsEnd::kFailed: return false;
    case PacketsEnd::kCut: break;
  }
  if (!statement.rereadable) {
    // The value cannot be read again: say so rather than print part of it.
    (void)writer.Flush();
    std::fprintf(stderr,
                 "qnhost query: a value of column \"%s\" is longer than %d bytes, more than its declared "
                 "size lets through; cast the column to a type without a length to print it whole\n",
                 columns[static_cast<size_t>(cut)].name.c_str(), columns[static_cast<size_t>(cut)].width - 1);
    return false;
  }
  if (Poll([&] { return cursor->ExecuteDirect(statement.sql); }).IsFailure()) {
    PrintErrors("execute", connection, cursor);
    return false;
  }
  // The packets' buffers stay bound; the rows are read with GetData.
  return PrintRowByRow(cursor, connection, columns, writer, total, printed);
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
      std::vector<PacketBuffers> kept;  // declared before the writer: bound until the cursor closes
      QNHostTableWriter writer(stdout, output.format);
      QNString dbms;
      (void)connection->GetOption(kQNSqnOptionDbmsName, dbms);  // no name: nothing is assumed of the database
      StatementPlan statement;
      statement.sql = args[2];
      statement.columnTypesHold = QNHostColumnTypesHold(dbms.view());
      // A read transaction keeps the rows of a second run the same as the first's.
      statement.rereadable = QNHostRunsAgainAlike(dbms.view(), statement.sql) &&
                             connection->Transact(kQNSqnBegin).IsSuccess();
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
          ok = PrintResultSet(cursor, connection, output, statement, writer, total, kept);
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
      if (statement.rereadable) closed = connection->Transact(kQNSqnCommit).IsSuccess() && closed;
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
