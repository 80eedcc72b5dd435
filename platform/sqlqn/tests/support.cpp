// Test support: sessions and temporary SQLite files.
#include "support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

QNSuccess QNTestSession::Open(std::string_view layer, std::string_view connect, std::string_view login) {
  QNSuccess s = service.OpenNetwork(layer, network);
  if (s.IsFailure()) return s;
  s = service.OpenConnection(connection, connect, network);
  if (s.IsFailure()) return s;
  if (!login.empty()) connection->SetLogin(login);
  s = connection->Connect();
  QNSuccess c = service.OpenCursor(cursor, connection);
  if (c.IsFailure()) return c;
  if (s.IsSuccess()) (void)cursor->Start();
  return s;
}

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

std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql) {
  std::filesystem::path file = QNTestTempDir("sqlqn-" + std::string(name)) / "test.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ADD_FAILURE() << "cannot create " << file << ": " << sqlite3_errmsg(db);
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    ADD_FAILURE() << "fixture SQL failed: " << (error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  sqlite3_close(db);
  return file;
}
