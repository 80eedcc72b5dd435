// QNQpanDataProvider: the resource request and Open (the resource, the
// universe and its connection, the mode's inputs and the query).
#include <climits>
#include <memory>

#include "creation_parameters.h"
#include "dataprovider/dptypemessage.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "qpan/texts.h"
#include "provcore/texts.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_repository.h"
#include "universe_access.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "vaultlib/vault.h"
#include "viewkit/ui.h"

namespace param = qpan_parameters;

namespace {

// The message is left out in batch mode. OpenUniverse returns failure in either case, so a batch
// caller learns of the refusal from the status alone.
void ReportUniverseRefused() {
  if (!QNBatchMode::IsOn()) (void)QNUI::Message(QNResourceFormat(kQNTextUniverseRefused).view());
}

// The universe's short name, which names its queries and requests.
QNString ShortNameOf(const QNUniverse& universe) {
  // A universe without options gives an empty name, and the query, the request and the resource's
  // source name are then made with that empty name.
  if (const QNUniverseOptions* options = universe.GetOptions()) return options->GetUniverseName();
  return {};
}

bool IsMode(const QNString& mode, const char* name) { return mode.view() == name; }

}  // namespace

// The resource comes back as the answer to a message: the request carries this provider and the
// resource key, and asks for creation when createFlag is not 0 and for loading otherwise.
QNSuccess QNQpanDataProvider::RequestResource(QNStorage* storage, int32_t createFlag) {
  if (qpanResource_ != nullptr) {
    // A second open replaces the resource: the one held goes back first, so
    // that it is neither lost nor left listing data accesses of another storage.
    (void)DeleteAllDAs();
    DeleteResource();
  }
  QNDPTypeMessage request(this, kQNQpanResourceKey);
  if (createFlag != 0) {
    request.SetCreate(storage);
  } else {
    request.SetLoad(storage);
  }
  QNSuccess status = request.Send();
  auto* resource = dynamic_cast<QNQpanResource*>(request.GetResult());
  // The request's own failure is returned before the result is looked at. A request that succeeded
  // but gave no QNQpanResource fails with the general code instead, and in both cases the members
  // below are not written.
  if (status.IsFailure()) return status;
  if (resource == nullptr) return QNSuccess::Fail();
  qpanResource_ = resource;
  SetResource(resource);
  // The context the provider already has is applied again now that a resource is in place, and a
  // failure here fails the whole request.
  return SetVariableContext(GetVariableContext());
}

// The order matters: every step writes to or reads from the resource, so it is requested first.
// The universe must be open before its parameters are copied, and the mode's inputs are taken
// before the end decides whether a query still has to be made.
QNSuccess QNQpanDataProvider::Open(QNStorage* storage, int32_t isNew, const QNDPParameterList* parameters) {
  QNSuccess status = RequestResource(storage, isNew);
  if (status.IsFailure()) return status;

  qpanResource_->SetTypeTexts(QNResourceFormat(kQNTextQpanTypeName), QNResourceFormat(kQNTextQpanTypeDescription));
  if (storage != nullptr) (void)qpanResource_->SetName(storage->Name());
  QNVKVariables* variables = nullptr;
  (void)GetVariables(variables);
  // The status of GetVariables is dropped, so the member may be null here. RunPanel tests for that
  // before it takes or restores a snapshot.
  SetVariablesMember(variables);

  if (isNew != 0) {
    const QNString* reference = param::At<QNString>(parameters, kQNQpanParamUniverseRef);
    if (param::Count(parameters) < 2 || reference == nullptr) return QNSuccess::Fail();
    // The reference has to be in the resource before OpenUniverse, which reads it back from there
    // and not from the parameters. For a stored provider the text is whatever the resource already
    // holds.
    qpanResource_->UniverseRef().SetText(reference->view());
  }

  status = OpenUniverse(isNew, parameters);
  if (status.IsFailure()) return status;
  CopyUniverseParameters();
  TakeModeInputs(parameters);

  if (isNew == 0) {
    // A corrupt stream fails the open; a missing one is no error.
    status = ReadQueryStreams(storage);
    if (status.IsFailure()) return status;
    // A stored provider without "Query" still has a query to edit and run.
    if (!query_) query_ = std::make_unique<_QNQuery>(ShortNameOf(*universe_), universe_);
    return QNSuccess::Ok();
  }
  // TakeModeInputs may already have copied a query from the parameters. That one is kept, and a
  // new query is made only when there is none.
  if (!query_) return MakeNewQuery(parameters);
  return QNSuccess::Ok();
}

// The universe is either lent by the caller through the parameters, which leaves ownsUniverse_ at
// 0, or opened from the repository, which sets it to 1. Only an owned universe is given back at
// the next open, and GetPanelMode treats a lent one as the list-of-values case.
QNSuccess QNQpanDataProvider::OpenUniverse(int32_t isNew, const QNDPParameterList* parameters) {
  if (ownsUniverse_ != 0 && universe_ != nullptr) {
    // The universe of an earlier open goes back before another is taken;
    // what refers to it goes first.
    generator_.reset();
    query_.reset();
    QNQpanGiveBackUniverse(*this, universe_);
  }
  // Cleared before the search starts, so that a failure further down leaves no pointer to the
  // earlier universe and no claim to own it.
  universe_ = nullptr;
  ownsUniverse_ = 0;

  const bool listOfValues = IsMode(GetMode(), kQNQpanModeListOfValues);
  // List-of-values mode looks for a lent universe whether new or stored; other modes do so only
  // for a stored provider with enough parameters. If none is found, the repository is used after
  // all.
  if (listOfValues || (isNew == 0 && param::Count(parameters) >= kQNQpanUniverseParameterCount)) {
    (void)SetDuplicateRows(0);
    universe_ = param::LastUniverse(parameters);
  }
  if (universe_ != nullptr) return QNSuccess::Ok();

  QNUniverseRepository* repository = QNQpanReadyRepository(*this);
  if (repository == nullptr) return QNSuccess::Fail();
  const QNString& reference = qpanResource_->UniverseRef().GetText();
  // Access is asked by reference before anything is opened. Any answer other than a refusal goes
  // on to Open, whose null result is reported to the user with the same text.
  if (repository->CheckAccess(reference.view()) == kQNUniverseAccessRefused) {
    ReportUniverseRefused();
    return QNSuccess::Fail();
  }
  universe_ = repository->Open(reference.view(), this);
  if (universe_ == nullptr) {
    ReportUniverseRefused();
    return QNSuccess::Fail();
  }
  ownsUniverse_ = 1;
  return QNSuccess::Ok();
}

// Reads universe_ without a test, so it may run only after OpenUniverse has succeeded.
void QNQpanDataProvider::CopyUniverseParameters() {
  (void)QNResetUniverseValue(universe_);
  qpanResource_->SetSourceName(ShortNameOf(*universe_));
  // Both limits go back to their defaults first, so that a universe without limits does not
  // inherit those of an earlier open. The row limit is passed on below even when the universe has
  // no parameters, as INT_MAX.
  longValueLimit_ = -1;
  universeRowLimit_ = INT_MAX;
  if (const QNParameters* parameters = universe_->GetParameters()) {
    qpanResource_->SetRDBMSName(parameters->GetRdbmsName());
    qpanResource_->SetNetworkLayer(parameters->GetNetworkLayer());
    const QNString connectString = parameters->GetConnectString();
    qpanResource_->SetConnectionString(connectString);
    qpanResource_->SetExtraText(parameters->GetExtraText());
    qpanResource_->SetConnectionId(parameters->GetConnectionId());
    qpanResource_->SetConnectionValueB(parameters->GetConnectionValueB());
    qpanResource_->SetConnectionName(parameters->GetConnectionName());
    qpanResource_->SetConnectString(connectString);
    if (parameters->IsLongTextLimitSet() != QNFalse) longValueLimit_ = parameters->GetLongTextLimit();
    if (parameters->IsRowLimitSet() != QNFalse) universeRowLimit_ = parameters->GetRowLimit();
    if (parameters->IsTimeLimitSet() != QNFalse) (void)SetMaxDuration(parameters->GetTimeLimit());
  }
  (void)SetUniverseMaxRows(universeRowLimit_);
  QNString displayName;
  if (GetUniverseName(displayName).IsSuccess()) qpanResource_->SetUniverseName(displayName);
}

void QNQpanDataProvider::TakeModeInputs(const QNDPParameterList* parameters) {
  const QNString& mode = GetMode();
  const bool read31 = IsMode(mode, kQNDPModeRead31);
  if (!read31 && !IsMode(mode, kQNQpanModeListOfValuesRead31)) return;
  // The parameter holds a pointer to a query, hence the pointer to a pointer. A null entry or a
  // query of another class fails the cast and leaves query_ as it was.
  if (QNQuery* const* given = param::At<QNQuery*>(parameters, kQNQpanParamQuery)) {
    // The converter keeps its query: the provider works on its own copy.
    if (const auto* query = dynamic_cast<const _QNQuery*>(*given)) query_ = std::make_unique<_QNQuery>(*query);
  }
  if (const QNString* file = param::At<QNString>(parameters, kQNQpanParamObject)) oldDataFile_ = *file;
  if (!read31) return;
  const QNString* sql = param::At<QNString>(parameters, kQNQpanParamSQL);
  if (sql == nullptr || sql->IsEmpty() || !query_) return;
  // RunPanel hands this flag and the generator to the panel together, so the two are set together,
  // and only when there is both a text and a query to build the generator on.
  userSQL_ = 1;
  generator_ = std::make_unique<_QNSqlGenerator>(query_.get());
  (void)generator_->SetUserSQL(*sql);
}

QNSuccess QNQpanDataProvider::MakeNewQuery(const QNDPParameterList* parameters) {
  const QNString name = ShortNameOf(*universe_);
  query_ = std::make_unique<_QNQuery>(name, universe_);
  _QNRequest request(name, universe_);
  // The result objects of a new provider that names them, except in the
  // modes that use position 4 for something else.
  const QNString& mode = GetMode();
  if (!IsMode(mode, kQNQpanModeListOfValues) && !IsMode(mode, kQNDPModeRead31) &&
      !IsMode(mode, kQNQpanModeListOfValuesRead31)) {
    QNReqResultPart* results = request.GetResultPart();
    // Reading stops at the first entry that gives no number: with 12, 15, a text and 20 from this
    // position on, objects 12 and 15 are added and 20 is not reached.
    for (size_t i = kQNQpanParamObject; i < param::Count(parameters); ++i) {
      const std::optional<int32_t> id = param::NumberAt(parameters, i);
      if (!id) break;
      if (results != nullptr) (void)results->AddObject(*id, 0);
    }
  }
  (void)query_->AddRequest(request);
  return QNSuccess::Ok();
}
