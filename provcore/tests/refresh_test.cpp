// The runs of a data provider on the sample SQLite database and on
// PostgreSQL: Refresh with its history, limits and universe check,
// RefreshWith, RunDA, and a reopened document refreshed with the login of
// its universe.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "bus/codes.h"
#include "fetchcore/dataaccessbase.h"
#include "provcore/texts.h"
#include "rdblink/sqldataaccess.h"
#include "sqlaccess/login.h"
#include "support/run_fixture.h"
#include "testkit/postgres.h"
#include "utilkit/batchmode.h"
#include "utilkit/clock.h"
#include "viewkit/ui.h"

namespace {

constexpr char kCountries[] = "SELECT COUNTRY_ID, COUNTRY_NAME FROM COUNTRIES ORDER BY COUNTRY_ID";
constexpr char kOrderLines[] = "SELECT * FROM ORDER_LINES";

class RefreshTest : public QNProviderRunTest {
 protected:
  void SetUp() override {
    QNProviderRunTest::SetUp();
    ASSERT_TRUE(QNClock::SetForTest(QNDateTime::FromParts(2024, 3, 9, 9, 5, 7)));
  }
  QNDPHistory& History() { return resource->History(); }
  QNDataAccessBase* First() {
    return resource->DataAccesses().empty() ? nullptr
                                            : dynamic_cast<QNDataAccessBase*>(resource->DataAccesses()[0].access);
  }
  [[nodiscard]] int Saves() const {
    int n = 0;
    for (int32_t code : probe->resourceCodes) n += code == kQNMsgSave;
    return n;
  }
};

TEST_F(RefreshTest, ARefreshRunsTheDataAccessIntoTheLocalDatabaseAndRecordsIt) {
  provider.sql = kCountries;
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());

  // The data access was made in "DAC1" and set up by the provider's type once.
  EXPECT_EQ(provider.setUps, 1);
  ASSERT_NE(First(), nullptr);
  const std::vector<std::string> rows = Rows("#DP#1DAC1#1");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].rfind("1|", 0), 0u) << rows[0];

  // History: the start's date and time without leading zeros, the rows, the seconds.
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0], (QNDPHistoryEntry{"9/3/2024", "9:5:7", QNString::Format("%zu", rows.size()), "0"}));
  int32_t lastRows = -1;
  QNDate date;
  QNTime time;
  ASSERT_TRUE(provider.GetLastRefreshRows(lastRows).IsSuccess());
  ASSERT_TRUE(provider.GetLastRefreshDate(date).IsSuccess());
  ASSERT_TRUE(provider.GetLastRefreshTime(time).IsSuccess());
  EXPECT_EQ(lastRows, static_cast<int32_t>(rows.size()));
  EXPECT_EQ(date, QNDate::FromYMD(2024, 3, 9));
  EXPECT_EQ(time, QNTime::FromHMS(9, 5, 7));

  int32_t refreshed = 0;
  ASSERT_TRUE(provider.GetRefreshed(refreshed).IsSuccess());
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(provider.GetModifiedMember(), 0);
  EXPECT_FALSE(resource->Columns().empty());
  EXPECT_EQ(Saves(), 1);
}

TEST_F(RefreshTest, TheSixthRefreshDropsTheOldestEntry) {
  provider.sql = kOrderLines;
  for (int run = 1; run <= 6; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(provider.SetMaxRows(run).IsSuccess());
    ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
    QNClock::Advance(60);
  }
  ASSERT_EQ(History().size(), kQNDPHistoryLimit);
  const char* expectedRows[] = {"6", "5", "4", "3", "2"};  // newest first
  for (size_t i = 0; i < kQNDPHistoryLimit; ++i) EXPECT_EQ(History()[i].rows, expectedRows[i]) << i;
  EXPECT_EQ(History()[0].time, "9:10:7");
  int32_t lastRows = 0;
  ASSERT_TRUE(provider.GetLastRefreshRows(lastRows).IsSuccess());
  EXPECT_EQ(lastRows, 6);
  int32_t partial = 0;
  ASSERT_TRUE(provider.IsPartialResult(partial).IsSuccess());
  EXPECT_EQ(partial, 1);  // the row limit stopped the run
}

TEST_F(RefreshTest, ARefusedUniverseRunsNothing) {
  provider.sql = kCountries;
  provider.universe = "no_such_universe";
  const struct {
    const char* what;
    bool batch;
    size_t boxes;
  } cases[] = {{"batch mode: no box", true, 0}, {"interactive: box 24433", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QNBatchModeScope batch(c.batch);
    QNUIScript script;
    script.AnswerMessage(kQNAnswerOK, "not allowed to use the universe");
    QNUIScriptScope scope(script);
    EXPECT_TRUE(provider.Refresh(&ldb).IsFailure());
    EXPECT_EQ(script.Shown().size(), c.boxes);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(resource->GetRefreshed(), 0);
    EXPECT_TRUE(Rows("#DP#1DAC1#1").empty());
    EXPECT_EQ(Saves(), 0);
  }
}

TEST_F(RefreshTest, TheUniverseRowLimitComesFromTheUniverseOfEachRefresh) {
  WriteUniverse("retail_limited", SampleConnection(), R"({"rows": 3})");
  provider.sql = kOrderLines;
  provider.universe = "retail_limited";
  ASSERT_TRUE(provider.SetMaxRows(10).IsSuccess());
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
  int32_t limit = 0;
  ASSERT_TRUE(provider.GetUniverseMaxRows(limit).IsSuccess());
  EXPECT_EQ(limit, 3);
  EXPECT_EQ(Rows("#DP#1DAC1#1").size(), 3u);

  // A universe without a row limit: the user's limit alone applies.
  First()->SetUniverseRef(QNUniverseRef("retail_test"));
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
  ASSERT_TRUE(provider.GetUniverseMaxRows(limit).IsSuccess());
  EXPECT_EQ(limit, INT_MAX);
  EXPECT_EQ(Rows("#DP#1DAC1#1").size(), 10u);
}

TEST_F(RefreshTest, AProviderThatIsNotRefreshableRunsNoDataAccess) {
  provider.sql = kCountries;
  ASSERT_TRUE(provider.SetRefreshable(0).IsSuccess());
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(resource->GetRefreshed(), 0);
  EXPECT_TRUE(resource->Columns().empty());
  EXPECT_TRUE(Rows("#DP#1DAC1#1").empty());
  EXPECT_TRUE(provider.Refresh(nullptr).IsFailure());  // no owner
}

TEST_F(RefreshTest, RefreshWithRunsTheFirstDataAccessAndAlwaysSaves) {
  provider.sql = kCountries;
  // Flag 0 and a null owner: no run, the resource is saved.
  for (QNLDBOwner* owner : {static_cast<QNLDBOwner*>(&ldb), static_cast<QNLDBOwner*>(nullptr)}) {
    const int saves = Saves();
    ASSERT_TRUE(provider.RefreshWith(owner, owner ? 0 : 1).IsSuccess());
    EXPECT_TRUE(probe->accessRecords.empty());
    EXPECT_EQ(Saves(), saves + 1);
  }
  ASSERT_TRUE(provider.RefreshWith(&ldb, 1).IsSuccess());
  EXPECT_FALSE(Rows("#DP#1DAC1#1").empty());
  EXPECT_FALSE(resource->Columns().empty());  // built from the data access it loaded
  EXPECT_TRUE(History().empty());             // RefreshWith keeps no history

  // A run that fails is answered; the resource is saved all the same.
  auto* sql = dynamic_cast<QNSQLDataAccess*>(resource->DataAccesses()[0].access);
  ASSERT_NE(sql, nullptr);
  (void)sql->SetSQL(QNString("SELECT NO_SUCH_COLUMN FROM COUNTRIES"));
  const int saves = Saves();
  EXPECT_TRUE(provider.RefreshWith(&ldb, 1).IsFailure());
  EXPECT_EQ(Saves(), saves + 1);
}

TEST_F(RefreshTest, RunDAWithoutStorageSavesTheDataAccessInItsOwnSubStorage) {
  provider.sql = kCountries;
  QNDataAccess* access = nullptr;
  std::shared_ptr<QNStorage> sub;
  ASSERT_TRUE(provider.CreateDA(access, dpStorage.get(), sub).IsSuccess());
  sub.reset();
  ASSERT_TRUE(provider.RunDA(access, nullptr, 0, 0, 0, &ldb).IsSuccess());
  EXPECT_TRUE(HasStream("DAC1", "RDBLINK"));
  EXPECT_FALSE(ldbStorage->Exists("RDBLINK"));  // not where SetOwner pointed it
  EXPECT_EQ(History().size(), 1u);
  EXPECT_FALSE(Rows("#DP#1DAC1#1").empty());

  // With the no-fetch marker the data access is set up and saved, not run:
  // the rows of the last run stay.
  const std::vector<std::string> before = Rows("#DP#1DAC1#1");
  provider.sql = std::string(kCountries) + " LIMIT 1";
  provider.SetSkipExecution(1);
  ASSERT_TRUE(provider.RunDA(access, nullptr, 0, 0, 0, &ldb).IsSuccess());
  EXPECT_EQ(provider.setUps, 2);  // each run sets the data access up
  EXPECT_EQ(History().size(), 1u);
  EXPECT_EQ(Rows("#DP#1DAC1#1"), before);
  EXPECT_GT(before.size(), 1u);

  // A data access the provider does not list has no storage of its own.
  EXPECT_TRUE(provider.RunDA(nullptr, nullptr, 0, 0, 0, &ldb).IsFailure());
}

TEST_F(RefreshTest, AReopenedProviderRefreshesWithoutBeingSetUpAgain) {
  provider.sql = kCountries;
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
  ASSERT_TRUE(provider.SaveDA(resource->DataAccesses()[0].access, resource->DataAccesses()[0].subStorage.get())
                  .IsSuccess());
  ASSERT_TRUE(resource->Save(dpStorage.get()).IsSuccess());

  QNTestSqlProvider reopened;
  reopened.SetResource(nullptr);
  auto* loaded = new QNDPResourceImpl(&reopened, dpStorage.get());
  loaded->SetOwningProvider(&reopened);
  ASSERT_TRUE(loaded->Load(dpStorage.get()).IsSuccess());
  reopened.SetResource(loaded);
  ASSERT_EQ(loaded->DataAccesses().size(), 1u);
  ASSERT_NE(loaded->DataAccesses()[0].access, nullptr);
  ASSERT_TRUE(reopened.Refresh(&ldb).IsSuccess());
  EXPECT_EQ(reopened.setUps, 0);
  EXPECT_EQ(loaded->History().size(), 2u);
}

// The server's connect string without credentials, in libpq's form.
std::string PgConnectWithoutLogin() {
  std::string s;
  for (const auto& [key, value] : QNTestPgParameters())
    if (key != "user" && key != "password") s += key + "=" + value + " ";
  return s;
}

// Sets environment variables for a scope and puts the old values back.
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RefreshTest, OnPostgresqlTheLoginComesFromTheUniverseAtEveryRefresh) {
  QN_REQUIRE_PG(pg);
  ScopedEnvironment environment;
  environment.Set("QN_SQN_USER", nullptr);  // no login but the universe's
  environment.Set("QN_SQN_PASSWORD", nullptr);
  environment.Set("QN_PROVCORE_PG_USER", pg.user.c_str());
  environment.Set("QN_PROVCORE_PG_PASSWORD", pg.password.c_str());
  const std::string connect = PgConnectWithoutLogin();
  WriteUniverse("pg_test", R"({"name": "pg", "rdbms": "PostgreSQL", "network_layer": "PostgreSQL", "connect": ")" +
                               connect + R"(", "user_env": "QN_PROVCORE_PG_USER",)" +
                               R"("password_env": "QN_PROVCORE_PG_PASSWORD"})");
  provider.networkLayer = "PostgreSQL";
  provider.connect = connect;
  provider.universe = "pg_test";
  provider.sql = "SELECT 1 AS N UNION ALL SELECT 2 ORDER BY 1";
  ASSERT_TRUE(provider.Refresh(&ldb).IsSuccess());
  EXPECT_EQ(Rows("#DP#1DAC1#1"), (std::vector<std::string>{"1", "2"}));

  // Reopened, the data access has no login until the refresh gives it one.
  ASSERT_TRUE(provider.SaveDA(resource->DataAccesses()[0].access, resource->DataAccesses()[0].subStorage.get())
                  .IsSuccess());
  ASSERT_TRUE(resource->Save(dpStorage.get()).IsSuccess());
  QNTestSqlProvider reopened;
  auto* loaded = new QNDPResourceImpl(&reopened, dpStorage.get());
  loaded->SetOwningProvider(&reopened);
  ASSERT_TRUE(loaded->Load(dpStorage.get()).IsSuccess());
  reopened.SetResource(loaded);
  auto* login = dynamic_cast<QNDALogin*>(loaded->DataAccesses()[0].access);
  ASSERT_NE(login, nullptr);
  EXPECT_FALSE(login->HasLogin());
  ASSERT_TRUE(ldb.DropResult(QNString("#DP#1DAC1#1")).IsSuccess());
  ASSERT_TRUE(reopened.Refresh(&ldb).IsSuccess());
  EXPECT_TRUE(login->HasLogin());
  EXPECT_EQ(Rows("#DP#1DAC1#1"), (std::vector<std::string>{"1", "2"}));

  // A universe whose password is wrong gives a refresh that fails.
  environment.Set("QN_PROVCORE_PG_PASSWORD", "qn-wrong-password");
  EXPECT_TRUE(reopened.Refresh(&ldb).IsFailure());
}

}  // namespace
