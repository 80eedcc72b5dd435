// The query-technique provider's panel-and-run loop on a real database: a
// scripted panel commits a query at each opening (as the query panel does
// through SetQuery) and closes with the script's exit; what ran, what the
// local database holds and what was saved are checked per case. Also the
// panel mode a provider gets from its sender's kind.
#include <algorithm>
#include <optional>
#include <variant>

#include "e2e_fixture.h"
#include "qpan/panel.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "stmtforge/sql_generator.h"
#include "qpan/texts.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

using namespace qpan_e2e;

namespace {

constexpr char kOrdersByChannel[] = R"({"name": "Orders by channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "sorts": [{"class": "Orders", "object": "Channel"}]}]})";
constexpr char kOrdersByChannelSql[] =
    "SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS GROUP BY CHANNEL ORDER BY CHANNEL";

// One opening of the panel: the query it commits (empty: a query of no
// request, which cannot be generated) and how it closes.
struct Opening {
  bool goodQuery = true;
  int32_t opened = 1;
  int32_t exitCode = kQNPanelExitRun;
};

struct Script {
  std::vector<Opening> openings;
  size_t next = 0;
  std::vector<int32_t> modes;  // the mode of each panel built
  std::vector<std::optional<int32_t>> excluded;  // the excluded object of each panel built
};

class CommittingPanel : public QNQpanPanelSession {
 public:
  CommittingPanel(Script& script, const QNQpanPanelArguments& arguments,
                  std::function<void(QNQpanDataProvider&, bool)> commit)
      : script_(script), provider_(arguments.provider), commit_(std::move(commit)) {
    script_.modes.push_back(arguments.mode);
    script_.excluded.push_back(arguments.excludedObject);
  }
  void SetKeepSQL(int32_t flag) override { keepSQL_ = flag; }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) override { generator_ = std::move(generator); }
  int32_t RunModal() override {
    if (script_.next >= script_.openings.size()) return 0;  // a loop that would not end shows as a failure
    const Opening& opening = script_.openings[script_.next++];
    if (opening.opened == 0) return 0;
    if (provider_ != nullptr) commit_(*provider_, opening.goodQuery);
    exitCode_ = opening.exitCode;
    return exitCode_;
  }
  [[nodiscard]] int32_t GetExitCode() const override { return exitCode_; }
  [[nodiscard]] int32_t GetKeepSQL() const override { return keepSQL_; }
  std::unique_ptr<_QNSqlGenerator> TakeGenerator() override { return std::move(generator_); }

 private:
  Script& script_;
  QNQpanDataProvider* provider_;
  std::function<void(QNQpanDataProvider&, bool)> commit_;
  int32_t exitCode_ = 0;
  int32_t keepSQL_ = 0;
  std::unique_ptr<_QNSqlGenerator> generator_;
};

class QpanPanelEndToEnd : public QpanEndToEnd {
 protected:
  void SetUp() override {
    QpanEndToEnd::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner_.SetKind(1);  // a document manager: the panel in its default mode
    previous_ = QNRegisterQpanPanelFactory([this](const QNQpanPanelArguments& arguments) {
      return std::make_unique<CommittingPanel>(script_, arguments, [this](QNQpanDataProvider& provider, bool good) {
        if (good) {
          EXPECT_TRUE(SetQueryJson(provider, kOrdersByChannel));
        } else {
          provider.SetQuery(std::make_unique<_QNQuery>(QNString("nothing"), provider.GetUniverse()));
        }
      });
    });
    registered_ = true;
  }
  void TearDown() override {
    if (registered_) (void)QNRegisterQpanPanelFactory(std::move(previous_));
    QpanEndToEnd::TearDown();
  }

  [[nodiscard]] bool HasStream(const std::string& name) const {
    return dpStorage_->Exists(name, QNVaultKind::kStream);
  }

  Script script_;
  QNQpanPanelFactory previous_;
  bool registered_ = false;
};

}  // namespace

TEST_P(QpanPanelEndToEnd, ThePanelAndRunLoopRunsSavesOrEndsAsThePanelCloses) {
  struct Case {
    const char* label;
    bool batch;
    std::vector<Opening> openings;
    bool succeeds;
    size_t panels;  // how many times the panel opened
  };
  const Case cases[] = {
      {"run", true, {{.exitCode = kQNPanelExitRun}}, true, 1},
      {"accept", true, {{.exitCode = kQNPanelExitAccept}}, true, 1},
      {"cancel", true, {{.exitCode = kQNPanelExitCancel}}, false, 1},
      {"not opened", true, {{.opened = 0}}, false, 1},
      {"failed then fixed", false, {{.goodQuery = false}, {.goodQuery = true}}, true, 2},
      {"failed then cancelled", false, {{.goodQuery = false}, {.exitCode = kQNPanelExitCancel}}, false, 2},
      {"batch: the first failed run ends it", true, {{.goodQuery = false}, {.goodQuery = true}}, false, 1},
  };
  const std::vector<std::string> expected = DatabaseRows(kOrdersByChannelSql);
  ASSERT_FALSE(expected.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(UseProviderStorage(&c - cases + 2));
    ldb_ = std::make_unique<QNLDBDocument>();
    ldb_->SetStorage(ldbStorage_.get());
    script_ = Script{};
    script_.openings = c.openings;
    QNBatchMode::Set(c.batch);
    QNUIScript ui;
    for (int i = 0; i < 4; ++i) ui.AnswerMessage(kQNAnswerOK);  // a failed generation may tell the user
    QNUIScriptScope scope(ui);

    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 1};
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    EXPECT_EQ(provider->EditAndRun().IsSuccess(), c.succeeds);
    EXPECT_EQ(script_.next, c.panels);
    ASSERT_FALSE(script_.modes.empty());
    EXPECT_EQ(script_.modes.front(), kQNPanelModeDefault) << "the provider has its sender's kind";

    EXPECT_EQ(HasStream("Query"), c.succeeds);
    EXPECT_EQ(HasStream("SQL_Tree"), c.succeeds);
    if (c.succeeds) {
      EXPECT_EQ(LdbRows(*ldb_, provider->GetLastResultTable().str()), expected);
      EXPECT_EQ(provider->GetBaseFlag(), c.openings.back().exitCode == kQNPanelExitRun ? 0 : 1);
    } else {
      EXPECT_TRUE(provider->GetLastResultTable().IsEmpty());
    }
    if (c.batch) {
      EXPECT_TRUE(ui.Shown().empty()) << "nothing is shown in batch mode";
    }
  }
  QNBatchMode::Set(true);
}

// A provider that ran and was saved with retrieve-data off: opened with its
// panel again, each closing of the panel asks (text 24440) whether to run
// without data, and the panel opens again until the user says yes.
TEST_P(QpanPanelEndToEnd, ARunWithoutDataOfARefreshedProviderIsAskedFirst) {
  struct Case {
    const char* label;
    std::vector<int> answers;  // to each question
    std::vector<Opening> openings;
    bool succeeds;
  };
  const Case cases[] = {
      {"yes at once", {kQNAnswerYes}, {{.exitCode = kQNPanelExitAccept}}, true},
      {"no, then yes", {kQNAnswerNo, kQNAnswerYes}, {{.exitCode = kQNPanelExitAccept}, {}}, true},
      {"no, then cancelled", {kQNAnswerNo}, {{.exitCode = kQNPanelExitAccept}, {.exitCode = kQNPanelExitCancel}},
       false},
  };
  const std::vector<std::string> expected = DatabaseRows(kOrdersByChannelSql);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(UseProviderStorage(&c - cases + 2));
    std::string result;
    {
      // The first run, without panel, fetches; a refresh runs it again, and
      // it is saved with retrieve-data off.
      std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
      ASSERT_NE(provider, nullptr);
      QNDPWizardInfo record(kQNQpanComponentKey);
      record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
      ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
      ASSERT_TRUE(SetQueryJson(*provider, kOrdersByChannel));
      ASSERT_TRUE(provider->EditAndRun().IsSuccess());
      result = provider->GetLastResultTable().str();
      ASSERT_EQ(LdbRows(*ldb_, result), expected);
      ASSERT_TRUE(provider->Refresh(ldb_.get()).IsSuccess());
      int32_t refreshed = 0;
      ASSERT_TRUE(provider->GetRefreshed(refreshed).IsSuccess());
      ASSERT_EQ(refreshed, 1);
      provider->SetRetrieveData(0);
      ASSERT_TRUE(provider->SaveQuery(dpStorage_.get()).IsSuccess());
    }
    script_ = Script{};
    script_.openings = c.openings;
    QNBatchModeScope interactive(false);
    QNUIScript ui;
    for (int answer : c.answers) ui.AnswerQuestion(answer);
    QNUIScriptScope scope(ui);

    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->Create(dpStorage_.get(), ldb_.get(), 1, nullptr).IsSuccess(), c.succeeds);
    EXPECT_EQ(script_.next, c.openings.size());
    const size_t asked = std::count_if(ui.Shown().begin(), ui.Shown().end(), [](const QNUIRecord& shown) {
      return shown.text == QNResourceFormat(kQNTextRunWithoutRetrieve);
    });
    EXPECT_EQ(asked, c.answers.size());
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_TRUE(ui.Errors().empty());
    if (c.succeeds) {
      EXPECT_TRUE(LdbRows(*ldb_, result).empty()) << "the run without data emptied the results";
      EXPECT_TRUE(HasStream("Query"));
    } else {
      EXPECT_EQ(LdbRows(*ldb_, result), expected) << "a cancelled panel runs nothing";
    }
  }
}

// A list of values on a universe handed in: the panel opens in mode 5 with
// the object whose list it defines left out; closed without its run
// command, the run describes the query without fetching and retrieve-data
// is switched on again; with its run command the rows are fetched.
TEST_P(QpanPanelEndToEnd, AListOfValuesPanelRunsInModeFiveAndFetchesOnItsRunCommand) {
  constexpr int32_t kChannelObject = 703;
  QNUniverse* universe = QNOpenUniverse(&owner_, "retail");
  ASSERT_NE(universe, nullptr);
  struct Case {
    const char* label;
    int32_t exitCode;
    bool fetches;
  };
  const Case cases[] = {{"accept", kQNPanelExitAccept, false}, {"run", kQNPanelExitRun, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(UseProviderStorage(&c - cases + 2));
    script_ = Script{};
    script_.openings = {{.exitCode = c.exitCode}};
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.mode = QNString(kQNQpanModeListOfValues);
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 1,
                                          kChannelObject, universe};
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    const QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    ASSERT_EQ(script_.modes.size(), 1u);
    EXPECT_EQ(script_.modes[0], kQNPanelModeListOfValues);
    EXPECT_EQ(script_.excluded[0], std::optional<int32_t>(kChannelObject));
    EXPECT_NE(provider->GetQpanResource()->GetQpanSQLText().str().find("SELECT DISTINCT"), std::string::npos)
        << "a list of values has no duplicate rows: " << provider->GetQpanResource()->GetQpanSQLText().str();
    int32_t retrieve = 0;
    provider->GetRetrieveData(retrieve);
    EXPECT_EQ(retrieve, 1) << "retrieve-data is on again after the run";
    const std::vector<std::string> rows = LdbRows(*ldb_, provider->GetLastResultTable().str());
    if (c.fetches) {
      EXPECT_EQ(rows, DatabaseRows(kOrdersByChannelSql));
    } else {
      EXPECT_TRUE(rows.empty()) << "nothing fetched";
    }
    EXPECT_TRUE(HasStream("Query"));
  }
  EXPECT_EQ(QNReleaseUniverse(&owner_, universe), 1);
}

TEST_P(QpanPanelEndToEnd, APanelModeFollowsTheSendersKind) {
  struct Case {
    int32_t kind;
    int32_t mode;
  };
  for (const Case& c : {Case{0, kQNPanelModeNotOpened}, Case{1, kQNPanelModeDefault},
                        Case{3, kQNPanelModeAllPermissions}, Case{6, kQNPanelModeCallback}}) {
    SCOPED_TRACE(c.kind);
    owner_.SetKind(c.kind);
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetKind(), c.kind);
    const QNDPParameterList parameters{QNString(kQNQpanComponentKey), QNString("retail")};
    ASSERT_TRUE(provider->Open(dpStorage_.get(), 1, &parameters).IsSuccess());
    EXPECT_EQ(provider->GetPanelMode(), c.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, QpanPanelEndToEnd, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });
