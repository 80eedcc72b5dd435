// The SQLite sink of the sample generator and the SQLite side of the
// checksums. One transaction, one prepared INSERT per table, journal off
// while the temporary file is being filled (it is renamed into place only
// once complete, so a crash can at worst leave a stray temporary file).
#include "samples/retail_sqlite.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// Fills a SQLite database with the generated retail tables and reads such a file back as one
// checksum per table. BuildRetailSqlite lets Fill work on a temporary name; Fill opens the
// connection and passes a SqliteSink to GenerateRetail, which feeds it the rows. The sink needs
// BeginTable, then Row for each row, then EndTable, because the prepared INSERT exists only in
// between. Db and Stmt own the SQLite handles, so early returns release them, while failures
// travel as a QNSuccess code with the text in the caller's error string.
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// sqlite3_errmsg describes the latest failed call, so call this before using the connection again.
// db is null when sqlite3_open_v2 could not allocate a handle.
QNSuccess SqliteFailure(sqlite3* db, std::string_view what, std::string& error) {
  error = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  return QNSuccess::Fail(kRetailSqliteError);
}

QNSuccess Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = "SQLite: " + std::string(message ? message : "error") + " in: " + sql;
    sqlite3_free(message);
    return QNSuccess::Fail(kRetailSqliteError);
  }
  return QNSuccess::Ok();
}

QNSuccess Open(std::string_view path, int flags, Db& db, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(std::string(path).c_str(), &raw, flags, nullptr);
  // A failed open usually still yields a handle that must be closed, so db takes ownership before
  // rc is examined.
  db.reset(raw);
  if (rc != SQLITE_OK) return SqliteFailure(raw, "cannot open " + std::string(path), error);
  return QNSuccess::Ok();
}

class SqliteSink final : public RetailSink {
 public:
  // Borrows both arguments: the connection and the error string must outlive the sink.
  SqliteSink(sqlite3* db, std::string& error) : db_(db), error_(error) {}

  QNSuccess BeginTable(const RetailTable& table) override {
    // Only the address is kept, so the table must stay alive until EndTable has created its
    // indexes.
    table_ = &table;
    if (auto s = Exec(db_, RetailCreateTableSql(table), error_); s.IsFailure()) return s;
    std::string sql = "INSERT INTO " + std::string(table.name) + " VALUES (";
    // Three columns give "VALUES (?, ?, ?)". Without a column list, the values must come in the
    // order in which the table was created.
    for (size_t i = 0; i < table.columns.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr);
    insert_.reset(raw);
    if (rc != SQLITE_OK) return SqliteFailure(db_, "prepare " + sql, error_);
    return QNSuccess::Ok();
  }

  QNSuccess Row(std::span<const RetailValue> values) override {
    sqlite3_stmt* st = insert_.get();
    // Bindings survive sqlite3_reset, so values must cover every column; one left out would repeat
    // the previous row's value.
    for (size_t i = 0; i < values.size(); ++i) {
      const RetailValue& v = values[i];
      const int column = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      switch (v.kind) {
        case RetailValue::Kind::kNull:
          rc = sqlite3_bind_null(st, column);
          break;
        case RetailValue::Kind::kInteger:
          rc = sqlite3_bind_int64(st, column, v.number);
          break;
        case RetailValue::Kind::kMoney:
          // The double nearest to the two-decimal value, as PostgreSQL
          // makes from the same value's text.
          rc = sqlite3_bind_double(st, column, static_cast<double>(v.number) / 100.0);
          break;
        case RetailValue::Kind::kDate: {
          const std::string iso = RetailDateText(v.number);
          // SQLITE_TRANSIENT makes SQLite copy the text now; iso is gone before sqlite3_step runs.
          rc = sqlite3_bind_text(st, column, iso.data(), static_cast<int>(iso.size()),
                                 SQLITE_TRANSIENT);
          break;
        }
        case RetailValue::Kind::kText:
          rc = sqlite3_bind_text(st, column, v.text.data(), static_cast<int>(v.text.size()),
                                 SQLITE_TRANSIENT);
          break;
      }
      if (rc != SQLITE_OK) return SqliteFailure(db_, "bind", error_);
    }
    if (sqlite3_step(st) != SQLITE_DONE)
      return SqliteFailure(db_, "insert into " + std::string(table_->name), error_);
    // Without the reset, binding the next row would fail with SQLITE_MISUSE.
    sqlite3_reset(st);
    return QNSuccess::Ok();
  }

  QNSuccess EndTable() override {
    // The indexes come after the rows, so SQLite builds each one once instead of updating it for
    // every insert.
    insert_.reset();
    for (const auto& sql : RetailCreateIndexSql(*table_))
      if (auto s = Exec(db_, sql, error_); s.IsFailure()) return s;
    return QNSuccess::Ok();
  }

 private:
  sqlite3* db_;
  std::string& error_;
  const RetailTable* table_ = nullptr;
  Stmt insert_;
};

QNSuccess Fill(std::string_view path, const RetailOptions& options, std::string& error) {
  Db db;
  if (auto s = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db, error); s.IsFailure())
    return s;
  // Only speed: the file is a temporary one until it is complete.
  if (auto s = Exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", error);
      s.IsFailure())
    return s;
  SqliteSink sink(db.get(), error);
  if (auto s = GenerateRetail(options, sink, error); s.IsFailure()) return s;
  if (auto s = Exec(db.get(), "COMMIT", error); s.IsFailure()) return s;
  // Runs once rows and indexes exist, so that the query planner's statistics describe the finished
  // data.
  if (auto s = Exec(db.get(), "ANALYZE", error); s.IsFailure()) return s;
  // release() keeps the deleter from closing a second time, and the explicit close lets its result
  // be checked. SQLite refuses to close while a statement is open, so this relies on EndTable
  // having finalized the INSERT.
  if (sqlite3_close(db.release()) != SQLITE_OK) {
    error = "SQLite: cannot close " + std::string(path);
    return QNSuccess::Fail(kRetailSqliteError);
  }
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess BuildRetailSqlite(std::string_view path, const RetailOptions& options,
                            std::string& error) {
  if (path.empty()) {
    error = "no SQLite file name given";
    return QNSuccess::Fail(kRetailBadArgument);
  }
  const std::string target(path);
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  // SQLITE_OPEN_CREATE would open a leftover file of the same name with its old tables, so it is
  // deleted first. The file is normally absent, hence the ignored result.
  std::remove(temporary.c_str());
  QNSuccess s = Fill(temporary, options, error);
  if (s.IsSuccess() && std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + target;
    s = QNSuccess::Fail(kRetailSqliteError);
  }
  if (s.IsFailure()) std::remove(temporary.c_str());
  return s;
}

QNSuccess RetailSqliteChecksums(std::string_view path, std::vector<RetailTableChecksum>& out,
                                std::string& error) {
  out.clear();
  Db db;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
  if (auto s = Open(path, SQLITE_OPEN_READONLY, db, error); s.IsFailure()) return s;
  for (const RetailTable& table : RetailTables()) {
    const std::string sql = RetailCanonicalSelectSql(table);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
      return SqliteFailure(db.get(), "prepare " + sql, error);
    Stmt st(raw);
    // The hash carries on from row to row, so it depends on row order. An empty table gives 0 rows
    // and the unchanged basis.
    RetailTableChecksum sum{std::string(table.name), 0, kRetailFnvBasis};
    const int columns = sqlite3_column_count(raw);
    int rc;
    std::string line;
    // The same text as psql's unaligned, tuples-only output: "|" between
    // fields, NULL as nothing, a line feed after each row.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      line.clear();
      for (int c = 0; c < columns; ++c) {
        if (c) line += '|';
        // Asking for the text first converts the value, so sqlite3_column_bytes then gives the
        // length of that text. A row of 1, NULL and x becomes "1||x".
        const auto* text = sqlite3_column_text(raw, c);
        if (text) line.append(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(raw, c)));
      }
      line += '\n';
      sum.checksum = RetailFnv1a(sum.checksum, line);
      ++sum.rows;
    }
    // The loop stops at any code but SQLITE_ROW; only SQLITE_DONE means that the whole table was
    // read.
    if (rc != SQLITE_DONE) return SqliteFailure(db.get(), "read " + std::string(table.name), error);
    out.push_back(std::move(sum));
  }
  return QNSuccess::Ok();
}
