// The "ODBC" network layer over unixODBC: any ODBC source (PostgreSQL through
// psqlODBC, SQLite through the SQLite ODBC driver, ...). Packets are fetched
// as row arrays with column-wise binding straight into the caller's buffers;
// only the 64-bit length array of ODBC is kept here and copied into the
// caller's 32-bit indicators. SQLSTATE 08S01 and 08003 (and the connection
// failures 08006 and 57P01) are reported with the native code 17, so that
// callers see a lost connection the same way on every driver.
//
// A statement run once goes to the driver with SQLExecDirect; only prepared
// statements are prepared. A connection to psqlODBC fetches through a
// server-side cursor, in groups of the packet's rows, unless its connect
// string, data source or driver entry says otherwise (odbc_streaming.h):
// without it the driver would hold the whole result set in memory.
//
// Every connect is bounded by the settings' login and connection timeouts
// (network_settings.h), set as SQL_ATTR_LOGIN_TIMEOUT and
// SQL_ATTR_CONNECTION_TIMEOUT. psqlODBC applies the login timeout as libpq's
// connect_timeout, which covers a server that accepts the TCP connection and
// never answers; it refuses a connect_timeout of its own in pqopt beside it,
// so a connect string that carries one keeps it and the attribute is left
// unset. A connect that runs out reports HYT00 first, naming the bound and
// its setting, then the driver's own messages.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "cells.h"
#include "layer.h"
#include "odbc_streaming.h"

namespace {

// One environment per process, made on first use and kept to the end.
SQLHENV Environment() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) return SQLHENV(SQL_NULL_HENV);
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

bool IsLostConnection(std::string_view state) {
  return state == "08S01" || state == "08003" || state == "08006" || state == "57P01";
}

// Moves the driver's diagnostics of a handle into d.
void PostDiagnostics(QNSqnDiagnostics& d, SQLSMALLINT type, SQLHANDLE h) {
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {0};
    SQLSMALLINT len = 0;
    const SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    const std::string_view st(reinterpret_cast<char*>(state));
    std::string message(reinterpret_cast<char*>(text));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    d.Post(message, st, IsLostConnection(st) ? kQNSqnLostConnection : static_cast<int32_t>(native));
  }
}

QNSuccess Answer(QNSqnDiagnostics& d, SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
  switch (rc) {
    case SQL_SUCCESS: return QNSuccess::Ok();
    case SQL_SUCCESS_WITH_INFO: PostDiagnostics(d, type, h); return QNSuccess::Ok(kQNSqnInfo);
    case SQL_NO_DATA: return QNSuccess::Fail(kQNSqnNoData);
    case SQL_INVALID_HANDLE: return d.Error("invalid ODBC handle", "HY000");
    default: {
      const bool empty = d.Empty();
      PostDiagnostics(d, type, h);
      if (empty && d.Empty()) d.Post("the ODBC call failed without a message", "HY000", 0);
      return QNSuccess::Fail(kQNSqnError);
    }
  }
}

// A value for a connection-string attribute, braced when it needs it.
std::string Attribute(std::string_view v) {
  if (v.find_first_of(";{}= ") == std::string_view::npos) return std::string(v);
  std::string b = "{";
  for (char c : v) {
    b.push_back(c);
    if (c == '}') b.push_back('}');
  }
  b.push_back('}');
  return b;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool HasKey(std::string_view connect, std::string_view key) {
  const std::string upper = Upper(connect);
  for (size_t p = upper.find(key); p != std::string::npos; p = upper.find(key, p + 1))
    if (p == 0 || upper[p - 1] == ';' || upper[p - 1] == ' ') return true;
  return false;
}

// The driver's own login bound in the connect string (libpq's, through
// psqlODBC's pqopt), which the login timeout attribute would conflict with.
bool HasOwnLoginBound(std::string_view connect) {
  return Upper(connect).find("CONNECT_TIMEOUT") != std::string::npos;
}

// Sets the bounds before the connect. A driver that does not know an
// attribute refuses it or changes the value; the connect goes ahead either
// way, as bounded as that driver allows, and its refusal is no error of the
// connect.
void SetTimeouts(SQLHDBC h, const QNSqnTimeouts& t, std::string_view connect) {
  if (!HasOwnLoginBound(connect))
    SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(t.loginSeconds)), 0);
  SQLSetConnectAttr(h, SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(t.connectSeconds)), 0);
}

// True when the failed connect ran out of time: the driver says so with the
// timeout states, or took the whole bound and names a timeout in its message.
bool ConnectTimedOut(SQLHDBC h, std::chrono::steady_clock::duration elapsed, int32_t boundSeconds) {
  const bool tookTheBound = elapsed >= std::chrono::seconds(boundSeconds);
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[2048] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, h, i, state, &native, text, sizeof text, &len))) return false;
    const std::string_view st(reinterpret_cast<char*>(state));
    if (st == "HYT00" || st == "HYT01") return true;
    const std::string message = Upper(reinterpret_cast<char*>(text));
    if (tookTheBound && (message.find("TIMEOUT") != std::string::npos || message.find("TIMED OUT") != std::string::npos))
      return true;
  }
}

std::string FullConnectString(const QNSqnConnectParams& p) {
  std::string s = p.connect;
  auto add = [&](std::string_view part) {
    if (part.empty()) return;
    if (!s.empty() && s.back() != ';') s.push_back(';');
    s.append(part);
  };
  add(p.extra);
  if (!p.user.empty() && !HasKey(s, "UID=")) {
    add("UID=" + Attribute(p.user));
    if (!HasKey(s, "PWD=")) add("PWD=" + Attribute(p.password));
  }
  return s;
}

int16_t OdbcTwoType(SQLSMALLINT t) {
  switch (t) {
    case SQL_TYPE_DATE: return kQNSqlDate;
    case SQL_TYPE_TIME: return kQNSqlTime;
    case SQL_TYPE_TIMESTAMP: return kQNSqlTimestamp;
    case SQL_WCHAR: return kQNSqlChar;
    case SQL_WVARCHAR: return kQNSqlVarChar;
    case SQL_WLONGVARCHAR: return kQNSqlLongVarChar;
    case SQL_GUID: return kQNSqlChar;
    case SQL_CHAR: case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTEGER: case SQL_SMALLINT:
    case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: case SQL_DATE: case SQL_TIME: case SQL_TIMESTAMP:
    case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_BINARY: case SQL_VARBINARY:
    case SQL_LONGVARBINARY: case SQL_BIGINT: case SQL_TINYINT: case SQL_BIT:
      return static_cast<int16_t>(t);
    default: return kQNSqlVarChar;  // intervals and driver types arrive as text
  }
}

bool IsBinaryType(int16_t t) {
  return t == kQNSqlBinary || t == kQNSqlVarBinary || t == kQNSqlLongVarBinary;
}

SQLSMALLINT CType(int16_t code, int16_t sqlType) {
  switch (code) {
    case kQNBindShort: return SQL_C_SSHORT;
    case kQNBindTiny: return SQL_C_STINYINT;
    case kQNBindLong: return SQL_C_SLONG;
    case kQNBindBytes: return IsBinaryType(sqlType) ? SQL_C_BINARY : SQL_C_CHAR;
    case kQNBindBit: return SQL_C_BIT;
    case kQNBindDate: return SQL_C_TYPE_DATE;
    case kQNBindTime: return SQL_C_TYPE_TIME;
    case kQNBindTimestamp: return SQL_C_TYPE_TIMESTAMP;
    case kQNBindFloat: return SQL_C_FLOAT;
    case kQNBindDouble: return SQL_C_DOUBLE;
    default: return SQL_C_CHAR;  // text and numeric text
  }
}

// Floats are read from the driver as doubles and narrowed here: drivers
// disagree on the stride of SQL_C_FLOAT in column-wise arrays (the SQLite
// driver steps by sizeof(SQLFLOAT), a double, writing past an array of
// floats), while a double's stride is the same everywhere.
constexpr SQLSMALLINT kFloatReadAs = SQL_C_DOUBLE;
constexpr int32_t kFloatStride = sizeof(float);

int32_t Indicator(SQLLEN len) {
  if (len == SQL_NULL_DATA) return kQNSqnNull;
  if (len == SQL_NO_TOTAL) return kQNSqnNoTotal;
  if (len < 0) return kQNSqnUnavailable;
  return len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
}

class OdbcCursor final : public QNSqnLayerCursor {
 public:
  OdbcCursor(SQLHDBC const& dbc, QNSqnDiagnostics& d) : dbc_(dbc), d_(d) {}
  ~OdbcCursor() override { Reset(); }

  QNSuccess Prepare(std::string_view sql) override {
    QNSuccess s = Statement();
    if (s.IsFailure()) return s;
    sql_.assign(sql);
    return Answer(d_, SQLPrepare(stmt_, Text(sql_), static_cast<SQLINTEGER>(sql_.size())), SQL_HANDLE_STMT, stmt_);
  }

  QNSuccess Execute() override {
    if (!stmt_) return d_.Error("no statement is prepared", "HY010");
    bindingsValid_ = false;
    // A prepared statement runs again over the result set of its last run.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    return Executed(SQLExecute(stmt_));
  }

  // Without a prepare step: drivers that prepare on the server (psqlODBC)
  // would otherwise parse and describe the statement twice and keep the plan.
  QNSuccess ExecuteDirect(std::string_view sql) override {
    QNSuccess s = Statement();
    if (s.IsFailure()) return s;
    sql_.assign(sql);
    bindingsValid_ = false;
    SQLFreeStmt(stmt_, SQL_CLOSE);
    return Executed(SQLExecDirect(stmt_, Text(sql_), static_cast<SQLINTEGER>(sql_.size())));
  }

  QNSuccess Describe(std::vector<QNSqnColumnInfo>& cols) override {
    if (!stmt_) return d_.Error("no statement is prepared", "HY010");
    SQLSMALLINT n = 0;
    QNSuccess s = Answer(d_, SQLNumResultCols(stmt_, &n), SQL_HANDLE_STMT, stmt_);
    if (s.IsFailure()) return s;
    cols.assign(static_cast<size_t>(std::max<SQLSMALLINT>(n, 0)), QNSqnColumnInfo{});
    types_.assign(cols.size(), kQNSqlVarChar);
    for (SQLSMALLINT i = 0; i < n; ++i) {
      SQLCHAR name[512] = {0};
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      s = Answer(d_, SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), name, sizeof name, &nameLen, &type,
                                    &size, &digits, &nullable),
                 SQL_HANDLE_STMT, stmt_);
      if (s.IsFailure()) return s;
      QNSqnColumnInfo& c = cols[static_cast<size_t>(i)];
      c.name = reinterpret_cast<char*>(name);
      c.type = OdbcTwoType(type);
      c.size = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
      if (type == SQL_GUID) c.size = 36;
      c.scale = digits;
      c.nullable = nullable;
      types_[static_cast<size_t>(i)] = c.type;
    }
    return QNSuccess::Ok();
  }

  QNSuccess Fetch(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows) override {
    rows = 0;
    if (!stmt_) return d_.Error("no result set to fetch from", "24000");
    QNSuccess s = Bind(bound, maxRows);
    if (s.IsFailure()) return s;
    fetched_ = 0;
    s = Answer(d_, SQLFetch(stmt_), SQL_HANDLE_STMT, stmt_);
    if (s.IsFailure()) return s;
    rows = static_cast<int32_t>(std::min<SQLULEN>(fetched_, static_cast<SQLULEN>(maxRows)));
    for (size_t c = 0; c < bound.size(); ++c) {
      if (!bound[c].IsBound()) continue;
      const SQLLEN* lens = lengths_[c].data();
      for (int32_t r = 0; r < rows; ++r) {
        const SQLUSMALLINT st = status_[static_cast<size_t>(r)];
        bound[c].indicators[r] = st == SQL_ROW_ERROR || st == SQL_ROW_NOROW ? kQNSqnUnavailable : Indicator(lens[r]);
      }
      if (!widened_[c].empty()) NarrowFloats(widened_[c], bound[c], rows);
    }
    return s;
  }

  QNSuccess GetData(int position, int16_t code, char* buffer, int32_t size, int32_t& length) override {
    if (!stmt_) return d_.Error("no current row", "24000");
    const int16_t type = static_cast<size_t>(position - 1) < types_.size() ? types_[static_cast<size_t>(position - 1)] : 0;
    // A driver writes a fixed-width value whole, whatever size it is told.
    const int32_t fixed = QNSqnFixedStride(code);
    if (fixed && size < fixed) return d_.Error("the buffer is too small for a value of this form", "HY090");
    SQLLEN len = 0;
    if (code == kQNBindFloat) {
      double wide = 0;
      QNSuccess s = Answer(d_, SQLGetData(stmt_, static_cast<SQLUSMALLINT>(position), kFloatReadAs, &wide, sizeof wide, &len),
                           SQL_HANDLE_STMT, stmt_);
      if (s.IsSuccess()) length = len < 0 ? Indicator(len) : QNSqnPutFloat(wide, buffer) ? kFloatStride : kQNSqnUnavailable;
      return s;
    }
    QNSuccess s = Answer(d_, SQLGetData(stmt_, static_cast<SQLUSMALLINT>(position), CType(code, type), buffer, size, &len),
                         SQL_HANDLE_STMT, stmt_);
    if (s.IsSuccess()) length = Indicator(len);
    return s;
  }

  QNSuccess NextResult() override {
    if (!stmt_) return QNSuccess::Fail(kQNSqnNoData);
    bindingsValid_ = false;
    SQLFreeStmt(stmt_, SQL_UNBIND);
    return Answer(d_, SQLMoreResults(stmt_), SQL_HANDLE_STMT, stmt_);
  }

  QNSuccess Procedures(const char* catalog, const char* schema, const char* name) override {
    Reset();
    QNSuccess s = Statement();
    if (s.IsFailure()) return s;
    sql_ = "SQLProcedures";
    return Answer(d_, SQLProcedures(stmt_, Arg(catalog), Len(catalog), Arg(schema), Len(schema), Arg(name), Len(name)),
                  SQL_HANDLE_STMT, stmt_);
  }

  QNSuccess ProcedureColumns(const char* catalog, const char* schema, const char* name, const char* column) override {
    Reset();
    QNSuccess s = Statement();
    if (s.IsFailure()) return s;
    sql_ = "SQLProcedureColumns";
    return Answer(d_, SQLProcedureColumns(stmt_, Arg(catalog), Len(catalog), Arg(schema), Len(schema), Arg(name),
                                          Len(name), Arg(column), Len(column)),
                  SQL_HANDLE_STMT, stmt_);
  }

  void Interrupt() override {
    std::lock_guard<std::mutex> g(handleLock_);
    if (stmt_) SQLCancel(stmt_);
  }

  void Reset() override {
    std::lock_guard<std::mutex> g(handleLock_);
    if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = SQL_NULL_HSTMT;
    bindingsValid_ = false;
    sql_.clear();
    types_.clear();
  }

  [[nodiscard]] QNString StatementText() const override {
    if (!dbc_ || sql_.empty()) return QNString(sql_);
    std::string out(sql_.size() * 2 + 256, '\0');
    SQLINTEGER len = 0;
    if (!SQL_SUCCEEDED(SQLNativeSql(dbc_, Text(const_cast<std::string&>(sql_)), static_cast<SQLINTEGER>(sql_.size()),
                                    reinterpret_cast<SQLCHAR*>(out.data()), static_cast<SQLINTEGER>(out.size()), &len)))
      return QNString(sql_);
    out.resize(static_cast<size_t>(std::clamp<SQLINTEGER>(len, 0, static_cast<SQLINTEGER>(out.size()) - 1)));
    return QNString(out);
  }

 private:
  static SQLCHAR* Text(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }
  static SQLCHAR* Arg(const char* s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s)); }
  static SQLSMALLINT Len(const char* s) { return s ? SQL_NTS : 0; }

  // The doubles read for a float column into its bound cells; the driver's
  // length of a double becomes a float's.
  static void NarrowFloats(const std::vector<double>& wide, const QNSqnBound& b, int32_t rows) {
    for (int32_t r = 0; r < rows; ++r) {
      int32_t& ind = b.indicators[r];
      if (ind < 0) continue;
      ind = QNSqnPutFloat(wide[static_cast<size_t>(r)], b.buffer + static_cast<ptrdiff_t>(r) * kFloatStride) ? kFloatStride
                                                                                                       : kQNSqnUnavailable;
    }
  }

  QNSuccess Executed(SQLRETURN rc) {
    QNSuccess s = Answer(d_, rc, SQL_HANDLE_STMT, stmt_);
    // An update that touched no row is a success.
    return s.Code() == kQNSqnNoData ? QNSuccess::Ok() : s;
  }

  QNSuccess Statement() {
    if (stmt_) return QNSuccess::Ok();
    if (!dbc_) return d_.Error("the connection is not connected", "08003");
    SQLHSTMT h = SQL_NULL_HSTMT;
    QNSuccess s = Answer(d_, SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h), SQL_HANDLE_DBC, dbc_);
    if (s.IsFailure()) return s;
    std::lock_guard<std::mutex> g(handleLock_);
    stmt_ = h;
    return QNSuccess::Ok();
  }

  // (Re)binds the row array when the caller's bindings or the packet size changed.
  QNSuccess Bind(std::span<const QNSqnBound> bound, int32_t maxRows) {
    bool same = bindingsValid_ && maxRows == boundRows_ && bound.size() == lastBound_.size();
    for (size_t c = 0; same && c < bound.size(); ++c)
      same = bound[c].code == lastBound_[c].code && bound[c].buffer == lastBound_[c].buffer &&
             bound[c].width == lastBound_[c].width;
    if (same) return QNSuccess::Ok();
    SQLFreeStmt(stmt_, SQL_UNBIND);
    status_.assign(static_cast<size_t>(maxRows), SQL_ROW_SUCCESS);
    lengths_.assign(bound.size(), {});
    widened_.assign(bound.size(), {});
    QNSuccess s = Answer(d_, SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                         SQL_HANDLE_STMT, stmt_);
    if (s.IsSuccess())
      s = Answer(d_, SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows)), 0),
                 SQL_HANDLE_STMT, stmt_);
    if (s.IsSuccess())
      s = Answer(d_, SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_HANDLE_STMT, stmt_);
    if (s.IsSuccess())
      s = Answer(d_, SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0), SQL_HANDLE_STMT, stmt_);
    for (size_t c = 0; s.IsSuccess() && c < bound.size(); ++c) {
      if (!bound[c].IsBound()) continue;
      lengths_[c].assign(static_cast<size_t>(maxRows), 0);
      const int16_t type = c < types_.size() ? types_[c] : int16_t{kQNSqlVarChar};
      if (bound[c].code == kQNBindFloat) {
        widened_[c].assign(static_cast<size_t>(maxRows), 0.0);
        s = Answer(d_, SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), kFloatReadAs, widened_[c].data(),
                                  sizeof(double), lengths_[c].data()),
                   SQL_HANDLE_STMT, stmt_);
        continue;
      }
      s = Answer(d_, SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), CType(bound[c].code, type), bound[c].buffer,
                                bound[c].width, lengths_[c].data()),
                 SQL_HANDLE_STMT, stmt_);
    }
    if (s.IsFailure()) return s;
    lastBound_.assign(bound.begin(), bound.end());
    boundRows_ = maxRows;
    bindingsValid_ = true;
    return QNSuccess::Ok();
  }

  SQLHDBC const& dbc_;
  QNSqnDiagnostics& d_;
  std::mutex handleLock_;  // Interrupt (any thread) against Reset and allocation
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  std::string sql_;
  std::vector<int16_t> types_;
  std::vector<QNSqnBound> lastBound_;
  std::vector<std::vector<SQLLEN>> lengths_;
  std::vector<std::vector<double>> widened_;  // per float column, what the driver writes (kFloatReadAs)
  std::vector<SQLUSMALLINT> status_;
  SQLULEN fetched_ = 0;
  int32_t boundRows_ = 0;
  bool bindingsValid_ = false;
};

class OdbcConnection final : public QNSqnLayerConnection {
 public:
  explicit OdbcConnection(QNSqnDiagnostics& d) : d_(d) {}
  // Nobody is left to hear a failed disconnect; the handle is freed all the same.
  ~OdbcConnection() override { (void)Disconnect(); }

  QNSuccess Connect(const QNSqnConnectParams& p) override {
    QNSuccess s = Open(p, dbc_);
    return s;
  }

  QNSuccess Disconnect() override {
    if (!dbc_) return QNSuccess::Ok();
    // An open transaction ends with the connection.
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    QNSuccess s = Answer(d_, SQLDisconnect(dbc_), SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    return s.IsFailure() && s.Code() == kQNSqnError ? s : QNSuccess::Ok();
  }

  QNSuccess ExecuteDirect(std::string_view sql) override {
    SQLHSTMT h = SQL_NULL_HSTMT;
    QNSuccess s = Answer(d_, SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h), SQL_HANDLE_DBC, dbc_);
    if (s.IsFailure()) return s;
    std::string text(sql);
    s = Answer(d_, SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
               SQL_HANDLE_STMT, h);
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return s.Code() == kQNSqnNoData ? QNSuccess::Ok() : s;
  }

  QNSuccess Transact(int operation) override {
    if (operation == kQNSqnBegin)
      return Answer(d_, SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                    SQL_HANDLE_DBC, dbc_);
    QNSuccess s = Answer(d_, SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_HANDLE_DBC, dbc_);
    QNSuccess a = Answer(d_, SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
                         SQL_HANDLE_DBC, dbc_);
    return s.IsFailure() ? s : a;
  }

  bool Option(int option, const QNSqnConnectParams& p, QNString& text) override {
    SQLUSMALLINT info;
    switch (option) {
      case kQNSqnOptionDrainResults: text = "Y"; return true;
      case kQNSqnOptionDescribeOnPrepare: text = "Y"; return true;
      case kQNSqnOptionDbmsName: info = SQL_DBMS_NAME; break;
      case kQNSqnOptionDbmsVersion: info = SQL_DBMS_VER; break;
      case kQNSqnOptionDriverFile:
      case kQNSqnOptionDriverName: info = SQL_DRIVER_NAME; break;
      case kQNSqnOptionDriverVersion: info = SQL_DRIVER_VER; break;
      case kQNSqnOptionQuoteChar: info = SQL_IDENTIFIER_QUOTE_CHAR; break;
      default: return false;
    }
    // The driver's facts need a connection: a short one when none is open.
    SQLHDBC h = dbc_;
    if (!h && Open(p, h).IsFailure()) return false;
    char buf[512] = {0};
    SQLSMALLINT len = 0;
    const bool ok = SQL_SUCCEEDED(SQLGetInfo(h, info, buf, sizeof buf, &len));
    if (ok) text = buf;
    if (h != dbc_) {
      SQLDisconnect(h);
      SQLFreeHandle(SQL_HANDLE_DBC, h);
    }
    return ok;
  }

  std::unique_ptr<QNSqnLayerCursor> NewCursor(QNSqnDiagnostics& d) override {
    return std::make_unique<OdbcCursor>(dbc_, d);
  }

 private:
  QNSuccess Open(const QNSqnConnectParams& p, SQLHDBC& out) {
    SQLHENV env = Environment();
    if (!env) return d_.Error("the ODBC driver manager cannot be initialised", "HY001");
    SQLHDBC h = SQL_NULL_HDBC;
    QNSuccess s = Answer(d_, SQLAllocHandle(SQL_HANDLE_DBC, env, &h), SQL_HANDLE_ENV, env);
    if (s.IsFailure()) return s;
    std::string connect = FullConnectString(p);  // never traced: it may hold the password
    QNOdbcAddStreaming(connect, p.packetRows);
    SetTimeouts(h, p.timeouts, connect);
    SQLSMALLINT outLen = 0;
    const auto started = std::chrono::steady_clock::now();
    const SQLRETURN rc = SQLDriverConnect(h, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                          static_cast<SQLSMALLINT>(std::min<size_t>(connect.size(), SHRT_MAX)), nullptr,
                                          0, &outLen, SQL_DRIVER_NOPROMPT);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    std::fill(connect.begin(), connect.end(), '\0');
    const bool timedOut = !SQL_SUCCEEDED(rc) && ConnectTimedOut(h, elapsed, p.timeouts.loginSeconds);
    s = Answer(d_, rc, SQL_HANDLE_DBC, h);
    if (s.IsFailure()) {
      if (timedOut)
        d_.PostFirst(QNString::Format("login timeout expired: the server did not complete the connect and login "
                                      "within %d s (setting %b)",
                                      p.timeouts.loginSeconds, QNSqnSettingName(kQNSqnLoginTimeoutKey))
                         .view(),
                     "HYT00", 0);
      SQLFreeHandle(SQL_HANDLE_DBC, h);
      return s;
    }
    out = h;
    return s;
  }

  QNSqnDiagnostics& d_;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
};

}  // namespace

std::unique_ptr<QNSqnLayerConnection> QNSqnMakeOdbcConnection(QNSqnDiagnostics& d) {
  return std::make_unique<OdbcConnection>(d);
}
