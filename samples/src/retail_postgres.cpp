// The PostgreSQL loader of the sample database: one psql script with the
// rows as COPY text (layout in retail_postgres.h), and the PostgreSQL side of
// the checksums.
#include "samples/retail_postgres.h"

#include <cstdlib>

#include "pg_conninfo.h"
#include "psql_process.h"

namespace {

// psql runs without reading ~/.psqlrc (-X), quietly (-q), never prompting for
// a password (-w), and stops at the first failed statement.
QNSuccess StartPsql(std::string_view connection, std::vector<std::string> extraArgs,
                    PsqlProcess& psql, std::string& error) {
  // An empty connection gets its own code, so a caller can tell a server that was not configured
  // from a malformed string, which gives kRetailBadArgument below.
  if (connection.empty()) {
    error = "no PostgreSQL connection: set QN_PG_CONNECT";
    return QNSuccess::Fail(kRetailNoServer);
  }
  PgConnectionParts parts;
  if (auto s = SplitPgConnection(connection, parts, error); s.IsFailure())
    return QNSuccess::Fail(kRetailBadArgument);
  std::vector<std::string> args = {"-X", "-q", "-w", "-v", "ON_ERROR_STOP=1",
                                   "-d", parts.withoutPassword};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // ISO date style makes a date cast to text read as YYYY-MM-DD whatever the server's default, the
  // same form RetailDateText writes. The checksums hash that text, so another style would change
  // them.
  std::vector<std::string> env = {"PGCLIENTENCODING=UTF8", "PGOPTIONS=-c datestyle=ISO"};
  // The password travels in the environment, and only the connection text without it goes on the
  // command line, where process listings can show it.
  if (parts.hasPassword) env.push_back("PGPASSWORD=" + parts.password);
  if (psql.Start(args, env, error).IsFailure()) return QNSuccess::Fail(kRetailPsqlError);
  return QNSuccess::Ok();
}

// The name is pasted unquoted into SQL by both callers, so this has to pass before any statement
// is built or psql is started.
QNSuccess CheckSchema(std::string_view schema, std::string& error) {
  if (IsRetailSchemaName(schema)) return QNSuccess::Ok();
  error = "schema name \"" + std::string(schema) + "\" is not a plain lower-case identifier";
  return QNSuccess::Fail(kRetailBadArgument);
}

// Escapes the characters that carry meaning in COPY text: tab ends a field, newline ends a row,
// backslash starts an escape. A text value of \N is therefore sent as \\N and stays text instead
// of turning into NULL.
void AppendCopyText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Turns the generator's calls into psql script text. Each table needs BeginTable, then its Row
// calls, then EndTable, because anything sent between COPY and its end marker is read as data. The
// process and the buffer are borrowed and must outlive the sink.
class CopySink final : public RetailSink {
 public:
  CopySink(PsqlProcess& psql, std::string& buffer) : psql_(psql), buffer_(buffer) {}

  QNSuccess BeginTable(const RetailTable& table) override {
    // EndTable reads the table again through this pointer, so it must stay valid until then.
    table_ = &table;
    buffer_ += RetailCreateTableSql(table) + ";\n";
    buffer_ += "COPY " + std::string(table.name) + " FROM STDIN;\n";
    return Flush(false);
  }

  QNSuccess Row(std::span<const RetailValue> values) override {
    char number[32];
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) buffer_ += '\t';
      const RetailValue& v = values[i];
      switch (v.kind) {
        case RetailValue::Kind::kNull:
          buffer_ += "\\N";
          break;
        case RetailValue::Kind::kInteger:
          buffer_ += std::to_string(v.number);
          break;
        case RetailValue::Kind::kMoney: {
          // The sign is printed separately because integer division would lose it for amounts
          // under one unit: -5 cents gives 0 and 5, printed as -0.05, and -1205 gives -12.05.
          const long long cents = v.number < 0 ? -v.number : v.number;
          std::snprintf(number, sizeof number, "%s%lld.%02lld", v.number < 0 ? "-" : "",
                        cents / 100, cents % 100);
          buffer_ += number;
          break;
        }
        case RetailValue::Kind::kDate:
          buffer_ += RetailDateText(v.number);
          break;
        case RetailValue::Kind::kText:
          AppendCopyText(buffer_, v.text);
          break;
      }
    }
    buffer_ += '\n';
    return Flush(false);
  }

  QNSuccess EndTable() override {
    // A backslash and a dot alone on a line end the COPY data; after it psql reads SQL again.
    buffer_ += "\\.\n";
    // Indexes come after the rows, so each is built once over the full table instead of being
    // updated row by row.
    for (const auto& sql : RetailCreateIndexSql(*table_)) buffer_ += sql + ";\n";
    buffer_ += "ANALYZE " + std::string(table_->name) + ";\n";
    return Flush(false);
  }

  // Sends the buffer once it is large (only speed: fewer writes), or always.
  QNSuccess Flush(bool always) {
    // Below 1 MiB (1,048,576 bytes) the text just stays in the buffer, so success here does not
    // mean that psql has received it.
    if (!always && buffer_.size() < (1u << 20)) return QNSuccess::Ok();
    QNSuccess s = psql_.Write(buffer_);
    buffer_.clear();
    return s.IsSuccess() ? s : QNSuccess::Fail(kRetailPsqlError);
  }

 private:
  PsqlProcess& psql_;
  std::string& buffer_;
  const RetailTable* table_ = nullptr;
};

}  // namespace

std::string RetailPostgresConnectionFromEnvironment() {
  const char* value = std::getenv("QN_PG_CONNECT");
  return value ? value : "";
}

// Accepts a to z, underscore and, after the first character, digits: shop_2 passes, 2shop and Shop
// do not. The limit of 63 is PostgreSQL's usual identifier length; longer names would be cut short
// by the server.
bool IsRetailSchemaName(std::string_view schema) {
  if (schema.empty() || schema.size() > 63) return false;
  for (size_t i = 0; i < schema.size(); ++i) {
    const char c = schema[i];
    const bool ok = c == '_' || (c >= 'a' && c <= 'z') || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

QNSuccess LoadRetailPostgres(std::string_view connection, std::string_view schema,
                             const RetailOptions& options, std::string& error) {
  if (auto s = CheckSchema(schema, error); s.IsFailure()) return s;
  PsqlProcess psql;
  if (auto s = StartPsql(connection, {"-f", "-"}, psql, error); s.IsFailure()) return s;
  const std::string name(schema);
  // Everything from the DROP on runs in one transaction, so an earlier copy of the schema is
  // replaced only at COMMIT. SET LOCAL lasts until the transaction ends and lets the table
  // statements use bare names.
  std::string buffer =
      "SET client_min_messages TO warning;\n"
      "BEGIN;\n"
      "DROP SCHEMA IF EXISTS " + name + " CASCADE;\n"
      "CREATE SCHEMA " + name + ";\n"
      "SET LOCAL search_path TO " + name + ";\n";
  CopySink sink(psql, buffer);
  std::string generatorError;
  QNSuccess generated = GenerateRetail(options, sink, generatorError);
  // COMMIT is added only after a complete run. Otherwise the session ends with the transaction
  // open and PostgreSQL rolls it back. The forced flush sends the last part, which is usually
  // below the size limit.
  if (generated.IsSuccess()) {
    buffer += "COMMIT;\n";
    generated = sink.Flush(true);
  }
  // psql's own message says best why a write failed; the generator's says
  // why it stopped when psql was fine.
  std::string output, psqlError;
  // Finish runs even when generating failed, since it supplies the psql message that is checked
  // first.
  const QNSuccess finished = psql.Finish(output, psqlError);
  if (finished.IsFailure()) {
    error = "psql: " + psqlError;
    return QNSuccess::Fail(kRetailPsqlError);
  }
  if (generated.IsFailure()) {
    error = generatorError.empty() ? "psql stopped reading the rows" : generatorError;
    return generated;
  }
  return QNSuccess::Ok();
}

QNSuccess RetailPostgresQuery(std::string_view connection, std::string_view schema,
                              std::string_view sql, std::string& output, std::string& error) {
  if (auto s = CheckSchema(schema, error); s.IsFailure()) return s;
  PsqlProcess psql;
  const std::string path = "SET search_path TO " + std::string(schema);
  // Both -c commands run in order in one session, so the search path holds for the query. With -A,
  // -t and -q the output is bare rows, without padding, headers or command tags that would enter a
  // checksum.
  if (auto s = StartPsql(connection, {"-A", "-t", "-c", path, "-c", std::string(sql)}, psql, error);
      s.IsFailure())
    return s;
  std::string psqlError;
  if (psql.Finish(output, psqlError).IsFailure()) {
    error = "psql: " + psqlError;
    return QNSuccess::Fail(kRetailPsqlError);
  }
  return QNSuccess::Ok();
}

// Runs one query, and so one psql process, per table. On failure it returns at once, and out keeps
// the sums of the tables already done.
QNSuccess RetailPostgresChecksums(std::string_view connection, std::string_view schema,
                                  std::vector<RetailTableChecksum>& out, std::string& error) {
  out.clear();
  for (const RetailTable& table : RetailTables()) {
    std::string text;
    if (auto s = RetailPostgresQuery(connection, schema, RetailCanonicalSelectSql(table), text,
                                     error);
        s.IsFailure())
      return s;
    // The hash covers the whole output, separators and newlines included. Rows are counted by
    // newlines, so empty output gives 0 rows and the unchanged start value.
    RetailTableChecksum sum{std::string(table.name), 0, RetailFnv1a(kRetailFnvBasis, text)};
    for (char c : text) sum.rows += c == '\n';
    out.push_back(std::move(sum));
  }
  return QNSuccess::Ok();
}
