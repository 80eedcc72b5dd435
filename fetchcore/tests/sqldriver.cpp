// The test-only data access over the SQL middleware.
#include "sqldriver.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testkit/sql_poll.h"

// Plays scripted SQL passes on one cursor and serves their result sets to the base data access
// packet by packet. Open builds the session and PreparePasses rewinds the script. GetStatement
// then chooses a further result set or the next SQL text, and ExecuteStatement runs the text if it
// is pending and describes the columns. The name, type, size and bind calls read that description,
// and FetchPacket fills the bound buffers. The flags onStatement_ and pendingExecute_ carry the
// choice from one call to the next.
QNTestSqlAccess::QNTestSqlAccess(std::string layer, std::string connect,
                                 std::vector<std::vector<std::string>> passes, uint32_t rowsPerFetch)
    : layer_(std::move(layer)), connect_(std::move(connect)), passes_(std::move(passes)), rowsPerFetch_(rowsPerFetch) {}

QNTestSqlAccess::~QNTestSqlAccess() {
  if (IsOpen()) (void)Close();
  CloseSession();
}

// Tears down in the reverse order of Open. Each pointer is tested and then nulled, so this also
// works after a half-finished Open or a second time.
void QNTestSqlAccess::CloseSession() {
  if (cursor_) {
    (void)cursor_->Close();
    (void)service_.CloseCursor(cursor_);
    cursor_ = nullptr;
  }
  if (connection_) {
    // A connection whose Connect failed exists without being connected.
    if (connection_->IsConnected()) (void)connection_->Disconnect();
    (void)service_.CloseConnection(connection_);
    connection_ = nullptr;
  }
  if (network_) {
    (void)service_.CloseNetwork(network_);
    network_ = nullptr;
  }
}

QNSuccess QNTestSqlAccess::Open() {
  QNSuccess s = QNDataAccessBase::Open();
  if (s.IsFailure()) return s;
  // The cursor is opened last, so having one means the whole session stands and is reused without
  // counting another connect.
  if (!cursor_) {
    ++connects;
    s = service_.OpenNetwork(layer_, network_);
    if (s.IsSuccess()) s = service_.OpenConnection(connection_, connect_, network_);
    if (s.IsSuccess()) s = connection_->Connect();
    if (s.IsSuccess()) s = service_.OpenCursor(cursor_, connection_);
    if (s.IsSuccess()) s = cursor_->Start();
    if (s.IsFailure()) {
      // The error text must be read before CloseSession gives up the connection it comes from.
      lastError = QNTestSqnErrors(connection_);
      CloseSession();
      return QNSuccess::Fail(kQNDAStatementFailed);
    }
  }
  (void)connection_->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(rowsPerFetch_));
  // Runs on a reused session too, so a SetRowsPerFetch between runs takes effect at the next Open.
  SetDriverPacketSize(rowsPerFetch_);
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::Close() {
  ++closes;
  CloseSession();
  return QNDataAccessBase::Close();
}

void QNTestSqlAccess::PreparePasses(int32_t& count) {
  count = static_cast<int32_t>(passes_.size());
  pass_ = 0;
  next_ = 0;
  onStatement_ = false;
  firstStatement_ = true;
}

QNSuccess QNTestSqlAccess::NextPass() {
  // Adding to pass_ instead of subtracting from the size keeps an empty list from wrapping. With
  // two passes, the first call moves to index 1 and the second reports no more results.
  if (pass_ + 1 >= passes_.size()) return QNSuccess::Fail(kQNDANoMoreResults);
  ++pass_;
  next_ = 0;
  onStatement_ = false;
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::Failed(QNSqnCursor* cursor, uint16_t code) {
  lastError = QNTestSqnErrors(cursor);
  return QNSuccess::Fail(code);
}

QNSuccess QNTestSqlAccess::GetStatement(QNDAResultInfo*& statement) {
  statement = nullptr;
  if (!cursor_) return QNSuccess::Fail(kQNDAStatementFailed);
  // The current statement may have more result sets; these come before the next SQL text.
  if (onStatement_) {
    QNSuccess s = QNTestPoll([&] { return cursor_->NextResult(); });
    if (s.IsSuccess()) {
      statement = new QNSQLStatement(sql_);
      // This result set belongs to a statement already run, so ExecuteStatement must only describe
      // its columns.
      pendingExecute_ = false;
      return QNSuccess::Ok();
    }
    // No data means the statement is used up and control falls through to the next text; any other
    // code is a real failure.
    if (s.Code() != kQNSqnNoData) return Failed(cursor_, kQNDAStatementFailed);
    onStatement_ = false;
  }
  if (pass_ >= passes_.size() || next_ >= passes_[pass_].size()) return QNSuccess::Fail(kQNDANoMoreResults);
  sql_ = passes_[pass_][next_++];
  statement = new QNSQLStatement(sql_);
  pendingExecute_ = true;
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::ExecuteStatement(QNDAResultInfo*) {
  if (!cursor_) return QNSuccess::Fail(kQNDAStatementFailed);
  // The engine sets the drain flag before the passes; a driver that keeps
  // its connection open clears it during the run.
  if (keepOpen_) SetDrain(false);
  if (pendingExecute_) {
    if (StatusReporter())
      StatusReporter()->SetCurrentState(firstStatement_ ? kQNDAStateExecuting : kQNDAStateExecutingNext);
    firstStatement_ = false;
    ++executes;
    SetStatementRunning(true);
    QNSuccess s = QNTestPoll([&] { return cursor_->ExecuteDirect(sql_); });
    if (s.IsFailure()) return Failed(cursor_, kQNDAStatementFailed);
    // Set only after success, so a failed statement is never asked for further result sets.
    onStatement_ = true;
    pendingExecute_ = false;
  }
  int16_t count = 0;
  if (cursor_->GetColumnCount(count).IsFailure()) return Failed(cursor_, kQNDAStatementFailed);
  // Replaces the previous set's columns. A count of 0 leaves the list empty, which FetchPacket
  // takes as a statement without rows.
  columns_.assign(static_cast<size_t>(count), Column{});
  for (int i = 0; i < count; ++i) {
    Column& c = columns_[static_cast<size_t>(i)];
    int16_t type = 0, scale = 0, nullable = 0;
    int32_t size = 0;
    // The middleware numbers columns from 1, the engine from 0.
    if (cursor_->DescribeColumn(i + 1, c.name, type, size, scale, nullable).IsFailure())
      return Failed(cursor_, kQNDAStatementFailed);
    switch (type) {
      case kQNSqlInteger:
      case kQNSqlSmallInt:
      case kQNSqlTinyInt:
      case kQNSqlBit:
        c.binding = kQNBindLong;
        c.width = 4;
        c.ownerType = 0;
        break;
      case kQNSqlReal:
      case kQNSqlDouble:
      case kQNSqlNumeric:
        c.binding = kQNBindDouble;
        c.width = 8;
        c.ownerType = 2;
        break;
      default:
        c.binding = kQNBindText;
        // One extra byte holds the terminating zero: size 40 gives 41 bytes, 0 gives 2 and 4000
        // gives 256.
        c.width = std::clamp(size, 1, 255) + 1;
        c.ownerType = 6;
        break;
    }
  }
  SetColumnCountField(count);
  // Packet numbers restart with each result set.
  packetNumber_ = 0;
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::GetColumnName(QNString& name, int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  name = columns_[static_cast<size_t>(column)].name;
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::ConvertType(int column, int32_t& type, int32_t flag) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  const Column& c = columns_[static_cast<size_t>(column)];
  // Flag 0 asks for the bound form, any other value for the owner's type number.
  type = flag == 0 ? c.binding : c.ownerType;
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::GetColumnBufferSize(int column, uint32_t& bytes) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return QNSuccess::Fail();
  bytes = static_cast<uint32_t>(columns_[static_cast<size_t>(column)].width);
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::BindColumn(int column, void* buffer, int32_t* indicators) {
  // Unlike the getters above, a bad column number throws here.
  const Column& c = columns_.at(static_cast<size_t>(column));
  if (cursor_->BindColumn(column + 1, c.binding, buffer, c.width, indicators).IsFailure())
    return Failed(cursor_, kQNDAStatementFailed);
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::SetPacketSize(uint32_t rows) {
  toldPacketSize = rows;
  // The told size is recorded even when it is not followed; 0 leaves the current size in force.
  if (!followToldPacketSize_ || rows == 0) return QNSuccess::Ok();
  if (!connection_ || connection_->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(rows)).IsFailure())
    return QNSuccess::Fail();
  SetDriverPacketSize(rows);
  return QNSuccess::Ok();
}

QNSuccess QNTestSqlAccess::FetchPacket(const QNPtrList<void>&, const QNPtrList<int32_t>&) {
  ++fetches;
  if (beforeFetch) beforeFetch(++packetNumber_);
  if (columns_.empty()) {
    // A statement without a result set has no rows to deliver.
    SetPacketRowCount(0);
    return QNSuccess::Fail(kQNDAEndOfData);
  }
  int32_t rows = 0;
  QNSuccess s = QNTestPoll([&] { return cursor_->Fetch(rows); });
  // Set before the status is checked, so the base has this fetch's count on failure and end of
  // data too.
  SetPacketRowCount(rows > 0 ? static_cast<uint32_t>(rows) : 0);
  if (s.IsSuccess()) return QNSuccess::Ok();
  SetStatementRunning(false);
  if (s.Code() == kQNSqnNoData) return QNSuccess::Fail(kQNDAEndOfData);
  return Failed(cursor_, kQNDAStatementFailed);
}

QNSuccess QNTestSqlAccess::ReportError(QNSuccess status, int32_t, int32_t) {
  reported.push_back(status);
  // The status goes back unchanged; the hook only records it.
  return status;
}

bool QNTestSqliteExec(const std::string& file, const std::string& sql, std::string* error) {
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  // The chain stops at the first failure, so connection can still be null below, and error is then
  // left untouched.
  bool ok = service.OpenNetwork("SQLite", network).IsSuccess() &&
            service.OpenConnection(connection, file, network).IsSuccess() && connection->Connect().IsSuccess();
  if (ok) ok = connection->ExecuteDirect(sql, 0).IsSuccess();
  if (!ok && error && connection) *error = QNTestSqnErrors(connection);
  if (connection) {
    if (connection->IsConnected()) (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
  }
  if (network) (void)service.CloseNetwork(network);
  return ok;
}

std::string QNTestSqlitePath(const std::string& name) {
  const char* bin = std::getenv("QN_BINARY_DIR");
  std::filesystem::path dir = bin ? std::filesystem::path(bin) / "test-tmp" : std::filesystem::temp_directory_path();
  // The process id keeps test programs running at the same time apart.
  dir /= "fetchcore-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (name + ".db");
  // Clears what an earlier call with the same name left; a missing file is no error.
  std::filesystem::remove(file);
  // The middleware opens existing files only; SQLite reads an empty file as
  // an empty database.
  std::ofstream(file.string()).close();
  return file.string();
}
