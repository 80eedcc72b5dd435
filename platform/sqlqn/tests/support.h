// Test support for the middleware: a session over one layer, a fixture that
// opens one over each test layer, the checks and buffers several layer tests
// share, and temporary SQLite files. The polling loop, scratch folders, the
// ODBC configuration and the PostgreSQL test server come from testkit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sqlqn/sqlqn.h"
#include "testkit/layers.h"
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
  // The single value the statement answers, as text; a description of the
  // failure otherwise ("failed: <errors>", "unbound", "no row").
  std::string ScalarText(std::string_view sql);
  // The single integer the statement answers; -1 when there is none.
  int64_t ScalarNumber(std::string_view sql);
  // Column `position` of the current row as text, read in small chunks so
  // that long values come in several pieces; "NULL" for a null.
  std::string TextInChunks(int position);
};

// A session opened over the parameter's layer before each test; skipped (or
// failed where the layer is required) when its server or driver is absent.
class QNTestLayerSession : public ::testing::TestWithParam<QNTestLayer> {
 protected:
  void SetUp() override;
  // Runs a statement outside the cursor; the test fails on an error.
  void Exec(const std::string& sql);

  QNTestTarget target;
  QNTestSession db;
};

// A column as DescribeColumn should answer it: name, type, size in
// characters or digits, scale.
struct QNTestColumn {
  const char* name;
  int16_t type;
  int32_t size;
  int16_t scale;
};
// Checks the cursor's result set has exactly these columns, in order.
void QNTestExpectColumns(QNSqnCursor& cursor, const std::vector<QNTestColumn>& expected);

// The buffers the date, time and timestamp bindings fill.
struct QNTestDate { int16_t y; uint16_t m, d; };
struct QNTestTime { uint16_t h, mi, s; };
struct QNTestStamp { int16_t y; uint16_t m, d, h, mi, s; uint32_t f; };

// A fresh SQLite file holding what the SQL text creates.
std::filesystem::path QNTestSqliteFile(std::string_view name, const std::string& sql);
