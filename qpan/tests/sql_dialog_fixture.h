// The SQL dialog's fixture: the sample retail database in SQLite, or loaded
// into a PostgreSQL schema of its own, the sample universe over it with the
// real checking connection, a query read from its JSON form and the
// panel's generator, generated.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "qpan/dataprovider.h"
#include "queryjson/query_reader.h"
#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"
#include "sqlqn/check_connection.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "testkit/environment.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "universe_json/file_universe.h"

namespace qpan_sql_dialog {

enum class Engine { Sqlite, Postgres };

inline const char* EngineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// Revenue by country: one select of two columns.
inline constexpr char kRevenueByCountry[] = R"({"name": "Revenue by country", "requests": [{
  "results": [{"class": "Geography", "object": "Country"}, {"class": "Sales Measures", "object": "Revenue"}],
  "sorts": [{"class": "Geography", "object": "Country"}]}]})";

class SqlDialogFixture {
 public:
  // Builds the database and the universe; false (with a skip or failure
  // already reported) when the engine cannot be had.
  void SetUpEngine(Engine engine, const char* tempName) {
    dir_ = QNTestTempDir(tempName);
    SetEnvironment("QN_CONFIG_DIR", dir_.string());
    std::ifstream in(std::filesystem::path(QN_SOURCE_ROOT) / "samples" / "retail.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string universe = text.str();
    ASSERT_FALSE(universe.empty());
    RetailOptions options;
    options.size = RetailSize{.citiesPerRegion = 2, .customers = 20, .stores = 2, .associatesPerStore = 1,
                              .products = 12, .orderLines = 40};
    std::string error;
    QNUniverseLoadOptions load;
    if (engine == Engine::Sqlite) {
      const std::string file = (dir_ / "retail.sqlite").string();
      ASSERT_TRUE(BuildRetailSqlite(file, options, error).IsSuccess()) << error;
      SetEnvironment("QN_RETAIL_CONNECT", file);
      load.profile = "sqlite";
    } else {
      QN_REQUIRE_PG(pg);
      const std::string server = QNTestPgServer();
      pgConninfo_ = server + " user=" + pg.user + " password=" + pg.password;
      // A schema of this process: other build trees share the server.
      pgSchema_ = "qpan_sqldlg_" + std::to_string(static_cast<long>(getpid()));
      ASSERT_TRUE(LoadRetailPostgres(pgConninfo_, pgSchema_, options, error).IsSuccess()) << error;
      const std::string searchPath = "search_path=retail";
      const size_t at = universe.find(searchPath);
      ASSERT_NE(at, std::string::npos);
      universe.replace(at, searchPath.size(), "search_path=" + pgSchema_);
      SetEnvironment("QN_RETAIL_PG_CONNECT", server);
      SetEnvironment("QN_RETAIL_PG_USER", pg.user);
      SetEnvironment("QN_RETAIL_PG_PASSWORD", pg.password);
      load.profile = "postgresql";
    }
    QNString loadError;
    ASSERT_TRUE(QNFileUniverse::FromText(universe, load, universe_, loadError).IsSuccess()) << loadError.str();
    check_ = std::make_unique<QNSqnCheckConnection>(*universe_);
    universe_->SetCheckConnection(check_.get());
  }

  void TearDownEngine() {
    if (universe_) universe_->SetCheckConnection(nullptr);
    generator_.reset();
    query_.reset();
    check_.reset();
    universe_.reset();
    if (!pgSchema_.empty()) {
      std::string output;
      std::string error;
      (void)RetailPostgresQuery(pgConninfo_, "public", "DROP SCHEMA IF EXISTS " + pgSchema_ + " CASCADE", output,
                                error);
    }
    environment_.Restore();
  }

  // Reads the query and generates the panel's generator.
  void MakeQuery(const char* json = kRevenueByCountry) {
    std::string error;
    ASSERT_TRUE(QNReadQueryJson(json, *universe_, query_, error).IsSuccess()) << error;
    generator_ = std::make_unique<_QNSqlGenerator>(query_.get());
    ASSERT_EQ(generator_->Generate(QNChooseContexts, QNConfirmCartesianProduct), 1) << generator_->GetLastError();
    ASSERT_NE(generator_->GetSelectTree(), nullptr);
    generatedSql_ = generator_->GetSelectTree()->GetSQL().str();
  }

  // Runs a statement on the PostgreSQL schema (outside the system under test).
  std::string Postgres(const std::string& sql) {
    std::string output;
    std::string error;
    if (RetailPostgresQuery(pgConninfo_, pgSchema_, sql, output, error).IsFailure()) return "error: " + error;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
  }

  void SetEnvironment(const std::string& name, const std::string& value) { (void)environment_.Set(name, value); }

  std::filesystem::path dir_;
  std::string pgConninfo_;
  std::string pgSchema_;
  QNTestEnvironment environment_;
  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<QNSqnCheckConnection> check_;
  std::unique_ptr<_QNQuery> query_;
  std::unique_ptr<_QNSqlGenerator> generator_;
  std::string generatedSql_;
  QNQpanDataProvider provider_;
};

}  // namespace qpan_sql_dialog
