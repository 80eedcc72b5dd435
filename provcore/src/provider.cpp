// QNDataProviderImpl: construction and destruction, the properties it
// forwards to its resource, and the defaults of the operations that only a
// concrete type performs.
#include <cstdint>

#include "dataprovider/dpmessage.h"
#include "fieldset/dpcolumn.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "runmeter/factory.h"
#include "universe/universe_repository.h"
#include "valuekit/variables.h"
#include "vaultlib/vault.h"

namespace {

// Days from utilkit's day 0 (1899-12-30) to 1970-01-01.
constexpr int64_t kDaysTo1970 = 25569;
// Held in 64 bits because the product with kDaysTo1970, 2209161600, is beyond a signed 32-bit
// number.
constexpr int64_t kSecondsPerDay = 86400;
// GetNextColumnId's answer without resource (-1 in 16 bits).
constexpr int16_t kNoColumnId = -1;

}  // namespace

QNDataProviderImpl::QNDataProviderImpl() : statusFactory_(&QNMakeDAStatusReporter) {}

QNDataProviderImpl::QNDataProviderImpl(QNBusClient* owner)
    : QNDataProvider(owner), statusFactory_(&QNMakeDAStatusReporter) {}

// The data accesses go before the resource that lists them, and the list is cleared so that the
// resource is not handed back with pointers to deleted objects.
QNDataProviderImpl::~QNDataProviderImpl() {
  if (resource_ == nullptr) return;
  (void)DeleteAllDAs();
  (void)resource_->ClearDAs();
  // The answer to this message decides who owns the resource. After a success the receiver has it,
  // and deleting it here as well would free it twice.
  QNDPMessage message(this);
  message.SetDelete(resource_);
  if (message.Send().IsFailure()) {
    // Nothing on the bus took the resource back: it would be lost, so it is
    // deleted here (it is a plain QNDPResourceImpl, owned by no one else).
    delete resource_;
  }
  resource_ = nullptr;
}

// Setup.

QNSuccess QNDataProviderImpl::GetUniverseRef(QNUniverseRef& out) {
  // The default answers success with an empty reference, unlike the operations below that fail:
  // having no universe is a normal state.
  out = QNUniverseRef();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::AttachResource(QNStorage*, int32_t, int32_t) { return QNSuccess::Fail(); }

// Without resource the flag waits in pendingRetrieveData_. GetRetrieveData does not look there: it
// leaves the caller's value unchanged until a resource exists.
void QNDataProviderImpl::SetRetrieveData(int32_t flag) {
  if (resource_ != nullptr) {
    resource_->SetRetrieveData(flag);
  } else {
    pendingRetrieveData_ = flag;
  }
}

void QNDataProviderImpl::GetRetrieveData(int32_t& flag) {
  if (resource_ != nullptr) flag = resource_->GetRetrieveData();
}

// ForwardIfColumns and BuildCubeFormulas treat 0 or less as "no numbered columns", so a provider
// without resource takes that path too.
int16_t QNDataProviderImpl::GetNextColumnId() {
  return resource_ != nullptr ? resource_->GetNextColumnId() : kNoColumnId;
}

QNSuccess QNDataProviderImpl::ForwardIfColumns(QNDPColumnForwardTarget* target, int32_t value) {
  // Tested before the target: without numbered columns there is nothing to forward, and a null
  // target is then no failure.
  if (GetNextColumnId() <= 0) return QNSuccess::Ok();
  if (target == nullptr) return QNSuccess::Fail();
  return target->ForwardColumnValue(value);
}

// Cached texts.

QNSuccess QNDataProviderImpl::GetConnectString(QNString& out) {
  // This and the other getters that need the resource fail without one and leave `out` as it was.
  // The text is the one kept in the resource; after a Load it is that of the last data access
  // loaded, if there was one.
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetConnectString();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetSQLText(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetSQLText();
  return QNSuccess::Ok();
}

// A name that is not empty also switches off the projection of duplicate rows
// (QNDPWantsProjection).
QNSuccess QNDataProviderImpl::GetSourceName(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetSourceName();
  return QNSuccess::Ok();
}

// Both texts are empty after loading a stream older than version 1.3, which does not hold them.
QNSuccess QNDataProviderImpl::GetTypeTexts(QNString& first, QNString& second) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  first = resource_->GetTypeText1();
  second = resource_->GetTypeText2();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetUniverseName(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetUniverseName();
  return QNSuccess::Ok();
}

// Creation: a concrete type's.

QNSuccess QNDataProviderImpl::CreateInWizard(QNStorage*, QNLDBOwner*, const QNDPParameterList&) {
  // The defaults from here to GetLimit do nothing but fail, so a type that does not override one
  // never seems to have done the work.
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::Create(QNStorage*, QNLDBOwner*, int32_t, QNDPWizardInfo*) {
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::CreateFromObjects(QNStorage*, QNLDBOwner*, const std::vector<int32_t>&) {
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::PrepareCreate(QNStorage*, QNLDBOwner*, QNDPWizardInfo&) {
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::EditAndRun() { return QNSuccess::Fail(); }

QNSuccess QNDataProviderImpl::GetDataAccessName(QNDAMessage&) { return QNSuccess::Fail(); }

QNSuccess QNDataProviderImpl::SetUpDataAccess(QNDataAccess*) { return QNSuccess::Fail(); }

// The out parameter is not written, so the caller must test the answer before using it.
QNSuccess QNDataProviderImpl::GetLimit(int32_t, int32_t&) { return QNSuccess::Fail(); }

// Columns.

QNSuccess QNDataProviderImpl::GetFirstColumnName(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  const QNDPColumn* first = resource_->GetFirstColumn();
  if (first == nullptr) return QNSuccess::Fail();
  // Answers the name of the table the first column belongs to, not the column's own name. A
  // resource without columns has failed above.
  return first->GetTableName(out);
}

// BuildCubeFormulas reads the list through this pointer and does not free it.
QNSuccess QNDataProviderImpl::GetColumns(QNDPColumnList*& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  return resource_->GetColumnList(out);
}

// Properties.

QNSuccess QNDataProviderImpl::IsPartialResult(int32_t& out) {
  // EndHistoryEntry copies this flag from the data access when a run has ended, so it speaks of
  // the last run recorded.
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetPartial();
  return QNSuccess::Ok();
}

// The provider's name is the resource's display name, here and in SetName. The resource's other
// name is read with GetResourceName.
QNSuccess QNDataProviderImpl::GetName(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetDisplayName();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetName(const QNString& name) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetDisplayName(name);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetResourceName(QNString& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  return resource_->GetName(out);
}

QNSuccess QNDataProviderImpl::GetMaxRows(int32_t& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  // Compared unsigned: a negative user limit means "very large", so the
  // universe limit wins over it.
  const auto user = static_cast<uint32_t>(resource_->GetUserMaxRows());
  // The smaller limit wins. User 200 and universe 5000 give 200; user -1 reads as 4294967295, so
  // 5000 is answered. A user limit of 0 is the smallest value there is and is answered as 0, which
  // is why Load turns the 0 of old streams into kQNDPNoRowLimit.
  const auto universe = static_cast<uint32_t>(resource_->GetUniverseMaxRows());
  out = static_cast<int32_t>(user < universe ? user : universe);
  return QNSuccess::Ok();
}

// Sets the user limit alone, so GetMaxRows need not answer the same number: 10000 set here under a
// universe limit of 5000 reads back as 5000.
QNSuccess QNDataProviderImpl::SetMaxRows(int32_t rows) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetUserMaxRows(rows);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetUniverseMaxRows(int32_t& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetUniverseMaxRows();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetUniverseMaxRows(int32_t rows) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetUniverseMaxRows(rows);
  return QNSuccess::Ok();
}

// Load also gives this value to each data access it creates, as its maximum time.
QNSuccess QNDataProviderImpl::GetMaxDuration(int32_t& seconds) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  seconds = resource_->GetMaxDuration();
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetMaxDuration(int32_t seconds) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetMaxDuration(seconds);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetDuplicateRows(int32_t& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetDuplicateRows();
  return QNSuccess::Ok();
}

// With 0 and an empty source name the results are projected to distinct rows, but only when
// BuildProjections is next called.
QNSuccess QNDataProviderImpl::SetDuplicateRows(int32_t keep) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->SetDuplicateRows(keep);
  return QNSuccess::Ok();
}

// The object belongs to the resource, and Load puts a new one in its place: do not keep this
// pointer across a Load.
QNSuccess QNDataProviderImpl::GetVariables(QNVKVariables*& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = resource_->GetVariables();
  return QNSuccess::Ok();
}

// The context is remembered even without resource, and the answer is a success, so that
// ApplyVariableContext can attach it once there is one.
QNSuccess QNDataProviderImpl::SetVariableContext(QNVKCalculationContext* context) {
  variableContext_ = context;
  ApplyVariableContext();
  return QNSuccess::Ok();
}

// Does nothing when the object already has this context, so it can be called repeatedly. A null
// context is passed on as well when the object still has another.
void QNDataProviderImpl::ApplyVariableContext() {
  if (resource_ == nullptr) return;
  QNVKVariables* variables = resource_->GetVariables();
  // The variables object shares the document's prompts, so that a prompt
  // several providers use is asked once.
  if (variables != nullptr && variables->Context() != variableContext_) variables->SetContext(variableContext_);
}

// Gives the resource's own list, newest entry first, so a change made through the pointer changes
// the resource. The GetLastRefresh functions read its front.
QNSuccess QNDataProviderImpl::GetHistory(QNDPHistory*& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = &resource_->History();
  return QNSuccess::Ok();
}

// The schedule's values.

namespace {

// `get` is a pointer to one of the schedule's int32_t getters, so the test for a missing resource
// is written once for all of them. The date and time getters have other types and make the test
// themselves.
template <typename Getter>
QNSuccess ReadSchedule(QNDPResourceImpl* resource, int32_t& out, Getter get) {
  if (resource == nullptr) return QNSuccess::Fail();
  (resource->Schedule().*get)(out);
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess QNDataProviderImpl::IsAutoRefreshOn(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetOn);
}

// The schedule's setters here call neither SetModified nor SaveResource; a caller that wants the
// change stored has to do so itself.
QNSuccess QNDataProviderImpl::SetAutoRefreshOn(int32_t on) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetOn(on);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshMode(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetMode);
}

QNSuccess QNDataProviderImpl::SetAutoRefreshMode(int32_t mode) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetMode(mode);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshPeriod(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetPeriod);
}

QNSuccess QNDataProviderImpl::SetAutoRefreshPeriod(int32_t period) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetPeriod(period);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshUnit(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetUnit);
}

QNSuccess QNDataProviderImpl::SetAutoRefreshUnit(int32_t unit) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetUnit(unit);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshExtra(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetExtraValue);
}

QNSuccess QNDataProviderImpl::SetAutoRefreshExtra(int32_t extra) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetExtraValue(extra);
  return QNSuccess::Ok();
}

// This flag and the editable one are kept in the schedule object, so a Load, which replaces the
// schedule's values, replaces them too.
QNSuccess QNDataProviderImpl::IsRefreshable(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetRefreshable);
}

QNSuccess QNDataProviderImpl::SetRefreshable(int32_t on) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetRefreshable(on);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::IsEditable(int32_t& out) {
  return ReadSchedule(resource_, out, &QNDPAutoRefresh::GetEditable);
}

QNSuccess QNDataProviderImpl::SetEditable(int32_t on) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetEditable(on);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshDate(QNDate& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().GetDate(out);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetAutoRefreshDate(QNDate date) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetDate(date);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetAutoRefreshTime(QNTime& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().GetTime(out);
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SetAutoRefreshTime(QNTime time) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  resource_->Schedule().SetTime(time);
  return QNSuccess::Ok();
}

// Load assigns over this same object, so the pointer stays good while the resource lives, but the
// values behind it may change.
QNSuccess QNDataProviderImpl::GetAutoRefresh(QNDPAutoRefresh*& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  out = &resource_->Schedule();
  return QNSuccess::Ok();
}

// State and save.

QNSuccess QNDataProviderImpl::SetModified() {
  if (resource_ != nullptr) {
    // Set before the save because the flag is one of the fields written to the stream. A failed
    // save is not reported: the provider is still marked modified and the answer is a success, as
    // it is without resource.
    resource_->SetModified(1);
    (void)SaveResource();
  }
  modified_ = 1;
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::SaveResource() {
  if (resource_ == nullptr) return QNSuccess::Fail();
  // The cast tests nothing at run time, so what the resource keeps as its storage must be a
  // QNStorage.
  auto* storage = static_cast<QNStorage*>(resource_->GetStorage());
  QNDPMessage message(this);
  // One message object is used for three sends in a fixed order: the open notice, the save and the
  // close notice. Each is sent only if the one before succeeded, and the first failure is the
  // answer.
  message.SetOpenNotice(resource_);
  QNSuccess status = message.Send();
  if (status.IsFailure()) return status;
  message.SetSave(storage, resource_);
  status = message.Send();
  if (status.IsFailure()) return status;
  message.SetCloseNotice(resource_);
  return message.Send();
}

// The descriptor counts seconds from 1970 and utilkit from its own day 0, so the days between are
// added. A stamp of 86400 becomes 25570 days, which is 1970-01-02 at midnight.
QNDPUniverseStamp QNDataProviderImpl::UniverseStampOf(const QNUniverseDescriptor& descriptor) {
  // 0 is the descriptor's "not known".
  if (descriptor.stamp == 0) return std::nullopt;
  const QNDateTime stamp =
      QNDateTime::FromTotalSeconds(descriptor.stamp + kDaysTo1970 * kSecondsPerDay);
  // A stamp outside the dates that QNDateTime accepts is answered like an unknown one, so callers
  // have a single case without stamp to handle.
  if (!stamp.IsValid()) return std::nullopt;
  return stamp;
}
