// The creation modes of the query-technique provider on a real database:
// a provider made from a list of objects, a conversion whose SQL was
// entered by hand or is generated, and a list-of-values conversion whose
// old data needs a data access nothing here serves.
#include <algorithm>
#include <variant>

#include "e2e_fixture.h"
#include "provsignal/controlmessage.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "query/request.h"
#include "queryjson/query_reader.h"
#include "stmtforge/sql_generator.h"

using namespace qpan_e2e;

namespace {

// The sort on Channel fixes the row order, so tests that run this query can compare its rows with
// those of the SQL below without sorting either side.
constexpr char kOrdersByChannel[] = R"({"name": "Orders by channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "sorts": [{"class": "Orders", "object": "Channel"}]}]})";
constexpr char kOrdersByChannelSql[] =
    "SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS GROUP BY CHANNEL ORDER BY CHANNEL";
// Differs from what the generator writes for the query (the largest order
// id in place of the count), so its rows show which text ran.
constexpr char kHandWrittenSql[] = "SELECT CHANNEL, MAX(ORDER_ID) FROM ORDERS GROUP BY CHANNEL ORDER BY CHANNEL";
// The resource holds each statement after a line break.
const std::string kHandWrittenText = std::string("\r\n") + kHandWrittenSql;
// The ids of Channel and Order Count, in the order in which kOrdersByChannel lists them. That
// makes kOrdersByChannelSql the expected result for a provider made from the ids too.
constexpr int32_t kChannelObject = 703;
constexpr int32_t kOrderCountObject = 803;

// Takes its argument by value, so the caller's rows keep their order.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Adds a universe that is opened at the first request for a converter's query and released once in
// TearDown. A test that never asks for such a query opens none here.
class QpanModesEndToEnd : public QpanEndToEnd {
 protected:
  // The universe is released before the base class tears down, while the owner it was opened with
  // is still in use. The pointer is null in tests that made no converter query.
  void TearDown() override {
    if (universe_ != nullptr) (void)QNReleaseUniverse(&owner_, universe_);
    universe_ = nullptr;
    QpanEndToEnd::TearDown();
  }

  // A query over the sample universe, as a converter hands it over.
  std::unique_ptr<_QNQuery> ConverterQuery() {
    // A second call reuses the open universe, so the single release in TearDown matches a single
    // open.
    if (universe_ == nullptr) universe_ = QNOpenUniverse(&owner_, "retail");
    EXPECT_NE(universe_, nullptr);
    std::unique_ptr<_QNQuery> query;
    // EXPECT_NE records the failure but does not leave the method, so this return keeps the null
    // pointer from being dereferenced below. Callers assert that the query they get is not null.
    if (universe_ == nullptr) return query;
    std::string error;
    EXPECT_TRUE(QNReadQueryJson(kOrdersByChannel, *universe_, query, error).IsSuccess()) << error;
    return query;
  }

  [[nodiscard]] bool HasStream(const std::string& name) const {
    return dpStorage_->Exists(name, QNVaultKind::kStream);
  }

  // Null until ConverterQuery opens it; the query is read against this universe, which stays open
  // until TearDown.
  QNUniverse* universe_ = nullptr;
};

}  // namespace

// Creates a provider from two object ids, checks its rows and streams, then loads it from the
// reopened document to see that the ids and the select tree were kept.
TEST_P(QpanModesEndToEnd, FromObjectsRunsWithoutPanelAndSavesTheQuery) {
  {
    // The inner block destroys this provider before the document is saved and closed.
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    // CreateFromObjects takes only the storage, the local database and the ids, so the universe's
    // name is handed over beforehand. The 0 in fourth place asks for no panel.
    provider->SetCreationParameters(
        QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0});
    const QNSuccess created =
        provider->CreateFromObjects(dpStorage_.get(), ldb_.get(), {kChannelObject, kOrderCountObject});
    ASSERT_TRUE(created.IsSuccess()) << created.Code();
    EXPECT_EQ(provider->GetQpanResource()->UniverseRef().GetText(), "retail");
    const std::vector<std::string> expected = DatabaseRows(kOrdersByChannelSql);
    ASSERT_GE(expected.size(), 2u);
    // The list of ids carries no sort, so both sides are sorted before they are compared.
    EXPECT_EQ(Sorted(LdbRows(*ldb_, provider->GetLastResultTable().str())), Sorted(expected));
    EXPECT_TRUE(HasStream("Query"));
    EXPECT_TRUE(HasStream("SQL_Tree"));
  }
  SaveAndClose();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
  ASSERT_NE(provider, nullptr);
  // Neither universe nor query is passed here, so the objects checked below must come from what
  // was saved.
  const QNDPParameterList parameters{std::monostate{}, std::monostate{}, std::monostate{}, 0};
  ASSERT_TRUE(provider->Open(dpStorage_.get(), 0, &parameters).IsSuccess());
  ASSERT_NE(provider->GetQpanQuery(), nullptr);
  ASSERT_GE(provider->GetQpanQuery()->GetRequestCount(), 1);
  QNReqResultPart* results = provider->GetQpanQuery()->GetRequest(0)->GetResultPart();
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->GetObjectCount(), 2);
  // The position matters as well as the id: the results must keep the order of the list given at
  // creation.
  EXPECT_EQ(results->GetObjectId(0), kChannelObject);
  EXPECT_EQ(results->GetObjectId(1), kOrderCountObject);
  ASSERT_NE(provider->GetGenerator(), nullptr);
  EXPECT_NE(provider->GetGenerator()->GetSelectTree(), nullptr);
}

TEST_P(QpanModesEndToEnd, ConversionRunsTheHandWrittenSqlUnchangedAndKeepsItAcrossSaving) {
  std::unique_ptr<_QNQuery> query = ConverterQuery();
  ASSERT_NE(query, nullptr);
  // Declared outside the block because the table's name is needed again after reopening, when the
  // provider that made it is gone.
  std::string resultTable;
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.mode = QNString(kQNDPModeRead31);
    // The parameters go by position: the query is third, an empty string holds the fifth place,
    // which the list-of-values conversion uses for its old file, and the SQL is sixth. The query
    // is passed as a plain pointer and stays owned by the test.
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"),
                                          static_cast<QNQuery*>(query.get()), 0, QNString(),
                                          QNString(kHandWrittenSql)};
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    EXPECT_EQ(provider->GetUserSQLFlag(), 1);
    const QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    EXPECT_EQ(provider->GetQpanResource()->GetQpanSQLText().str(), kHandWrittenText);
    resultTable = provider->GetLastResultTable().str();
    const std::vector<std::string> expected = DatabaseRows(kHandWrittenSql);
    ASSERT_GE(expected.size(), 2u);
    // If both statements gave the same rows, the comparison below would pass whichever of them
    // ran.
    ASSERT_NE(expected, DatabaseRows(kOrdersByChannelSql)) << "the texts must be told apart by their rows";
    EXPECT_EQ(LdbRows(*ldb_, resultTable), expected);
    // Checked again after the run, which must not turn the provider back to generated SQL.
    EXPECT_EQ(provider->GetUserSQLFlag(), 1);
  }
  SaveAndClose();
  ASSERT_NO_FATAL_FAILURE(Reopen());
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
  ASSERT_NE(provider, nullptr);
  const QNDPParameterList parameters{std::monostate{}, std::monostate{}, std::monostate{}, 0};
  ASSERT_TRUE(provider->Open(dpStorage_.get(), 0, &parameters).IsSuccess());
  EXPECT_EQ(provider->GetUserSQLFlag(), 1);
  EXPECT_EQ(provider->GetQpanResource()->GetQpanSQLText().str(), kHandWrittenText);
  // The provider was only opened, not run, so these rows are the ones saved in the local database
  // under the earlier table name.
  EXPECT_EQ(LdbRows(*ldb_, resultTable), DatabaseRows(kHandWrittenSql));
}

// The same conversion with the list ending after the fourth parameter: with no SQL handed over,
// the statement must be generated from the query.
TEST_P(QpanModesEndToEnd, ConversionWithoutSqlRunsTheGeneratedText) {
  std::unique_ptr<_QNQuery> query = ConverterQuery();
  ASSERT_NE(query, nullptr);
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
  ASSERT_NE(provider, nullptr);
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.mode = QNString(kQNDPModeRead31);
  record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"),
                                        static_cast<QNQuery*>(query.get()), 0};
  ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
  const QNSuccess run = provider->EditAndRun();
  ASSERT_TRUE(run.IsSuccess()) << run.Code();
  const std::string sql = provider->GetQpanResource()->GetQpanSQLText().str();
  // Only fragments are checked, since the exact text is the generator's matter; the rows below
  // show that the statement means the same.
  EXPECT_NE(sql.find("ORDERS"), std::string::npos) << sql;
  EXPECT_NE(sql.find("COUNT(DISTINCT"), std::string::npos) << sql;
  EXPECT_EQ(LdbRows(*ldb_, provider->GetLastResultTable().str()), DatabaseRows(kOrdersByChannelSql));
  // The converter's query is copied, not taken.
  EXPECT_NE(provider->GetQpanQuery(), query.get());
  // The converter's query must still hold its one request after the run.
  EXPECT_EQ(query->GetRequestCount(), 1);
}

TEST_P(QpanModesEndToEnd, ListOfValuesConversionFailsClearlyWithoutItsDataAccess) {
  std::unique_ptr<_QNQuery> query = ConverterQuery();
  ASSERT_NE(query, nullptr);
  // The test only builds this path and puts no file there.
  const std::filesystem::path oldFile = dir_ / "old.dat";
  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
  ASSERT_NE(provider, nullptr);
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.mode = QNString(kQNQpanModeListOfValuesRead31);
  record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"),
                                        static_cast<QNQuery*>(query.get()), 0, QNString(oldFile.string())};
  const QNSuccess prepared = provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record);
  // The failure may come from either step. EditAndRun is called only after a successful
  // preparation; otherwise the preparation's own result is the one checked.
  const QNSuccess run = prepared.IsSuccess() ? provider->EditAndRun() : prepared;
  EXPECT_TRUE(run.IsFailure());
  // A failed conversion must leave nothing half done: no stream in the provider's storage and no
  // result table.
  EXPECT_FALSE(HasStream("Query"));
  EXPECT_FALSE(HasStream("SQL_Tree"));
  EXPECT_TRUE(provider->GetLastResultTable().IsEmpty());
}

// Tests of a derived fixture need their own instantiation. The lambda turns the engine into the
// end of the test's name, so each test appears once with Sqlite and once with Postgres.
INSTANTIATE_TEST_SUITE_P(Engines, QpanModesEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
