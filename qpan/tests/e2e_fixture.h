// The query-technique provider end to end: the sample retail database in
// SQLite or loaded into a PostgreSQL schema of its own, the sample universe
// over it (the login of the PostgreSQL profile taken from the universe
// only), the real bus with the agent libraries, "SQN" and "UNIVERS", a
// compound document with "LDB" and "#DP#1" saved to a file and opened again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ldb_store/document.h"
#include "qpan/dataprovider.h"
#include "switchboard/busclient.h"
#include "testkit/environment.h"
#include "vaultlib/vault.h"

namespace qpan_e2e {

enum class Engine { Sqlite, Postgres };

// A second universe in the universes folder: the retail universe without
// set-operator texts (combined queries are computed in the local database)
// and with cartesian products allowed, plus a class over a table that no
// join reaches (CHANNEL_LIST: the distinct channels of the orders).
inline constexpr char kCombiningUniverse[] = "retaillocal";
inline constexpr char kUnjoinedClass[] = "Channel List";
inline constexpr char kUnjoinedObject[] = "Listed Channel";
inline constexpr int kUnjoinedTableId = 90;
inline constexpr int kUnjoinedClassId = 90;
inline constexpr int kUnjoinedObjectId = 9001;

// The bus owner of the providers: a document manager's kind, whose
// providers open the panel in its default mode.
class Owner : public QNBusClient {};

class QpanEndToEnd : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A provider made by the "DOZUV" handler for the owner (code 1 or 5).
  std::unique_ptr<QNQpanDataProvider> MakeProvider(int32_t code);
  // Reads a query description over the provider's universe into it.
  ::testing::AssertionResult SetQueryJson(QNQpanDataProvider& provider, const std::string& json);
  // The rows of a local database table, cells joined by "|".
  std::vector<std::string> LdbRows(QNLDBDocument& ldb, const std::string& table);
  // The rows the database itself answers to the statement, cells joined by "|".
  std::vector<std::string> DatabaseRows(const std::string& sql);
  // Runs statements on the database (outside the system under test).
  void DatabaseExec(const std::string& sql);
  // Makes the document's "#DP#<number>" the provider storage (dpStorage_),
  // so that each case of a table starts from a provider storage of its own.
  ::testing::AssertionResult UseProviderStorage(std::ptrdiff_t number);
  // Saves the local database and the document to the file; closes it.
  void SaveAndClose();
  // Opens the saved document again, its "#DP#1" and "LDB".
  void Reopen();

  // The sample database's rows are small numbers: compared as text, a
  // number the engine prints "7.0" or "7" reads the same.
  static std::string Canonical(std::string row);

  std::filesystem::path dir_;
  std::filesystem::path documentPath_;
  std::string sqliteFile_;
  std::string pgConninfo_;  // libpq words with credentials (test side only)
  std::string pgSchema_;
  std::string password_;    // empty on SQLite
  QNTestEnvironment environment_;
  Owner owner_;
  std::unique_ptr<QNVaultDocument> document_;
  std::shared_ptr<QNStorage> dpStorage_;
  std::shared_ptr<QNStorage> ldbStorage_;
  std::unique_ptr<QNLDBDocument> ldb_;
};

}  // namespace qpan_e2e
