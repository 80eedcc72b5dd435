// The end-to-end fixture: databases, universe, bus and document.
#include "e2e_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "provsignal/controlmessage.h"
#include "queryjson/query_reader.h"
#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"
#include "sqlqn/check_connection.h"
#include "sqlqn/service.h"
#include "switchboard/switchboard.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "universe_json/service.h"
#include "utilkit/batchmode.h"

namespace qpan_e2e {

namespace {

// Small enough to build per test, large enough for groups of several rows.
RetailOptions SmallRetail() {
  RetailOptions options;
  // Thirty customers over sixty order lines give about two lines per customer, so a query grouped
  // by a column with few values counts several rows in each group.
  options.size = RetailSize{.citiesPerRegion = 2, .customers = 30, .stores = 3, .associatesPerStore = 1,
                            .products = 12, .orderLines = 60};
  return options;
}

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for emptiness before using the text.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The retail universe as a database without set operators would describe
// it, so that every request of a combined query stays a leaf computed in
// the local database, and with a table that no join reaches.
std::string CombiningUniverse(const std::string& retail) {
  // Takes the text after SetUp has put in the schema name, so the copy reaches the same tables as
  // the retail universe. Malformed JSON makes parse throw.
  nlohmann::json universe = nlohmann::json::parse(retail);
  universe["name"] = kCombiningUniverse;
  universe["display_name"] = "Retail, combined locally";
  universe["options"]["cartesian_forbidden"] = false;
  // Every profile is changed, not just the engine's own, so the same text serves both engines. An
  // operator key the profile lacks is added as empty.
  for (auto& [profile, parameters] : universe["profiles"].items()) {
    nlohmann::json& general = parameters["RDBMS"]["GENERAL"];
    for (const char* op : {"UNION", "INTERSECT", "MINUS"}) general[op] = "";
  }
  universe["tables"].push_back({{"id", kUnjoinedTableId},
                                {"name", "CHANNEL_LIST"},
                                {"weight", 1},
                                {"derived", "SELECT DISTINCT CHANNEL AS CHANNEL_NAME FROM ORDERS"}});
  universe["classes"].push_back({{"id", kUnjoinedClassId}, {"name", kUnjoinedClass}});
  // The object names its class by id but its table by name inside the select text, so CHANNEL_LIST
  // must match the table entry above. Table and class can both be 90 because they stand in
  // separate lists.
  universe["objects"].push_back({{"id", kUnjoinedObjectId},
                                 {"name", kUnjoinedObject},
                                 {"class", kUnjoinedClassId},
                                 {"select", "@T(CHANNEL_LIST).CHANNEL_NAME"}});
  return universe.dump(2);
}

}  // namespace

// A failed ASSERT here ends SetUp and skips the test body, but googletest still calls TearDown,
// which therefore copes with members that were never set.
void QpanEndToEnd::SetUp() {
  dir_ = QNTestTempDir(GetParam() == Engine::Sqlite ? "qpan-e2e-sqlite" : "qpan-e2e-pg");
  const std::filesystem::path universes = dir_ / "universes";
  std::filesystem::create_directories(universes);
  documentPath_ = dir_ / "report.qnd";
  auto setEnvironment = [this](const std::string& name, const std::optional<std::string>& value) {
    EXPECT_TRUE(environment_.Set(name, value)) << name;
  };
  setEnvironment("QN_CONFIG_DIR", dir_.string());
  // Only the universe's login may reach the server.
  setEnvironment("QN_SQN_USER", std::nullopt);
  setEnvironment("QN_SQN_PASSWORD", std::nullopt);

  std::string universe = ReadFile(std::filesystem::path(QN_SOURCE_ROOT) / "samples" / "retail.json");
  ASSERT_FALSE(universe.empty());
  std::string error;
  if (GetParam() == Engine::Sqlite) {
    sqliteFile_ = (dir_ / "retail.sqlite").string();
    ASSERT_TRUE(BuildRetailSqlite(sqliteFile_, SmallRetail(), error).IsSuccess()) << error;
    setEnvironment("QN_UNIVERSE_PROFILE", "sqlite");
    setEnvironment("QN_RETAIL_CONNECT", sqliteFile_);
  } else {
    QN_REQUIRE_PG(pg);
    const std::string server = QNTestPgServer();
    // The login goes two ways: into this connection text for the fixture's own statements, and
    // into the QN_RETAIL_PG variables below for the universe. The server text in
    // QN_RETAIL_PG_CONNECT is passed without the user and password added here.
    pgConninfo_ = server + " user=" + pg.user + " password=" + pg.password;
    password_ = pg.password;
    // A schema of this process: tests of other build trees share the server.
    pgSchema_ = "qpan_e2e_" + std::to_string(static_cast<long>(getpid()));
    ASSERT_TRUE(LoadRetailPostgres(pgConninfo_, pgSchema_, SmallRetail(), error).IsSuccess()) << error;
    const std::string searchPath = "search_path=retail";
    // The universe must look in the schema just loaded: for process 4711, "search_path=retail"
    // becomes "search_path=qpan_e2e_4711". If the text is not found the test stops here instead of
    // querying another schema. Only the first occurrence is replaced.
    const size_t at = universe.find(searchPath);
    ASSERT_NE(at, std::string::npos);
    universe.replace(at, searchPath.size(), "search_path=" + pgSchema_);
    setEnvironment("QN_UNIVERSE_PROFILE", "postgresql");
    setEnvironment("QN_RETAIL_PG_CONNECT", server);
    setEnvironment("QN_RETAIL_PG_USER", pg.user);
    setEnvironment("QN_RETAIL_PG_PASSWORD", pg.password);
  }
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // on disk before the universe service is registered on the folder.
  std::ofstream(universes / "retail.json", std::ios::binary) << universe;
  std::ofstream(universes / (std::string(kCombiningUniverse) + ".json"), std::ios::binary)
      << CombiningUniverse(universe);

  // Batch mode is the default for these tests; a test that expects questions switches it off for
  // itself with a QNBatchModeScope.
  QNBatchMode::Set(true);
  // The switchboard is one instance for the whole process, so what an earlier test left there is
  // shut down before this test registers its services.
  QNSwitchboard::Instance().Shutdown();
  ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
  // Universes check edited SQL on their own database, as in qnhost.
  ASSERT_TRUE(QNRegisterUniverseService(universes.string(), &QNMakeSqnCheckConnection).IsSuccess());
  (void)QNSwitchboard::Instance().LoadAgentLibraries();
  // The result of loading the libraries is ignored above; what counts is that the RDBLINK agent
  // can be found.
  ASSERT_NE(QNSwitchboard::Instance().FindAgent(QNAtomOf("RDBLINK")), nullptr);

  ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
  ASSERT_TRUE(document_->Root()->CreateStorage("#DP#1", dpStorage_).IsSuccess());
  ASSERT_TRUE(document_->Root()->CreateStorage("LDB", ldbStorage_).IsSuccess());
  ldb_ = std::make_unique<QNLDBDocument>();
  ldb_->SetStorage(ldbStorage_.get());
}

void QpanEndToEnd::TearDown() {
  // Released from the inside out: the local database holds a plain pointer to its storage, and the
  // storages belong to the document. Resetting a pointer that is already null does nothing.
  ldb_.reset();
  dpStorage_.reset();
  ldbStorage_.reset();
  document_.reset();
  QNUnregisterUniverseService();
  QNUnregisterSqnService();
  QNSwitchboard::Instance().Shutdown();
  QNBatchMode::Set(false);
  // The name is empty on SQLite and when SetUp stopped before choosing one. The statement runs
  // from "public" because the schema itself is being dropped, and a failure is ignored since the
  // test is already over.
  if (!pgSchema_.empty()) {
    std::string output;
    std::string error;
    (void)RetailPostgresQuery(pgConninfo_, "public", "DROP SCHEMA IF EXISTS " + pgSchema_ + " CASCADE", output,
                              error);
  }
  environment_.Restore();
}

std::unique_ptr<QNQpanDataProvider> QpanEndToEnd::MakeProvider(int32_t code) {
  QNDPControlMessage message(&owner_);
  message.SetTarget(kQNQpanComponentKey);
  message.SetCode(code);
  EXPECT_TRUE(message.Send().IsSuccess());
  // The caller owns the provider. A missing one, or one of another class, becomes null and is
  // recorded as a failure without stopping the test, so callers check the result.
  std::unique_ptr<QNQpanDataProvider> provider(dynamic_cast<QNQpanDataProvider*>(message.GetDataProvider()));
  EXPECT_NE(provider, nullptr);
  return provider;
}

::testing::AssertionResult QpanEndToEnd::SetQueryJson(QNQpanDataProvider& provider, const std::string& json) {
  // Names in the description are resolved against the provider's universe, so PrepareCreate has to
  // come first.
  if (provider.GetUniverse() == nullptr) return ::testing::AssertionFailure() << "no universe";
  std::unique_ptr<_QNQuery> query;
  std::string error;
  if (QNReadQueryJson(json, *provider.GetUniverse(), query, error).IsFailure())
    return ::testing::AssertionFailure() << error;
  provider.SetQuery(std::move(query));
  return ::testing::AssertionSuccess();
}

// Works cell by cell and drops a fraction made only of zeros: "7.0|Web|2.50" becomes "7|Web|2.50".
// A cell with anything but digits or a minus before its first point stays as it is, and empty
// cells keep their place.
std::string QpanEndToEnd::Canonical(std::string row) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t bar = row.find('|', start);
    std::string cell = row.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    const size_t point = cell.find('.');
    if (point != std::string::npos && cell.find_first_not_of("0123456789-") == point &&
        cell.find_first_not_of('0', point + 1) == std::string::npos)
      cell.erase(point);
    out += cell;
    if (bar == std::string::npos) break;
    out += '|';
    start = bar + 1;
  }
  return out;
}

std::vector<std::string> QpanEndToEnd::LdbRows(QNLDBDocument& ldb, const std::string& name) {
  std::vector<std::string> rows;
  QNLDBTable* table = nullptr;
  // A missing table looks the same as an empty one, so a comparison with expected rows fails
  // instead of crashing.
  if (ldb.GetTable(QNString(name), table).IsFailure() || table == nullptr) return rows;
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    std::string row;
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
      QNString text;
      if (c) row += "|";
      // The mark "~" keeps a cell without readable text apart from an empty one; DatabaseRows
      // writes the same mark for a NULL from SQLite.
      row += table->GetColumn(c)->GetCellText(r, text).IsSuccess() ? text.str() : "~";
    }
    rows.push_back(Canonical(row));
  }
  return rows;
}

std::vector<std::string> QpanEndToEnd::DatabaseRows(const std::string& sql) {
  std::vector<std::string> rows;
  if (GetParam() == Engine::Postgres) {
    std::string output;
    std::string error;
    EXPECT_TRUE(RetailPostgresQuery(pgConninfo_, pgSchema_, sql, output, error).IsSuccess()) << error;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) rows.push_back(Canonical(line));
    return rows;
  }
  sqlite3* db = nullptr;
  // Read-only, so asking for the expected rows cannot change the data. ASSERT cannot be used in a
  // function that returns a value, hence the null check on the statement in the loop below.
  EXPECT_EQ(sqlite3_open_v2(sqliteFile_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      if (c) row += "|";
      const unsigned char* text = sqlite3_column_text(statement, c);
      row += text ? reinterpret_cast<const char*>(text) : "~";
    }
    rows.push_back(Canonical(row));
  }
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

void QpanEndToEnd::DatabaseExec(const std::string& sql) {
  if (GetParam() == Engine::Postgres) {
    std::string output;
    std::string error;
    ASSERT_TRUE(RetailPostgresQuery(pgConninfo_, pgSchema_, sql, output, error).IsSuccess()) << error;
    return;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(sqliteFile_.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message is copied before it is freed, and the connection is closed before the ASSERT,
  // which would otherwise return with it still open.
  const std::string why = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

::testing::AssertionResult QpanEndToEnd::UseProviderStorage(std::ptrdiff_t number) {
  const std::string name = "#DP#" + std::to_string(number);
  std::shared_ptr<QNStorage> fresh;
  // The cartesian test passes its case index plus 2, so its cases use "#DP#2" to "#DP#5" and leave
  // "#DP#1" alone. On failure dpStorage_ keeps its former storage.
  const QNSuccess opened = document_->Root()->OpenOrCreateStorage(name, fresh);
  if (opened.IsFailure()) return ::testing::AssertionFailure() << name << " cannot be opened: " << opened.Code();
  dpStorage_ = fresh;
  return ::testing::AssertionSuccess();
}

void QpanEndToEnd::SaveAndClose() {
  // The local database is written into its storage first, because saving the document afterwards
  // is what carries it to the file. Tests end their provider's scope before calling this.
  ASSERT_TRUE(ldb_->SaveToStorage(ldbStorage_.get()).IsSuccess());
  ldb_.reset();
  dpStorage_.reset();
  ldbStorage_.reset();
  // A new document has no file yet and needs a path; one that came from Reopen is saved back to
  // its own.
  if (document_->State() == kQNVaultStateNew) {
    ASSERT_TRUE(document_->SaveAs(documentPath_.string()).IsSuccess());
  } else {
    ASSERT_TRUE(document_->Save().IsSuccess());
  }
  document_.reset();
}

void QpanEndToEnd::Reopen() {
  ASSERT_TRUE(QNVaultDocument::Open(documentPath_.string(), kQNVaultModeUpdate, kQNVaultAccessExclusive, document_)
                  .IsSuccess());
  ASSERT_TRUE(document_->Root()->OpenStorage("#DP#1", dpStorage_).IsSuccess());
  ASSERT_TRUE(document_->Root()->OpenStorage("LDB", ldbStorage_).IsSuccess());
  ldb_ = std::make_unique<QNLDBDocument>();
  ldb_->SetStorage(ldbStorage_.get());
  // SetUp starts with a new storage and needs no load, but here the saved tables have to be read
  // back before LdbRows can find them.
  ASSERT_TRUE(ldb_->LoadFromStorage(ldbStorage_.get()).IsSuccess());
}

}  // namespace qpan_e2e
