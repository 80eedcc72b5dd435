// What a query-technique run leaves in the local database beside its own
// results: a run the user discards gives back the previous results and the
// previous columns whole.
#include <variant>

#include "dataaccess/status.h"
#include "e2e_fixture.h"
#include "fetchcore/dialogs.h"
#include "fieldset/dpcolumn.h"
#include "qpan/resource.h"
#include "run_steps.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

constexpr char kOrdersByChannel[] = R"({"name": "Orders by channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "sorts": [{"class": "Orders", "object": "Channel"}]}]})";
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
  QNBool IsCancelled() override {
    const bool stop = !asked_;
    asked_ = true;
    return QNToBool(stop);
  }
  void Delete() override { delete this; }

 private:
  bool asked_ = false;
};

QNAppDAStatus* MakeStoppingReporter() { return new StoppingReporter(); }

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
    if (!provider) return provider;
    QNDPWizardInfo record(kQNQpanComponentKey);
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
  ASSERT_FALSE(HasFailure());
  const std::string result = provider->GetLastResultTable().str();
  const std::vector<std::string> rows = LdbRows(*ldb_, result);
  ASSERT_EQ(rows, DatabaseRows(kOrdersByChannelSql));
  const std::vector<std::string> columns = LocalNames(*provider->GetQpanResource());
  ASSERT_EQ(columns.size(), 2u);

  // The next run fetches one column; the user stops it and discards what it fetched.
  ASSERT_TRUE(SetQueryJson(*provider, kChannelsOnly));
  provider->SetStatusFactory(&MakeStoppingReporter);
  QNBatchModeScope interactive(false);
  QNUIScript ui;
  QNUIScriptScope scope(ui);
  ui.RunDialog({QNDialogStep::SetCheck(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceDiscard, 1),
                QNDialogStep::Click(1)});
  const QNSuccess run = provider->Run(dpStorage_.get(), ldb_.get(), nullptr, nullptr);
  EXPECT_TRUE(run.IsFailure());
  EXPECT_EQ(ui.Remaining(), 0) << "the interrupt dialog was asked";

  EXPECT_EQ(LdbRows(*ldb_, result), rows);
  EXPECT_EQ(LocalNames(*provider->GetQpanResource()), columns) << "the columns of the previous results";
  EXPECT_EQ(provider->GetLastResultTable().str(), result);
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanResultsEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
