// A document's data provider through the agent libraries only: a provider
// stored in "#DP#1" (its "DPG" and an RDBMS data access in "DAC1") is loaded
// by "DPC" code 5 into a plain data provider with its resource and data
// access, refreshed against the sample SQLite database into the local
// database, saved, and deleted by "DPC" code 2; the sanitizer build proves
// that nothing is left behind.
#include <filesystem>
#include <memory>
#include <string>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "handler_fixture.h"
#include "ldb_store/document.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provsignal/controlmessage.h"
#include "rdblink/sqldataaccessimpl.h"
#include "samples/retail_sqlite.h"
#include "sqlaccess/damessage.h"
#include "sqlqn/service.h"
#include "testkit/temp_dir.h"
#include "utilkit/batchmode.h"

namespace {

constexpr char kCountries[] = "SELECT COUNTRY_ID, COUNTRY_NAME FROM COUNTRIES ORDER BY COUNTRY_ID";
constexpr char kProviderStorage[] = "#DP#1";
constexpr char kFirstResultTable[] = "#DP#1DAC1#1";

// The provider that first writes "#DP#1": its type makes RDBMS data accesses
// that run `sql` on the sample database, as a query-technique provider would.
class WritingProvider : public QNDataProviderImpl {
 public:
  explicit WritingProvider(QNBusClient* owner) : QNDataProviderImpl(owner) {}
  QNSuccess GetDataAccessName(QNDAMessage& message) override {
    message.SetTypeKey("RDBLINK");
    return QNSuccess::Ok();
  }
  QNSuccess SetUpDataAccess(QNDataAccess* access) override {
    auto* sql = dynamic_cast<QNSQLDataAccess*>(access);
    if (sql == nullptr) return QNSuccess::Fail();
    QNSQLConnection connection;
    connection.name = "retail";
    connection.networkLayer = "SQLite";
    connection.connectString = QNString(connect);
    (void)sql->SetConnection(connection);  // always success
    return sql->SetSQL(QNString(kCountries));
  }
  std::string connect;
};

class DocumentRoundTrip : public HandlerBusTest {
 protected:
  void SetUp() override {
    HandlerBusTest::SetUp();
    dir_ = QNTestTempDir("agents-document");
    const std::filesystem::path sample = dir_ / "retail.sqlite";
    RetailOptions options;
    options.size = RetailSize{.citiesPerRegion = 2, .customers = 10, .stores = 2, .associatesPerStore = 1,
                              .products = 10, .orderLines = 20};
    std::string error;
    ASSERT_TRUE(BuildRetailSqlite(sample.string(), options, error).IsSuccess()) << error;
    sample_ = sample.string();
    QNBatchMode::Set(true);
    ASSERT_TRUE(QNRegisterSqnService().IsSuccess());
    ldbStorage_ = Storage("LDB");
    ldb_.SetStorage(ldbStorage_.get());
    provider_ = Storage(kProviderStorage);
  }
  void TearDown() override {
    QNUnregisterSqnService();
    QNBatchMode::Set(false);
    HandlerBusTest::TearDown();
  }

  // Writes "#DP#1" as a document's first run would, through "DP" and "DA".
  void StoreProvider() {
    WritingProvider writer(&sender_);
    writer.connect = sample_;
    QNDPMessage create(&writer);
    create.SetCreate(provider_.get());
    ASSERT_TRUE(create.Send().IsSuccess());
    auto* resource = dynamic_cast<QNDPResourceImpl*>(create.GetResult());
    ASSERT_NE(resource, nullptr);
    writer.SetResource(resource);
    ASSERT_TRUE(writer.Refresh(&ldb_).IsSuccess());
    ASSERT_EQ(resource->DataAccesses().size(), 1u);
    const QNDPDataAccessEntry& entry = resource->DataAccesses()[0];
    ASSERT_TRUE(writer.SaveDA(entry.access, entry.subStorage.get()).IsSuccess());
    ASSERT_TRUE(writer.SaveResource().IsSuccess());
    // The writer gives its data access and resource back through the bus.
  }

  // "DPC" code 5 of "#DP#1"; null (and a test failure) when it does not load.
  std::unique_ptr<QNDataProviderImpl> LoadProvider() {
    QNDPControlMessage load(&sender_);
    load.SetTarget(kQNDPControlName);
    load.SetLoad(provider_.get());
    EXPECT_TRUE(load.Send().IsSuccess());
    auto* plain = dynamic_cast<QNDataProviderImpl*>(load.GetDataProvider());
    EXPECT_TRUE(plain != nullptr || load.GetDataProvider() == nullptr) << "a provider of another class";
    return std::unique_ptr<QNDataProviderImpl>(plain);
  }

  QNSuccess DeleteProvider(std::unique_ptr<QNDataProviderImpl> provider) {
    QNDPControlMessage release(&sender_);
    release.SetTarget(kQNDPControlName);
    release.SetDelete(provider.get());
    const QNSuccess answer = release.Send();
    if (answer.IsSuccess()) (void)provider.release();  // the handler deleted it
    EXPECT_EQ(release.GetDataProvider(), nullptr);
    return answer;
  }

  uint32_t ResultRows() {
    QNLDBTable* table = nullptr;
    if (ldb_.GetTable(QNString(kFirstResultTable), table).IsFailure() || table == nullptr) return 0;
    return table->GetRowCount();
  }

  std::filesystem::path dir_;
  std::string sample_;
  std::shared_ptr<QNStorage> ldbStorage_;
  std::shared_ptr<QNStorage> provider_;
  QNLDBDocument ldb_;
};

TEST_F(DocumentRoundTrip, AStoredProviderLoadsRefreshesSavesAndIsDeleted) {
  ASSERT_NO_FATAL_FAILURE(StoreProvider());
  ASSERT_TRUE(provider_->Exists(kQNDPGStreamName, QNVaultKind::kStream));
  ldb_.Clear();  // the rows below come from the plain provider's own refresh
  ASSERT_EQ(ResultRows(), 0u);

  std::unique_ptr<QNDataProviderImpl> plain = LoadProvider();
  ASSERT_TRUE(plain);
  QNDPResourceImpl* resource = plain->GetResource();
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->Name(), kProviderStorage);
  EXPECT_EQ(resource->GetOwningProvider(), plain.get());
  ASSERT_EQ(resource->DataAccesses().size(), 1u);
  auto* access = dynamic_cast<QNSQLDataAccessImpl*>(resource->DataAccesses()[0].access);
  ASSERT_NE(access, nullptr);
  QNString sql;
  access->GetSQL(sql);
  EXPECT_EQ(sql, kCountries);
  ASSERT_EQ(resource->History().size(), 1u);

  // The plain provider runs the stored statement: no type code is needed.
  ASSERT_TRUE(plain->Refresh(&ldb_).IsSuccess());
  EXPECT_GT(ResultRows(), 0u);
  EXPECT_EQ(resource->History().size(), 2u);
  const QNDPDataAccessEntry& entry = resource->DataAccesses()[0];
  ASSERT_TRUE(plain->SaveDA(entry.access, entry.subStorage.get()).IsSuccess());
  ASSERT_TRUE(plain->SaveResource().IsSuccess());
  EXPECT_TRUE(DeleteProvider(std::move(plain)).IsSuccess());

  // What was saved is what the next load finds.
  std::unique_ptr<QNDataProviderImpl> again = LoadProvider();
  ASSERT_TRUE(again);
  ASSERT_NE(again->GetResource(), nullptr);
  EXPECT_EQ(again->GetResource()->History().size(), 2u);
  EXPECT_TRUE(DeleteProvider(std::move(again)).IsSuccess());
}

TEST_F(DocumentRoundTrip, AProviderWhoseResourceDoesNotLoadIsNotHandedOut) {
  // "#DP#1" exists but holds no "DPG": the new provider must not survive.
  QNDPControlMessage load(&sender_);
  load.SetTarget(kQNDPControlName);
  load.SetLoad(provider_.get());
  EXPECT_TRUE(load.Send().IsFailure());
  EXPECT_EQ(load.GetDataProvider(), nullptr);
}

}  // namespace
