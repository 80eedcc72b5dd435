// The "PostgreSQL" network layer over libpq. The connect string is in
// libpq's keyword form ("host=... dbname=...", or a postgresql:// URI); the
// middleware's login and the extra options go in as libpq keywords, and
// whatever the connect string sets itself wins.
//
// Rows stream: a statement runs in libpq's single-row mode, so the client
// holds one row at a time whatever the size of the result, and a packet is
// filled row by row from the connection. Values arrive in text form and are
// converted once, into the bound buffers. A connection carries one running
// statement at a time: while a cursor's result is still arriving, another
// statement on the same connection is refused with HY010 (option 36 says a
// result set must be read to its end).
//
// Errors carry the server's SQLSTATE; a connection that is gone (57P01,
// 08006, ... or a broken socket) is reported with the native code 17, as on
// the ODBC layer. A cancel is PQcancel. The connect is bounded by the login
// timeout setting (libpq's connect_timeout, unless the connect string sets
// its own); server notices are not reported.
#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cells.h"
#include "layer_postgres.h"
#include "rowset.h"

namespace {

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

void IgnoreNotice(void*, const char*) {}

bool HasStatus(const Result& r, ExecStatusType status) { return r && PQresultStatus(r.get()) == status; }

// Reads a COPY the server started to its end (out) or refuses it (in): this
// layer fetches result sets, and the connection must be usable afterwards.
void EndCopy(PGconn* conn, const Result& r) {
  if (HasStatus(r, PGRES_COPY_OUT)) {
    char* data = nullptr;
    while (PQgetCopyData(conn, &data, 0) > 0) PQfreemem(data);
  } else if (HasStatus(r, PGRES_COPY_IN) || HasStatus(r, PGRES_COPY_BOTH)) {
    PQputCopyEnd(conn, "COPY FROM STDIN is not available through this connection");
  }
}

bool IsCopy(const Result& r) {
  return HasStatus(r, PGRES_COPY_OUT) || HasStatus(r, PGRES_COPY_IN) || HasStatus(r, PGRES_COPY_BOTH);
}

// The server connection that a connection and its cursors share.
struct PgLink {
  PGconn* conn = nullptr;
  std::mutex lock;               // every use of conn
  const void* reader = nullptr;  // the cursor whose statement is still answering
  std::vector<std::string> unusedStatements;  // to deallocate when the connection is free
  std::atomic<int> nextStatement{0};

  std::mutex cancelLock;  // cancel against Close: PQcancel may come from any thread
  PGcancel* cancel = nullptr;

  void Cancel() {
    std::lock_guard<std::mutex> g(cancelLock);
    char error[256];
    if (cancel) (void)PQcancel(cancel, error, sizeof error);
  }

  // Deallocates the prepared statements left behind; the lock is held and
  // nobody is reading.
  void DropUnusedStatements() {
    for (const std::string& name : unusedStatements) Result(PQexec(conn, ("DEALLOCATE " + name).c_str()));
    unusedStatements.clear();
  }

  void Close() {
    {
      std::lock_guard<std::mutex> g(cancelLock);
      if (cancel) PQfreeCancel(cancel);
      cancel = nullptr;
    }
    if (conn) PQfinish(conn);  // ends an open transaction with a rollback
    conn = nullptr;
    reader = nullptr;
    unusedStatements.clear();
  }
};

using Guard = std::lock_guard<std::mutex>;

// One-row fetches (long values read with GetData) take the rows libpq has
// already received after the row they fetch, so that the fetches that follow
// are answered on the caller's thread instead of costing a hand-off to the
// cursor's worker per row. Only rows already received are taken: a
// read-ahead never waits on the server. It stops at kAheadRows rows or
// kAheadBytes of values.
constexpr size_t kAheadRows = 64;
constexpr size_t kAheadBytes = size_t{1} << 20;

size_t RowBytes(const PGresult* row) {
  size_t bytes = 0;
  for (int c = 0; c < PQnfields(row); ++c) bytes += static_cast<size_t>(PQgetlength(row, 0, c));
  return bytes;
}

// Reads a whole (small) catalogue result into a row set of the given layout;
// columns of an integer type become numbers.
void ReadCatalogue(const PGresult* r, QNSqnRowSet& set) {
  const int columns = std::min<int>(PQnfields(r), static_cast<int>(set.columns.size()));
  for (int row = 0; row < PQntuples(r); ++row) {
    std::vector<QNSqnCell> cells(set.columns.size());
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(r, row, c)) continue;
      const std::string text = PQgetvalue(r, row, c);
      const int16_t type = set.columns[static_cast<size_t>(c)].type;
      int64_t number = 0;
      const bool integral = type == kQNSqlInteger || type == kQNSqlSmallInt;
      if (integral && std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc())
        cells[static_cast<size_t>(c)] = QNSqnCell::Int(number);
      else
        cells[static_cast<size_t>(c)] = QNSqnCell::Text(text);
    }
    set.rows.push_back(std::move(cells));
  }
}

constexpr const char* kProceduresSql =
    "SELECT current_database(), n.nspname, p.proname, -1, -1, -1, d.description,"
    " CASE p.prokind WHEN 'p' THEN 1 ELSE 2 END"
    " FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
    " LEFT JOIN pg_catalog.pg_description d ON d.objoid = p.oid AND d.objsubid = 0"
    "  AND d.classoid = 'pg_catalog.pg_proc'::regclass"
    " WHERE ($1::text IS NULL OR n.nspname LIKE $1) AND ($2::text IS NULL OR p.proname LIKE $2)"
    " ORDER BY 2, 3";

// Column 6 carries the type's OID and column 9 its position until the
// layer maps them; the return value comes first, then the arguments in order.
constexpr const char* kProcedureColumnsSql =
    "SELECT current_database(), n.nspname, p.proname, a.name, a.role, a.typ, pg_catalog.format_type(a.typ, NULL),"
    " NULL, a.ord, NULL, NULL, 1, NULL"
    " FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace"
    " CROSS JOIN LATERAL ("
    "  SELECT ''::text AS name, 5 AS role, p.prorettype AS typ, 0::bigint AS ord"
    "   WHERE p.prorettype <> 'pg_catalog.void'::regtype"
    "  UNION ALL"
    "  SELECT COALESCE(p.proargnames[u.k], ''),"
    "   CASE COALESCE(p.proargmodes[u.k], 'i') WHEN 'b' THEN 2 WHEN 'o' THEN 4 WHEN 't' THEN 3 ELSE 1 END,"
    "   u.t, u.k"
    "   FROM unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY AS u(t, k)) a"
    " WHERE ($1::text IS NULL OR n.nspname LIKE $1) AND ($2::text IS NULL OR p.proname LIKE $2)"
    "  AND ($3::text IS NULL OR a.name LIKE $3)"
    " ORDER BY n.nspname, p.proname, p.oid, a.ord";

constexpr size_t kDataTypeColumn = 5, kSizeColumn = 7, kLengthColumn = 8, kScaleColumn = 9, kRadixColumn = 10;
constexpr int kDecimalRadix = 10;

class PgCursor final : public QNSqnLayerCursor {
 public:
  PgCursor(PgLink& link, QNSqnDiagnostics& d) : link_(link), d_(d), name_("qn_s" + std::to_string(link.nextStatement++)) {}
  ~PgCursor() override { Reset(); }

  QNSuccess Prepare(std::string_view sql) override {
    Guard g(link_.lock);
    Waiting w(*this);
    ResetLocked();
    if (QNSuccess s = Claim(); s.IsFailure()) return s;
    sql_.assign(sql);
    Result r(PQprepare(link_.conn, name_.c_str(), sql_.c_str(), 0, nullptr));
    if (!HasStatus(r, PGRES_COMMAND_OK)) return Failed(r);
    prepared_ = true;
    Result shape(PQdescribePrepared(link_.conn, name_.c_str()));
    if (!HasStatus(shape, PGRES_COMMAND_OK)) return Failed(shape);
    Shape(shape.get());
    return QNSuccess::Ok();
  }

  QNSuccess Execute() override {
    Guard g(link_.lock);
    Waiting w(*this);
    if (!prepared_) return d_.Error("no statement is prepared", "HY010");
    if (link_.reader == this) {
      // A new run of the statement: the rest of the last one is not wanted.
      link_.Cancel();
      DrainLocked();
    }
    ClearResults();
    if (QNSuccess s = Claim(); s.IsFailure()) return s;
    if (!PQsendQueryPrepared(link_.conn, name_.c_str(), 0, nullptr, nullptr, nullptr, 0)) return Failed(nullptr);
    return Started();
  }

  QNSuccess ExecuteDirect(std::string_view sql) override {
    Guard g(link_.lock);
    Waiting w(*this);
    ResetLocked();
    if (QNSuccess s = Claim(); s.IsFailure()) return s;
    sql_.assign(sql);
    if (!PQsendQuery(link_.conn, sql_.c_str())) return Failed(nullptr);
    return Started();
  }

  QNSuccess Describe(std::vector<QNSqnColumnInfo>& cols) override {
    Guard g(link_.lock);
    if (catalog_) {
      cols = catalog_->columns;
      return QNSuccess::Ok();
    }
    if (!prepared_ && !haveSet_ && sql_.empty()) return d_.Error("no statement is prepared", "HY010");
    cols = columns_;
    return QNSuccess::Ok();
  }

  QNSuccess Fetch(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows) override {
    Guard g(link_.lock);
    Waiting w(*this);
    rows = 0;
    bool truncated = false;
    offsets_.assign(bound.size(), 0);
    if (catalog_) {
      QNSqnWriteRows(*catalog_, catalogNext_, bound, maxRows, rows, truncated);
      haveRow_ = rows > 0;
      return rows ? QNSuccess::Ok() : QNSuccess::Fail(kQNSqnNoData);
    }
    if (!haveSet_) return d_.Error("no result set to fetch from", "24000");
    if (held_.IsFailure()) {
      // The error that ended the previous packet after it had rows.
      QNSuccess s = held_;
      held_ = QNSuccess::Ok();
      haveRow_ = false;
      current_.reset();
      PostHeldError();
      return s;
    }
    scratch_.resize(bound.size());
    const size_t columns = std::min(bound.size(), forms_.size());
    while (rows < maxRows) {
      QNSuccess s = QNSuccess::Ok();
      Result row = TakeRow(s);
      if (!row) {
        if (s.IsFailure()) {
          if (rows == 0) {
            haveRow_ = false;
            current_.reset();
            PostHeldError();
            return s;
          }
          held_ = s;  // the rows already written are delivered first, the error with the next call
        }
        break;
      }
      for (size_t c = 0; c < columns; ++c)
        if (bound[c].IsBound() &&
            !QNSqnWriteCell(bound[c], rows, QNPgValue(row.get(), 0, static_cast<int>(c), forms_[c], scratch_[c])))
          truncated = true;
      current_ = std::move(row);  // the last row stays current, for GetData
      ++rows;
    }
    haveRow_ = rows > 0;
    if (!rows) return QNSuccess::Fail(kQNSqnNoData);
    if (maxRows == 1 && held_.IsSuccess()) ReadAhead();
    if (truncated) {
      d_.Post("string data, right truncated", "01004", 0);
      return QNSuccess::Ok(kQNSqnInfo);
    }
    return QNSuccess::Ok();
  }

  // Touches only the cursor's own rows: no libpq call, hence no lock of the
  // connection that another cursor's statement may hold.
  bool FetchHeld(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows, QNSuccess& status) override {
    if (catalog_ || !haveSet_ || held_.IsFailure() || pending_ || maxRows < 1 ||
        ahead_.size() < static_cast<size_t>(maxRows))
      return false;
    rows = 0;
    offsets_.assign(bound.size(), 0);
    scratch_.resize(bound.size());
    const size_t columns = std::min(bound.size(), forms_.size());
    bool truncated = false;
    for (; rows < maxRows; ++rows) {
      Result row = std::move(ahead_.front());
      ahead_.pop_front();
      for (size_t c = 0; c < columns; ++c)
        if (bound[c].IsBound() &&
            !QNSqnWriteCell(bound[c], rows, QNPgValue(row.get(), 0, static_cast<int>(c), forms_[c], scratch_[c])))
          truncated = true;
      current_ = std::move(row);
    }
    haveRow_ = true;
    status = QNSuccess::Ok();
    if (truncated) {
      d_.Post("string data, right truncated", "01004", 0);
      status = QNSuccess::Ok(kQNSqnInfo);
    }
    return true;
  }

  // The row delivered last stays aside for GetData (under the same lock as
  // Fetch) while the fetches that follow read further.
  bool PinRow() override {
    Guard g(link_.lock);
    pinned_.set = true;
    pinned_.haveRow = haveRow_;
    pinned_.offsets = offsets_;
    pinned_.catalogRow = catalog_ && haveRow_ ? catalog_->rows[catalogNext_ - 1] : std::vector<QNSqnCell>{};
    pinned_.row = haveRow_ && current_ ? Result(PQcopyResult(current_.get(), PG_COPYRES_ATTRS | PG_COPYRES_TUPLES))
                                       : Result();
    return !haveRow_ || catalog_ || pinned_.row;
  }

  void UnpinRow() override {
    Guard g(link_.lock);
    pinned_ = PinnedRow{};
  }

  QNSuccess GetData(int position, int16_t code, char* buffer, int32_t size, int32_t& length) override {
    Guard g(link_.lock);
    if (pinned_.set) return PinnedData(position, code, buffer, size, length);
    if (!haveRow_) return d_.Error("no current row", "24000");
    const size_t i = static_cast<size_t>(position - 1);
    if (offsets_.size() <= i) offsets_.resize(i + 1, 0);
    QNSqnValue v;
    if (catalog_) {
      const auto& row = catalog_->rows[catalogNext_ - 1];
      if (i >= row.size()) return d_.Error("column position out of range", "07009");
      v = row[i].View();
    } else {
      if (!current_ || i >= forms_.size()) return d_.Error("column position out of range", "07009");
      v = QNPgValue(current_.get(), 0, static_cast<int>(i), forms_[i], chunkScratch_);
    }
    QNSuccess s = QNSqnReadChunk(v, offsets_[i], code, buffer, size, length);
    if (s.IsFailure() && s.Code() == kQNSqnError) return d_.Error("the value cannot be read in this form", "07006");
    return s;
  }

  QNSuccess NextResult() override {
    Guard g(link_.lock);
    Waiting w(*this);
    if (catalog_ || !haveSet_) return QNSuccess::Fail(kQNSqnNoData);
    // The rest of the current result set is read and dropped.
    QNSuccess s = QNSuccess::Ok();
    while (TakeRow(s)) {
    }
    current_.reset();
    haveRow_ = false;
    held_ = QNSuccess::Ok();
    if (s.IsFailure()) {
      PostHeldError();
      return s;
    }
    Result first = std::move(next_);
    if (!first) {
      haveSet_ = false;
      columns_.clear();
      forms_.clear();
      return QNSuccess::Fail(kQNSqnNoData);
    }
    return OpenResultSet(std::move(first));
  }

  QNSuccess Procedures(const char* catalog, const char* schema, const char* name) override {
    (void)catalog;  // one database per connection
    const char* values[] = {schema, name};
    return Catalogue(kProceduresSql, values, 2, QNSqnProcedureColumnsLayout(), false);
  }

  QNSuccess ProcedureColumns(const char* catalog, const char* schema, const char* name,
                             const char* column) override {
    (void)catalog;
    const char* values[] = {schema, name, column};
    return Catalogue(kProcedureColumnsSql, values, 3, QNSqnProcedureParamsLayout(), true);
  }

  void Interrupt() override {
    if (waiting_) link_.Cancel();
  }

  void Reset() override {
    Guard g(link_.lock);
    ResetLocked();
  }

  [[nodiscard]] QNString StatementText() const override { return QNString(sql_); }

 private:
  // GetData over the pinned row; the lock is held.
  QNSuccess PinnedData(int position, int16_t code, char* buffer, int32_t size, int32_t& length) {
    if (!pinned_.haveRow) return d_.Error("no current row", "24000");
    const size_t i = static_cast<size_t>(position - 1);
    if (pinned_.offsets.size() <= i) pinned_.offsets.resize(i + 1, 0);
    QNSqnValue v;
    if (catalog_) {
      if (i >= pinned_.catalogRow.size()) return d_.Error("column position out of range", "07009");
      v = pinned_.catalogRow[i].View();
    } else {
      if (!pinned_.row || i >= forms_.size()) return d_.Error("column position out of range", "07009");
      v = QNPgValue(pinned_.row.get(), 0, static_cast<int>(i), forms_[i], chunkScratch_);
    }
    QNSuccess s = QNSqnReadChunk(v, pinned_.offsets[i], code, buffer, size, length);
    if (s.IsFailure() && s.Code() == kQNSqnError) return d_.Error("the value cannot be read in this form", "07006");
    return s;
  }

  // Marks the time an operation may wait on the server, for Interrupt.
  struct Waiting {
    explicit Waiting(PgCursor& c) : c_(c) { c_.waiting_ = true; }
    ~Waiting() { c_.waiting_ = false; }
    PgCursor& c_;
  };

  QNSuccess Claim() {
    if (!link_.conn) return d_.Error("the connection is not connected", "08003");
    if (link_.reader && link_.reader != this)
      return d_.Error("another cursor's result set is still being read on this connection", "HY010");
    if (!link_.reader) link_.DropUnusedStatements();
    return QNSuccess::Ok();
  }

  QNSuccess Failed(const Result& r) {
    QNPgPostError(d_, link_.conn, r.get());
    DrainLocked();
    return QNSuccess::Fail(kQNSqnError);
  }

  void Shape(const PGresult* r) {
    const int n = PQnfields(r);
    columns_.resize(static_cast<size_t>(n));
    forms_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      columns_[static_cast<size_t>(i)] = QNPgDescribe(r, i);
      forms_[static_cast<size_t>(i)] = QNPgFormOf(PQftype(r, i));
    }
  }

  QNSuccess Started() {
    link_.reader = this;
    // Without single-row mode the whole result would be read into memory.
    if (!PQsetSingleRowMode(link_.conn)) {
      d_.Post("the statement cannot be read row by row", "HY000", 0);
      DrainLocked();
      return QNSuccess::Fail(kQNSqnError);
    }
    return OpenResultSet(Next());
  }

  // The next answer of the running statement; none once it is complete,
  // which frees the connection for other statements.
  Result Next() {
    if (stashed_) return std::move(stashed_);
    Result r(PQgetResult(link_.conn));
    if (!r && link_.reader == this) link_.reader = nullptr;
    return r;
  }

  // Reads every answer left, so that the connection can run the next statement.
  void DrainLocked() {
    if (link_.reader != this) return;
    while (Result r = Next()) EndCopy(link_.conn, r);
  }

  // Starts reading a result set from its first answer.
  QNSuccess OpenResultSet(Result first) {
    pending_.reset();
    current_.reset();
    haveRow_ = false;
    held_ = QNSuccess::Ok();
    columns_.clear();
    forms_.clear();
    haveSet_ = static_cast<bool>(first);
    setDone_ = true;
    if (!first) return QNSuccess::Ok();
    switch (PQresultStatus(first.get())) {
      case PGRES_SINGLE_TUPLE:
        Shape(first.get());
        pending_ = std::move(first);
        setDone_ = false;
        return QNSuccess::Ok();
      case PGRES_TUPLES_OK:
        Shape(first.get());
        next_ = Next();
        return QNSuccess::Ok();
      case PGRES_COMMAND_OK:
      case PGRES_EMPTY_QUERY:
        next_ = Next();
        return QNSuccess::Ok();
      default:
        if (IsCopy(first)) {
          EndCopy(link_.conn, first);
          haveSet_ = false;
          d_.Post("COPY is not available through this connection: run a SELECT", "0A000", 0);
          DrainLocked();
          return QNSuccess::Fail(kQNSqnError);
        }
        haveSet_ = false;
        return Failed(first);
    }
  }

  // The next row of the current result set; none at its end or on an error
  // (then s is the failure and the statement is read to its end).
  Result TakeRow(QNSuccess& s) {
    if (pending_) return std::move(pending_);
    if (!ahead_.empty()) {
      Result r = std::move(ahead_.front());
      ahead_.pop_front();
      return r;
    }
    if (setDone_) return nullptr;
    Result r = Next();
    if (HasStatus(r, PGRES_SINGLE_TUPLE)) return r;
    setDone_ = true;
    if (HasStatus(r, PGRES_TUPLES_OK)) {
      next_ = Next();
      return nullptr;
    }
    if (r) {
      // Posted when the failure is answered: the caller clears the
      // diagnostics at each call, and rows before it come first.
      heldError_ = std::move(r);
      DrainLocked();
      s = QNSuccess::Fail(kQNSqnError);
    }
    return nullptr;
  }

  // Takes the rows of the result set that libpq holds already (see
  // kAheadRows); the first answer that is no row stays for Next.
  void ReadAhead() {
    size_t bytes = 0;
    while (ahead_.size() < kAheadRows && bytes < kAheadBytes && !setDone_ && !stashed_) {
      if (!PQconsumeInput(link_.conn) || PQisBusy(link_.conn)) return;
      Result r(PQgetResult(link_.conn));
      if (!HasStatus(r, PGRES_SINGLE_TUPLE)) {
        stashed_ = std::move(r);
        return;
      }
      bytes += RowBytes(r.get());
      ahead_.push_back(std::move(r));
    }
  }

  void PostHeldError() {
    if (heldError_) QNPgPostError(d_, link_.conn, heldError_.get());
    heldError_.reset();
  }

  void ClearResults() {
    heldError_.reset();
    pending_.reset();
    ahead_.clear();
    stashed_.reset();
    current_.reset();
    next_.reset();
    haveSet_ = haveRow_ = false;
    setDone_ = true;
    held_ = QNSuccess::Ok();
    offsets_.clear();
  }

  void ResetLocked() {
    if (link_.reader == this) {
      // What the server still sends is of no use: stop it, then read what came.
      link_.Cancel();
      DrainLocked();
    }
    ClearResults();
    pinned_ = PinnedRow{};
    catalog_.reset();
    catalogNext_ = 0;
    columns_.clear();
    forms_.clear();
    if (prepared_) {
      link_.unusedStatements.push_back(name_);
      if (!link_.reader && link_.conn) link_.DropUnusedStatements();
      prepared_ = false;
    }
    sql_.clear();
  }

  QNSuccess Catalogue(const char* sql, const char* const* values, int count, std::vector<QNSqnColumnInfo> layout,
                      bool mapTypes) {
    Guard g(link_.lock);
    ResetLocked();
    if (QNSuccess s = Claim(); s.IsFailure()) return s;
    Result r(PQexecParams(link_.conn, sql, count, nullptr, values, nullptr, nullptr, 0));
    if (!HasStatus(r, PGRES_TUPLES_OK)) {
      QNPgPostError(d_, link_.conn, r.get());
      return QNSuccess::Fail(kQNSqnError);
    }
    auto set = std::make_unique<QNSqnRowSet>();
    set->columns = std::move(layout);
    ReadCatalogue(r.get(), *set);
    if (mapTypes)
      for (auto& row : set->rows) {
        const QNSqnColumnInfo t = QNPgTypeInfo(static_cast<Oid>(row[kDataTypeColumn].i), -1);
        const bool numeric = t.type == kQNSqlNumeric || t.type == kQNSqlInteger || t.type == kQNSqlSmallInt ||
                             t.type == kQNSqlBigInt || t.type == kQNSqlReal || t.type == kQNSqlDouble;
        row[kDataTypeColumn] = QNSqnCell::Int(t.type);
        row[kSizeColumn] = QNSqnCell::Int(t.size);
        row[kLengthColumn] = QNSqnCell::Int(t.size);
        row[kScaleColumn] = QNSqnCell::Int(t.scale);
        row[kRadixColumn] = numeric ? QNSqnCell::Int(kDecimalRadix) : QNSqnCell::Null();
      }
    catalog_ = std::move(set);
    sql_ = "catalogue";
    return QNSuccess::Ok();
  }

  PgLink& link_;
  QNSqnDiagnostics& d_;
  const std::string name_;  // of this cursor's prepared statement
  std::atomic<bool> waiting_{false};
  std::string sql_;
  bool prepared_ = false;
  std::vector<QNSqnColumnInfo> columns_;
  std::vector<QNPgForm> forms_;
  Result pending_;  // a row read with the result set's start, not yet delivered
  Result current_;  // the last row delivered
  Result next_;     // the first answer of the next result set
  Result heldError_;  // the error that ended the result set, until it is answered
  std::deque<Result> ahead_;  // rows read ahead, to deliver after pending_
  Result stashed_;            // the answer a read-ahead met after its rows, for Next
  bool haveSet_ = false;
  bool setDone_ = true;
  bool haveRow_ = false;
  QNSuccess held_;
  std::vector<std::string> scratch_;  // decoded bytes per column
  std::string chunkScratch_;
  std::vector<size_t> offsets_;
  std::unique_ptr<QNSqnRowSet> catalog_;
  size_t catalogNext_ = 0;
  // The row GetData reads while the cursor fetches ahead (PinRow).
  struct PinnedRow {
    bool set = false;
    bool haveRow = false;
    Result row;
    std::vector<QNSqnCell> catalogRow;
    std::vector<size_t> offsets;
  } pinned_;
};

std::string LibraryVersion() {
  const int v = PQlibVersion();  // major * 10000 + minor since version 10
  return std::to_string(v / 10000) + "." + std::to_string(v % 10000);
}

class PgConnection final : public QNSqnLayerConnection {
 public:
  explicit PgConnection(QNSqnDiagnostics& d) : d_(d) {}
  ~PgConnection() override { (void)Disconnect(); }

  QNSuccess Connect(const QNSqnConnectParams& p) override {
    Guard g(link_.lock);
    PGconn* conn = nullptr;
    QNSuccess s = Open(p, conn);
    if (s.IsFailure()) return s;
    link_.conn = conn;
    std::lock_guard<std::mutex> c(link_.cancelLock);
    link_.cancel = PQgetCancel(conn);
    return s;
  }

  QNSuccess Disconnect() override {
    Guard g(link_.lock);
    link_.Close();
    return QNSuccess::Ok();
  }

  QNSuccess ExecuteDirect(std::string_view sql) override {
    Guard g(link_.lock);
    if (!link_.conn) return d_.Error("the connection is not connected", "08003");
    if (link_.reader) return d_.Error("a cursor's result set is still being read on this connection", "HY010");
    link_.DropUnusedStatements();
    const std::string text(sql);
    if (!PQsendQuery(link_.conn, text.c_str())) {
      QNPgPostError(d_, link_.conn, nullptr);
      return QNSuccess::Fail(kQNSqnError);
    }
    // Rows are dropped as they come, one at a time.
    PQsetSingleRowMode(link_.conn);
    bool failed = false;
    while (Result r{PQgetResult(link_.conn)}) {
      EndCopy(link_.conn, r);
      const ExecStatusType st = PQresultStatus(r.get());
      if (!failed && (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE)) {
        QNPgPostError(d_, link_.conn, r.get());
        failed = true;
      }
    }
    return failed ? QNSuccess::Fail(kQNSqnError) : QNSuccess::Ok();
  }

  QNSuccess Transact(int operation) override { return ExecuteDirect(operation == kQNSqnBegin ? "BEGIN" : "COMMIT"); }

  bool Option(int option, const QNSqnConnectParams& p, QNString& text) override {
    switch (option) {
      case kQNSqnOptionDbmsName: text = "PostgreSQL"; return true;
      case kQNSqnOptionDriverFile: text = "libpq.so.5"; return true;
      case kQNSqnOptionDriverName: text = "libpq"; return true;
      case kQNSqnOptionDriverVersion: text = LibraryVersion(); return true;
      case kQNSqnOptionQuoteChar: text = "\""; return true;
      case kQNSqnOptionDrainResults: text = "Y"; return true;
      case kQNSqnOptionDescribeOnPrepare: text = "Y"; return true;
      case kQNSqnOptionDbmsVersion: break;
      default: return false;
    }
    // The server's version needs a connection: a short one when none is open.
    Guard g(link_.lock);
    PGconn* conn = link_.conn;
    QNSqnDiagnostics unreported;
    if (!conn && Open(p, conn, &unreported).IsFailure()) return false;
    const char* version = PQparameterStatus(conn, "server_version");
    if (version) text = version;
    if (conn != link_.conn) PQfinish(conn);
    return version != nullptr;
  }

  std::unique_ptr<QNSqnLayerCursor> NewCursor(QNSqnDiagnostics& d) override {
    return std::make_unique<PgCursor>(link_, d);
  }

 private:
  QNSuccess Open(const QNSqnConnectParams& p, PGconn*& out, QNSqnDiagnostics* report = nullptr) {
    QNSqnDiagnostics& d = report ? *report : d_;
    QNPgConnectArgs args;
    std::string error;
    if (!QNPgBuildConnectArgs(p, args, error)) return d.Error("the extra connect options cannot be read: " + error, "08001");
    PGconn* conn = PQconnectdbParams(args.keyPointers.data(), args.valuePointers.data(), 1);
    if (!conn) return d.Error("the PostgreSQL client cannot allocate a connection", "HY001");
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string message = PQerrorMessage(conn);
      while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
      if (message.find("timeout expired") != std::string::npos)
        d.Post(QNString::Format("login timeout expired: the server did not complete the connect and login "
                                "within %d s (setting %b)",
                                p.timeouts.loginSeconds, QNSqnSettingName(kQNSqnLoginTimeoutKey))
                   .view(),
               "HYT00", 0);
      d.Post(message.empty() ? "the connect failed" : message, "08001", 0);
      PQfinish(conn);
      return QNSuccess::Fail(kQNSqnError);
    }
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    out = conn;
    return QNSuccess::Ok();
  }

  QNSqnDiagnostics& d_;
  PgLink link_;
};

}  // namespace

std::unique_ptr<QNSqnLayerConnection> QNSqnMakePostgresConnection(QNSqnDiagnostics& d) {
  return std::make_unique<PgConnection>(d);
}
