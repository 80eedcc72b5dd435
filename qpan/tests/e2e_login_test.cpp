// The login of the universe's connection reaches the SQL data access through
// the provider's set-up, in memory only: no other login is around (the
// fixture clears the middleware's own), a data access without the set-up
// cannot connect to PostgreSQL, and neither the resource's connection nor
// the saved document holds the password.
#include <fstream>
#include <iterator>
#include <variant>

#include "e2e_fixture.h"
#include "qpan/resource.h"
#include "rdblink/sqldataaccessimpl.h"

using namespace qpan_e2e;

namespace {

// One result object and no sort: the test only asks that some rows come back, so their order and
// values do not matter.
constexpr char kChannels[] = R"({"name": "Channels", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}]}]})";

// Reads in binary, so the bytes are searched just as they are stored. A file that cannot be opened
// gives an empty string, not an error.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_P(QpanEndToEnd, TheSetUpHandsTheDataAccessTheUniversesLoginInMemoryOnly) {
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
  ASSERT_NE(provider, nullptr);
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
  ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
  ASSERT_TRUE(SetQueryJson(*provider, kChannels));
  const QNSQLConnection& connection = provider->GetQpanResource()->GetConnection();
  // The guard is needed because find of an empty string returns 0, not npos, so an engine without
  // a password would fail both checks.
  if (!password_.empty()) {
    EXPECT_EQ(connection.connectString.str().find(password_), std::string::npos)
        << "the stored connection carries no password";
    EXPECT_EQ(connection.extraText.str().find(password_), std::string::npos);
  }

  // Two data accesses on the same connection: bare gets it directly, setUp through the provider.
  // Whatever differs between them must come from the provider's set-up.
  QNSQLDataAccessImpl bare(nullptr, nullptr);
  ASSERT_TRUE(bare.SetConnection(connection).IsSuccess());
  EXPECT_FALSE(bare.HasLogin());
  QNSQLDataAccessImpl setUp(nullptr, nullptr);
  ASSERT_TRUE(provider->SetUpDataAccess(&setUp).IsSuccess());
  QNSQLConnection given;
  ASSERT_TRUE(setUp.GetConnection(given).IsSuccess());
  EXPECT_EQ(given, connection) << "the set-up adds the login beside the connection, not into it";
  if (GetParam() == Engine::Postgres) {
    EXPECT_TRUE(setUp.HasLogin());
    // The probe names no table, so its result depends on connecting and not on the sample data.
    const QNString probe("SELECT 1");
    EXPECT_TRUE(bare.ExecuteCommand(probe).IsFailure()) << "without the universe's login the server refuses";
    const QNSuccess connected = setUp.ExecuteCommand(probe);
    EXPECT_TRUE(connected.IsSuccess()) << connected.Code();
  } else {
    EXPECT_FALSE(setUp.HasLogin()) << "the SQLite profile has no login";
  }

  const QNSuccess run = provider->EditAndRun();
  ASSERT_TRUE(run.IsSuccess()) << run.Code();
  EXPECT_FALSE(LdbRows(*ldb_, provider->GetLastResultTable().str()).empty());
  // The provider was handed the fixture's storage and local database, so it is destroyed before
  // the document is saved and closed.
  provider.reset();
  SaveAndClose();
  const std::string bytes = FileBytes(documentPath_);
  // Without this check an unreadable file would pass the password search below, as nothing is
  // found in an empty string.
  ASSERT_FALSE(bytes.empty());
  if (!password_.empty()) {
    EXPECT_EQ(bytes.find(password_), std::string::npos) << "the saved document holds no password";
  }
}
