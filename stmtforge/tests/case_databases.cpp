// The sample database in SQLite and PostgreSQL for the generator's cases,
// and the row runner over the middleware.
#include "case_databases.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"
#include "testkit/postgres.h"
#include "testkit/sql_poll.h"
#include "testkit/temp_dir.h"

namespace stmtforge_cases {

namespace {

// Small enough to build in a blink, large enough that every case has rows.
RetailOptions SampleOptions() {
  RetailOptions options;
  options.size.customers = 600;
  options.size.orderLines = 4000;
  options.size.products = 120;
  return options;
}

constexpr std::string_view kSchema = "stmtforge_cases";

// An exclusive lock on a file, held while one process checks and loads the
// shared schema: the others wait rather than read a schema being replaced.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  [[nodiscard]] bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

SqliteDatabase& SqliteDatabase::Get() {
  static SqliteDatabase db;
  return db;
}

SqliteDatabase::SqliteDatabase() {
  const std::filesystem::path folder = QNTestTempDir("stmtforge_cases");
  folder_ = folder.string();
  path_ = (folder / "retail.db").string();
  if (!BuildRetailSqlite(path_, SampleOptions(), error_)) path_.clear();
}

SqliteDatabase::~SqliteDatabase() {
  std::error_code ignored;  // a folder left behind is removed by the next run
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

PostgresDatabase& PostgresDatabase::Get() {
  static PostgresDatabase db;
  return db;
}

PostgresDatabase::PostgresDatabase() {
  QNTestPg pg;
  if (!QNTestPgAvailable(pg, error_)) return;
  const std::string libpq = RetailPostgresConnectionFromEnvironment();
  SqliteDatabase& sqlite = SqliteDatabase::Get();
  if (sqlite.Path().empty()) {
    error_ = "the SQLite copy to compare with was not built: " + sqlite.Error();
    return;
  }
  std::vector<RetailTableChecksum> want, have;
  if (!RetailSqliteChecksums(sqlite.Path(), want, error_)) return;
  // Every process that runs cases in this tree takes the same lock.
  const char* tree = std::getenv("QN_BINARY_DIR");
  const std::filesystem::path lockFile =
      (tree != nullptr && *tree != '\0' ? std::filesystem::path(tree) : std::filesystem::temp_directory_path()) /
      "stmtforge_cases.lock";
  FileLock lock(lockFile);
  if (!lock.Held()) {
    error_ = "cannot lock " + lockFile.string();
    return;
  }
  std::string ignored;  // a schema that cannot be read is loaded again
  if (!RetailPostgresChecksums(libpq, kSchema, have, ignored) || have != want) {
    if (!LoadRetailPostgres(libpq, kSchema, SampleOptions(), error_)) return;
  }
  odbc_ = pg.ConnectWithCredentials() + ";ConnSettings=SET search_path TO " + std::string(kSchema) + ";";
}

RowRunner::RowRunner(std::string_view layer, const std::string& connect) {
  ok_ = service_.OpenNetwork(layer, network_) && service_.OpenConnection(connection_, connect, network_) &&
        connection_->Connect() && service_.OpenCursor(cursor_, connection_) &&
        cursor_->SetOption(kQNSqnOptionOneRowPerFetch, "1");
  if (!ok_) error_ = QNTestSqnErrors(connection_) + QNTestSqnErrors(cursor_);
}

RowRunner::~RowRunner() {
  // Failures to close are reported by the middleware's own tests; these
  // objects are read-only and go with the process.
  if (cursor_) (void)service_.CloseCursor(cursor_);
  if (connection_) {
    (void)connection_->Disconnect();
    (void)service_.CloseConnection(connection_);
  }
  if (network_) (void)service_.CloseNetwork(network_);
}

bool RowRunner::Rows(const std::string& sql, std::vector<std::string>& rows, std::string& error) {
  rows.clear();
  if (!cursor_->Reset(0) || !QNTestPoll([&] { return cursor_->Prepare(sql); }) ||
      !QNTestPoll([&] { return cursor_->Execute(); })) {
    error = QNTestSqnErrors(cursor_);
    return false;
  }
  int16_t columns = 0;
  if (!cursor_->GetColumnCount(columns)) {
    error = QNTestSqnErrors(cursor_);
    return false;
  }
  for (;;) {
    int32_t fetched = 0;
    const QNSuccess s = QNTestPoll([&] { return cursor_->Fetch(fetched); });
    if (!s) {
      if (s.Code() == kQNSqnNoData) break;
      error = QNTestSqnErrors(cursor_);
      return false;
    }
    if (fetched == 0) break;
    std::string row;
    for (int c = 1; c <= columns; ++c) {
      if (c > 1) row += '|';
      std::string value;
      char buffer[256];
      int32_t length = 0;
      for (;;) {
        const QNSuccess d = cursor_->GetData(c, kQNBindText, buffer, sizeof buffer, length);
        if (d.IsFailure()) {
          if (d.Code() == kQNSqnNoData) break;  // the whole value was read
          error = QNTestSqnErrors(cursor_);
          return false;
        }
        if (length == kQNSqnNull) {
          value = "NULL";
          break;
        }
        value += buffer;
        if (d.Code() != kQNSqnInfo) break;  // kQNSqnInfo: the value goes on
      }
      row += value;
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return true;
}

}  // namespace stmtforge_cases
