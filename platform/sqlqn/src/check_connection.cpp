// The checking connection of a universe and the check of edited SQL.
#include "sqlqn/check_connection.h"

#include "universe/parameters.h"

namespace {

// What ends a statement and may be cut before it is wrapped.
bool IsTrailing(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

QNSqnCheckConnection::QNSqnCheckConnection(const QNUniverse& universe) : universe_(universe) {}

QNSqnCheckConnection::~QNSqnCheckConnection() = default;

// Opens lazily: a connection that is open and not lost is reused, so repeated checks share one
// session, and a lost one is opened again from the universe's parameters.
QNSuccess QNSqnCheckConnection::EnsureOpen() {
  if (connection_.IsOpen() && !connection_.IsLost()) return QNSuccess::Ok();
  const QNParameters* parameters = universe_.GetParameters();
  if (parameters == nullptr) {
    connection_.SetLastError("the universe has no connection parameters");
    return QNSuccess::Fail(kQNSqnError);
  }
  return connection_.Open(*parameters);
}

// Clears prepared_ before anything can fail, so after a failed open Execute refuses to run rather
// than use an earlier statement.
QNSuccess QNSqnCheckConnection::Reset() {
  prepared_ = false;
  if (QNSuccess s = EnsureOpen(); s.IsFailure()) return s;
  return connection_.Cursor()->Reset(0);
}

QNSuccess QNSqnCheckConnection::Prepare(std::string_view sql) {
  prepared_ = false;
  if (QNSuccess s = EnsureOpen(); s.IsFailure()) return s;
  QNSqnCursor* cursor = connection_.Cursor();
  QNSuccess s = connection_.Wait([&] { return cursor->Prepare(sql); });
  // Only a successful Prepare sets the flag that Execute and GetColumnCount test before they touch
  // the cursor.
  prepared_ = s.IsSuccess();
  return s;
}

QNSuccess QNSqnCheckConnection::Execute() {
  if (!prepared_) {
    connection_.SetLastError("no statement is prepared");
    return QNSuccess::Fail(kQNSqnError);
  }
  QNSqnCursor* cursor = connection_.Cursor();
  return connection_.Wait([&] { return cursor->Execute(); });
}

// Answers -1 when nothing is prepared or the cursor cannot describe its result, which keeps a
// failure apart from a statement with 0 columns.
int32_t QNSqnCheckConnection::GetColumnCount() const {
  int16_t count = 0;
  if (!prepared_ || connection_.Cursor()->GetColumnCount(count).IsFailure()) return -1;
  return count;
}

QNString QNSqnCheckConnection::GetErrorText() const { return connection_.LastError(); }

std::unique_ptr<QNUniverseCheckConnection> QNMakeSqnCheckConnection(const QNUniverse& universe) {
  return std::make_unique<QNSqnCheckConnection>(universe);
}

// Trailing blanks and semicolons go, as a semicolon inside the parentheses would be a syntax
// error: "SELECT a FROM t ;" is wrapped as "SELECT a FROM t". The line break before the closing
// parenthesis keeps a final "--" comment from swallowing it, and WHERE 1 = 0 yields the columns
// without rows.
std::string QNWrapStatementForCheck(std::string_view sql) {
  size_t end = sql.size();
  while (end > 0 && IsTrailing(sql[end - 1])) --end;
  std::string out = "SELECT * FROM (\r\n";
  out.append(sql.substr(0, end));
  out += "\r\n) QN_CHECK WHERE 1 = 0";
  return out;
}

// Without a check connection the result keeps its default verdict. A statement the universe does
// not accept is refused before anything reaches the database.
QNEditedSqlCheck QNCheckEditedSql(const QNUniverse& universe, std::string_view sql, int32_t expectedColumns) {
  QNEditedSqlCheck result;
  QNUniverseCheckConnection* connection = universe.GetCheckConnection();
  if (connection == nullptr) return result;
  if (universe.AcceptsStatement(sql) == QNFalse) {
    result.verdict = QNEditedSqlVerdict::Refused;
    return result;
  }
  const std::string wrapped = QNWrapStatementForCheck(sql);
  // The chain stops at the first failing step, so the error text read below belongs to that step.
  if (connection->Reset().IsFailure() || connection->Prepare(wrapped).IsFailure() ||
      connection->Execute().IsFailure()) {
    result.verdict = QNEditedSqlVerdict::DatabaseError;
    result.databaseError = connection->GetErrorText();
    return result;
  }
  result.columns = connection->GetColumnCount();
  result.verdict = result.columns == expectedColumns ? QNEditedSqlVerdict::Valid : QNEditedSqlVerdict::ColumnCountDiffers;
  return result;
}
