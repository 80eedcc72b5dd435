// The runs of a data provider: Refresh (every data access, with the universe
// check and the history), RefreshWith (the first data access, after an
// edit) and RunDA (one given data access), each into the document's local
// database under the provider's row and time limits; the refreshed flag.
//
// Universe check (Refresh only). A data access with a universe reference
// is run only when the universe repository grants the reference (answer 4
// refuses it: message 24433, never in batch mode). The universe it opens
// gives the universe row limit and the login of a data access that
// connects to a database (QNDALogin): a document read back has none, since
// no login is ever stored. The universe is then given back ("UNIVERS" code 2).
#include <climits>

#include "data_accesses.h"
#include "dataaccess/dataaccess.h"
#include "fetchcore/dataaccessbase.h"
#include "history.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provcore/texts.h"
#include "sqlaccess/login.h"
#include "universe/parameters.h"
#include "universe/universe_message.h"
#include "universe/universe_repository.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

// Writes over a secret's bytes before its memory is given back.
void Wipe(QNString& text) {
  volatile char* bytes = text.str().data();
  for (size_t i = 0; i < text.str().size(); ++i) bytes[i] = '\0';
  text.Empty();
}

// Hands the data access the login of the universe's connection.
void SetLoginFrom(const QNParameters& parameters, QNDataAccess& access) {
  auto* login = dynamic_cast<QNDALogin*>(&access);
  if (login == nullptr) return;
  QNString user = parameters.GetUserName();
  QNString password = parameters.GetPassword();
  // A login the data access refuses leaves it without one: the connection
  // then fails with the database's own message.
  (void)login->SetLogin(user.view(), password.view());
  Wipe(password);
  Wipe(user);
}

// Gives a universe back through the "UNIVERS" service, or to the repository
// when no service answers, so that it is never left open.
void ReleaseUniverse(QNDataProviderImpl& provider, QNUniverseRepository& repository, QNUniverse* universe) {
  QNUniverseMessage release(&provider);
  release.SetCode(kQNMsgDelete);
  release.SetUniverse(universe);
  if (release.Send().IsFailure()) (void)repository.Release(universe);
}

// Step 4.3 of a refresh: failure only when the universe is refused.
QNSuccess CheckUniverse(QNDataProviderImpl& provider, QNDataAccess& access) {
  const auto* base = dynamic_cast<const QNDataAccessBase*>(&access);
  if (base == nullptr) return QNSuccess::Ok();
  QNUniverseRef reference;
  base->GetUniverseRef(reference);
  if (!reference.IsValid()) return QNSuccess::Ok();
  QNUniverseRepository* repository = provider.GetUniverseRepository();
  if (repository == nullptr) return QNSuccess::Ok();

  if (repository->CheckAccess(reference.GetText().view()) == kQNUniverseAccessRefused) {
    if (!QNBatchMode::IsOn()) (void)QNUI::Message(QNResourceFormat(kQNTextUniverseRefused).view());
    return QNSuccess::Fail();
  }
  QNUniverse* universe = repository->Open(reference.GetText().view(), &provider);
  if (universe == nullptr) return QNSuccess::Ok();
  if (const QNParameters* parameters = universe->GetParameters()) {
    (void)provider.SetUniverseMaxRows(parameters->IsRowLimitSet() ? parameters->GetRowLimit() : INT_MAX);
    SetLoginFrom(*parameters, access);
  }
  ReleaseUniverse(provider, *repository, universe);
  return QNSuccess::Ok();
}

// The effective row limit as the data accesses take it.
uint32_t EffectiveMaxRows(QNDataProviderImpl& provider) {
  int32_t rows = kQNDPNoRowLimit;
  (void)provider.GetMaxRows(rows);  // callers have a resource: always success
  return static_cast<uint32_t>(rows);
}

QNStorage* StorageOf(const QNDPResourceImpl& resource) { return static_cast<QNStorage*>(resource.GetStorage()); }

}  // namespace

QNSuccess QNDataProviderImpl::Refresh(QNLDBOwner* owner) {
  QNSuccess status = QNSuccess::Ok();
  if (resource_ == nullptr || owner == nullptr) {
    status = QNSuccess::Fail();
  } else {
    (void)SetVariableContext(variableContext_);  // always success
    if (resource_->DataAccesses().empty()) {
      QNDataAccess* created = nullptr;
      status = LoadDA(created, StorageOf(*resource_));
    }
    // By position: a data access that fails to load keeps its (empty) entry.
    QNDPDataAccessList& list = resource_->DataAccesses();
    for (size_t i = 0; status.IsSuccess() && i < list.size(); ++i) {
      QNDataAccess* access = list[i].access;
      if (access == nullptr) continue;
      QNDPHistoryEntry entry;
      const int64_t start = provcore::StartHistoryEntry(entry);
      (void)access->SetOwner(owner);  // always success
      (void)GetVariables(variables_);
      access->SetVariables(variables_);
      (void)access->CreateStatusReporter(statusFactory_);

      status = CheckUniverse(*this, *access);
      if (status.IsFailure()) break;
      access->SetMaxRows(EffectiveMaxRows(*this));
      int32_t maxDuration = 0;
      (void)GetMaxDuration(maxDuration);
      (void)access->SetMaxTime(static_cast<uint32_t>(maxDuration));
      int32_t refreshable = 1;  // kept when the answer leaves it unchanged
      (void)IsRefreshable(refreshable);
      if (refreshable == 0) continue;

      status = access->Refresh();
      modified_ = 0;
      if (status.IsSuccess()) {
        resource_->SetRefreshed(1);
        provcore::EndHistoryEntry(*resource_, std::move(entry), start, *access);
        status = resource_->BuildColumns(access, 1);
      }
      if (status.IsSuccess()) status = BuildProjections(owner);
      if (status.IsSuccess()) status = SaveResource();
    }
  }
  refreshScope_ = 0;
  return status;
}

QNSuccess QNDataProviderImpl::RefreshWith(QNLDBOwner* owner, int32_t flag) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  QNSuccess run = QNSuccess::Ok();
  if (owner != nullptr && flag != 0) {
    QNDataAccess* access = nullptr;
    const bool loaded = resource_->DataAccesses().empty();
    run = loaded ? LoadDA(access, StorageOf(*resource_)) : GetFirstDA(access);
    if (run.IsSuccess() && access != nullptr) {
      (void)access->CreateStatusReporter(statusFactory_);
      (void)access->SetOwner(owner);  // always success
      access->SetVariables(variables_);
      const uint32_t maxRows = EffectiveMaxRows(*this);
      access->SetMaxRows(maxRows);
      int32_t maxDuration = 0;
      (void)GetMaxDuration(maxDuration);
      (void)access->SetMaxTime(static_cast<uint32_t>(maxDuration));
      run = access->Execute(maxRows, 0);
      if (run.IsSuccess()) {
        resource_->SetPartial(access->IsPartial());
        if (loaded) run = resource_->BuildColumns(access, 0);
      }
    }
  }
  QNSuccess retyped = QNSuccess::Ok();
  if (owner != nullptr) retyped = resource_->RetypeResultColumns();
  // The resource is saved whatever the run gave; the caller still hears of
  // a failed run or re-typing.
  const QNSuccess saved = SaveResource();
  if (run.IsFailure()) return run;
  if (retyped.IsFailure()) return retyped;
  return saved;
}

QNSuccess QNDataProviderImpl::RunDA(QNDataAccess* access, QNStorage* storage, int32_t, int32_t, int32_t,
                                    QNLDBOwner* owner) {
  if (resource_ == nullptr || access == nullptr) return QNSuccess::Fail();
  // Without a storage the data access is saved where it lives, its "DAC"+n,
  // not the local database's storage that SetOwner gave it.
  std::shared_ptr<QNStorage> own;
  if (storage == nullptr) {
    own = provcore::SubStorageOf(*resource_, access);
    storage = own.get();
  }
  if (storage == nullptr) return QNSuccess::Fail();

  QNSuccess status = SetUpDataAccess(access);
  if (status.IsFailure() || owner == nullptr) return status;
  (void)access->SetOwner(owner);  // always success
  access->SetVariables(variables_);
  QNDPHistoryEntry entry;
  const int64_t start = provcore::StartHistoryEntry(entry);

  int32_t retrieveData = 1;  // kept when the answer leaves it unchanged
  (void)IsRefreshable(retrieveData);
  if (retrieveData == 1 && pendingRetrieveData_ == 0) retrieveData = resource_->GetRetrieveData();

  if (skipExecution_ == 0) {
    access->SetRetrieveData(retrieveData);
    const uint32_t maxRows = EffectiveMaxRows(*this);
    access->SetMaxRows(maxRows);
    int32_t maxDuration = 0;
    (void)GetMaxDuration(maxDuration);
    (void)access->SetMaxTime(static_cast<uint32_t>(maxDuration));
    status = access->Execute(maxRows, 0);
    if (status.IsSuccess()) provcore::EndHistoryEntry(*resource_, std::move(entry), start, *access);
  }
  if (status.IsSuccess()) {
    resource_->SetPartial(access->IsPartial());
    status = SaveDA(access, storage);
  }
  // A failed run leaves the columns and formulas as they were; so does a
  // describe-only run, which leaves no result set to build them from.
  const bool describedOnly = skipExecution_ == 0 && retrieveData == 0;
  if (status.IsSuccess() && !describedOnly) status = resource_->BuildColumns(access, 0);
  if (status.IsSuccess() && !describedOnly) status = BuildProjections(owner);
  return status;
}

QNSuccess QNDataProviderImpl::RefreshAndGetState(QNLDBOwner* owner, int32_t& refreshed) {
  const QNSuccess status = Refresh(owner);
  if (resource_ != nullptr) refreshed = resource_->GetRefreshed();
  return status;
}

QNSuccess QNDataProviderImpl::GetRefreshed(int32_t& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetRefreshed();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetRefreshed(int32_t refreshed) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetRefreshed(refreshed);
  return QNSuccess::Ok();
}
