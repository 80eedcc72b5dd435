// The middleware's layers as parameters of one suite: the same behaviour is
// checked on every layer that reaches a real database. Each layer knows the
// database that answers it (a SQLite file or the PostgreSQL test server)
// and where a test of it connects; a layer whose server or driver is absent
// is skipped naming why (failed in CI when it is the test server).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The database behind a layer; suites keep their per-database differences
// (type names, states, what the engine offers) in tables keyed by it.
enum class QNTestDatabase { Sqlite, Postgres };

struct QNTestLayer {
  const char* label;        // the parameter's name in test names
  const char* layer;        // the middleware's network layer
  QNTestDatabase database;  // who answers
  bool odbc;                // through a driver manager and a driver
};

// "SQLite" (file), "ODBC" over psqlODBC, "ODBC" over the SQLite ODBC driver
// and "PostgreSQL" (libpq), in that order.
const std::vector<QNTestLayer>& QNTestLayers();

// The name a parametrized test carries for its layer.
std::string QNTestLayerName(const ::testing::TestParamInfo<QNTestLayer>& info);

// Where a test of the layer connects.
struct QNTestTarget {
  std::string connect;           // the connect string without credentials
  std::string login;             // the middleware's "user/password", empty for SQLite
  std::string withCredentials;   // the connect string carrying the credentials itself
  std::string file;              // the SQLite file (SQLite databases only)
};

// Prepares a fresh target for a test named `name`: a new empty SQLite file,
// or the test server. False (and why) when the layer's server or driver is
// absent; `required` tells whether that fails the test rather than skips it.
bool QNTestLayerTarget(const QNTestLayer& layer, const std::string& name, QNTestTarget& target, std::string& why,
                       bool& required);

// Declares `target` for the parameter's layer, or skips the test (fails it
// when the missing piece is required here).
#define QN_REQUIRE_LAYER(layer, name, target)                                \
  QNTestTarget target;                                                       \
  do {                                                                       \
    std::string why_;                                                        \
    bool required_ = false;                                                  \
    if (!QNTestLayerTarget((layer), (name), target, why_, required_)) {      \
      if (required_) FAIL() << why_;                                         \
      GTEST_SKIP() << why_;                                                  \
    }                                                                        \
  } while (0)

// Runs each statement on a connection of its own over the layer (to set up
// the tables of a test); false with the errors of the first that fails.
bool QNTestLayerExec(const QNTestLayer& layer, const QNTestTarget& target, const std::vector<std::string>& statements,
                     std::string& error);

// Runs the statements one after the other on one connection over the named
// layer (login empty: the connect string carries the credentials, if any);
// a failure names the statement and the middleware's errors.
::testing::AssertionResult QNTestSqlExecute(const std::string& layer, const std::string& connect,
                                            const std::vector<std::string>& statements,
                                            const std::string& login = {});

// The libpq connect string of the test server, without the credentials.
std::string QNTestPgConninfo();
// The same with user and password, quoted in libpq's keyword form.
std::string QNTestPgConninfoWithCredentials();
