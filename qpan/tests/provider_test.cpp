// The query-technique provider: its handler and entry points, Open (the
// resource, the universe, the connection, the modes), the limits, the panel
// editing and the panel-and-run loop, and the universe operations.
#include <climits>
#include <variant>

#include "bus/entrypoints.h"
#include "provider_fixture.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "query/request.h"
#include "sqlaccess/damessage.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

using namespace qpan_provider_test;

namespace {

// Position 0 holds the technique's key and position 1 the universe name, so the extra parameters
// start at position 2. Callers that want a later position have to fill the ones before it.
QNDPParameterList NewParameters(std::initializer_list<QNDPParameter> rest = {}) {
  QNDPParameterList list{QNString(kQNQpanComponentKey), QNString(kUniverse)};
  list.insert(list.end(), rest.begin(), rest.end());
  return list;
}

}  // namespace

// The component is reached through these functions. Each handler kind answers its own handler, and
// a kind on either side of them, 0 or 3, answers null instead of some default.
TEST(QpanEntryPoints, HandlerKindsAnswerTheirHandlers) {
  EXPECT_EQ(QNComponentInit(nullptr), 1);
  EXPECT_EQ(QNComponentTerm(), 1);
  EXPECT_EQ(QNGetComponentHandler(kQNHandlerResource), &QNHandleQpanResourceMessage);
  EXPECT_EQ(QNGetComponentHandler(kQNHandlerDataProvider), &QNHandleQpanDataProviderMessage);
  EXPECT_EQ(QNGetComponentHandler(0), nullptr);
  EXPECT_EQ(QNGetComponentHandler(3), nullptr);
}

// Walks a provider through its life on the bus: a create or load message makes one, and a delete
// message from the same owner takes it back.
TEST_F(ProviderTest, ControlMessagesMakeAndDeleteProvidersOfTheType) {
  for (int32_t code : {int32_t{kQNMsgCreate}, int32_t{kQNMsgLoad}}) {
    SCOPED_TRACE(code);
    QNDPControlMessage make(&owner_);
    make.SetTarget(kQNQpanComponentKey);
    make.SetCode(code);
    ASSERT_TRUE(make.Send().IsSuccess());
    // The message returns the general provider type; the cast proves that the key was routed to
    // this component and not to another provider.
    auto* made = dynamic_cast<QNQpanDataProvider*>(make.GetDataProvider());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwner(), &owner_);
    EXPECT_EQ(made->GetResource(), nullptr) << "code 5 loads nothing";

    QNDPControlMessage remove(&owner_);
    remove.SetTarget(kQNQpanComponentKey);
    // Hands the provider back by message instead of deleting it here, so the pointer must not be
    // used after the send. The message no longer answers a provider either.
    remove.SetDelete(made);
    EXPECT_TRUE(remove.Send().IsSuccess());
    EXPECT_EQ(remove.GetDataProvider(), nullptr);
  }
  QNDPControlMessage other(&owner_);
  other.SetTarget(kQNQpanComponentKey);
  other.SetCode(kQNMsgSave);
  EXPECT_FALSE(other.Send().IsSuccess());
  EXPECT_EQ(other.GetDataProvider(), nullptr);
}

// Follows one Open from the parameter list to the resource, the limits and the query, then checks
// that the universe is given back.
TEST_F(ProviderTest, ANewProviderOpensItsUniverseAndCopiesTheConnection) {
  QNQpanDataProvider& provider = MakeProvider();
  // Two empty parameters fill positions 2 and 3, so that 11 and 12 land at 4 and 5, where Open
  // looks for the result objects. Both ids exist in the fixture's universe.
  const QNDPParameterList parameters = NewParameters({std::monostate{}, std::monostate{}, 11, 12});
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());

  QNQpanResource* resource = provider.GetQpanResource();
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(provider.GetResource(), resource);
  EXPECT_EQ(resource->Name(), "#DP#1");
  EXPECT_EQ(resource->UniverseRef().GetText(), kUniverse);
  EXPECT_EQ(resource->GetConnection().networkLayer, "SQLite");
  EXPECT_EQ(resource->GetConnection().rdbmsName, "SQLite");
  // The connect string comes from the universe file. The fixture never creates that database, so a
  // successful Open shows that the connection is only copied at this point and not used.
  EXPECT_EQ(resource->GetConnectString(), (dir_ / "absent.sqlite").string());
  EXPECT_FALSE(resource->GetTypeText1().IsEmpty());

  ASSERT_NE(provider.GetUniverse(), nullptr);
  EXPECT_EQ(provider.OwnsUniverse(), 1);
  EXPECT_EQ(repository_->OpenCount(), 1);
  // 500, 4096 and 30 below are the row, long text and time limits written by the fixture's
  // WriteUniverse.
  EXPECT_EQ(provider.GetUniverseRowLimit(), 500);
  EXPECT_EQ(provider.GetLongValueLimit(), 4096);
  int32_t value = 0;
  ASSERT_TRUE(provider.GetUniverseMaxRows(value).IsSuccess());
  EXPECT_EQ(value, 500);
  ASSERT_TRUE(provider.GetMaxDuration(value).IsSuccess());
  EXPECT_EQ(value, 30);

  // One request showing the objects of positions 4 and 5.
  _QNQuery* query = provider.GetQpanQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(provider.GetQuery(), query);
  ASSERT_EQ(query->GetRequestCount(), 1);
  QNReqResultPart* results = query->GetRequest(0)->GetResultPart();
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->GetObjectCount(), 2);
  EXPECT_EQ(results->GetObjectId(0), 11);
  EXPECT_EQ(results->GetObjectId(1), 12);

  // The universe goes back with the provider.
  provider_.reset();
  EXPECT_EQ(repository_->OpenCount(), 0);
}

// Each row breaks one requirement of Open. Besides failing, Open must leave no universe, no query
// and no count in the repository, and in batch mode it must not show anything.
TEST_F(ProviderTest, AnOpenWithoutUsableParametersOrUniverseFailsAndOpensNothing) {
  struct Case {
    const char* label;
    // An empty optional means that Open gets a null pointer, which differs from a list that is too
    // short.
    std::optional<QNDPParameterList> parameters;
  };
  // The last row is a path that leads back to the universe that does exist, so it can only fail
  // because a path is not accepted as a name, not because the file is absent.
  const Case cases[] = {
      {"no parameter list", std::nullopt},
      {"one parameter", QNDPParameterList{QNString(kQNQpanComponentKey)}},
      {"a reference that is not text", QNDPParameterList{QNString(kQNQpanComponentKey), 7}},
      {"an unknown universe", QNDPParameterList{QNString(kQNQpanComponentKey), QNString("missing")}},
      {"a path for a universe", QNDPParameterList{QNString(kQNQpanComponentKey), QNString("../universes/retail_test")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Replaces the fixture's provider, which destroys the one from the row before. References to
    // earlier providers end here.
    QNQpanDataProvider& provider = MakeProvider();
    QNUIScript script;  // batch mode: nothing may be shown
    QNUIScriptScope scope(script);
    EXPECT_FALSE(provider.Open(storage_.get(), 1, c.parameters ? &*c.parameters : nullptr).IsSuccess());
    EXPECT_EQ(provider.GetUniverse(), nullptr);
    EXPECT_EQ(provider.GetQpanQuery(), nullptr);
    EXPECT_EQ(repository_->OpenCount(), 0);
    EXPECT_TRUE(script.Shown().empty());
  }
}

// In this mode the universe belongs to the caller. The provider uses the pointer it is given,
// reports that it does not own it, and must not release it when it goes.
TEST_F(ProviderTest, AListOfValuesUsesTheUniverseHandedInWithoutOwningIt) {
  QNUniverse* universe = QNOpenUniverse(&owner_, kUniverse);
  ASSERT_NE(universe, nullptr);
  {
    QNQpanDataProvider& provider = MakeProvider();
    provider.SetMode(QNString(kQNQpanModeListOfValues));
    // Positions 4 and 5 mean something else in this mode than for a new provider: 42 is the object
    // the panel has to leave out and the last entry is the open universe, not a second object id.
    const QNDPParameterList parameters = NewParameters({std::monostate{}, 1, 42, universe});
    provider.SetCreationParameters(parameters);
    ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
    EXPECT_EQ(provider.GetUniverse(), universe);
    EXPECT_EQ(provider.OwnsUniverse(), 0);
    // Starts at 1, so the 0 below proves that the call wrote it. In a list of values, duplicate
    // rows are not kept.
    int32_t keep = 1;
    ASSERT_TRUE(provider.GetDuplicateRows(keep).IsSuccess());
    EXPECT_EQ(keep, 0);
    EXPECT_EQ(provider.GetPanelMode(), kQNPanelModeListOfValues);

    script_.steps = {{.exitCode = kQNPanelExitAccept}};
    ASSERT_TRUE(provider.RunPanel().IsSuccess());
    ASSERT_EQ(script_.records.size(), 1u);
    EXPECT_EQ(script_.records[0].mode, kQNPanelModeListOfValues);
    EXPECT_EQ(script_.records[0].excludedObject, 42);
    // Accepted in mode 5: the next run describes the query without fetching.
    int32_t retrieve = 1;
    provider.GetRetrieveData(retrieve);
    EXPECT_EQ(retrieve, 0);
    // Destroyed while the caller still holds the universe, so the open count checked next shows
    // whether the provider released something it did not own.
    provider_.reset();
  }
  EXPECT_EQ(repository_->OpenCount(), 1) << "a universe handed in stays with the caller";
  EXPECT_EQ(QNReleaseUniverse(&owner_, universe), 1);
  EXPECT_EQ(repository_->OpenCount(), 0);
}

// Covers the limits by kind, the kinds that do not exist, and the data access type the provider
// asks for.
TEST_F(ProviderTest, LimitsAndTheDataAccessType) {
  QNQpanDataProvider& provider = MakeProvider();
  int32_t value = -5;
  EXPECT_FALSE(provider.GetLimit(kQNQpanLimitRows, value).IsSuccess()) << "no universe yet";
  // A failed call leaves the output as it was. The -5 is a value no limit here has, which makes a
  // stray write visible.
  EXPECT_EQ(value, -5);
  const QNDPParameterList parameters = NewParameters();
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
  struct Case {
    int32_t kind;
    bool succeeds;
    int32_t value;
  };
  // The row limit by kind answers INT_MAX although the universe sets 500 rows; that figure is
  // answered by GetUniverseMaxRows instead. The duration does come from the universe, and kinds
  // without a limit fail.
  for (const Case& c : {Case{kQNQpanLimitRows, true, INT_MAX}, Case{kQNQpanLimitDuration, true, 30},
                        Case{2, false, -5}, Case{-1, false, -5}}) {
    SCOPED_TRACE(c.kind);
    value = -5;
    EXPECT_EQ(provider.GetLimit(c.kind, value).IsSuccess(), c.succeeds);
    EXPECT_EQ(value, c.value);
  }
  QNDAMessage message(&owner_);
  EXPECT_TRUE(provider.GetDataAccessName(message).IsSuccess());
  EXPECT_EQ(message.GetTypeKey(), "RDBLINK");
}

// Accepting or running takes over the panel's SQL flag, and only running sets the base flag to 0.
// Cancelling, or a panel that does not open, leaves both flags as they were and makes RunPanel
// fail.
TEST_F(ProviderTest, ThePanelsExitDecidesTheRunFlagAndTheKeptSQL) {
  struct Case {
    const char* label;
    PanelStep step;
    bool succeeds;
    int32_t runFlag;  // the base flag after the panel
    int32_t userSQL;
  };
  const Case cases[] = {
      {"accept", {.exitCode = kQNPanelExitAccept, .keepSQL = 1}, true, 1, 1},
      {"run", {.exitCode = kQNPanelExitRun, .keepSQL = 0}, true, 0, 0},
      {"cancel keeps the flag", {.exitCode = kQNPanelExitCancel, .keepSQL = 0}, false, 1, 1},
      {"not opened", {.opened = 0}, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QNQpanDataProvider& provider = MakeProvider();
    const QNDPParameterList parameters = NewParameters();
    ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
    // Starts at 1 because the cancel row's panel answers 0: if a cancelled panel's answer were
    // copied, the flag would change and the row would fail.
    provider.SetUserSQLFlag(1);
    // The panel receives this generator by move and the provider takes it back afterwards. Without
    // one set here, neither the record nor the check after the panel would say anything.
    provider.SetGenerator(std::make_unique<_QNSqlGenerator>(provider.GetQpanQuery()));
    // The script remembers its position and its records, so without a fresh one the next row would
    // start past its only step.
    script_ = PanelScript{};
    script_.steps = {c.step};

    EXPECT_EQ(provider.RunPanel().IsSuccess(), c.succeeds);
    ASSERT_EQ(script_.records.size(), 1u);
    EXPECT_EQ(script_.records[0].mode, kQNPanelModeDefault);
    EXPECT_EQ(script_.records[0].keepSQLIn, 1);
    EXPECT_TRUE(script_.records[0].hadGenerator);
    EXPECT_NE(provider.GetGenerator(), nullptr) << "the generator comes back in every case";
    EXPECT_EQ(provider.GetBaseFlag(), c.runFlag);
    EXPECT_EQ(provider.GetUserSQLFlag(), c.userSQL);
  }
}

// The provider's variables are shared with the panel, so prompts added while it is open are
// already in place when the user cancels, and RunPanel has to restore the earlier count.
TEST_F(ProviderTest, ACancelledPanelTakesBackThePromptsItAdded) {
  QNQpanDataProvider& provider = MakeProvider();
  const QNDPParameterList parameters = NewParameters();
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
  QNVKVariables* variables = provider.GetVariablesMember();
  ASSERT_NE(variables, nullptr);
  const size_t before = variables->PromptCount();
  // A panel that adds a prompt and is then cancelled.
  (void)QNRegisterQpanPanelFactory([&](const QNQpanPanelArguments& arguments) {
    // Adds its prompt inside RunModal, that is, after RunPanel has started, and then lets the
    // scripted panel play the cancel step. The fixture puts the earlier factory back at the end.
    class AddingPanel : public ScriptedPanel {
     public:
      AddingPanel(PanelScript& script, const QNQpanPanelArguments& a, QNVKVariables& v)
          : ScriptedPanel(script, a), variables_(v) {}
      int32_t RunModal() override {
        (void)variables_.ListPrompts(QNString("SELECT 1 WHERE x = @Prompt('Which?','A',,,)"));
        return ScriptedPanel::RunModal();
      }

     private:
      QNVKVariables& variables_;
    };
    return std::make_unique<AddingPanel>(script_, arguments, *variables);
  });
  script_.steps = {{.exitCode = kQNPanelExitCancel}};
  EXPECT_FALSE(provider.RunPanel().IsSuccess());
  EXPECT_EQ(variables->PromptCount(), before);
}

// A host's callback: fills the host list it is handed.
static int FillHostList(int32_t code, QNPanelCallbackRecord* record, void* extra) {
  // Answers 0 for any other code or a missing argument, so the 1 checked in the test can only come
  // from a complete request.
  if (code != kQNPanelCallbackFillHostList || record == nullptr || extra == nullptr) return 0;
  static_cast<QNStringList*>(extra)->Append("North");
  return 1;
}

TEST_F(ProviderTest, ThePanelGetsTheCallbackTheHostGaveTheProvider) {
  QNQpanDataProvider& provider = MakeProvider();
  const QNDPParameterList parameters = NewParameters();
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
  // Through the interface, as a host hands it over; a callback kept in
  // fewer bits than a pointer would come back as another address.
  static_cast<QNDataProvider&>(provider).SetPanelCallback(&FillHostList);
  QNPanelCallback handed = nullptr;
  (void)QNRegisterQpanPanelFactory([&](const QNQpanPanelArguments& arguments) {
    // Caught while the panel is being built, since the arguments are the way the callback reaches
    // it. The panel itself is then cancelled; its result is of no interest here.
    handed = arguments.callback;
    return std::make_unique<ScriptedPanel>(script_, arguments);
  });
  script_.steps = {{.exitCode = kQNPanelExitCancel}};
  (void)provider.RunPanel();
  ASSERT_EQ(script_.records.size(), 1u);
  // Stops the test on a mismatch, because the pointer is called a few lines below.
  ASSERT_EQ(handed, &FillHostList);
  QNPanelCallbackRecord record;
  record.provider = &provider;
  QNStringList values;
  EXPECT_EQ(handed(kQNPanelCallbackFillHostList, &record, &values), 1);
  ASSERT_EQ(values.Count(), 1);
  EXPECT_EQ(values.At(0), "North");
}

TEST_F(ProviderTest, WithoutAPanelFactoryThereIsNoPanel) {
  QNQpanDataProvider& provider = MakeProvider();
  const QNDPParameterList parameters = NewParameters();
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
  // An empty factory takes the place of the scripted one, which is kept so that it can be put back
  // after the check.
  const QNQpanPanelFactory ours = QNRegisterQpanPanelFactory({});
  EXPECT_FALSE(provider.RunPanel().IsSuccess());
  (void)QNRegisterQpanPanelFactory(ours);
  EXPECT_TRUE(script_.records.empty());
}

// With retrieving switched off and the provider marked as refreshed, accepting the panel leads to
// a question. Yes lets RunPanel succeed after one panel; No opens the panel again, and the
// scripted cancel then ends it with a failure.
TEST_F(ProviderTest, TheRefreshedQuestionReopensThePanelUnlessConfirmed) {
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    // The fixture runs in batch mode, where the user is not asked; the question needs it off.
    QNBatchMode::Set(false);
    QNQpanDataProvider& provider = MakeProvider();
    const QNDPParameterList parameters = NewParameters();
    ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
    provider.SetRetrieveData(0);
    ASSERT_TRUE(provider.SetRefreshed(1).IsSuccess());
    script_ = PanelScript{};
    // The second step is used only after the answer No. After Yes it stays unplayed, which the
    // record count of 1 confirms.
    script_.steps = {{.exitCode = kQNPanelExitAccept}, {.exitCode = kQNPanelExitCancel}};
    QNUIScript ui;
    ui.AnswerQuestion(confirm ? kQNAnswerYes : kQNAnswerNo, "not to retrieve data");
    QNUIScriptScope scope(ui);

    const QNSuccess status = provider.RunPanel();
    EXPECT_EQ(status.IsSuccess(), confirm);
    EXPECT_EQ(script_.records.size(), confirm ? 1u : 2u);
    EXPECT_EQ(ui.Remaining(), 0);
    EXPECT_TRUE(ui.Errors().empty());
    QNBatchMode::Set(true);
  }
}

// EditAndRun repeats panel and run, and a panel that does not open has to end that loop. A further
// attempt would show as a second record even though the script has no more steps.
TEST_F(ProviderTest, APanelThatDoesNotOpenEndsTheLoopWithNothingRunOrSaved) {
  QNQpanDataProvider& provider = MakeProvider();
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = NewParameters();
  QNLDBOwner* noOwner = nullptr;
  ASSERT_TRUE(provider.PrepareCreate(storage_.get(), noOwner, record).IsSuccess());
  script_.steps = {{.opened = 0}};
  EXPECT_FALSE(provider.EditAndRun().IsSuccess());
  EXPECT_EQ(script_.records.size(), 1u) << "the panel is not opened again";
  // These streams would be in the storage if the query had been saved.
  EXPECT_FALSE(HasStream("Query"));
  EXPECT_FALSE(HasStream("SQL_Tree"));
}

// Nobody can correct the query in batch mode, so a failed run is final. The second step is there
// to catch a loop that goes on: it would leave two records.
TEST_F(ProviderTest, InBatchModeTheFirstFailedRunEndsTheLoop) {
  QNQpanDataProvider& provider = MakeProvider();
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = NewParameters();
  ASSERT_TRUE(provider.PrepareCreate(storage_.get(), nullptr, record).IsSuccess());
  // A query without result objects cannot be generated: the run fails.
  script_.steps = {{.exitCode = kQNPanelExitRun}, {.exitCode = kQNPanelExitRun}};
  EXPECT_FALSE(provider.EditAndRun().IsSuccess());
  EXPECT_EQ(script_.records.size(), 1u);
  EXPECT_FALSE(HasStream("Query"));
}

// The counterpart outside batch mode: the same failed run brings the panel back so that the query
// can be changed, and the cancel on the second opening ends the loop with nothing saved.
TEST_F(ProviderTest, AFailedRunReopensThePanelThatRan) {
  QNBatchMode::Set(false);
  QNQpanDataProvider& provider = MakeProvider();
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = NewParameters();
  ASSERT_TRUE(provider.PrepareCreate(storage_.get(), nullptr, record).IsSuccess());
  script_.steps = {{.exitCode = kQNPanelExitRun}, {.exitCode = kQNPanelExitCancel}};
  QNUIScript ui;
  // The failed generation may tell the user; whatever it shows is answered.
  for (int i = 0; i < 4; ++i) ui.AnswerMessage(kQNAnswerOK);
  QNUIScriptScope scope(ui);
  EXPECT_FALSE(provider.EditAndRun().IsSuccess());
  EXPECT_EQ(script_.records.size(), 2u) << "reopened once, then cancelled";
  EXPECT_FALSE(HasStream("Query"));
  QNBatchMode::Set(true);
}

// A null query leaves the held one in place. A real one moves into the provider, so its address is
// noted before the move and compared afterwards.
TEST_F(ProviderTest, SetQueryIgnoresNullAndReplacesTheQuery) {
  QNQpanDataProvider& provider = MakeProvider();
  const QNDPParameterList parameters = NewParameters();
  ASSERT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
  _QNQuery* held = provider.GetQpanQuery();
  provider.SetQuery(nullptr);
  EXPECT_EQ(provider.GetQpanQuery(), held);
  auto replacement = std::make_unique<_QNQuery>(QNString("edited"), provider.GetUniverse());
  _QNQuery* expected = replacement.get();
  provider.SetQuery(std::move(replacement));
  EXPECT_EQ(provider.GetQpanQuery(), expected);
}

TEST_F(ProviderTest, OpenUniverseTakesPlainNamesOfTheUniverseFolderOnly) {
  // A universe outside the folder, reachable only through a path.
  std::ofstream(dir_ / "outside.json") << "{}";
  // The file made above lies directly beside the universe folder, so "../outside" would reach it
  // if the name were simply joined to the folder. The other names are empty, absolute, nested,
  // hidden or unknown, and each must answer null.
  for (const char* name : {"", "../outside", "/etc/passwd", "a/b", "..", ".hidden", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QNOpenUniverse(&owner_, name), nullptr);
  }
  EXPECT_EQ(QNOpenUniverse(&owner_, nullptr), nullptr);
  EXPECT_EQ(repository_->OpenCount(), 0);

  QNUniverse* universe = QNOpenUniverse(&owner_, kUniverse);
  ASSERT_NE(universe, nullptr);
  EXPECT_EQ(universe->GetSender(), &owner_);
  ASSERT_NE(universe->GetParameters(), nullptr);
  EXPECT_EQ(universe->GetParameters()->GetName(), kUniverse);
  EXPECT_EQ(QNResetUniverseValue(universe), 0);
  // Closing the container does not give the universe back: the release after it still answers 1,
  // and only then is the open count checked to be 0.
  EXPECT_EQ(QNCloseUniverseContainer(universe, nullptr), 1);
  EXPECT_EQ(QNReleaseUniverse(&owner_, universe), 1);
  EXPECT_EQ(repository_->OpenCount(), 0);
}
