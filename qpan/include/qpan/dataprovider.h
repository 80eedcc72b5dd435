// QNQpanDataProvider: the data provider of the query technique (component
// key "DOZUV", resource key "QPAN"). It opens the universe its reference
// names, copies the universe's connection into its resource, holds the
// query and the SQL generator, lets the user edit the query in the query
// panel (panel.h), generates and runs the SQL through one "RDBLINK" data
// access and turns the result into columns; the query and the select tree
// are stored beside the resource ("Query", "SQL_Tree"; resource.h).
//
// Creation modes (the mode text):
//   | mode              | effect                                                    |
//   |-------------------|-----------------------------------------------------------|
//   | "WIZ_DP"          | normal creation or edit                                   |
//   | "LOV_QPAN"        | a list of values: duplicate rows off, the universe is the |
//   |                   | last parameter, the panel excludes the object of param. 4 |
//   | "READ31"          | conversion: query = param. 2, old data file = param. 4,   |
//   |                   | param. 5 (not empty) = SQL entered by hand                |
//   | "LOV_QPAN_READ31" | conversion of a list of values: the old data is loaded,   |
//   |                   | nothing is executed                                       |
// Creation parameters (positions from 0): 0 component name, 1 universe
// reference text, 2 query (conversion modes), 3 panel switch (1: panel;
// read only when the list has more than 3 entries), 4 the excluded object
// ("LOV_QPAN"), the old data file (conversions) or the first of the result
// object ids (4, 5, ... up to the end or the first empty entry), 5 the SQL
// text ("READ31"), last: the universe to use ("LOV_QPAN", or a list of 7 or
// more entries when a stored provider opens).
//
// The base's flag (GetBaseFlag) is the run flag: 1 after construction,
// cleared before a run without panel, set by RunPanel to 1 unless the panel
// closed with its run command.
//
// Error channel: QNSuccess; messages are shown by the step that fails
// (never in batch mode).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "dataprovider/dataprovider.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "provcore/dataprovider_impl.h"

class QNDAMessage;
class QNDataAccess;
class QNLDBOwner;
class QNMessage;
class QNStorage;
class QNUniverse;
class QNUniverseContext;
class QNUniverseRepository;
class QNQpanResource;
class _QNGenSelect;
class _QNQuery;
class _QNSqlGenerator;

// The component key of the type (control messages) and its modes.
inline constexpr const char kQNQpanComponentKey[] = "DOZUV";
inline constexpr const char kQNQpanModeListOfValues[] = "LOV_QPAN";
inline constexpr const char kQNQpanModeListOfValuesRead31[] = "LOV_QPAN_READ31";
// The data-access type every query-technique run uses.
inline constexpr const char kQNQpanDataAccessType[] = "RDBLINK";
// Positions of the creation parameter list.
enum QNQpanParameter : size_t {
  kQNQpanParamComponent = 0,
  kQNQpanParamUniverseRef = 1,
  kQNQpanParamQuery = 2,
  kQNQpanParamPanelSwitch = 3,
  kQNQpanParamObject = 4,       // excluded object, old data file or the first result object
  kQNQpanParamSQL = 5,
};
// A stored provider opened with this many parameters or more takes the last as its universe.
inline constexpr size_t kQNQpanUniverseParameterCount = 7;
// GetLimit kinds.
inline constexpr int32_t kQNQpanLimitRows = 0;
inline constexpr int32_t kQNQpanLimitDuration = 1;

class QNQpanDataProvider : public QNDataProviderImpl {
 public:
  explicit QNQpanDataProvider(QNBusClient* owner = nullptr);
  QNQpanDataProvider(const QNQpanDataProvider&) = delete;
  QNQpanDataProvider& operator=(const QNQpanDataProvider&) = delete;
  // Deletes the data accesses, the query and the generator; gives back the
  // universe it opened; clears the use mark of the prompts of its SQL; has
  // the resource deleted ("QPAN" code 2).
  ~QNQpanDataProvider() override;

  // Overridden operations of the interface.
  QNSuccess GetUniverseRef(QNUniverseRef& out) override;
  // Loads the resource from the storage (RequestResource in load form).
  QNSuccess AttachResource(QNStorage* storage, int32_t value, int32_t extra) override;
  [[nodiscard]] QNQuery* GetQuery() override;
  // The display name the universe repository gives the reference.
  QNSuccess GetUniverseName(QNString& out) override;
  QNSuccess CreateInWizard(QNStorage* storage, QNLDBOwner* owner, const QNDPParameterList& parameters) override;
  // Opens the stored form (not new) and edits and runs it; a panel switch
  // other than 1 re-runs the stored query without panel.
  QNSuccess Create(QNStorage* storage, QNLDBOwner* owner, int32_t panelSwitch, QNDPWizardInfo* record) override;
  // A new provider over the creation parameters' universe reference, whose
  // first request shows the given objects; run without panel and saved.
  QNSuccess CreateFromObjects(QNStorage* storage, QNLDBOwner* owner, const std::vector<int32_t>& objectIds) override;
  // The first creation phase: opens as new and prepares the data access.
  QNSuccess PrepareCreate(QNStorage* storage, QNLDBOwner* owner, QNDPWizardInfo& record) override;
  // The second creation phase over what PrepareCreate kept.
  QNSuccess EditAndRun() override;
  // Kind 0: INT_MAX; kind 1: the universe's fetch time limit.
  QNSuccess GetLimit(int32_t kind, int32_t& value) override;
  // Writes "RDBLINK" into the message.
  QNSuccess GetDataAccessName(QNDAMessage& message) override;
  // Hands an RDBMS data access the SQL, the statements, the connection and
  // the login of the universe, split mode and the long-value limit.
  QNSuccess SetUpDataAccess(QNDataAccess* access) override;
  // Opens the stored provider, lets the user choose the scope of analysis
  // (qpan/scope_dialog.h) over the filter pairs given, and runs the query
  // again; a failed run shows the dialog again. Any end of the dialog but OK
  // (Cancel, batch mode, a dialog that cannot open) fails with nothing
  // saved; after a successful run the query streams are saved.
  QNSuccess ShowListOfValues(QNStorage* storage, QNLDBOwner* owner, const std::vector<int32_t>* objectIds,
                             const QNStringList* values) override;

  // Opening and editing.
  // The "QPAN" create (createFlag 1) or load request for the storage.
  QNSuccess RequestResource(QNStorage* storage, int32_t createFlag);
  QNSuccess Open(QNStorage* storage, int32_t isNew, const QNDPParameterList* parameters);
  QNSuccess OpenEditAndRun(QNStorage* storage, QNLDBOwner* owner, int32_t isNew,
                           const QNDPParameterList* parameters);
  // One editing in the query panel; fails when the panel did not open or
  // was cancelled.
  QNSuccess RunPanel();

  // Generation and run.
  QNSuccess GenerateSQL();
  QNSuccess CollectStatements(_QNGenSelect& node);
  QNSuccess Run(QNStorage* storage, QNLDBOwner* owner, std::shared_ptr<QNStorage> subStorage, QNDataAccess* access);
  QNSuccess RunConverted(QNStorage* storage, QNLDBOwner* owner, std::shared_ptr<QNStorage> subStorage,
                         QNDataAccess* access);
  // Lists the prompts of the SQL, gives them the answers handed in before
  // (SetGivenAnswers) and, unless execution is skipped, has them answered:
  // in batch mode nobody can be asked, so a prompt still without an answer
  // fails the run with the data access's code 1000 (kQNDAPromptsRefused).
  QNSuccess PreparePrompts(QNDataAccess* access, const QNString& sql);
  // Answers given by a caller that runs without panel (the host's batch
  // commands): each run answers with them the prompts of its SQL that they
  // name, after the prompts are listed and before anything executes. They
  // are kept by the provider, so a Create that loads the resource and its
  // variables again still finds them; once applied they are the prompts'
  // answers, stored with the variables like any other answer.
  void SetGivenAnswers(std::vector<std::pair<QNString, std::vector<QNString>>> answers) {
    givenAnswers_ = std::move(answers);
  }
  // The first prompt of the resource's SQL that has no answer (empty when
  // all have one): what a batch run refused with code 1000 was waiting for.
  [[nodiscard]] QNString FirstUnansweredPrompt();
  QNSuccess SetResultColumnNames(_QNGenSelect& root, QNDataAccess* access);
  // Describes the resource's columns from one select, from `nextColumn` on
  // (moved past those described), and rebuilds the user dimensions.
  QNSuccess FillColumns(_QNGenSelect& select, size_t& nextColumn, QNLDBOwner* owner);
  // The message of a failed generation (none for -2005, -2019 and in batch mode).
  static void ReportGenerationError(int16_t errorCode);

  // The query streams of the storage.
  // Writes "Query" and "SQL_Tree", saves the resource and records the universe stamp.
  QNSuccess SaveQuery(QNStorage* storage);
  // Reads "Query" and "SQL_Tree" back (a stored provider's Open); a missing
  // stream is no error, a corrupt one fails.
  QNSuccess ReadQueryStreams(QNStorage* storage);

  // The query panel's commit: a null query is ignored, else it replaces the held one.
  void SetQuery(std::unique_ptr<_QNQuery> query);

  // Accessors for the panel, the dialogs and the run.
  [[nodiscard]] _QNQuery* GetQpanQuery() const { return query_.get(); }
  [[nodiscard]] QNQpanResource* GetQpanResource() const { return qpanResource_; }
  // The resource's universe reference; null without resource.
  [[nodiscard]] QNUniverseRef* GetUniverseRefAddress() const;
  [[nodiscard]] QNBusClient* GetBusOwner() const { return GetOwner(); }
  [[nodiscard]] int32_t GetUserSQLFlag() const { return userSQL_; }
  void SetUserSQLFlag(int32_t flag) { userSQL_ = flag; }
  [[nodiscard]] _QNSqlGenerator* GetGenerator() const { return generator_.get(); }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator);
  std::unique_ptr<_QNSqlGenerator> TakeGenerator();
  [[nodiscard]] QNUniverse* GetUniverse() const { return universe_; }
  [[nodiscard]] int32_t OwnsUniverse() const { return ownsUniverse_; }
  [[nodiscard]] int32_t GetUniverseRowLimit() const { return universeRowLimit_; }
  [[nodiscard]] int32_t GetLongValueLimit() const { return longValueLimit_; }
  [[nodiscard]] const QNString& GetOldDataFile() const { return oldDataFile_; }
  [[nodiscard]] int32_t GetPanelFlag() const { return panelFlag_; }
  // The final table of the last run the provider kept (empty before one):
  // a combined run removes its intermediates once new ones stand.
  [[nodiscard]] const QNString& GetLastResultTable() const { return lastResultTable_; }
  void SetLastResultTable(const QNString& table) { lastResultTable_ = table; }
  // The panel mode RunPanel opens the panel in.
  [[nodiscard]] int32_t GetPanelMode() const;

 private:
  // Open's steps.
  QNSuccess OpenUniverse(int32_t isNew, const QNDPParameterList* parameters);
  void CopyUniverseParameters();
  void TakeModeInputs(const QNDPParameterList* parameters);
  QNSuccess MakeNewQuery(const QNDPParameterList* parameters);
  // The data access of a panel run: the universe reference, set up,
  // connected, its driver option read, given the variables.
  void PrepareDataAccess(QNDataAccess& access);
  // The panel-and-run loop of OpenEditAndRun and EditAndRun.
  QNSuccess PanelAndRunLoop(QNStorage* storage, QNLDBOwner* owner, QNDataAccess* access,
                            std::shared_ptr<QNStorage> subStorage);
  // Clears the use mark of the prompts of the resource's SQL (the destructor).
  void ClearPromptUseMarks();
  void DeleteResource();

  std::unique_ptr<_QNQuery> query_;
  QNUniverse* universe_ = nullptr;
  int32_t ownsUniverse_ = 0;
  QNQpanResource* qpanResource_ = nullptr;  // the base's resource, typed
  int32_t universeRowLimit_ = INT_MAX;
  QNString oldDataFile_;
  int32_t longValueLimit_ = -1;
  int32_t userSQL_ = 0;
  std::unique_ptr<_QNSqlGenerator> generator_;
  QNStorage* preparedStorage_ = nullptr;
  QNDataAccess* preparedAccess_ = nullptr;
  QNLDBOwner* preparedOwner_ = nullptr;
  std::shared_ptr<QNStorage> preparedSubStorage_;
  int32_t panelFlag_ = 1;
  QNString lastResultTable_;
  std::vector<std::pair<QNString, std::vector<QNString>>> givenAnswers_;
};

// The generator's callbacks.
// Asks the registered contexts chooser (panel.h); none, or an empty choice: null.
QNPtrList<QNUniverseContext>* QNChooseContexts(int32_t number, int32_t flag, QNPtrList<QNUniverseContext>* candidates,
                                               const QNString* requestName);
// Asks whether a cartesian product is to run: 1 yes, 0 no.
int32_t QNConfirmCartesianProduct(int32_t value);

// The "DOZUV" control-message handler (component handler kind 2): codes 1
// and 5 make a provider for the sender, of the sender's bus-client kind (the
// kind chooses the panel's mode), 2 deletes the message's provider.
void QNHandleQpanDataProviderMessage(QNSuccess& result, QNMessage& message);

// The universe operations called from outside the system (exported by name).
extern "C" {
// The universe of a plain name (universe_json's QNIsPlainUniverseName: no
// folder part, no path) in the configured universe folder, opened for the
// sender; null for any other name or when none opens.
QNUniverse* QNOpenUniverse(QNBusClient* sender, const char* name);
// Gives the universe back ("UNIVERS" code 2); 1 when that succeeded.
int32_t QNReleaseUniverse(QNBusClient* sender, QNUniverse* universe);
// Sets the universe's state value again with 0 as second argument; answers 0.
int32_t QNResetUniverseValue(QNUniverse* universe);
// Closes the universe's container reference in the given container; answers 1.
int32_t QNCloseUniverseContainer(QNUniverse* universe, QNStorage* container);
}
