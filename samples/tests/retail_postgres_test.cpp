// The PostgreSQL load of the sample database: the same counts and checksums
// as the SQLite file, and clear failures for a bad schema name or an
// unreachable server. Needs the server of QN_PG_CONNECT: skipped without it,
// failed without it when CI=true.
#include "samples/retail_postgres.h"

#include <cstdlib>

#include "sample_db.h"
#include "universe_statements.h"

namespace {

// A schema of its own, so that this test never disturbs the "retail" schema
// other tests read.
constexpr const char* kSchema = "qn_samples_check";

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

class RetailPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = RetailPostgresConnectionFromEnvironment();
    std::string output, error;
    if (!connection_.empty() &&
        RetailPostgresQuery(connection_, "public", "SELECT 1", output, error).IsSuccess())
      return;
    const std::string why = connection_.empty() ? "QN_PG_CONNECT is not set" : error;
    if (InCi()) FAIL() << "PostgreSQL is needed in CI: " << why;
    GTEST_SKIP() << "PostgreSQL not reachable: " << why;
  }
  std::string connection_;
};

TEST_F(RetailPostgresTest, LoadHasTheSameRowsAsSqlite) {
  std::string error;
  ASSERT_TRUE(LoadRetailPostgres(connection_, kSchema, RetailOptions{}, error).IsSuccess())
      << error;
  std::vector<RetailTableChecksum> server, file;
  ASSERT_TRUE(RetailPostgresChecksums(connection_, kSchema, server, error).IsSuccess()) << error;
  ASSERT_TRUE(RetailSqliteChecksums(SmallSampleDb(), file, error).IsSuccess()) << error;
  ASSERT_EQ(server.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    SCOPED_TRACE(file[i].table);
    EXPECT_GT(file[i].rows, 0);
    EXPECT_EQ(server[i], file[i]);
  }
  // Money behaves alike: the same sum of amounts to the cent.
  std::string sum;
  ASSERT_TRUE(RetailPostgresQuery(connection_, kSchema,
                                  "SELECT CAST(ROUND(SUM(AMOUNT) * 100) AS BIGINT) FROM ORDER_LINES",
                                  sum, error)
                  .IsSuccess())
      << error;
  SqliteFile db(SmallSampleDb());
  EXPECT_EQ(sum, std::to_string(db.Scalar(
                     "SELECT CAST(ROUND(SUM(AMOUNT) * 100) AS BIGINT) FROM ORDER_LINES")) +
                     "\n");

  // A second load replaces the first rather than adding to it.
  ASSERT_TRUE(LoadRetailPostgres(connection_, kSchema, RetailOptions{}, error).IsSuccess())
      << error;
  std::string count;
  ASSERT_TRUE(
      RetailPostgresQuery(connection_, kSchema, "SELECT COUNT(*) FROM ORDER_LINES", count, error)
          .IsSuccess());
  EXPECT_EQ(count, std::to_string(RetailSize::Small().orderLines) + "\n");
}

// Every SQL text of the universe, with the postgresql profile's operator and
// set-operation texts, runs on the server as it does on SQLite.
TEST_F(RetailPostgresTest, EveryUniverseSqlTextRunsOnTheServer) {
  constexpr const char* kUniverseSchema = "qn_samples_universe";
  std::string error;
  ASSERT_TRUE(LoadRetailPostgres(connection_, kUniverseSchema, RetailOptions{}, error).IsSuccess())
      << error;
  RetailUniverseFile file(RetailUniversePath());
  ASSERT_EQ(file.Error(), "");
  std::vector<UniverseStatement> statements = file.Statements();
  const auto profile = file.ProfileStatements("postgresql");
  statements.insert(statements.end(), profile.begin(), profile.end());
  for (const auto& s : statements) {
    SCOPED_TRACE(s.what + ": " + s.sql);
    std::string output;
    EXPECT_TRUE(RetailPostgresQuery(connection_, kUniverseSchema, s.sql, output, error).IsSuccess())
        << error;
    if (s.expectRows) {
      EXPECT_GT(std::atoll(output.c_str()), 0);
    }
  }
}

TEST_F(RetailPostgresTest, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    std::string connection;
    std::string schema;
    uint16_t code;
    const char* message;
  };
  const Case cases[] = {
      {"schema that would change the script", connection_, "x; DROP TABLE y", kRetailBadArgument,
       "not a plain lower-case identifier"},
      {"upper-case schema", connection_, "Retail", kRetailBadArgument, "identifier"},
      {"no connection", "", "retail", kRetailNoServer, "QN_PG_CONNECT"},
      {"URI connection", "postgresql://qn@localhost/qn_test", "retail", kRetailBadArgument,
       "key=value"},
      {"unreachable server", "host=127.0.0.1 port=1 dbname=none user=nobody", "retail",
       kRetailPsqlError, "psql:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const QNSuccess s = LoadRetailPostgres(c.connection, c.schema, RetailOptions{}, error);
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // A failing statement is reported with the server's message.
  std::string output, error;
  EXPECT_EQ(RetailPostgresQuery(connection_, "public", "SELECT * FROM no_such_table_here",
                                output, error)
                .Code(),
            kRetailPsqlError);
  EXPECT_NE(error.find("no_such_table_here"), std::string::npos) << error;
}

}  // namespace
