// Lists of values of the sample universe's objects on SQLite and PostgreSQL:
// the statement written by qnhost's request maker through the SQL generator
// gives the rows of hand-written SQL, for an object on an alias table, on the
// derived table, on tables joined through a third and on an alias in a
// join; the row limit; tables that no join connects; and `qnhost lov`
// answered by UI scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd_lov_request.h"
#include "host_process.h"
#include "lov/message.h"
#include "lov_service/provider_impl.h"
#include "lov_service/service.h"
#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"
#include "settingslib/settings.h"
#include "sqlqn/check_connection.h"
#include "sqlqn/universe_connection.h"
#include "testkit/postgres.h"
#include "testkit/temp_dir.h"
#include "universe_json/file_repository.h"
#include "universe_json/service.h"
#include "viewkit/ui.h"

namespace fs = std::filesystem;
using qnhost_tests::Environment;
using qnhost_tests::HostRun;
using qnhost_tests::Launch;
using qnhost_tests::Start;
using qnhost_tests::WriteFile;

namespace {

enum class Engine { Sqlite, Postgres };
// GoogleTest finds this by argument-dependent lookup and prints the engine's name instead of a
// number.
void PrintTo(Engine engine, std::ostream* out) { *out << (engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"); }

// The PostgreSQL schema outlives a test run. It is loaded again only when its contents differ from
// the sample.
constexpr const char* kSchema = "qnhost_lov";
// Objects the test adds to the sample universe.
constexpr int32_t kCityAndCountry = 3901;  // CITIES joined to COUNTRIES through REGIONS
constexpr int32_t kStoreInCity = 3902;     // STORES joined to the alias STORE_CITIES
constexpr int32_t kUnjoined = 3903;        // COUNTRIES and a table no join reaches
// Objects of the sample.
constexpr int32_t kCountry = 301;
constexpr int32_t kStoreCity = 402;       // on the alias STORE_CITIES of CITIES
constexpr int32_t kManager = 503;         // on the alias MANAGERS of EMPLOYEES
constexpr int32_t kOrderCount = 205;      // on the derived table CUSTOMER_SUMMARY
constexpr int32_t kFirstOrderDate = 206;  // a date on the derived table

// The SQLite database, the reference and the PostgreSQL schema are all built with these options.
// They have to stay the same for all three, or the checksums would never match and the schema
// would be loaded every time.
RetailOptions SmallSample() {
  RetailOptions options;
  options.size = {.citiesPerRegion = 2, .customers = 150, .stores = 6, .associatesPerStore = 2, .products = 40,
                  .orderLines = 400};
  return options;
}

std::string SampleUniverseText() {
  std::ifstream in(std::string(QN_SOURCE_ROOT) + "/samples/retail.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample universe with the test's objects, its PostgreSQL connection in
// the test's schema.
std::string TestUniverse() {
  // The additions are made on the parsed JSON, so the sample file itself stays as it is.
  // LOOSE_NOTES gets an entry in the tables but no join, which is what leaves the object kUnjoined
  // without a path between its two tables.
  nlohmann::json u = nlohmann::json::parse(SampleUniverseText());
  u["tables"].push_back({{"id", 99}, {"name", "LOOSE_NOTES"}});
  // The select names CITIES and COUNTRIES but not REGIONS, so the statement is right only if the
  // table between them is brought in through the joins.
  u["objects"].push_back({{"id", kCityAndCountry}, {"name", "City and Country"}, {"class", 3},
                          {"select", "@T(CITIES).CITY_NAME || ', ' || @T(COUNTRIES).COUNTRY_NAME"}});
  u["objects"].push_back({{"id", kStoreInCity}, {"name", "Store in City"}, {"class", 4},
                          {"select", "@T(STORES).STORE_NAME || ' in ' || @T(STORE_CITIES).CITY_NAME"}});
  u["objects"].push_back({{"id", kUnjoined}, {"name", "Unjoined"}, {"class", 3},
                          {"select", "@T(COUNTRIES).COUNTRY_NAME || @T(LOOSE_NOTES).NOTE"}});
  // The libpq option sets search_path when the connection is made, so the universe's unqualified
  // table names are found in the test's schema.
  u["connections"]["postgresql"]["extra"] = std::string("options='-c search_path=") + kSchema + "'";
  return u.dump(1);
}

// Holds an exclusive lock on a file of the build tree while the shared
// PostgreSQL schema is checked and loaded.
class FileLock {
 public:
  // flock waits until another holder lets go. If the file cannot be opened or locked, the
  // descriptor is -1 and Held returns false; the constructor itself reports nothing, so the caller
  // has to ask.
  explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    // Closing the descriptor also gives up the lock, so no separate unlock is needed.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, and by then the number could belong to
  // another file.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  [[nodiscard]] bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One value per line lets a failed comparison of two long lists show the lines that differ.
std::string Joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += v + "\n";
  return out;
}

// Sets up the sample universe on one engine and registers the universe and list-of-values services
// in this process. Tests either use a provider directly, through Provider and Release, or run
// qnhost as a child through Lov; both work on the same universe file and environment. Rows reads
// the expected values with hand-written SQL over the universe's own connection.
class LOVOnDatabases : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir(GetParam() == Engine::Sqlite ? "lov-sqlite" : "lov-postgres");
    fs::create_directories(dir_ / "settings");
    // The repository opens this universe under the name "retail", so the file's stem has to be the
    // same.
    WriteFile(dir_ / "retail.json", TestUniverse());
    environment_["QN_CONFIG_DIR"] = (dir_ / "settings").string();
    // An entry without a value removes the variable, so that one set in the tester's shell reaches
    // neither this process nor the children.
    environment_["QN_UNIVERSE_PROFILE"] = std::nullopt;
    environment_["QN_RETAIL_CONNECT"] = std::nullopt;
    if (GetParam() == Engine::Sqlite) {
      std::string error;
      ASSERT_TRUE(BuildRetailSqlite((dir_ / "retail.sqlite").string(), SmallSample(), error).IsSuccess()) << error;
      profile_ = "sqlite";
    } else {
      const auto server = QNTestPgParameters();
      if (server.empty()) {
        // Without a server the test is skipped, unless the run is declared to need one; then a
        // missing setting is a failure and cannot go unnoticed.
        if (QNTestServerRequired()) FAIL() << "QN_PG_CONNECT is not set";
        GTEST_SKIP() << "QN_PG_CONNECT is not set";
      }
      auto value = [&](const char* key, const char* fallback) {
        auto it = server.find(key);
        return it == server.end() ? std::string(fallback) : it->second;
      };
      LoadSchemaOnce();
      // An ASSERT that fails in LoadSchemaOnce returns only from that function, so the failure has
      // to be noticed here.
      if (HasFatalFailure()) return;
      environment_["QN_RETAIL_PG_CONNECT"] = QNTestPgServer();
      environment_["QN_RETAIL_PG_USER"] = value("user", "qn");
      environment_["QN_RETAIL_PG_PASSWORD"] = value("password", "");
      profile_ = "postgresql";
    }
    // The provider runs in this process and not only in the qnhost children, so the same changes
    // are applied here, before the repository is made and the services are registered.
    for (const auto& [name, v] : environment_) {
      if (v) {
        setenv(name.c_str(), v->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    QNUniverseLoadOptions options;
    options.profile = QNString(profile_);
    repository_ = std::make_unique<QNFileUniverseRepository>(dir_.string(), options);
    // The universe service is registered before the list-of-values service, and TearDown removes
    // them in the opposite order. The flag is set only when both calls have succeeded.
    ASSERT_TRUE(QNRegisterUniverseService(*repository_, &QNMakeSqnCheckConnection).IsSuccess());
    ASSERT_TRUE(QNRegisterLOVService(std::make_unique<QNHostLOVRequestMaker>()).IsSuccess());
    registered_ = true;
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there may be nothing to unregister.
    if (registered_) {
      QNUnregisterLOVService();
      QNUnregisterUniverseService();
    }
    for (const auto& entry : environment_) unsetenv(entry.first.c_str());
  }

  // Builds the sample in a scratch SQLite file, takes its checksums as the wanted state and loads
  // the PostgreSQL schema only if its own differ. The first test on a fresh server pays for the
  // load, and later ones only compare.
  static void LoadSchemaOnce() {
    const std::string connection = RetailPostgresConnectionFromEnvironment();
    const char* tree = std::getenv("QN_BINARY_DIR");
    // The lock is held until the function returns, so checking and loading are one step for test
    // processes that run side by side. The second waits, then finds matching checksums and loads
    // nothing.
    FileLock lock((tree != nullptr ? fs::path(tree) : fs::temp_directory_path()) / "qnhost_lov.lock");
    ASSERT_TRUE(lock.Held());
    std::vector<RetailTableChecksum> want, have;
    std::string error, ignored;
    const fs::path reference = QNTestTempDir("lov-reference") / "reference.sqlite";
    ASSERT_TRUE(BuildRetailSqlite(reference.string(), SmallSample(), error).IsSuccess()) << error;
    ASSERT_TRUE(RetailSqliteChecksums(reference.string(), want, error).IsSuccess()) << error;
    // A schema that cannot be read, for instance because it does not exist yet, counts as
    // different. Its error text is put aside since the load that follows is the answer to it.
    if (RetailPostgresChecksums(connection, kSchema, have, ignored).IsFailure() || have != want) {
      ASSERT_TRUE(LoadRetailPostgres(connection, kSchema, SmallSample(), error).IsSuccess()) << error;
    }
  }

  // A provider of the object through the bus; null (with a test failure)
  // when it cannot be set up.
  QNLOVProviderImpl* Provider(int32_t objectId) {
    QNLOVMessage get(&owner_);
    get.SetGet();
    EXPECT_TRUE(get.Send().IsSuccess());
    // The cast gives null both when the message brought back no provider and when it is of another
    // class, so callers check the result before using it.
    auto* provider = dynamic_cast<QNLOVProviderImpl*>(get.GetProvider());
    if (provider == nullptr) return nullptr;
    // A failure here is recorded but the provider is still returned, so that the caller can
    // release it.
    EXPECT_TRUE(provider->SetUniverseRef(QNUniverseRef("retail")).IsSuccess()) << provider->GetLastError().str();
    EXPECT_TRUE(provider->SetObject(objectId).IsSuccess()) << provider->GetLastError().str();
    return provider;
  }
  static void Release(QNLOVProvider* provider) {
    QNLOVMessage release(nullptr);
    release.SetRelease(provider);
    EXPECT_TRUE(release.Send().IsSuccess());
  }
  // Copies the provider's values in their own order, which matters because the tests compare them
  // with sorted SQL.
  static std::vector<std::string> ValuesOf(const QNLOVProviderImpl& provider) {
    std::vector<std::string> out;
    for (const QNString& v : provider.Values()) out.push_back(v.str());
    return out;
  }

  // The first column of every row of hand-written SQL, as text, on the
  // universe's own connection.
  std::vector<std::string> Rows(const std::string& sql) {
    // Opens the universe a second time for its parameters only and gives it back at the end. A
    // null universe or a failed statement is reported as a test failure and gives an empty list.
    std::vector<std::string> out;
    QNUniverse* universe = repository_->Open("retail", nullptr);
    if (universe == nullptr) {
      ADD_FAILURE() << repository_->GetLastError().str();
      return out;
    }
    QNSqnUniverseConnection connection;
    EXPECT_TRUE(connection.Open(*universe->GetParameters()).IsSuccess()) << connection.LastError().str();
    QNSqnCursor* cursor = connection.Cursor();
    // With one row per fetch, GetData after each Fetch reads exactly that row. The option is set
    // before the statement is executed.
    if (cursor != nullptr && cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess() &&
        connection.Wait([&] { return cursor->ExecuteDirect(sql); }).IsSuccess()) {
      int32_t rows = 0;
      // The loop ends when a fetch brings no row or fails.
      while (connection.Wait([&] { return cursor->Fetch(rows); }).IsSuccess() && rows > 0) {
        char text[512] = {};
        int32_t length = 0;
        (void)cursor->GetData(1, kQNBindText, text, sizeof text, length);
        // A NULL is left out of the expected list, while an empty string is kept as a value.
        if (length != kQNSqnNull) out.emplace_back(text);
      }
    } else {
      ADD_FAILURE() << sql << ": " << connection.LastError().str();
    }
    connection.Close();
    (void)repository_->Release(universe);
    return out;
  }

  // For SQLite, the arguments Geography and Country become: lov, the path of retail.json,
  // Geography, Country, --profile sqlite. The profile comes last and has to name the same engine
  // that Rows reads from.
  HostRun Lov(std::vector<std::string> arguments) {
    std::vector<std::string> argv{QNHOST_PATH, "lov", (dir_ / "retail.json").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("--profile");
    argv.push_back(profile_);
    return Start(argv, Launch{.environment = environment_});
  }
  fs::path Script(const std::string& name, const std::string& text) {
    WriteFile(dir_ / name, text);
    return dir_ / name;
  }

  fs::path dir_;
  std::string profile_;
  Environment environment_;
  std::unique_ptr<QNFileUniverseRepository> repository_;
  bool registered_ = false;
  QNBusClient owner_;
};

// For each object the provider's list must equal the hand-written rows, in the same order. The
// cases differ in what the generator has to do for the FROM clause, from a single table to a join
// through one that the object does not name.
TEST_P(LOVOnDatabases, ValuesEqualTheRowsOfHandWrittenSql) {
  struct Case {
    const char* what;
    int32_t object;
    const char* sql;
  };
  // Each query uses DISTINCT and ORDER BY 1, since a list shows each value once and sorted.
  // Customers with 1, 3 and 3 orders, for example, give the counts 1 and 3. The object on
  // STORE_CITIES is expected to list all cities and not only those with a store, because it alone
  // brings in no join to STORES.
  const Case cases[] = {
      {"a plain table", kCountry, "SELECT DISTINCT COUNTRY_NAME FROM COUNTRIES ORDER BY 1"},
      {"an alias table", kStoreCity, "SELECT DISTINCT CITY_NAME FROM CITIES ORDER BY 1"},
      {"an alias table", kManager, "SELECT DISTINCT FIRST_NAME || ' ' || LAST_NAME FROM EMPLOYEES ORDER BY 1"},
      {"the derived table", kOrderCount,
       "SELECT DISTINCT n FROM (SELECT COUNT(*) AS n FROM ORDERS GROUP BY CUSTOMER_ID) d ORDER BY 1"},
      {"a date of the derived table", kFirstOrderDate,
       "SELECT DISTINCT f FROM (SELECT MIN(ORDER_DATE) AS f FROM ORDERS GROUP BY CUSTOMER_ID) d ORDER BY 1"},
      {"a join through a third table", kCityAndCountry,
       "SELECT DISTINCT ci.CITY_NAME || ', ' || co.COUNTRY_NAME FROM CITIES ci JOIN REGIONS r ON ci.REGION_ID = "
       "r.REGION_ID JOIN COUNTRIES co ON r.COUNTRY_ID = co.COUNTRY_ID ORDER BY 1"},
      {"an alias in a join", kStoreInCity,
       "SELECT DISTINCT s.STORE_NAME || ' in ' || c.CITY_NAME FROM STORES s JOIN CITIES c ON s.CITY_ID = c.CITY_ID "
       "ORDER BY 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNLOVProviderImpl* provider = Provider(c.object);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->ReadValues().IsSuccess()) << provider->GetLastError().str();
    const std::vector<std::string> expected = Rows(c.sql);
    // Two empty lists would be equal, so the query must give at least two rows for the comparison
    // to mean something.
    EXPECT_GT(expected.size(), 1u);
    EXPECT_EQ(Joined(ValuesOf(*provider)), Joined(expected));
    Release(provider);
  }
}

TEST_P(LOVOnDatabases, AtMostTheSettingsRowsAreRead) {
  const std::vector<std::string> all = Rows("SELECT DISTINCT CITY_NAME FROM CITIES ORDER BY 1");
  // More than four rows are needed, or a limit of four would cut nothing.
  ASSERT_GT(all.size(), 4u);
  // The limit is written to the settings before the provider reads its values. QN_CONFIG_DIR
  // points into the test's folder, so the tester's own settings are not touched.
  ASSERT_TRUE(QNRegisterySection(kQNLOVSettingsSection).SetNumber(kQNLOVMaxRowsKey, 4).IsSuccess());
  QNLOVProviderImpl* provider = Provider(kStoreCity);
  ASSERT_NE(provider, nullptr);
  ASSERT_TRUE(provider->ReadValues().IsSuccess()) << provider->GetLastError().str();
  // The four rows must be the first four of the sorted list, and the provider must say that it was
  // cut.
  EXPECT_EQ(Joined(ValuesOf(*provider)), Joined({all.begin(), all.begin() + 4}));
  EXPECT_TRUE(provider->IsCut());
  ASSERT_TRUE(QNRegisterySection(kQNLOVSettingsSection).DeleteValue(kQNLOVMaxRowsKey).IsSuccess());
  // With the setting deleted, the same provider reads again and must give the full list and clear
  // its cut mark, so the limit is not fixed when the provider is made.
  ASSERT_TRUE(provider->Refresh().IsSuccess());
  EXPECT_EQ(ValuesOf(*provider).size(), all.size());
  EXPECT_FALSE(provider->IsCut());
  Release(provider);
}

// Checks the refusal twice: in the request maker, which must give no statement, and through the
// provider, which must pass the message on and open no window.
TEST_P(LOVOnDatabases, TablesThatNoJoinConnectsGiveAClearErrorAndNoSql) {
  QNUniverse* universe = repository_->Open("retail", nullptr);
  ASSERT_NE(universe, nullptr);
  QNHostLOVRequestMaker maker;
  // The text starts out filled, so finding it empty afterwards proves that the maker cleared it on
  // failure.
  QNString sql("not written"), error;
  EXPECT_TRUE(maker.MakeStatement(*universe, kUnjoined, sql, error).IsFailure());
  EXPECT_TRUE(sql.IsEmpty()) << sql.str();
  EXPECT_NE(error.Find("no join connects the tables of Geography\\Unjoined"), QNString::npos) << error.str();
  // An object id that the universe does not have fails as well.
  EXPECT_TRUE(maker.MakeStatement(*universe, 99999, sql, error).IsFailure());
  (void)repository_->Release(universe);

  QNLOVProviderImpl* provider = Provider(kUnjoined);
  ASSERT_NE(provider, nullptr);
  // The script expects nothing, and its list of shown windows must still be empty after Show, so
  // the error is returned to the caller and not put on the screen.
  QNUIScript script;
  QNUIScriptScope scope(script);
  EXPECT_EQ(provider->Show(kQNLOVSingle), kQNLOVFailed);
  EXPECT_NE(provider->GetLastError().Find("no join connects"), QNString::npos) << provider->GetLastError().str();
  EXPECT_TRUE(script.Shown().empty());
  Release(provider);
}

TEST_P(LOVOnDatabases, QnhostLovPrintsTheValuesAScriptChooses) {
  const std::vector<std::string> countries = Rows("SELECT DISTINCT COUNTRY_NAME FROM COUNTRIES ORDER BY 1");
  // The second script selects index 2, so three countries are needed.
  ASSERT_GE(countries.size(), 3u);
  // Indexes count from 0, so this script picks the second country. The next one picks the first
  // and then adds the third with "extend", and the output must leave out the second.
  const fs::path one = Script("one.json", R"({"expect": [{"kind": "dialog", "contains": "Country", "steps": [
      {"select": 1001, "index": 1}, {"click": 1}]}]})");
  const fs::path two = Script("two.json", R"({"expect": [{"kind": "dialog", "steps": [
      {"select": 1001, "index": 0}, {"select": 1001, "index": 2, "extend": true}, {"click": 1}]}]})");
  const fs::path cancel = Script("cancel.json", R"({"expect": [{"kind": "dialog", "steps": [{"click": 2}]}]})");

  HostRun run = Lov({"Geography", "Country", "--script", one.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, countries[1] + "\n");
  run = Lov({"Geography", "Country", "--multiple", "--script", two.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, countries[0] + "\n" + countries[2] + "\n");

  // Exit code 1 covers a run that was cancelled or could not give a list, and 2 a command line
  // that is incomplete.
  struct Failure {
    std::vector<std::string> arguments;
    int code;
    const char* message;
  };
  const Failure failures[] = {
      {{"Geography", "Country", "--script", cancel.string()}, 1, "cancelled"},
      {{"Geography", "Unjoined", "--script", one.string()}, 1, "no join connects"},
      {{"Geography", "Nowhere", "--script", one.string()}, 1, "no object \"Nowhere\""},
      // A script that fits another window.
      {{"Stores", "Store City", "--script", one.string()}, 1, "does not fit"},
      {{"Geography"}, 2, "usage"},
  };
  for (const Failure& f : failures) {
    run = Lov(f.arguments);
    EXPECT_EQ(run.code, f.code) << f.message << ": " << run.err;
    EXPECT_NE(run.err.find(f.message), std::string::npos) << run.err;
    // A failed run prints nothing on standard output, so a caller that reads the values cannot
    // take an error message for one.
    EXPECT_EQ(run.out, "");
  }
}

#ifdef QN_LOV_HAS_WINDOWS
// The list drawn offscreen into DIR/lov.png and answered on the real window.
TEST_P(LOVOnDatabases, QnhostLovOffscreenDrawsTheListAndPlaysTheScript) {
  const std::vector<std::string> countries = Rows("SELECT DISTINCT COUNTRY_NAME FROM COUNTRIES ORDER BY 1");
  ASSERT_GE(countries.size(), 3u);
  const fs::path two = Script("two.json", R"({"expect": [{"kind": "dialog", "steps": [
      {"select": 1001, "index": 0}, {"select": 1001, "index": 2, "extend": true}, {"click": 1}]}]})");
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  // Qt reads this variable to choose its platform, so the window can be drawn on a machine without
  // a display. It is set in the map that Lov hands to the child and not in this process.
  environment_["QT_QPA_PLATFORM"] = "offscreen";
  HostRun run = Lov({"Geography", "Country", "--multiple", "--offscreen", pictures.string(), "--script", two.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, countries[0] + "\n" + countries[2] + "\n");
  std::error_code ec;
  EXPECT_GT(fs::file_size(pictures / "lov.png", ec), 0u) << ec.message();
  // Without a script the list is only drawn.
  fs::remove(pictures / "lov.png");
  // With no script there is no choice to print, so the output is empty, yet the run succeeds and
  // draws the picture again.
  run = Lov({"Geography", "Country", "--offscreen", pictures.string()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::exists(pictures / "lov.png"));
  // A folder for the pictures has to exist already; qnhost refuses a missing one, which is why the
  // test made its own above.
  run = Lov({"Geography", "Country", "--offscreen", (dir_ / "missing").string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no folder"), std::string::npos) << run.err;
}
#endif

INSTANTIATE_TEST_SUITE_P(Engines, LOVOnDatabases, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must differ between the engines.
                           return std::string(info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL");
                         });

}  // namespace
