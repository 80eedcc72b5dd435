// The middleware cursor: runs the statement operations on the worker thread
// (or directly for layers that answer at once), keeps the bindings and the
// column descriptions, and refuses calls that would race a running statement.
#include <algorithm>

#include "objects.h"

QNSqnCursorImpl::QNSqnCursorImpl(QNSqnConnectionImpl& connection)
    : connection_(connection), layer_(connection.NewLayerCursor(diagnostics_)) {
  // Copied once: a later change of the connection's setting reaches only cursors made after it,
  // while SetOption changes this one.
  oneRow_ = connection.OneRowCursors();
}

// The worker's jobs use this object and its layer, so they must have ended before the members go.
QNSqnCursorImpl::~QNSqnCursorImpl() { Abandon(); }

// Every "is something running" test goes through here. Layers without a worker record their state
// in inline_; for the others the worker knows it.
QNSqnWorker::Job QNSqnCursorImpl::PendingJob() const {
  if (!layer_->Threaded()) return inline_;
  // A packet read ahead is no operation of the caller's until a fetch takes it.
  const QNSqnWorker::Job pending = worker_.Pending();
  return pending == QNSqnWorker::Job::Prefetch ? QNSqnWorker::Job::None : pending;
}

// Brings the cursor back to idle from any state. The worker is drained before the layer is reset,
// because the two must not use the layer at the same time.
void QNSqnCursorImpl::Abandon() {
  if (answeringPrefetch_) {
    // The caller's fetch it had become: it ends as an interrupted fetch does.
    layer_->Interrupt();
    worker_.Drain();
    // Errors held back during the read-ahead become visible to GetError, since the caller had
    // already asked for this packet.
    diagnostics_.Release();
    answeringPrefetch_ = false;
  }
  DropPrefetch();
  if (worker_.Pending() != QNSqnWorker::Job::None) {
    layer_->Interrupt();
    worker_.Drain();
  }
  inline_ = QNSqnWorker::Job::None;
  layer_->Reset();
  NewResultSet();
}

// Bindings go with the descriptions: bound_ runs parallel to columns_, so entries kept from an
// earlier result could point at columns that no longer exist.
void QNSqnCursorImpl::NewResultSet() {
  bound_.clear();
  columns_.clear();
  described_ = false;
}

QNSuccess QNSqnCursorImpl::Busy() {
  return diagnostics_.Error("a statement is still running on this cursor", "HY010");
}

// A caller polls by repeating the same call: while Execute is pending, another Execute passes and
// a Fetch gets Busy. On a layer without a worker the work itself is called again on each poll, and
// inline_ remembers the kind for as long as the answer is "still running".
QNSuccess QNSqnCursorImpl::Async(QNSqnWorker::Job kind, std::function<QNSuccess()> work) {
  const QNSqnWorker::Job pending = PendingJob();
  if (pending != QNSqnWorker::Job::None && pending != kind) return Busy();
  if (layer_->Threaded()) return worker_.Run(kind, std::move(work), kPollSlice);
  QNSuccess r = work();
  inline_ = r.IsFailure() && r.Code() == kQNSqnRunning ? kind : QNSqnWorker::Job::None;
  return r;
}

QNSuccess QNSqnCursorImpl::Start() {
  if (!connection_.IsConnected()) return diagnostics_.Error("the connection is not connected", "08003");
  return QNSuccess::Ok();
}

QNSuccess QNSqnCursorImpl::Reset(int) {
  Abandon();
  // Comes after Abandon, which may itself release held errors into the queue.
  diagnostics_.Clear();
  return QNSuccess::Ok();
}

QNSuccess QNSqnCursorImpl::Close() {
  Abandon();
  return QNSuccess::Ok();
}

// With an operation pending this does nothing and succeeds: the call may be a poll, and clearing
// here would destroy the running statement's state and errors. Async then decides whether the
// kinds match.
QNSuccess QNSqnCursorImpl::BeginStatement() {
  if (PendingJob() != QNSqnWorker::Job::None) return QNSuccess::Ok();
  DropPrefetch();
  if (!connection_.IsConnected()) return diagnostics_.Error("the connection is not connected", "08003");
  diagnostics_.Clear();
  layer_->Reset();
  NewResultSet();
  return QNSuccess::Ok();
}

QNSuccess QNSqnCursorImpl::Prepare(std::string_view sql) {
  if (QNSuccess s = BeginStatement(); s.IsFailure()) return s;
  // The job gets its own copy, as it may still be running after this call has answered "still
  // running" and the caller's text is gone.
  std::string text(sql);
  return Async(QNSqnWorker::Job::Prepare, [this, text] { return layer_->Prepare(text); });
}

// Unlike BeginStatement, this leaves the layer unreset, because the prepared statement lives
// there. The old result's bindings and descriptions are dropped only on the first call, not on a
// poll.
QNSuccess QNSqnCursorImpl::Execute() {
  if (PendingJob() == QNSqnWorker::Job::None) {
    DropPrefetch();
    diagnostics_.Clear();
    NewResultSet();
  }
  return Async(QNSqnWorker::Job::Execute, [this] { return layer_->Execute(); });
}

QNSuccess QNSqnCursorImpl::ExecuteDirect(std::string_view sql) {
  if (QNSuccess s = BeginStatement(); s.IsFailure()) return s;
  std::string text(sql);
  return Async(QNSqnWorker::Job::ExecuteDirect, [this, text] { return layer_->ExecuteDirect(text); });
}

// Describes once per result set, on the caller's thread, and therefore only while no operation is
// pending. A failure leaves described_ false, so the next call tries again.
QNSuccess QNSqnCursorImpl::Described() {
  if (described_) return QNSuccess::Ok();
  if (PendingJob() != QNSqnWorker::Job::None) return Busy();
  columns_.clear();
  QNSuccess s = layer_->Describe(columns_);
  if (s.IsFailure()) return s;
  for (auto& c : columns_) {
    // Callers meet neither DECIMAL nor FLOAT.
    if (c.type == kQNSqlDecimal) c.type = kQNSqlNumeric;
    if (c.type == kQNSqlFloat) c.type = kQNSqlDouble;
  }
  // One entry per column, so a position checked against columns_ is also valid in bound_.
  bound_.assign(columns_.size(), QNSqnBound{});
  described_ = true;
  return QNSuccess::Ok();
}

QNSuccess QNSqnCursorImpl::GetColumnCount(int16_t& count) {
  QNSuccess s = Described();
  if (s.IsFailure()) return s;
  // Capped rather than wrapped: 40000 columns answer 32767, not a negative count.
  count = static_cast<int16_t>(std::min<size_t>(columns_.size(), INT16_MAX));
  return QNSuccess::Ok();
}

QNSuccess QNSqnCursorImpl::DescribeColumn(int position, QNString& name, int16_t& type, int32_t& size,
                                          int16_t& scale, int16_t& nullable) {
  QNSuccess s = Described();
  if (s.IsFailure()) return s;
  if (position < 1 || position > static_cast<int>(columns_.size()))
    return diagnostics_.Error("column position out of range", "07009");
  const QNSqnColumnInfo& c = columns_[static_cast<size_t>(position - 1)];
  name = c.name;
  type = c.type;
  size = c.size;
  scale = c.scale;
  nullable = c.nullable;
  return QNSuccess::Ok();
}

// Described comes first because it sizes bound_ and would overwrite a binding stored before it.
// The buffers stay the caller's and must outlive the fetches that fill them.
QNSuccess QNSqnCursorImpl::BindColumn(int position, int16_t binding, void* buffer, int32_t width,
                                      int32_t* indicators) {
  QNSuccess s = Described();
  if (s.IsFailure()) return s;
  if (position < 1 || position > static_cast<int>(columns_.size()))
    return diagnostics_.Error("column position out of range", "07009");
  const int32_t fixed = QNSqnFixedStride(binding);
  const bool variable = binding == kQNBindText || binding == kQNBindBytes || binding == kQNBindNumeric;
  if (!fixed && !variable) return diagnostics_.Error("unknown binding code", "HY003");
  if (!buffer || !indicators) return diagnostics_.Error("a bound column needs a buffer and indicators", "HY009");
  // A fixed form needs at least its stride, so an 8-byte form refuses a width of 4. A variable
  // form needs at least one byte, which for text is the terminating zero.
  if (width < (fixed ? fixed : 1)) return diagnostics_.Error("the bound width is too small", "HY090");
  const QNSqnBound next{binding, static_cast<char*>(buffer), width, indicators};
  if (HasPrefetch()) {
    // The packet read ahead is in the forms bound when it was read.
    std::vector<QNSqnBound> rebound = bound_;
    // The change is tried on a copy, so a refused binding leaves bound_ as it was. New buffers
    // with the same forms pass.
    rebound[static_cast<size_t>(position - 1)] = next;
    if (!shadow_.SameForms(rebound))
      return diagnostics_.Error("a column's form cannot change while the next packet is read ahead", "HY010");
  }
  bound_[static_cast<size_t>(position - 1)] = next;
  return QNSuccess::Ok();
}

// Fills the bound buffers with up to one packet of rows. While the answer is "still running", rows
// is 0 and the caller repeats the call; only the first call clears the errors and the row count.
QNSuccess QNSqnCursorImpl::Fetch(int32_t& rows) {
  const bool starting = PendingJob() == QNSqnWorker::Job::None;
  if (starting) {
    diagnostics_.Clear();
    // The bindings refer to the described columns; describing happens here
    // when the caller bound nothing and did not ask.
    QNSuccess d = Described();
    if (d.IsFailure()) return d;
    fetched_ = 0;
  }
  const int32_t maxRows = oneRow_ ? 1 : connection_.RowsPerFetch();
  if (starting && layer_->Threaded()) {
    // A packet already waited for is used up first, since its rows come before those the layer
    // would fetch next.
    if (prefetchHeld_) return TakePrefetched(maxRows, rows);
    // Turns a read-ahead still under way into the caller's fetch, so that PendingJob reports it
    // and later calls poll it instead of starting a second fetch.
    if (worker_.Adopt(QNSqnWorker::Job::Prefetch, QNSqnWorker::Job::Fetch)) {
      answeringPrefetch_ = true;
    } else {
      // Rows the layer read ahead need no trip to the worker.
      QNSuccess held;
      int32_t n = 0;
      if (layer_->FetchHeld(bound_, maxRows, n, held)) {
        rows = n;
        return held;
      }
    }
  }
  if (answeringPrefetch_) {
    // Waits for the packet read ahead as for any fetch: "still running"
    // after one poll slice.
    QNSuccess s = worker_.Run(QNSqnWorker::Job::Fetch, nullptr, kPollSlice);
    rows = 0;
    if (s.IsFailure() && s.Code() == kQNSqnRunning) return s;
    // Reached on failure as well: the status is stored with the packet and TakePrefetched delivers
    // both.
    answeringPrefetch_ = false;
    prefetchHeld_ = true;
    prefetchNext_ = 0;
    prefetchStatus_ = s;
    return TakePrefetched(maxRows, rows);
  }
  QNSuccess s = Async(QNSqnWorker::Job::Fetch, [this, maxRows] {
    int32_t n = 0;
    QNSuccess r = layer_->Fetch(bound_, maxRows, n);
    // The count goes into a member because the job can finish after this call has returned; a
    // later poll reads it from there.
    fetched_ = n;
    return r;
  });
  if (s.Code() == kQNSqnRunning && s.IsFailure()) {
    rows = 0;
    return s;
  }
  rows = fetched_;
  // A full packet suggests more rows: with 100 rows per fetch, 100 rows may start a read-ahead,
  // while 37 or a failure resets the streak.
  if (s.IsSuccess() && rows == maxRows) StartPrefetch(maxRows);
  else streak_ = 0;
  return s;
}

// Reads from the layer's current row, so it is refused while the layer is busy or has moved past
// the row the caller last received.
QNSuccess QNSqnCursorImpl::GetData(int position, int16_t binding, void* buffer, int32_t size,
                                   int32_t& length) {
  if (PendingJob() != QNSqnWorker::Job::None) return Busy();
  // The layer is past the last packet answered unless it kept its last row.
  if (prefetchHeld_ || (HasPrefetch() && !rowPinned_))
    return diagnostics_.Error("the next packet is being read ahead: read values with GetData after one-row fetches",
                              "HY010");
  streak_ = 0;
  QNSuccess s = Described();
  if (s.IsFailure()) return s;
  if (position < 1 || position > static_cast<int>(columns_.size()))
    return diagnostics_.Error("column position out of range", "07009");
  if (size < 0 || (size > 0 && !buffer)) return diagnostics_.Error("invalid buffer", "HY009");
  return layer_->GetData(position, binding, static_cast<char*>(buffer), size, length);
}

QNSuccess QNSqnCursorImpl::NextResult() {
  if (PendingJob() == QNSqnWorker::Job::None) {
    DropPrefetch();
    diagnostics_.Clear();
    NewResultSet();
  }
  return Async(QNSqnWorker::Job::NextResult, [this] { return layer_->NextResult(); });
}

// Does not wait: the interrupted operation reports its end to the next poll. A read-ahead that no
// fetch has taken counts as nothing running and is left alone.
QNSuccess QNSqnCursorImpl::Cancel() {
  // Only a running operation is interrupted: an interrupt with nothing
  // running could hit the next statement of the connection instead.
  if (PendingJob() != QNSqnWorker::Job::None) layer_->Interrupt();
  return QNSuccess::Ok();
}

// Runs directly on the caller's thread, so a pending operation is refused here instead of polled.
// Both checks come before the cleanup, which leaves the current result intact when the call is
// refused.
QNSuccess QNSqnCursorImpl::Procedures(const char* catalog, const char* schema, const char* name) {
  if (PendingJob() != QNSqnWorker::Job::None) return Busy();
  if (!connection_.IsConnected()) return diagnostics_.Error("the connection is not connected", "08003");
  DropPrefetch();
  diagnostics_.Clear();
  layer_->Reset();
  NewResultSet();
  return layer_->Procedures(catalog, schema, name);
}

QNSuccess QNSqnCursorImpl::ProcedureColumns(const char* catalog, const char* schema, const char* name,
                                            const char* column) {
  if (PendingJob() != QNSqnWorker::Job::None) return Busy();
  if (!connection_.IsConnected()) return diagnostics_.Error("the connection is not connected", "08003");
  DropPrefetch();
  diagnostics_.Clear();
  layer_->Reset();
  NewResultSet();
  return layer_->ProcedureColumns(catalog, schema, name, column);
}

// Removes the error it returns, starting at the front of the queue; repeated calls drain it until
// kQNSqnNoData.
QNSuccess QNSqnCursorImpl::GetError(QNString& message, QNString& state, int32_t& native) {
  return diagnostics_.Pop(message, state, native);
}

QNSuccess QNSqnCursorImpl::SetOption(int option, std::string_view text) {
  if (option == kQNSqnOptionOneRowPerFetch && (text == "1" || text == "0")) {
    oneRow_ = text == "1";
    return QNSuccess::Ok();
  }
  return diagnostics_.Error(QNString::Format("cursor option %d cannot be set to this value", option).view(), "HY092");
}

QNSuccess QNSqnCursorImpl::GetInfo(int info, QNString& text) {
  if (info == kQNSqnInfoStatementText) {
    // The layer belongs to the running operation until that ends, so even this read is refused
    // meanwhile.
    if (PendingJob() != QNSqnWorker::Job::None) return Busy();
    text = layer_->StatementText();
    return QNSuccess::Ok();
  }
  return diagnostics_.Error(QNString::Format("unknown cursor info %d", info).view(), "HY096");
}
