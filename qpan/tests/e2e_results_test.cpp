// What a query-technique run leaves in the local database beside its own
// results: a run the user discards gives back the previous results and the
// previous columns whole.
#include <algorithm>
#include <variant>

#include "dataaccess/status.h"
#include "e2e_fixture.h"
#include "fetchcore/dialogs.h"
#include "fieldset/dpcolumn.h"
#include "own_statement.h"
#include "qpan/resource.h"
#include "querymodel/codes.h"
#include "run_steps.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

// The sort on Channel fixes the row order, so the fetched rows can be compared with those of
// kOrdersByChannelSql as they come.
constexpr char kOrdersByChannel[] = R"({"name": "Orders by channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "sorts": [{"class": "Orders", "object": "Channel"}]}]})";
// One result object where the first query has two, so a column list left over from the discarded
// run differs from the earlier one in length.
constexpr char kChannelsOnly[] = R"({"name": "Channels", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}]}]})";
constexpr char kOrdersByChannelSql[] =
    "SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS GROUP BY CHANNEL ORDER BY CHANNEL";

// A reporter whose user asks to stop at the first question.
class StoppingReporter : public QNAppDAStatus {
 public:
  void SetMinMaxTime(int32_t, int32_t) override {}
  void SetMinMaxRows(int32_t, int32_t) override {}
  void SetCurrentState(tagQNDAState) override {}
  void SetCurrentTime(int32_t) override {}
  void SetCurrentRow(int32_t) override {}
  void SetEndingRowTime(int32_t, int32_t) override {}
  // Only the first call answers yes. Later calls answer no, so one reporter asks for one stop and
  // does not interrupt again after the user has answered.
  QNBool IsCancelled() override {
    const bool stop = !asked_;
    asked_ = true;
    return QNToBool(stop);
  }
  // The reporter frees itself, so it must come from new, as in MakeStoppingReporter, and nothing
  // else may delete it.
  void Delete() override { delete this; }

 private:
  bool asked_ = false;
};

// Each call makes a new reporter whose asked_ is still false, so a run that gets a second reporter
// would be stopped again.
QNAppDAStatus* MakeStoppingReporter() { return new StoppingReporter(); }

// Names come in column order, so comparing two lists checks the order and the number of columns as
// well as the names.
std::vector<std::string> LocalNames(QNQpanResource& resource) {
  std::vector<std::string> names;
  for (const auto& column : resource.Columns()) {
    QNString name;
    (void)column->GetLocalName(name);
    names.push_back(name.str());
  }
  return names;
}

class QpanResultsEndToEnd : public QpanEndToEnd {
 protected:
  // A provider made without panel that ran the orders query once.
  std::unique_ptr<QNQpanDataProvider> FirstRun() {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    // A null provider goes back to the caller, whose ASSERT_NE ends the test.
    if (!provider) return provider;
    QNDPWizardInfo record(kQNQpanComponentKey);
    // The last parameter is 0 for a provider without panel, so EditAndRun below runs the query
    // without waiting for a user.
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
    EXPECT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    EXPECT_TRUE(SetQueryJson(*provider, kOrdersByChannel));
    const QNSuccess run = provider->EditAndRun();
    EXPECT_TRUE(run.IsSuccess()) << run.Code();
    return provider;
  }
};

}  // namespace

TEST_P(QpanResultsEndToEnd, ADiscardedRunKeepsThePreviousRowsAndColumns) {
  std::unique_ptr<QNQpanDataProvider> provider = FirstRun();
  ASSERT_NE(provider, nullptr);
  // The EXPECT checks inside FirstRun record a failure but do not stop. This line ends the test
  // before it relies on a run that went wrong.
  ASSERT_FALSE(HasFailure());
  const std::string result = provider->GetLastResultTable().str();
  const std::vector<std::string> rows = LdbRows(*ldb_, result);
  ASSERT_EQ(rows, DatabaseRows(kOrdersByChannelSql));
  const std::vector<std::string> columns = LocalNames(*provider->GetQpanResource());
  ASSERT_EQ(columns.size(), 2u);

  // The next run fetches one column; the user stops it and discards what it fetched.
  ASSERT_TRUE(SetQueryJson(*provider, kChannelsOnly));
  // Set only after the first run, so that run completes and the next one is interrupted.
  provider->SetStatusFactory(&MakeStoppingReporter);
  // The interrupt dialog needs a user, here the script, so batch mode is off until the end of the
  // test.
  QNBatchModeScope interactive(false);
  QNUIScript ui;
  QNUIScriptScope scope(ui);
  // The id of a choice is the first choice's id plus the choice's index. The step checks the
  // discard choice, and the click then closes the dialog.
  ui.RunDialog({QNDialogStep::SetCheck(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceDiscard, 1),
                QNDialogStep::Click(1)});
  const QNSuccess run = provider->Run(dpStorage_.get(), ldb_.get(), nullptr, nullptr);
  // A discarded run counts as a failure although the earlier results stay readable.
  EXPECT_TRUE(run.IsFailure());
  EXPECT_EQ(ui.Remaining(), 0) << "the interrupt dialog was asked";

  EXPECT_EQ(LdbRows(*ldb_, result), rows);
  EXPECT_EQ(LocalNames(*provider->GetQpanResource()), columns) << "the columns of the previous results";
  EXPECT_EQ(provider->GetLastResultTable().str(), result);
}

namespace {

// Customers in ranges of their ids, combined by the local database.
std::string CustomerRequest(const char* combine, const char* op, int bound) {
  std::string request = "{";
  // A null combine leaves the key out, as for the first request, which has no request before it to
  // combine with.
  if (combine) request += std::string(R"("combine": ")") + combine + "\", ";
  request += R"("results": [{"class": "Customers", "object": "Customer Id"}, {"class": "Customers", "object": "Gender"}],
    "conditions": [{"class": "Customers", "object": "Customer Id", "operator": ")" +
             std::string(op) + R"(", "values": [")" + std::to_string(bound) + R"("]}]})";
  return request;
}

// The statement is built from the generator's current select tree, so call this after the run it
// should describe. Without a tree it returns a marker text instead of dereferencing null.
std::string OwnStatementOf(QNQpanDataProvider& provider) {
  _QNSqlGenerator* generator = provider.GetGenerator();
  _QNGenSelect* root = generator != nullptr ? generator->GetSelectTree() : nullptr;
  return root != nullptr ? OwnStatement().Of(*root) : std::string("<no select tree>");
}

// Combined rows have no promised order, so both sides are sorted before comparing. Duplicates
// stay, so a row fetched twice still shows as a difference.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

// A combined query that loses requests: its result is the database's own
// combination of the requests it still has (or the one request's rows),
// and the leaves of the lost requests are gone from the local database,
// also after saving and opening again.
TEST_P(QpanResultsEndToEnd, ACombinedQueryOfFewerRequestsLeavesNoneOfTheOldLeavesRows) {
  // Read left to right, ids below 20 minus those below 10 leave 10 to 19, and the union with those
  // above 15 gives 10 and up. Dropping requests from the end therefore changes the rows.
  const std::string below20 = CustomerRequest(nullptr, "STRICT_INF", 20);
  const std::string minusBelow10 = CustomerRequest("minus", "STRICT_INF", 10);
  const std::string unionAbove15 = CustomerRequest("union", "STRICT_SUP", 15);
  const std::string threeRequests = below20 + "," + minusBelow10 + "," + unionAbove15;
  struct Case {
    const char* label;
    std::string requests;
    size_t kept;  // leaves of the rerun
  };
  const Case cases[] = {
      {"two of three", below20 + "," + minusBelow10, 2},
      {"one of three", below20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The index of the case gives it its own storage number, 2 for the first and 3 for the second.
    // This needs c to be a reference, since the address of a copy would not lie in the array.
    ASSERT_TRUE(UseProviderStorage(&c - cases + 2));
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters =
        QNDPParameterList{QNString(kQNQpanComponentKey), QNString(kCombiningUniverse), std::monostate{}, 0};
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());

    ASSERT_TRUE(SetQueryJson(*provider, R"({"name": "Ranges", "requests": [)" + threeRequests + "]}"));
    QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    const std::string result = provider->GetLastResultTable().str();
    ASSERT_EQ(result.substr(result.size() - 2), "#0");
    // Cutting the final 0 keeps the #, so a result named X#0 gives the stem X# and the third leaf
    // is X#3.
    const std::string stem = result.substr(0, result.size() - 1);
    const std::vector<std::string> three = Sorted(DatabaseRows(OwnStatementOf(*provider)));
    ASSERT_FALSE(three.empty());
    ASSERT_EQ(Sorted(LdbRows(*ldb_, result)), three);
    // Without this check the later search for a missing leaf 3 would pass even if that leaf had
    // never been made.
    ASSERT_FALSE(LdbRows(*ldb_, stem + "3").empty()) << "the third request has a leaf of its own";

    // The same provider gets the shorter query, so the rerun meets the tables the three requests
    // left behind.
    ASSERT_TRUE(SetQueryJson(*provider, R"({"name": "Ranges", "requests": [)" + c.requests + "]}"));
    run = provider->Run(dpStorage_.get(), ldb_.get(), nullptr, nullptr);
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    EXPECT_EQ(provider->GetLastResultTable().str(), result);
    const std::vector<std::string> fewer = Sorted(DatabaseRows(OwnStatementOf(*provider)));
    ASSERT_FALSE(fewer.empty());
    // If both queries gave equal rows, stale rows in the result would go unnoticed.
    ASSERT_NE(fewer, three) << "the lost requests changed the rows";
    EXPECT_EQ(Sorted(LdbRows(*ldb_, result)), fewer);
    // With two requests kept only leaf 3 is looked up; with one kept, leaves 2 and 3.
    for (size_t n = c.kept + 1; n <= 3; ++n) {
      QNLDBTable* stale = nullptr;
      EXPECT_TRUE(ldb_->GetTable(QNString(stem + std::to_string(n)), stale).IsFailure())
          << "no leaf " << n << " of the lost requests";
    }
    // The provider was given plain pointers to the storage and the local database, so it is
    // released before they are closed.
    provider.reset();

    // Saved and opened again, the document holds the same rows.
    SaveAndClose();
    // A fatal failure inside Reopen ends only that function, so the macro is needed to end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(Sorted(LdbRows(*ldb_, result)), fewer);
  }
}

// The function at the end names the instances by engine; without it the test names would end in 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Engines, QpanResultsEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
