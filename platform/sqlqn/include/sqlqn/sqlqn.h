// SQLQN, the SQL middleware: a service object that opens network layers,
// connections on them and cursors on connections, through which the system
// prepares, executes and fetches SQL.
//
// Error channel: every operation answers a QNSuccess whose upper half carries
// one of the middleware's codes:
//   Ok()                success
//   Ok(kQNSqnInfo)      success with a message from the database (read it with GetError)
//   Fail(kQNSqnError)   error; the message is available through GetError
//   Fail(kQNSqnNoData)  no more rows, no further result set, no (more) data for GetData
//   Fail(kQNSqnRunning) the statement is still running: call the same operation again
// Errors of SQLite, unixODBC and the drivers become these codes at the layer's
// edge; the driver's message, its SQLSTATE (for SQLite, the nearest one to
// its result code) and its native code are kept on the object that failed and
// read back, oldest first, through GetError. A lost connection (ODBC state
// 08S01 or 08003, or a lost scripted connection) is reported with the native
// code 17 on every layer, so callers have one test for it.
//
// Network layers, by name (compared without case):
//   "SQLite"   libsqlite3; the connect string is a database file path (or ":memory:")
//   "PostgreSQL" libpq; the connect string in libpq's keyword form ("host=... dbname=...")
//   "ODBC"     unixODBC; the connect string is an ODBC connection string ("DSN=...;")
//   "Scripted" replays a script of answers for tests (see sqlqn/scripted.h)
//
// Threads: Prepare, Execute, ExecuteDirect on a cursor, Fetch and NextResult run on
// a worker thread of the cursor (SQLite and ODBC). The caller waits at most one
// poll slice; when the work is not done by then the answer is kQNSqnRunning, and
// the caller calls the same operation again until it answers something else.
// Cancel may be called from any thread. Every other call belongs to the thread
// that uses the cursor.
//
// Credentials: a login ("user" or "user/password") comes from the connection
// definition (SetLogin), from the connect string itself, or from the
// environment (QN_SQN_USER, QN_SQN_PASSWORD); there is no built-in default.
// Connect strings and logins are never traced nor handed back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

// Codes in the upper half of the middleware's statuses.
inline constexpr uint16_t kQNSqnError = 1;
inline constexpr uint16_t kQNSqnInfo = 2;
inline constexpr uint16_t kQNSqnNoData = 4;
inline constexpr uint16_t kQNSqnRunning = 5;

// The native code reported for a lost connection on every layer.
inline constexpr int32_t kQNSqnLostConnection = 17;

// ODBC-2 SQL type codes reported by DescribeColumn. DECIMAL is reported as
// NUMERIC and FLOAT as DOUBLE, so callers meet neither.
enum QNSqnType : int16_t {
  kQNSqlChar = 1,
  kQNSqlNumeric = 2,
  kQNSqlDecimal = 3,
  kQNSqlInteger = 4,
  kQNSqlSmallInt = 5,
  kQNSqlFloat = 6,
  kQNSqlReal = 7,
  kQNSqlDouble = 8,
  kQNSqlDate = 9,
  kQNSqlTime = 10,
  kQNSqlTimestamp = 11,
  kQNSqlVarChar = 12,
  kQNSqlLongVarChar = -1,
  kQNSqlBinary = -2,
  kQNSqlVarBinary = -3,
  kQNSqlLongVarBinary = -4,
  kQNSqlBigInt = -5,
  kQNSqlTinyInt = -6,
  kQNSqlBit = -7,
};

// Binding codes: the form in which BindColumn and GetData deliver a value.
// Column-wise buffers: row r of a column lies at r * stride, where the stride
// is the element size below for the fixed forms and the bound width for the
// variable ones (0, 12, 19).
//
//  code | form                                                   | stride
//  -----+--------------------------------------------------------+---------
//     0 | text, zero-terminated, cut to width - 1 bytes          | width
//     3 | 16-bit signed integer                                  | 2
//     6 | 8-bit signed integer                                   | 1
//     9 | 32-bit signed integer                                  | 4
//    12 | the value's bytes: binary values as they are, others   | width
//       | as their text; a zero follows when there is room       |
//    13 | bit, one byte 0 or 1                                   | 1
//    14 | date: year (int16), month, day (uint16)                | 6
//    15 | time: hour, minute, second (uint16)                    | 6
//    16 | timestamp: year (int16), month, day, hour, minute,     | 16
//       | second (uint16), fraction in nanoseconds (uint32)      |
//    17 | 32-bit float                                           | 4
//    18 | 64-bit double                                          | 8
//    19 | a number as decimal text, zero-terminated              | width
//
// Indicators are 32-bit, one per row: the value's full length in bytes (for
// the text and byte forms, also when it was cut), the element size for the
// fixed forms, kQNSqnNull for a null, kQNSqnUnavailable for a value that
// cannot be delivered in the bound form (a text that is no date, a number out
// of range); kQNSqnNoTotal when the length is unknown (GetData only).
enum QNSqnBinding : int16_t {
  kQNBindText = 0,
  kQNBindShort = 3,
  kQNBindTiny = 6,
  kQNBindLong = 9,
  kQNBindBytes = 12,
  kQNBindBit = 13,
  kQNBindDate = 14,
  kQNBindTime = 15,
  kQNBindTimestamp = 16,
  kQNBindFloat = 17,
  kQNBindDouble = 18,
  kQNBindNumeric = 19,
};
inline constexpr int32_t kQNSqnNull = -1;
inline constexpr int32_t kQNSqnUnavailable = -2;
inline constexpr int32_t kQNSqnNoTotal = -4;

// Option, info and parameter numbers of connections and cursors.
//
// Connection GetOption / SetOption (texts):
//    3  "1"/"0": the statement that follows starts after a reset of the cursor (kept)
//    6  "Y"/"N": ask the user before executing (default "N")
//    8  rows per fetch of new packets, decimal (default "100"); GetInfo(5) reads it
//   11  DBMS name          12 DBMS version     13 driver file name
//   14  driver version    15 identifier quote character
//       (11 to 15 are readable before Connect; ODBC connects briefly to read them)
//   36  "Y"/"N": a result set must be read to its end before the connection can run
//       another statement (SQLite "N", ODBC "Y")
//  201  driver name (the key of the driver's parameter file); settable
//  301  "Y"/"N": a prepared statement can be described before it is executed
// Connection SetOptionNumber: 5 = 1 makes new cursors fetch one row at a time.
// Connection GetInfo: 5 rows per fetch (decimal). GetInfoNumber: 105 = 1 when
// cursors answer info 7.
// Cursor SetOption: 5 "1"/"0": one row per fetch. Cursor GetInfo: 7 the text
// of the prepared statement as the database will run it.
inline constexpr int kQNSqnOptionReset = 3;
inline constexpr int kQNSqnOptionAskBeforeExecute = 6;
inline constexpr int kQNSqnOptionRowsPerFetch = 8;
inline constexpr int kQNSqnOptionDbmsName = 11;
inline constexpr int kQNSqnOptionDbmsVersion = 12;
inline constexpr int kQNSqnOptionDriverFile = 13;
inline constexpr int kQNSqnOptionDriverVersion = 14;
inline constexpr int kQNSqnOptionQuoteChar = 15;
inline constexpr int kQNSqnOptionDrainResults = 36;
inline constexpr int kQNSqnOptionDriverName = 201;
inline constexpr int kQNSqnOptionDescribeOnPrepare = 301;
inline constexpr int kQNSqnOptionOneRowPerFetch = 5;
inline constexpr int kQNSqnInfoRowsPerFetch = 5;
inline constexpr int kQNSqnInfoStatementText = 7;
inline constexpr int kQNSqnInfoCanShowStatement = 105;

// Transaction operations of a connection.
inline constexpr int kQNSqnBegin = 0;
inline constexpr int kQNSqnCommit = 1;

class QNSqnNetwork;
class QNSqnConnection;
class QNSqnCursor;

// One error or message kept by a connection or a cursor.
struct QNSqnError {
  QNString message;
  QNString state;  // SQLSTATE (ODBC and SQLite), script text
  int32_t native = 0;
};

// The middleware as its clients see it: the object the "SQN" service hands
// out (a root object, so that it travels in bus messages). Each Open... has
// its Close...; closing an object that others still use fails; whatever is
// left open goes with the service object.
class QNSqnMiddleware : public QNObject {
  QN_DECLARE_CLASS(QNSqnMiddleware)

 public:
  // The middleware an answer of the "SQN" service carries; null for no
  // object or an object of any other class.
  [[nodiscard]] static QNSqnMiddleware* FromObject(QNObject* object);

  // Opens a network layer by name; unknown names fail with kQNSqnError.
  virtual QNSuccess OpenNetwork(std::string_view layer, QNSqnNetwork*& out) = 0;
  // A connection on a network; nothing is connected before Connect.
  virtual QNSuccess OpenConnection(QNSqnConnection*& out, std::string_view connect,
                                   QNSqnNetwork* network) = 0;
  virtual QNSuccess OpenCursor(QNSqnCursor*& out, QNSqnConnection* connection) = 0;
  virtual QNSuccess CloseNetwork(QNSqnNetwork* network) = 0;
  virtual QNSuccess CloseConnection(QNSqnConnection* connection) = 0;
  virtual QNSuccess CloseCursor(QNSqnCursor* cursor) = 0;

  // The last failure of an Open/Close call of this object.
  virtual QNSuccess GetError(QNString& message, QNString& state, int32_t& native) = 0;
};

// The middleware's implementation; the "SQN" service hands out one per
// request, and a program without the bus makes its own.
class QNSqnService final : public QNSqnMiddleware {
  QN_DECLARE_CLASS(QNSqnService)

 public:
  QNSqnService();
  ~QNSqnService() override;
  QNSqnService(const QNSqnService&) = delete;
  QNSqnService& operator=(const QNSqnService&) = delete;

  QNSuccess OpenNetwork(std::string_view layer, QNSqnNetwork*& out) override;
  QNSuccess OpenConnection(QNSqnConnection*& out, std::string_view connect,
                           QNSqnNetwork* network) override;
  QNSuccess OpenCursor(QNSqnCursor*& out, QNSqnConnection* connection) override;
  QNSuccess CloseNetwork(QNSqnNetwork* network) override;
  QNSuccess CloseConnection(QNSqnConnection* connection) override;
  QNSuccess CloseCursor(QNSqnCursor* cursor) override;
  QNSuccess GetError(QNString& message, QNString& state, int32_t& native) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

class QNSqnNetwork {
 public:
  virtual ~QNSqnNetwork() = default;
  [[nodiscard]] virtual const QNString& Name() const = 0;
};

class QNSqnConnection {
 public:
  virtual ~QNSqnConnection() = default;

  // Credentials: "user" or "user/password"; used by the next Connect.
  virtual void SetLogin(std::string_view login) = 0;
  // Extra options, "KEY=VALUE;..." added to the connect string at Connect.
  virtual QNSuccess SetExtraOptions(std::string_view extra) = 0;
  virtual QNSuccess Connect() = 0;
  virtual QNSuccess Disconnect() = 0;
  [[nodiscard]] virtual bool IsConnected() const = 0;
  // The caller's variables object (prompts), kept for the caller, not interpreted.
  virtual QNSuccess SetVariables(const void* variables) = 0;
  [[nodiscard]] virtual const void* Variables() const = 0;
  // Runs one statement outside any cursor; rows it returns are discarded.
  virtual QNSuccess ExecuteDirect(std::string_view sql, int flag) = 0;
  // Begin (0) or commit (1).
  virtual QNSuccess Transact(int operation) = 0;

  // The oldest pending error or message; Fail(kQNSqnNoData) when none is left.
  virtual QNSuccess GetError(QNString& message, QNString& state, int32_t& native) = 0;

  // text holds the default on entry; it is replaced when the option is known.
  virtual QNSuccess GetOption(int option, QNString& text) = 0;
  virtual QNSuccess SetOption(int option, std::string_view text) = 0;
  virtual QNSuccess SetOptionNumber(int option, int32_t value) = 0;
  virtual QNSuccess GetInfo(int info, QNString& text) = 0;
  virtual QNSuccess GetInfoNumber(int info, int32_t& value) = 0;
};

// Column-wise binding of one result column (see the binding codes).
class QNSqnCursor {
 public:
  virtual ~QNSqnCursor() = default;

  virtual QNSuccess Start() = 0;
  // Drops the current statement, its results and bindings.
  virtual QNSuccess Reset(int flag) = 0;
  virtual QNSuccess Close() = 0;

  virtual QNSuccess Prepare(std::string_view sql) = 0;  // kQNSqnRunning while running
  virtual QNSuccess Execute() = 0;                      // kQNSqnRunning while running
  // Prepare and execute in one call; repeat with the same text while running.
  virtual QNSuccess ExecuteDirect(std::string_view sql) = 0;
  virtual QNSuccess GetColumnCount(int16_t& count) = 0;
  // position from 1; size is the column size in characters or digits.
  virtual QNSuccess DescribeColumn(int position, QNString& name, int16_t& type, int32_t& size,
                                   int16_t& scale, int16_t& nullable) = 0;
  // buffer holds rows * stride bytes and indicators one per row, for as many
  // rows as a fetch may deliver (GetInfo 5 of the connection, or 1 with option 5);
  // both stay the caller's and must live until Reset, Close or a new binding.
  virtual QNSuccess BindColumn(int position, int16_t binding, void* buffer, int32_t width,
                               int32_t* indicators) = 0;
  // Fills the bound buffers with the next packet. Ends with Fail(kQNSqnNoData)
  // once no row is left (rows = 0). kQNSqnRunning while running.
  virtual QNSuccess Fetch(int32_t& rows) = 0;
  // Reads the value of a column of the last fetched row in chunks: each call
  // delivers the next part and sets length to what was left before it
  // (kQNSqnNoTotal when unknown, kQNSqnNull for a null). Ok(kQNSqnInfo) while
  // more is left; Fail(kQNSqnNoData) once everything was delivered.
  virtual QNSuccess GetData(int position, int16_t binding, void* buffer, int32_t size,
                            int32_t& length) = 0;
  // Moves to the next result set; Fail(kQNSqnNoData) when there is none.
  virtual QNSuccess NextResult() = 0;
  // Asks the running statement to stop; its operation then answers an error.
  virtual QNSuccess Cancel() = 0;

  // Catalogue result sets in the column layout of ODBC's SQLProcedures
  // (1 catalogue, 2 schema, 3 name, 4-6 parameter and result counts, 7 remarks,
  // 8 type) and SQLProcedureColumns (1-3 as above, 4 column name, 5 column type,
  // 6 data type, 7 type name, 8 size, 9 length, 10 scale, 11 radix,
  // 12 nullable, 13 remarks); null arguments match everything.
  virtual QNSuccess Procedures(const char* catalog, const char* schema, const char* name) = 0;
  virtual QNSuccess ProcedureColumns(const char* catalog, const char* schema, const char* name,
                                     const char* column) = 0;

  virtual QNSuccess GetError(QNString& message, QNString& state, int32_t& native) = 0;
  virtual QNSuccess SetOption(int option, std::string_view text) = 0;
  virtual QNSuccess GetInfo(int info, QNString& text) = 0;
};

// The element size of a fixed binding form, or 0 for the variable ones (and
// for unknown codes).
[[nodiscard]] int32_t QNSqnFixedStride(int16_t binding);
