// The "SQLite" network layer over libsqlite3, the embedded default. The
// connect string is a database file path (or ":memory:"); a missing file is
// an error rather than a new empty database. One statement per prepare: a
// text with anything but blanks and ";" after its first statement is refused,
// so that a statement text can never run more than the caller checked.
// Column types come from the declared types, or from the first row for
// expressions; a cancel is sqlite3_interrupt. Errors carry SQLSTATEs
// (sqlite_states.h) and SQLite's extended result code as the native code.
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "cells.h"
#include "rowset.h"
#include "sqlite_states.h"

namespace {

QNSuccess PostSqlite(QNSqnDiagnostics& d, sqlite3* db, int rc) {
  const int ext = db ? sqlite3_extended_errcode(db) : rc;
  const std::string_view message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  d.Post(message, QNSqnSqliteState(ext, message), ext);
  return QNSuccess::Fail(kQNSqnError);
}

// True when the tail of a prepared text holds no further statement.
bool TailIsEmpty(const char* tail) {
  for (const char* p = tail; p && *p; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') continue;
    if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
      if (!*p) break;
      continue;
    }
    if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      if (!end) return true;
      p = end + 1;
      continue;
    }
    return false;
  }
  return true;
}

// Reads "NAME(a,b)" into the upper-case name and its numbers.
void SplitDeclared(std::string_view decl, std::string& name, int& a, int& b) {
  name.clear();
  a = b = -1;
  size_t i = 0;
  for (; i < decl.size() && decl[i] != '('; ++i)
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(decl[i]))));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (i < decl.size()) {
    int* target = &a;
    int v = -1;
    for (++i; i < decl.size() && decl[i] != ')'; ++i) {
      const char c = decl[i];
      if (c >= '0' && c <= '9') v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (c == ',') {
        *target = v;
        target = &b;
        v = -1;
      }
      if (v > 1000000) v = 1000000;
    }
    *target = v;
  }
}

// Declared types to ODBC types, by name first and then by SQLite's affinity rules.
void TypeFromDeclared(std::string_view decl, QNSqnColumnInfo& c) {
  std::string n;
  int a, b;
  SplitDeclared(decl, n, a, b);
  auto has = [&](const char* s) { return n.find(s) != std::string::npos; };
  auto is = [&](const char* s) { return n == s; };
  c.scale = 0;
  if (is("BIGINT") || is("INT8") || is("UNSIGNED BIG INT")) { c.type = kQNSqlBigInt; c.size = 19; }
  else if (is("SMALLINT") || is("INT2")) { c.type = kQNSqlSmallInt; c.size = 5; }
  else if (is("TINYINT")) { c.type = kQNSqlTinyInt; c.size = 3; }
  else if (is("BIT") || is("BOOLEAN") || is("BOOL")) { c.type = kQNSqlBit; c.size = 1; }
  else if (is("DATE")) { c.type = kQNSqlDate; c.size = 10; }
  else if (is("TIME")) { c.type = kQNSqlTime; c.size = 8; }
  else if (is("TIMESTAMP") || is("DATETIME")) { c.type = kQNSqlTimestamp; c.size = 26; }
  else if (is("NUMERIC") || is("DECIMAL")) {
    c.type = kQNSqlNumeric;
    c.size = a > 0 ? a : 15;
    c.scale = static_cast<int16_t>(b > 0 ? b : 0);
  } else if (is("REAL") || is("FLOAT4")) { c.type = kQNSqlReal; c.size = 7; }
  else if (is("BINARY")) { c.type = kQNSqlBinary; c.size = a > 0 ? a : 255; }
  else if (is("VARBINARY")) { c.type = kQNSqlVarBinary; c.size = a > 0 ? a : 255; }
  else if (has("INT")) { c.type = kQNSqlInteger; c.size = 10; }
  else if (has("CHAR") || has("CLOB") || has("TEXT")) {
    if (a > 0) {
      c.type = is("CHAR") || is("CHARACTER") || is("NCHAR") ? kQNSqlChar : kQNSqlVarChar;
      c.size = a;
    } else {
      c.type = kQNSqlLongVarChar;  // no length: nothing may be cut
      c.size = 65535;
    }
  } else if (has("BLOB") || n.empty()) { c.type = kQNSqlLongVarBinary; c.size = 65535; }
  else if (has("REAL") || has("FLOA") || has("DOUB")) { c.type = kQNSqlDouble; c.size = 15; }
  else { c.type = kQNSqlNumeric; c.size = a > 0 ? a : 15; c.scale = static_cast<int16_t>(b > 0 ? b : 0); }
}

void TypeFromValue(sqlite3_stmt* s, int i, QNSqnColumnInfo& c) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(s, i);
      if (v >= INT32_MIN && v <= INT32_MAX) { c.type = kQNSqlInteger; c.size = 10; }
      else { c.type = kQNSqlBigInt; c.size = 19; }
      break;
    }
    case SQLITE_FLOAT: c.type = kQNSqlDouble; c.size = 15; break;
    case SQLITE_TEXT: c.type = kQNSqlLongVarChar; c.size = 65535; break;
    case SQLITE_BLOB: c.type = kQNSqlLongVarBinary; c.size = 65535; break;
    default: c.type = kQNSqlVarChar; c.size = 255; break;
  }
}

// The connections are opened without SQLite's own mutex: the layer
// serialises every use of a connection with its lock instead, once per call
// rather than once per value, and reads values through sqlite3_column_value
// (speed only: the plain accessors would each enter the mutex again).
inline QNSqnValue ValueOf(sqlite3_stmt* s, int i) {
  QNSqnValue v;
  sqlite3_value* x = sqlite3_column_value(s, i);
  switch (sqlite3_value_type(x)) {
    case SQLITE_INTEGER: v.kind = QNSqnValue::Kind::Int; v.i = sqlite3_value_int64(x); break;
    case SQLITE_FLOAT: v.kind = QNSqnValue::Kind::Real; v.d = sqlite3_value_double(x); break;
    case SQLITE_TEXT: {
      v.kind = QNSqnValue::Kind::Text;
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(x));
      v.bytes = std::string_view(t ? t : "", static_cast<size_t>(sqlite3_value_bytes(x)));
      break;
    }
    case SQLITE_BLOB: {
      v.kind = QNSqnValue::Kind::Blob;
      const void* p = sqlite3_value_blob(x);
      v.bytes = std::string_view(p ? static_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_value_bytes(x)));
      break;
    }
    default: break;
  }
  return v;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Fetches of fewer rows than kAheadRows (one row per fetch, for long values
// read with GetData) read ahead into the cursor's own cells, so that the
// fetches that follow are answered on the caller's thread instead of costing
// a hand-off to the cursor's worker per row. A read-ahead stops at kAheadRows
// rows, kAheadBytes of values or kAheadTime, whichever comes first, so that
// it never holds a fetch long enough to make it answer "still running".
constexpr size_t kAheadRows = 64;
constexpr size_t kAheadBytes = size_t{1} << 20;
constexpr auto kAheadTime = std::chrono::milliseconds(2);

// Copies a value into a cell; a buffer grown far beyond the read-ahead bound
// by an earlier value is given back rather than kept for the statement.
void KeepValue(QNSqnCell& cell, const QNSqnValue& v) {
  cell.kind = v.kind;
  cell.i = v.i;
  cell.d = v.d;
  if (cell.bytes.capacity() > kAheadBytes && v.bytes.size() <= kAheadBytes) cell.bytes = std::string(v.bytes);
  else cell.bytes.assign(v.bytes);
}

class SqliteCursor final : public QNSqnLayerCursor {
 public:
  // db refers to the connection's handle, which may be opened after the cursor.
  SqliteCursor(sqlite3* const& db, std::recursive_mutex& lock, QNSqnDiagnostics& d) : db_(db), lock_(lock), d_(d) {}
  ~SqliteCursor() override { Reset(); }

  QNSuccess Prepare(std::string_view sql) override {
    Guard g(lock_);
    Reset();
    if (!db_) return d_.Error("the connection is not connected", "08003");
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) return PostSqlite(d_, db_, rc);
    if (!stmt_) return d_.Error("the statement text holds no statement", "42000");
    const std::string rest(tail ? tail : "", tail ? static_cast<size_t>(sql.data() + sql.size() - tail) : 0);
    if (!TailIsEmpty(rest.c_str())) {
      Reset();
      return d_.Error("only one statement can be prepared at a time", "42000");
    }
    return QNSuccess::Ok();
  }

  QNSuccess Execute() override {
    Guard g(lock_);
    if (!stmt_) return d_.Error("no statement is prepared", "HY010");
    sqlite3_reset(stmt_);
    pendingRow_ = done_ = haveRow_ = false;
    DropAhead();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) pendingRow_ = true;
    else if (rc == SQLITE_DONE) done_ = true;
    else return StepFailed(rc);
    executed_ = true;
    return QNSuccess::Ok();
  }

  QNSuccess Describe(std::vector<QNSqnColumnInfo>& cols) override {
    Guard g(lock_);
    if (catalog_) {
      cols = catalog_->columns;
      return QNSuccess::Ok();
    }
    if (!stmt_) return d_.Error("no statement is prepared", "HY010");
    const int n = sqlite3_column_count(stmt_);
    cols.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      QNSqnColumnInfo& c = cols[static_cast<size_t>(i)];
      const char* name = sqlite3_column_name(stmt_, i);
      c.name = name ? name : "";
      c.nullable = 1;
      if (const char* decl = sqlite3_column_decltype(stmt_, i)) TypeFromDeclared(decl, c);
      else if (pendingRow_) TypeFromValue(stmt_, i, c);
      else { c.type = kQNSqlVarChar; c.size = 255; c.scale = 0; }
    }
    return QNSuccess::Ok();
  }

  QNSuccess Fetch(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows) override {
    Guard g(lock_);
    rows = 0;
    bool truncated = false;
    offsets_.assign(bound.size(), 0);
    if (catalog_) {
      QNSqnWriteRows(*catalog_, catalogNext_, bound, maxRows, rows, truncated);
      haveRow_ = rows > 0;
      return rows ? QNSuccess::Ok() : QNSuccess::Fail(kQNSqnNoData);
    }
    if (!stmt_ || !executed_) return d_.Error("no result set to fetch from", "24000");
    // The error that stopped an earlier packet after it had rows, once the
    // rows read before it are delivered.
    if (aheadNext_ == aheadCount_ && held_.set) return TakeHeld();
    const bool readAhead = static_cast<size_t>(maxRows) < kAheadRows;
    while (rows < maxRows) {
      if (aheadNext_ == aheadCount_ && readAhead && !held_.set) ReadAhead();
      if (aheadNext_ < aheadCount_) {
        const std::vector<QNSqnCell>& row = ahead_[aheadNext_++];
        for (size_t c = 0; c < bound.size() && c < row.size(); ++c)
          if (bound[c].IsBound() && !QNSqnWriteCellFast(bound[c], rows, row[c].View())) truncated = true;
        currentAhead_ = true;
        ++rows;
        continue;
      }
      if (held_.set) break;
      if (!pendingRow_) {
        if (done_) break;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) { done_ = true; break; }
        if (rc != SQLITE_ROW) {
          Hold(rc);  // the rows already written are delivered first
          break;
        }
      }
      for (size_t c = 0; c < bound.size(); ++c)
        if (bound[c].IsBound() && !QNSqnWriteCellFast(bound[c], rows, ValueOf(stmt_, static_cast<int>(c))))
          truncated = true;
      pendingRow_ = false;
      currentAhead_ = false;
      ++rows;
    }
    return Delivered(rows, truncated);
  }

  bool FetchHeld(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows, QNSuccess& status) override {
    // Touches only the cursor's own cells: no database call, hence no lock
    // of the connection that another cursor's statement may hold.
    const size_t waiting = aheadCount_ - aheadNext_;
    if (catalog_ || !stmt_ || !executed_ || maxRows < 1) return false;
    if (waiting < static_cast<size_t>(maxRows) && !held_.set && !(done_ && !pendingRow_)) return false;
    rows = 0;
    offsets_.assign(bound.size(), 0);
    if (waiting == 0 && held_.set) {
      status = TakeHeld();
      return true;
    }
    bool truncated = false;
    for (; rows < maxRows && aheadNext_ < aheadCount_; ++rows) {
      const std::vector<QNSqnCell>& row = ahead_[aheadNext_++];
      for (size_t c = 0; c < bound.size() && c < row.size(); ++c)
        if (bound[c].IsBound() && !QNSqnWriteCellFast(bound[c], rows, row[c].View())) truncated = true;
      currentAhead_ = true;
    }
    status = Delivered(rows, truncated);
    return true;
  }

  // The row delivered last is copied aside; the fetches that follow use
  // the statement, GetData (under the same lock) the copy.
  bool PinRow() override {
    Guard g(lock_);
    pinned_.set = true;
    pinned_.haveRow = haveRow_;
    pinned_.offsets = offsets_;
    if (!haveRow_) return true;
    const size_t columns = catalog_ ? catalog_->columns.size() : static_cast<size_t>(sqlite3_column_count(stmt_));
    pinned_.row.resize(columns);
    for (size_t c = 0; c < columns; ++c) KeepValue(pinned_.row[c], CurrentValue(c));
    return true;
  }

  void UnpinRow() override {
    Guard g(lock_);
    pinned_.set = false;
  }

  QNSuccess GetData(int position, int16_t code, char* buffer, int32_t size, int32_t& length) override {
    Guard g(lock_);
    if (!(pinned_.set ? pinned_.haveRow : haveRow_)) return d_.Error("no current row", "24000");
    const size_t i = static_cast<size_t>(position - 1);
    std::vector<size_t>& offsets = pinned_.set ? pinned_.offsets : offsets_;
    if (offsets.size() <= i) offsets.resize(i + 1, 0);
    const QNSqnValue v = pinned_.set ? (i < pinned_.row.size() ? pinned_.row[i].View() : QNSqnValue{}) : CurrentValue(i);
    QNSuccess s = QNSqnReadChunk(v, offsets[i], code, buffer, size, length);
    if (s.IsFailure() && s.Code() == kQNSqnError) return d_.Error("the value cannot be read in this form", "07006");
    return s;
  }

  QNSuccess NextResult() override { return QNSuccess::Fail(kQNSqnNoData); }

  QNSuccess Procedures(const char*, const char*, const char*) override {
    // SQLite has no stored procedures: the catalogue is empty.
    Reset();
    catalog_ = std::make_unique<QNSqnRowSet>();
    catalog_->columns = QNSqnProcedureColumnsLayout();
    return QNSuccess::Ok();
  }
  QNSuccess ProcedureColumns(const char*, const char*, const char*, const char*) override {
    Reset();
    catalog_ = std::make_unique<QNSqnRowSet>();
    catalog_->columns = QNSqnProcedureParamsLayout();
    return QNSuccess::Ok();
  }

  void Interrupt() override {
    if (db_) sqlite3_interrupt(db_);
  }

  void Reset() override {
    Guard g(lock_);
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    catalog_.reset();
    catalogNext_ = 0;
    executed_ = pendingRow_ = done_ = haveRow_ = false;
    DropAhead();
    ahead_.clear();  // a finished statement keeps no cells
    offsets_.clear();
    pinned_ = PinnedRow{};
  }

  [[nodiscard]] QNString StatementText() const override {
    Guard g(lock_);
    if (!stmt_) return {};
    char* t = sqlite3_expanded_sql(stmt_);
    QNString s(t ? t : sqlite3_sql(stmt_));
    sqlite3_free(t);
    return s;
  }

 private:
  // Column i of the row delivered last; haveRow_ holds.
  QNSqnValue CurrentValue(size_t i) {
    return catalog_        ? catalog_->rows[catalogNext_ - 1][i].View()
           : currentAhead_ ? ahead_[aheadNext_ - 1][i].View()
                           : ValueOf(stmt_, static_cast<int>(i));
  }

  QNSuccess StepFailed(int rc) {
    // sqlite3_reset gives back the statement's own error code and message.
    const int code = sqlite3_reset(stmt_);
    done_ = true;
    return PostSqlite(d_, db_, code != SQLITE_OK ? code : rc);
  }

  // A step failure after rows that are still to be delivered: its message is
  // kept and posted when the failure itself is answered, so that the
  // diagnostics cleared by the fetches in between do not lose it.
  void Hold(int rc) {
    const int code = sqlite3_reset(stmt_);
    done_ = true;
    const int failed = code != SQLITE_OK ? code : rc;
    held_.native = sqlite3_extended_errcode(db_);
    held_.message = sqlite3_errmsg(db_);
    if (held_.native == SQLITE_OK) held_.native = failed;
    held_.state = QNSqnSqliteState(held_.native, held_.message);
    held_.set = true;
  }

  QNSuccess TakeHeld() {
    held_.set = false;
    haveRow_ = currentAhead_ = false;
    return d_.Error(held_.message, held_.state, held_.native);
  }

  // The answer of a fetch that wrote `rows` rows; a failure held with no
  // row before it is answered at once.
  QNSuccess Delivered(int32_t rows, bool truncated) {
    // The statement (or the cell row) stays on the last row written, for GetData.
    haveRow_ = rows > 0;
    if (!rows) return held_.set ? TakeHeld() : QNSuccess::Fail(kQNSqnNoData);
    if (truncated) {
      d_.Post("string data, right truncated", "01004", 0);
      return QNSuccess::Ok(kQNSqnInfo);
    }
    return QNSuccess::Ok();
  }

  // Steps into the cells (see kAheadRows); a step failure is held.
  void ReadAhead() {
    aheadNext_ = aheadCount_ = 0;
    const size_t columns = static_cast<size_t>(sqlite3_column_count(stmt_));
    const auto end = std::chrono::steady_clock::now() + kAheadTime;
    size_t bytes = 0;
    while (aheadCount_ < kAheadRows && bytes < kAheadBytes) {
      if (!pendingRow_) {
        if (done_) break;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) { done_ = true; break; }
        if (rc != SQLITE_ROW) { Hold(rc); break; }
      }
      pendingRow_ = false;
      if (ahead_.size() == aheadCount_) ahead_.emplace_back();
      std::vector<QNSqnCell>& row = ahead_[aheadCount_++];
      row.resize(columns);
      for (size_t c = 0; c < columns; ++c) {
        KeepValue(row[c], ValueOf(stmt_, static_cast<int>(c)));
        bytes += row[c].bytes.size();
      }
      if (std::chrono::steady_clock::now() >= end) break;
    }
  }

  void DropAhead() {
    aheadNext_ = aheadCount_ = 0;
    currentAhead_ = false;
    held_ = HeldError{};
  }

  sqlite3* const& db_;
  std::recursive_mutex& lock_;  // the connection's
  QNSqnDiagnostics& d_;
  sqlite3_stmt* stmt_ = nullptr;
  std::unique_ptr<QNSqnRowSet> catalog_;
  size_t catalogNext_ = 0;
  bool executed_ = false;
  bool pendingRow_ = false;  // stepped, not yet delivered
  bool done_ = false;
  bool haveRow_ = false;     // a delivered row is current (GetData)
  struct HeldError {
    bool set = false;
    std::string message;
    std::string state;
    int32_t native = 0;
  } held_;
  // Rows read ahead: ahead_[aheadNext_, aheadCount_) wait for delivery; the
  // vector keeps its cells between read-aheads.
  std::vector<std::vector<QNSqnCell>> ahead_;
  size_t aheadNext_ = 0;
  size_t aheadCount_ = 0;
  bool currentAhead_ = false;  // the current row (GetData) is ahead_[aheadNext_ - 1]
  std::vector<size_t> offsets_;
  // The row GetData reads while the cursor fetches ahead (PinRow).
  struct PinnedRow {
    bool set = false;
    bool haveRow = false;
    std::vector<QNSqnCell> row;
    std::vector<size_t> offsets;
  } pinned_;
};

class SqliteConnection final : public QNSqnLayerConnection {
 public:
  explicit SqliteConnection(QNSqnDiagnostics& d) : d_(d) {}
  // Disconnect always succeeds: the close is deferred until the last statement is finalized.
  ~SqliteConnection() override { (void)Disconnect(); }

  QNSuccess Connect(const QNSqnConnectParams& p) override {
    QNString path(p.connect);
    path.Trim();
    if (path.IsEmpty()) return d_.Error("the connect string names no database file", "08001");
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      d_.Post(QNString::Format("cannot open the database \"%b\": %s", path, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)).view(),
              "08001", rc);
      sqlite3_close(db_);
      db_ = nullptr;
      return QNSuccess::Fail(kQNSqnError);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    return QNSuccess::Ok();
  }

  QNSuccess Disconnect() override {
    Guard g(lock_);
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return QNSuccess::Ok();
  }

  QNSuccess ExecuteDirect(std::string_view sql) override {
    Guard g(lock_);
    SqliteCursor c(db_, lock_, d_);
    QNSuccess s = c.Prepare(sql);
    if (s.IsFailure()) return s;
    s = c.Execute();
    if (s.IsFailure()) return s;
    // Rows the command returns are read to the end and dropped.
    int32_t rows = 0;
    do s = c.Fetch({}, 1000, rows); while (s.IsSuccess());
    return s.Code() == kQNSqnNoData ? QNSuccess::Ok() : s;
  }

  QNSuccess Transact(int operation) override {
    return ExecuteDirect(operation == kQNSqnBegin ? "BEGIN" : "COMMIT");
  }

  bool Option(int option, const QNSqnConnectParams&, QNString& text) override {
    switch (option) {
      case kQNSqnOptionDbmsName: text = "SQLite"; return true;
      case kQNSqnOptionDbmsVersion:
      case kQNSqnOptionDriverVersion: text = sqlite3_libversion(); return true;
      case kQNSqnOptionDriverFile: text = "libsqlite3.so"; return true;
      case kQNSqnOptionQuoteChar: text = "\""; return true;
      case kQNSqnOptionDrainResults: text = "N"; return true;
      case kQNSqnOptionDriverName: text = "sqlite"; return true;
      case kQNSqnOptionDescribeOnPrepare: text = "Y"; return true;
      default: return false;
    }
  }

  std::unique_ptr<QNSqnLayerCursor> NewCursor(QNSqnDiagnostics& d) override {
    return std::make_unique<SqliteCursor>(db_, lock_, d);
  }

 private:
  QNSqnDiagnostics& d_;
  sqlite3* db_ = nullptr;
  std::recursive_mutex lock_;
};

}  // namespace

std::unique_ptr<QNSqnLayerConnection> QNSqnMakeSqliteConnection(QNSqnDiagnostics& d) {
  return std::make_unique<SqliteConnection>(d);
}
