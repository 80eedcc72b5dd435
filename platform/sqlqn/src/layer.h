// The private contract between the middleware's objects and its network
// layers. A layer implements a connection and its cursors; the public objects
// (connection.cpp, cursor.cpp) add the worker thread, the option table, the
// bindings and the credential handling on top, the same for every layer.
//
// A layer posts its errors into the QNSqnDiagnostics of the object it works
// for and answers the middleware's codes (sqlqn/sqlqn.h).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "network_settings.h"
#include "sqlqn/sqlqn.h"

// The pending errors of one connection or cursor. Posted from the worker,
// read from the caller's thread, hence the lock.
//
// While held (Hold), posts from the given thread go aside instead: a packet
// read ahead by the cursor's worker keeps its messages until the fetch that
// answers it, so that the caller neither reads them early nor clears them
// with the fetches in between. Release moves them behind the pending ones;
// Discard drops them.
class QNSqnDiagnostics {
 public:
  void Post(std::string_view message, std::string_view state, int32_t native);
  // Posts ahead of the pending errors: the one a caller reads first.
  void PostFirst(std::string_view message, std::string_view state, int32_t native);
  // Clears the pending errors (not those held aside).
  void Clear();
  void Hold(std::thread::id poster);
  void Release();
  void Discard();
  // Fail(kQNSqnNoData) when none is left.
  QNSuccess Pop(QNString& message, QNString& state, int32_t& native);
  [[nodiscard]] bool Empty() const;
  // The status for a failure just posted (kQNSqnError).
  QNSuccess Error(std::string_view message, std::string_view state = "HY000", int32_t native = 0) {
    Post(message, state, native);
    return QNSuccess::Fail(kQNSqnError);
  }

 private:
  // Where posts go: errors_, or held_ for the holding thread. The lock is held.
  std::deque<QNSqnError>& Target() { return holding_ && std::this_thread::get_id() == poster_ ? held_ : errors_; }

  mutable std::mutex lock_;
  std::deque<QNSqnError> errors_;
  std::deque<QNSqnError> held_;
  bool holding_ = false;
  std::thread::id poster_;
};

// One column of a result set as a layer describes it.
struct QNSqnColumnInfo {
  QNString name;
  int16_t type = kQNSqlVarChar;
  int32_t size = 0;
  int16_t scale = 0;
  int16_t nullable = 1;
};

// One bound column: where a fetch writes its values.
struct QNSqnBound {
  int16_t code = -1;  // -1: not bound
  char* buffer = nullptr;
  int32_t width = 0;
  int32_t* indicators = nullptr;
  [[nodiscard]] bool IsBound() const { return code >= 0 && buffer != nullptr; }
};

// A value in the layer-neutral form that SQLite and the scripted layer deliver;
// bytes point into the layer's own storage and are valid until its next step.
struct QNSqnValue {
  enum class Kind : uint8_t { Null, Int, Real, Text, Blob, Unavailable };
  Kind kind = Kind::Null;
  int64_t i = 0;
  double d = 0;
  std::string_view bytes;
};

// What a connection needs at Connect: the connect string with the extra
// options and the login merged in by connection.cpp, and the time bounds of
// the settings. Never traced.
struct QNSqnConnectParams {
  std::string connect;
  std::string user;
  std::string password;
  std::string extra;
  QNSqnTimeouts timeouts;
  // The connection's rows per fetch when it connects: the packet a layer
  // that fetches from the server in groups sizes its groups by.
  int32_t packetRows = 0;
};

class QNSqnLayerCursor {
 public:
  virtual ~QNSqnLayerCursor() = default;
  virtual QNSuccess Prepare(std::string_view sql) = 0;
  virtual QNSuccess Execute() = 0;
  // Runs a statement once. A layer that can run a statement without
  // preparing it first overrides this; the default prepares and executes,
  // keeping a message of the prepare step when the execution itself is plain.
  virtual QNSuccess ExecuteDirect(std::string_view sql) {
    QNSuccess s = Prepare(sql);
    if (s.IsFailure()) return s;
    QNSuccess e = Execute();
    return e.IsSuccess() && e.Code() == 0 ? s : e;
  }
  // The current result set's columns (after Prepare, better after Execute).
  virtual QNSuccess Describe(std::vector<QNSqnColumnInfo>& columns) = 0;
  virtual QNSuccess Fetch(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows) = 0;
  // Answers the next fetch from rows the layer already holds, when it can do
  // so without the database (true; status and rows are set): the cursor then
  // answers on the caller's thread, with no hand-off to its worker. False
  // changes nothing. Never called while an operation runs.
  virtual bool FetchHeld(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows, QNSuccess& status) {
    (void)bound, (void)maxRows, (void)rows, (void)status;
    return false;
  }
  // Keeps the row delivered last readable with GetData while the fetches
  // that follow read further (the cursor fetches the next packet ahead),
  // until UnpinRow. GetData and Fetch must then be safe to call from two
  // threads. False when the layer cannot: the cursor then refuses GetData
  // while a packet is read ahead. Never called while an operation runs.
  virtual bool PinRow() { return false; }
  virtual void UnpinRow() {}
  virtual QNSuccess GetData(int position, int16_t code, char* buffer, int32_t size,
                            int32_t& length) = 0;
  virtual QNSuccess NextResult() = 0;
  virtual QNSuccess Procedures(const char* catalog, const char* schema, const char* name) = 0;
  virtual QNSuccess ProcedureColumns(const char* catalog, const char* schema, const char* name,
                                     const char* column) = 0;
  // Called from any thread while an operation may be running.
  virtual void Interrupt() = 0;
  virtual void Reset() = 0;
  [[nodiscard]] virtual QNString StatementText() const = 0;
  // False for a layer whose answers are immediate (the scripted one): its
  // operations run on the caller's thread and give deterministic results.
  [[nodiscard]] virtual bool Threaded() const { return true; }
};

class QNSqnLayerConnection {
 public:
  virtual ~QNSqnLayerConnection() = default;
  virtual QNSuccess Connect(const QNSqnConnectParams& params) = 0;
  virtual QNSuccess Disconnect() = 0;
  virtual QNSuccess ExecuteDirect(std::string_view sql) = 0;
  virtual QNSuccess Transact(int operation) = 0;
  // The layer's own value of an option (11 to 15, 36, 201, 301); false when it
  // has none. params are those Connect would use, for layers that must connect
  // to answer.
  virtual bool Option(int option, const QNSqnConnectParams& params, QNString& text) = 0;
  virtual std::unique_ptr<QNSqnLayerCursor> NewCursor(QNSqnDiagnostics& diagnostics) = 0;
};

std::unique_ptr<QNSqnLayerConnection> QNSqnMakeSqliteConnection(QNSqnDiagnostics& diagnostics);
std::unique_ptr<QNSqnLayerConnection> QNSqnMakeOdbcConnection(QNSqnDiagnostics& diagnostics);
std::unique_ptr<QNSqnLayerConnection> QNSqnMakePostgresConnection(QNSqnDiagnostics& diagnostics);
std::unique_ptr<QNSqnLayerConnection> QNSqnMakeScriptedConnection(QNSqnDiagnostics& diagnostics);
