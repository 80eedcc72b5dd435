// A query over two tables that no join links, on a real database: outside
// batch mode the user is asked whether the cartesian product is to run and
// only the affirmative answer runs it, rows as the database's own product;
// in batch mode the universe's permission decides without asking. A
// converted provider (mode "READ31") whose generation was declined
// generates again on the next run.
#include <algorithm>
#include <variant>

#include "e2e_fixture.h"
#include "qpan/resource.h"
#include "qpan/texts.h"
#include "query/query.h"
#include "queryjson/query_reader.h"
#include "utilkit/restext.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

const std::string kChannelsTimesList = std::string(R"({"name": "Product", "requests": [{"results": [
  {"class": "Orders", "object": "Channel"}, {"class": ")") + kUnjoinedClass + R"(", "object": ")" +
                                       kUnjoinedObject + R"("}]}]})";
constexpr char kProductSql[] =
    "SELECT o.CHANNEL, l.CHANNEL_NAME FROM ORDERS o, (SELECT DISTINCT CHANNEL AS CHANNEL_NAME FROM ORDERS) l";

std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

class QpanCartesianEndToEnd : public QpanEndToEnd {
 protected:
  void TearDown() override {
    if (universe_ != nullptr) (void)QNReleaseUniverse(&owner_, universe_);
    universe_ = nullptr;
    QpanEndToEnd::TearDown();
  }

  // A provider made without panel on the universe with the unjoined table.
  std::unique_ptr<QNQpanDataProvider> Prepared(const char* mode, QNQuery* convertedQuery) {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    if (!provider) return provider;
    QNDPWizardInfo record(kQNQpanComponentKey);
    if (mode) record.mode = QNString(mode);
    QNDPParameter query = std::monostate{};
    if (convertedQuery) query = convertedQuery;
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString(kCombiningUniverse), query, 0};
    EXPECT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    if (!convertedQuery) {
      EXPECT_TRUE(SetQueryJson(*provider, kChannelsTimesList));
    }
    return provider;
  }

  [[nodiscard]] bool HasStream(const std::string& name) const {
    return dpStorage_->Exists(name, QNVaultKind::kStream);
  }

  // The boxes shown to the user, without the run's progress windows.
  static std::vector<QNUIRecord> Boxes(const QNUIScript& ui) {
    std::vector<QNUIRecord> boxes;
    for (const QNUIRecord& r : ui.Shown())
      if (r.kind != QNBoxKind::Modeless) boxes.push_back(r);
    return boxes;
  }

  static QNString CartesianQuestion() {
    return QNResourceString(kQNTextCartesianQuestion) + "\r\n" + QNResourceString(kQNTextCartesianAdvice);
  }

  QNUniverse* universe_ = nullptr;
};

}  // namespace

TEST_P(QpanCartesianEndToEnd, TheCartesianProductRunsOnlyWhenAcceptedOrAllowedInBatchMode) {
  struct Case {
    const char* label;
    bool batch;
    int answer;  // to the question, when asked
    bool asked;
    bool runs;
  };
  const Case cases[] = {
      {"yes", false, kQNAnswerFirst, true, true},
      {"no", false, kQNAnswerSecond, true, false},
      {"help closes as no", false, kQNAnswerThird, true, false},
      {"batch: the universe allows it", true, 0, false, true},
  };
  const std::vector<std::string> product = Sorted(DatabaseRows(kProductSql));
  ASSERT_GT(product.size(), DatabaseRows("SELECT CHANNEL FROM ORDERS").size()) << "a product larger than a table";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(UseProviderStorage(&c - cases + 2));
    ldb_ = std::make_unique<QNLDBDocument>();
    ldb_->SetStorage(ldbStorage_.get());
    QNBatchModeScope batch(c.batch);
    QNUIScript ui;
    if (c.asked) ui.AnswerQuestion(c.answer);
    QNUIScriptScope scope(ui);

    std::unique_ptr<QNQpanDataProvider> provider = Prepared(nullptr, nullptr);
    ASSERT_NE(provider, nullptr);
    const QNSuccess run = provider->EditAndRun();
    EXPECT_EQ(run.IsSuccess(), c.runs) << run.Code();
    if (c.asked) {
      ASSERT_EQ(Boxes(ui).size(), 1u) << "one question, and no error box after a no";
      EXPECT_EQ(Boxes(ui)[0].text, CartesianQuestion());
    } else {
      EXPECT_TRUE(Boxes(ui).empty());
    }
    EXPECT_TRUE(ui.Errors().empty());
    EXPECT_EQ(HasStream("Query"), c.runs);
    if (c.runs) {
      EXPECT_EQ(Sorted(LdbRows(*ldb_, provider->GetLastResultTable().str())), product);
    } else {
      EXPECT_TRUE(provider->GetLastResultTable().IsEmpty());
    }
  }
}

// The conversion mode keeps its generator for later generations, as hand-
// written SQL is kept; a generation the user declined is not kept.
TEST_P(QpanCartesianEndToEnd, AConversionWhoseGenerationWasDeclinedGeneratesAgain) {
  universe_ = QNOpenUniverse(&owner_, kCombiningUniverse);
  ASSERT_NE(universe_, nullptr);
  std::unique_ptr<_QNQuery> query;
  std::string error;
  ASSERT_TRUE(QNReadQueryJson(kChannelsTimesList, *universe_, query, error).IsSuccess()) << error;
  std::unique_ptr<QNQpanDataProvider> provider = Prepared(kQNDPModeRead31, query.get());
  ASSERT_NE(provider, nullptr);
  QNBatchModeScope interactive(false);
  QNUIScript ui;
  ui.AnswerQuestion(kQNAnswerSecond);
  ui.AnswerQuestion(kQNAnswerFirst);
  QNUIScriptScope scope(ui);

  EXPECT_TRUE(provider->EditAndRun().IsFailure());
  EXPECT_EQ(provider->GetUserSQLFlag(), 0) << "a declined generation is not kept";
  EXPECT_FALSE(HasStream("Query"));

  const QNSuccess again = provider->EditAndRun();
  ASSERT_TRUE(again.IsSuccess()) << again.Code();
  EXPECT_EQ(Boxes(ui).size(), 2u) << "the second run asked again";
  EXPECT_NE(provider->GetQpanResource()->GetQpanSQLText().str().find("CHANNEL_NAME"), std::string::npos)
      << provider->GetQpanResource()->GetQpanSQLText().str();
  EXPECT_EQ(Sorted(LdbRows(*ldb_, provider->GetLastResultTable().str())), Sorted(DatabaseRows(kProductSql)));
  EXPECT_EQ(provider->GetUserSQLFlag(), 1) << "the conversion's generator is kept from now on";
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanCartesianEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
