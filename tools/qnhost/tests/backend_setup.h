// The database a qnhost test's documents read: a SQLite file, or the
// PostgreSQL test server with the login kept in the universe. Fixtures of
// both kinds derive from BackendTest and add their own tables and universe.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_process.h"

namespace qnhost_tests {

enum class Backend { Sqlite, Postgres };

// "SQLite" or "PostgreSQL", to name the parameterised cases.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Picks the database of the test's backend and fills layer, connect,
  // password, environment and table; `connection` gets the universe's
  // connection object, named `name`. Skips the test when the PostgreSQL
  // server is away, fails it when the server is required: callers return
  // when HasFatalFailure() or IsSkipped().
  void PrepareBackend(const std::filesystem::path& dir, const std::string& name, std::string& connection);

  // Drops the test's table, once PrepareBackend named it.
  void TearDown() override;

  std::string table;     // the test's own table, one per process
  std::string layer;     // the network layer of the test's own statements
  std::string connect;   // how the test's own statements reach the database
  std::string password;  // the server's password; empty on SQLite
  Environment environment;
};

}  // namespace qnhost_tests
