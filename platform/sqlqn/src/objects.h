// The concrete middleware objects behind the public interfaces: a network (a
// layer name), a connection (the option table, credentials and the layer's
// connection) and a cursor (bindings, the worker thread and the layer's
// cursor). The service object owns all of them.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "layer.h"
#include "packet_shadow.h"
#include "sqlqn/sqlqn.h"
#include "worker.h"

enum class QNSqnLayerKind { Sqlite, Postgres, Odbc, Scripted };

class QNSqnNetworkImpl final : public QNSqnNetwork {
 public:
  QNSqnNetworkImpl(QNString name, QNSqnLayerKind kind) : name_(std::move(name)), kind_(kind) {}
  [[nodiscard]] const QNString& Name() const override { return name_; }
  [[nodiscard]] QNSqnLayerKind Kind() const { return kind_; }
  int connections = 0;

 private:
  QNString name_;
  QNSqnLayerKind kind_;
};

class QNSqnConnectionImpl final : public QNSqnConnection {
 public:
  QNSqnConnectionImpl(QNSqnNetworkImpl& network, std::string_view connect);
  ~QNSqnConnectionImpl() override;

  void SetLogin(std::string_view login) override;
  QNSuccess SetExtraOptions(std::string_view extra) override;
  QNSuccess Connect() override;
  QNSuccess Disconnect() override;
  [[nodiscard]] bool IsConnected() const override { return connected_; }
  QNSuccess SetVariables(const void* variables) override {
    variables_ = variables;
    return QNSuccess::Ok();
  }
  [[nodiscard]] const void* Variables() const override { return variables_; }
  QNSuccess ExecuteDirect(std::string_view sql, int flag) override;
  QNSuccess Transact(int operation) override;
  QNSuccess GetError(QNString& message, QNString& state, int32_t& native) override;
  QNSuccess GetOption(int option, QNString& text) override;
  QNSuccess SetOption(int option, std::string_view text) override;
  QNSuccess SetOptionNumber(int option, int32_t value) override;
  QNSuccess GetInfo(int info, QNString& text) override;
  QNSuccess GetInfoNumber(int info, int32_t& value) override;

  [[nodiscard]] QNSqnNetworkImpl& Network() const { return network_; }
  [[nodiscard]] int32_t RowsPerFetch() const { return rowsPerFetch_; }
  [[nodiscard]] bool OneRowCursors() const { return oneRowCursors_; }
  std::unique_ptr<QNSqnLayerCursor> NewLayerCursor(QNSqnDiagnostics& d) { return layer_->NewCursor(d); }
  int cursors = 0;

 private:
  [[nodiscard]] QNSqnConnectParams Params() const;

  QNSqnNetworkImpl& network_;
  QNSqnDiagnostics diagnostics_;
  std::unique_ptr<QNSqnLayerConnection> layer_;
  std::string connect_;  // never traced nor handed back
  std::string login_;
  std::string extra_;
  std::map<int, QNString> options_;
  const void* variables_ = nullptr;
  int32_t rowsPerFetch_ = 100;
  bool oneRowCursors_ = false;
  bool connected_ = false;
};

class QNSqnCursorImpl final : public QNSqnCursor {
 public:
  explicit QNSqnCursorImpl(QNSqnConnectionImpl& connection);
  ~QNSqnCursorImpl() override;

  QNSuccess Start() override;
  QNSuccess Reset(int flag) override;
  QNSuccess Close() override;
  QNSuccess Prepare(std::string_view sql) override;
  QNSuccess Execute() override;
  QNSuccess ExecuteDirect(std::string_view sql) override;
  QNSuccess GetColumnCount(int16_t& count) override;
  QNSuccess DescribeColumn(int position, QNString& name, int16_t& type, int32_t& size,
                           int16_t& scale, int16_t& nullable) override;
  QNSuccess BindColumn(int position, int16_t binding, void* buffer, int32_t width,
                       int32_t* indicators) override;
  QNSuccess Fetch(int32_t& rows) override;
  QNSuccess GetData(int position, int16_t binding, void* buffer, int32_t size,
                    int32_t& length) override;
  QNSuccess NextResult() override;
  QNSuccess Cancel() override;
  QNSuccess Procedures(const char* catalog, const char* schema, const char* name) override;
  QNSuccess ProcedureColumns(const char* catalog, const char* schema, const char* name,
                             const char* column) override;
  QNSuccess GetError(QNString& message, QNString& state, int32_t& native) override;
  QNSuccess SetOption(int option, std::string_view text) override;
  QNSuccess GetInfo(int info, QNString& text) override;

  [[nodiscard]] QNSqnConnectionImpl& Connection() const { return connection_; }

  // How long one call waits for the worker before answering "still running".
  static constexpr std::chrono::milliseconds kPollSlice{20};

 private:
  QNSuccess Async(QNSqnWorker::Job kind, std::function<QNSuccess()> work);
  // Stops and forgets whatever runs, then the statement and its bindings.
  void Abandon();
  QNSuccess Busy();
  // The operation that answered "still running" and must be called again.
  [[nodiscard]] QNSqnWorker::Job PendingJob() const;
  QNSuccess Described();
  void NewResultSet();
  // Starts a new statement on the cursor (unless a call is being resumed):
  // refuses an unconnected connection, clears diagnostics, resets the layer.
  QNSuccess BeginStatement();
  // The prefetch (cursor_prefetch.cpp): the next packet read by the worker
  // while the caller stores the last one.
  void StartPrefetch(int32_t maxRows);
  // Answers a fetch from the packet read ahead.
  QNSuccess TakePrefetched(int32_t maxRows, int32_t& rows);
  // Waits for a prefetch still running (interrupting it after one poll
  // slice) and forgets its packet and messages.
  void DropPrefetch();
  [[nodiscard]] bool HasPrefetch() const;

  QNSqnConnectionImpl& connection_;
  QNSqnDiagnostics diagnostics_;
  std::unique_ptr<QNSqnLayerCursor> layer_;
  QNSqnWorker worker_;
  std::vector<QNSqnBound> bound_;
  std::vector<QNSqnColumnInfo> columns_;
  bool described_ = false;
  bool oneRow_ = false;
  QNSqnWorker::Job inline_ = QNSqnWorker::Job::None;  // for layers without the worker
  int32_t fetched_ = 0;  // written by the worker, read once its job is collected
  // The packet read ahead: prefetchRows_ rows (written by the worker) in
  // shadow_, answered from prefetchNext_ on, with prefetchStatus_.
  QNSqnPacketShadow shadow_;
  // The packet taken last, copied out while the next is read into shadow_.
  QNSqnPacketShadow taken_;
  int32_t prefetchRows_ = 0;
  int32_t prefetchNext_ = 0;
  int32_t prefetchMaxRows_ = 0;
  QNSuccess prefetchStatus_;
  bool prefetchHeld_ = false;     // a finished prefetch still has its answer to give
  bool answeringPrefetch_ = false;  // the caller's pending Fetch is the prefetch
  bool rowPinned_ = false;          // the layer keeps the last row for GetData
  // Whole packets of one size answered one after the other, with no GetData
  // in between: a caller that streams, whose next packet is worth reading ahead.
  int32_t streak_ = 0;
  int32_t streakRows_ = 0;
};
