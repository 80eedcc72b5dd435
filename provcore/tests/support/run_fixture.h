// The fixture of the data-access and refresh tests: a real compound
// document holding "#DP#1" and "LDB", the real local database as owner, the
// "SQN" and "UNIVERS" services on the bus, the agent libraries loaded by
// module name as the host loads them ("DP", "DA", "RDBLINK"), the tests'
// component library serving "PFLINK" and recording the "DA" and "DP"
// messages on their way, a small sample retail database in SQLite with a
// universe over it, and a data provider whose type sets its RDBMS data
// accesses up the way a query-technique provider would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access_probe.h"
#include "groundlib/module.h"
#include "ldb_store/document.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "vaultlib/vault.h"

// A provider whose data accesses are "RDBLINK" ones running `sql` on the
// connection given, with the universe reference given.
class QNTestSqlProvider : public QNDataProviderImpl {
 public:
  QNSuccess GetDataAccessName(QNDAMessage& message) override;
  QNSuccess SetUpDataAccess(QNDataAccess* access) override;

  std::string sql;
  std::string networkLayer = "SQLite";
  std::string connect;
  std::string universe;
  int setUps = 0;
};

class QNProviderRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the agent libraries and puts the tests' component library on the
  // route: "PFLINK", and the recorders in front of "DA" and "DP".
  void RouteThroughTheAgentLibraries();
  // A provider of the fixture's resource: the SQL provider, or a plain one.
  void Attach(QNDataProviderImpl& provider);
  // Writes a universe file "<name>.json" beside the sample database;
  // `connection` is the JSON of its connection, `limits` of its limits.
  void WriteUniverse(const std::string& name, const std::string& connection, const std::string& limits = "");
  // The sample database's connection as universe JSON.
  [[nodiscard]] std::string SampleConnection() const;

  // Rows of a local database table, each row its cells joined by "|".
  std::vector<std::string> Rows(const std::string& table);
  // Whether the provider's sub-storage ("DAC1", ...) holds the stream.
  [[nodiscard]] bool HasStream(const std::string& subStorage, const std::string& stream) const;
  std::shared_ptr<QNStorage> Storage(const std::string& name, bool create = false);

  // Declared first, so that the provider (last) is destroyed while the bus
  // still routes its deletes, and the component library is unloaded last.
  std::unique_ptr<QNModule> accessComponent;
  struct BusEnd {
    ~BusEnd();
  } busEnd;
  QNTestAccessProbe* probe = nullptr;

  std::filesystem::path dir;
  std::filesystem::path sampleFile;
  std::unique_ptr<QNVaultDocument> document;
  std::shared_ptr<QNStorage> dpStorage;
  std::shared_ptr<QNStorage> ldbStorage;
  QNLDBDocument ldb;
  QNTestSqlProvider provider;
  QNDPResourceImpl* resource = nullptr;  // owned through the bus ("DP" code 2)
};
