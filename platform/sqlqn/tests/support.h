// Test support for the middleware: a session over one layer and temporary
// SQLite files. The polling loop, scratch folders, the ODBC configuration
// and the PostgreSQL test server come from testkit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sqlqn/sqlqn.h"
#include "testkit/postgres.h"
#include "testkit/sql_poll.h"
#include "testkit/temp_dir.h"

// A service with one network, connection and cursor; closes them in order.
struct QNTestSession {
  QNSqnService service;
  QNSqnNetwork* network = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnCursor* cursor = nullptr;

  // Opens and connects; answers Connect's status (the objects exist also on failure).
  QNSuccess Open(std::string_view layer, std::string_view connect, std::string_view login = {});
  ~QNTestSession();
  // All pending errors of the cursor (or the connection), as "native state message" lines.
  std::string CursorErrors();
  std::string ConnectionErrors();
  // Runs a statement on the cursor and polls it to the end.
  QNSuccess Run(std::string_view sql);
};

// A fresh SQLite file holding what the SQL text creates.
std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql);
