// The parts of the "PostgreSQL" network layer that do not talk to the
// server: how a connect is put together from the middleware's parameters,
// how server errors become diagnostics, and how the server's column types
// and text values become the middleware's types and values.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <vector>

#include "layer.h"

// Keyword/value pairs for PQconnectdbParams, in the order libpq processes
// them: a later pair overrides an earlier one. Built so that whatever the
// connect string or the extra options set wins over the middleware's
// credentials and bounds.
struct QNPgConnectArgs {
  std::vector<std::string> keys;
  std::vector<std::string> values;
  // Null-terminated arrays over keys and values, valid while this lives.
  std::vector<const char*> keyPointers;
  std::vector<const char*> valuePointers;
  void Add(std::string key, std::string value);
  void Seal();
  // Overwrites the values (they may hold the password).
  ~QNPgConnectArgs();
};

// Fails with the parse error of the extra options (libpq keyword form).
bool QNPgBuildConnectArgs(const QNSqnConnectParams& params, QNPgConnectArgs& out, std::string& error);

// True when the SQLSTATE or the connection's state says it is gone.
bool QNPgIsLostConnection(std::string_view state, PGconn* conn);

// Posts the error of a failed result (or of the connection when result is
// null) with its SQLSTATE; a lost connection carries kQNSqnLostConnection.
void QNPgPostError(QNSqnDiagnostics& d, PGconn* conn, const PGresult* result);

// A column of a result as the middleware describes it.
QNSqnColumnInfo QNPgDescribe(const PGresult* result, int column);
// A type with its modifier (-1 for none), without a name.
QNSqnColumnInfo QNPgTypeInfo(Oid type, int mod);

// How a column's text values are read.
enum class QNPgForm : uint8_t { Integer, Real, Bool, Bytes, ZonedTime, Text };
QNPgForm QNPgFormOf(Oid type);

// The value of a text-format cell. Bytes are decoded into scratch, which
// must live as long as the value is used.
QNSqnValue QNPgValue(const PGresult* result, int row, int column, QNPgForm form, std::string& scratch);
