// QNQpanDataProvider: the ways a provider is created or opened for editing
// (CreateInWizard, Create, CreateFromObjects, PrepareCreate and EditAndRun,
// OpenEditAndRun) and the panel-and-run loop they share.
//
// The loop ends: when the panel did not open or was cancelled (nothing run,
// nothing saved), when a run succeeds, and in batch mode after the first
// failed run. A failed run reopens the panel only after a panel that really
// ran, so the loop never spins without the user.
#include <memory>

#include "creation_parameters.h"
#include "dataaccess/dataaccess.h"
#include "fetchcore/dataaccessbase.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "rdblink/sqldataaccess.h"
#include "utilkit/batchmode.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"

namespace param = qpan_parameters;

namespace {

// Opens a provider's query, lets the user edit it in the panel unless the parameters say to run
// without one, runs it and saves it once the run succeeds. The wizard route works in two steps:
// PrepareCreate opens the provider and leaves its storage, owner and data access in the prepared
// members, and EditAndRun uses them. OpenEditAndRun does the same work in one call with local
// variables, and CreateFromObjects fills the query from object ids with no panel. Each route
// returns at the first failed open or run, before SaveQuery is reached.
bool IsMode(const QNString& mode, const char* name) { return mode.view() == name; }

}  // namespace

QNSuccess QNQpanDataProvider::CreateInWizard(QNStorage* storage, QNLDBOwner* owner,
                                             const QNDPParameterList& parameters) {
  // A missing component is not an error: the record is then built from an empty string.
  const QNString* component = param::At<QNString>(&parameters, kQNQpanParamComponent);
  QNDPWizardInfo record(component != nullptr ? component->view() : std::string_view());
  record.parameters = parameters;
  QNSuccess status = PrepareCreate(storage, owner, record);
  if (status.IsFailure()) return status;
  return EditAndRun();
}

QNSuccess QNQpanDataProvider::Create(QNStorage* storage, QNLDBOwner* owner, int32_t panelSwitch,
                                     QNDPWizardInfo* record) {
  if (record == nullptr || !record->parameters) {
    // The panel switch travels as the fourth entry, after three empty ones. It matters only in
    // this branch: a record that brings its own parameters overrides the panelSwitch argument.
    SetCreationParameters(QNDPParameterList{std::monostate{}, std::monostate{}, std::monostate{}, panelSwitch});
    SetMode(record != nullptr ? record->mode : QNString(kQNDPModeWizard));
  } else {
    SetCreationParameters(record->parameters);
    SetMode(record->mode);
  }
  return OpenEditAndRun(storage, owner, 0, &*GetCreationParameters());
}

QNSuccess QNQpanDataProvider::CreateFromObjects(QNStorage* storage, QNLDBOwner* owner,
                                                const std::vector<int32_t>& objectIds) {
  const QNString* given = GetCreationParameters() ? param::At<QNString>(&*GetCreationParameters(), kQNQpanParamUniverseRef)
                                                  : nullptr;
  QNDPParameterList parameters;
  if (given != nullptr && !given->IsEmpty()) {
    // given points into the stored creation parameters, which SetCreationParameters is about to
    // replace, so the text is copied first. Without a reference the new list stays empty.
    const QNString reference = *given;
    parameters = QNDPParameterList{reference, reference, std::monostate{}};
  }
  SetCreationParameters(parameters);
  QNSuccess status = Open(storage, 1, &*GetCreationParameters());
  if (status.IsFailure()) return status;
  // The objects go into the first request only. Without a result part nothing is run or saved.
  QNRequest* first = query_->GetRequest(0);
  QNReqResultPart* results = first != nullptr ? first->GetResultPart() : nullptr;
  if (results == nullptr) return QNSuccess::Fail();
  // An object that cannot be added is passed over, and the others still go in.
  for (int32_t id : objectIds) (void)results->AddObject(id, 0);
  SetBaseFlag(0);
  {
    QNWaitCursor wait;
    status = Run(storage, owner, nullptr, nullptr);
  }
  if (status.IsFailure()) return status;
  return SaveQuery(storage);
}

QNSuccess QNQpanDataProvider::PrepareCreate(QNStorage* storage, QNLDBOwner* owner, QNDPWizardInfo& record) {
  SetCreationParameters(record.parameters);
  SetMode(record.mode);
  const QNDPParameterList* parameters = GetCreationParameters() ? &*GetCreationParameters() : nullptr;
  QNSuccess status = Open(storage, 1, parameters);
  if (status.IsFailure()) return status;

  QNDataAccess* access = nullptr;
  std::shared_ptr<QNStorage> subStorage;
  if (param::RunsWithoutPanel(parameters, kQNQpanParamPanelSwitch)) {
    panelFlag_ = 0;
  } else {
    (void)DeleteAllDAs();
    status = CreateDA(access, storage, subStorage);
    if (status.IsFailure()) return status;
  }
  // Set only once everything above has succeeded. Storage, owner and access are bare pointers that
  // must stay valid until EditAndRun, while the sub-storage is kept alive by its shared pointer.
  // Without a panel the access is null and EditAndRun hands that null to Run.
  preparedStorage_ = storage;
  preparedAccess_ = access;
  preparedOwner_ = owner;
  preparedSubStorage_ = std::move(subStorage);
  return QNSuccess::Ok();
}

QNSuccess QNQpanDataProvider::EditAndRun() {
  if (qpanResource_ == nullptr) return QNSuccess::Fail();
  QNSuccess status;
  if (panelFlag_ != 0) {
    // The panel path needs the data access made by PrepareCreate, so calling this method alone
    // fails here.
    if (preparedAccess_ == nullptr) return QNSuccess::Fail();
    PrepareDataAccess(*preparedAccess_);
    status = PanelAndRunLoop(preparedStorage_, preparedOwner_, preparedAccess_, preparedSubStorage_);
  } else {
    SetBaseFlag(0);
    QNWaitCursor wait;
    if (IsMode(GetMode(), kQNQpanModeListOfValuesRead31)) {
      status = RunConverted(preparedStorage_, preparedOwner_, preparedSubStorage_, preparedAccess_);
    } else {
      status = Run(preparedStorage_, preparedOwner_, preparedSubStorage_, preparedAccess_);
    }
    // Done before the status is tested, so the driver option is reset after a failed run too.
    if (IsMode(GetMode(), kQNDPModeRead31)) SetDriverOption(0);
  }
  if (status.IsFailure()) return status;
  return SaveQuery(preparedStorage_);
}

QNSuccess QNQpanDataProvider::OpenEditAndRun(QNStorage* storage, QNLDBOwner* owner, int32_t isNew,
                                             const QNDPParameterList* parameters) {
  QNSuccess status = Open(storage, isNew, parameters);
  if (status.IsFailure()) return status;

  if (param::RunsWithoutPanel(parameters, kQNQpanParamPanelSwitch)) {
    // This path skips PrepareDataAccess, which otherwise tells the variables about the SQL text,
    // so it is done here before the run.
    if (QNVKVariables* variables = GetVariablesMember()) (void)variables->UseSQL(qpanResource_->GetQpanSQLText());
    SetBaseFlag(0);
    {
      QNWaitCursor wait;
      status = Run(storage, owner, nullptr, nullptr);
    }
    SetDriverOption(0);
    if (status.IsFailure()) return status;
  } else {
    (void)DeleteAllDAs();
    QNDataAccess* access = nullptr;
    std::shared_ptr<QNStorage> subStorage;
    status = CreateDA(access, storage, subStorage);
    if (status.IsFailure()) return status;
    // CreateDA can report success without giving an access, and PrepareDataAccess takes a
    // reference, so null has to stop here.
    if (access == nullptr) return QNSuccess::Fail();
    PrepareDataAccess(*access);
    status = PanelAndRunLoop(storage, owner, access, subStorage);
    if (status.IsFailure()) return status;
  }
  return SaveQuery(storage);
}

// The order matters: SetUpDataAccess supplies the SQL, the connection and the login that Connect
// needs. The driver option is read after the connection attempt, and the variables learn the SQL
// text before the access receives them.
void QNQpanDataProvider::PrepareDataAccess(QNDataAccess& access) {
  if (auto* base = dynamic_cast<QNDataAccessBase*>(&access)) base->SetUniverseRef(qpanResource_->UniverseRef());
  (void)SetUpDataAccess(&access);
  // A connection that fails here fails the run, which reports it.
  if (auto* sql = dynamic_cast<QNSQLDataAccess*>(&access)) (void)sql->Connect();
  // Starts from the state flag, which stands if the access leaves the value alone.
  int32_t option = GetStateFlag();
  access.GetDriverOption(option);
  SetDriverOption(option);
  QNVKVariables* variables = GetVariablesMember();
  if (variables != nullptr) (void)variables->UseSQL(qpanResource_->GetQpanSQLText());
  access.SetVariables(variables);
}

QNSuccess QNQpanDataProvider::PanelAndRunLoop(QNStorage* storage, QNLDBOwner* owner, QNDataAccess* access,
                                              std::shared_ptr<QNStorage> subStorage) {
  for (;;) {
    const QNSuccess panel = RunPanel();
    if (access != nullptr) {
      // Limits are read after each panel, since the user may have changed them there, and start
      // from defaults in case the getters set nothing. They reach the access even when the panel
      // was cancelled.
      int32_t rows = kQNDPNoRowLimit;
      (void)GetMaxRows(rows);
      access->SetMaxRows(static_cast<uint32_t>(rows));
      int32_t retrieve = 1;
      GetRetrieveData(retrieve);
      access->SetRetrieveData(retrieve);
    }
    if (panel.IsFailure()) return panel;
    QNSuccess run;
    {
      // The block ends the wait cursor before the panel can open again.
      QNWaitCursor wait;
      // The sub-storage is passed without being moved, so the next round can use it again along
      // with the same access.
      run = Run(storage, owner, subStorage, access);
    }
    // A list-of-values run that only described the query fetches again next time.
    if (ownsUniverse_ == 0 && GetBaseFlag() == 1) SetRetrieveData(1);
    if (run.IsSuccess() || QNBatchMode::IsOn()) return run;
  }
}
