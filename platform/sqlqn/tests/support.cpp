// Test support: sessions and temporary SQLite files.
#include "support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>

// Gives the middleware tests a ready cursor over a chosen layer, helpers that read results back
// through it, and prepared database files. Open must come first, since the query helpers use the
// cursor without checking it. ScalarNumber parses what ScalarText returns, and ScalarText goes
// through Run. The fixture skips or fails a test before opening anything when its layer has no
// target.
QNSuccess QNTestSession::Open(std::string_view layer, std::string_view connect, std::string_view login) {
  QNSuccess s = service.OpenNetwork(layer, network);
  if (s.IsFailure()) return s;
  s = service.OpenConnection(connection, connect, network);
  if (s.IsFailure()) return s;
  if (!login.empty()) connection->SetLogin(login);
  s = connection->Connect();
  // The cursor is opened even after a failed Connect, whose status stays in s and is still the one
  // returned; only Start depends on it.
  QNSuccess c = service.OpenCursor(cursor, connection);
  if (c.IsFailure()) return c;
  if (s.IsSuccess()) (void)cursor->Start();
  return s;
}

// Teardown runs in reverse order of opening. The null checks cover an Open that returned early.
QNTestSession::~QNTestSession() {
  if (cursor) {
    (void)cursor->Close();
    (void)service.CloseCursor(cursor);
  }
  if (connection) {
    if (connection->IsConnected()) (void)connection->Disconnect();
    (void)service.CloseConnection(connection);
  }
  if (network) (void)service.CloseNetwork(network);
}

std::string QNTestSession::CursorErrors() { return QNTestSqnErrors(cursor); }
std::string QNTestSession::ConnectionErrors() { return QNTestSqnErrors(connection); }

QNSuccess QNTestSession::Run(std::string_view sql) {
  return QNTestPoll([&] { return cursor->ExecuteDirect(sql); });
}

std::string QNTestSession::ScalarText(std::string_view sql) {
  if (Run(sql).IsFailure()) return "failed: " + CursorErrors();
  char text[64] = {0};
  int32_t ind = 0, rows = 0;
  if (cursor->BindColumn(1, kQNBindText, text, sizeof text, &ind).IsFailure()) return "unbound";
  if (QNTestPoll([&] { return cursor->Fetch(rows); }).IsFailure() || rows != 1) return "no row";
  return text;
}

int64_t QNTestSession::ScalarNumber(std::string_view sql) {
  const std::string text = ScalarText(sql);
  int64_t value = -1;
  // The whole text must be a number: "42" gives 42, while "42x", an empty text or "no row" gives
  // -1.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

std::string QNTestSession::TextInChunks(int position) {
  constexpr size_t kChunkBytes = 16;
  std::string value;
  char chunk[kChunkBytes];
  int32_t length = 0;
  QNSuccess s;
  // An info status means more of the value is left, so the loop goes on; any other success is the
  // last piece. Each piece is appended up to its terminator, at most 15 characters, so a
  // 40-character value takes at least three calls.
  while ((s = cursor->GetData(position, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    if (length == kQNSqnNull) return "NULL";
    value += chunk;
    if (s.Code() != kQNSqnInfo) break;
  }
  EXPECT_TRUE(s.IsSuccess() || s.Code() == kQNSqnNoData) << CursorErrors();
  return value;
}

void QNTestLayerSession::SetUp() {
  std::string why;
  bool required = false;
  if (!QNTestLayerTarget(GetParam(), ::testing::UnitTest::GetInstance()->current_test_info()->name(), target, why,
                         required)) {
    // Both macros return from SetUp, so Open is not reached and the test body does not run.
    if (required) FAIL() << why;
    GTEST_SKIP() << why;
  }
  ASSERT_TRUE(db.Open(GetParam().layer, target.connect, target.login).IsSuccess()) << db.ConnectionErrors();
}

void QNTestLayerSession::Exec(const std::string& sql) {
  // A failed assertion returns only from this helper; the calling test carries on.
  ASSERT_TRUE(db.connection->ExecuteDirect(sql, 1).IsSuccess()) << sql.substr(0, 80) << ": " << db.ConnectionErrors();
}

void QNTestExpectColumns(QNSqnCursor& cursor, const std::vector<QNTestColumn>& expected) {
  int16_t count = 0;
  ASSERT_TRUE(cursor.GetColumnCount(count).IsSuccess());
  // Stops here on a mismatch, because the loop indexes expected by the cursor's count.
  ASSERT_EQ(count, static_cast<int16_t>(expected.size()));
  for (int i = 0; i < count; ++i) {
    const QNTestColumn& e = expected[static_cast<size_t>(i)];
    SCOPED_TRACE(e.name);
    QNString name;
    int16_t type, scale, nullable;
    int32_t size;
    // Columns are numbered from 1, the vector from 0.
    ASSERT_TRUE(cursor.DescribeColumn(i + 1, name, type, size, scale, nullable).IsSuccess());
    EXPECT_EQ(name, e.name);
    EXPECT_EQ(type, e.type);
    EXPECT_EQ(size, e.size);
    EXPECT_EQ(scale, e.scale);
  }
}

std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql) {
  std::filesystem::path file = QNTestTempDir("sqlqn-" + std::string(name)) / "test.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ADD_FAILURE() << "cannot create " << file << ": " << sqlite3_errmsg(db);
  char* error = nullptr;
  // Runs all statements in the text, stopping at the first error. A failure is recorded without
  // returning, so the message is still freed and the handle closed.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    ADD_FAILURE() << "fixture SQL failed: " << (error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  sqlite3_close(db);
  return file;
}
