// The data accesses of a data provider: created, loaded, saved and deleted
// through "DA" messages in the sub-storages "DAC"+n of the provider's
// storage; their result names; a personal file read through a temporary
// "PFLINK" data access; the resource's lookups by result name.
//
// Numbering. Entry i of the resource's list lives in "DAC"+(i+1): that is
// where the resource's Load looks for it. A new data access therefore takes
// the number after the last entry, and the provider's counter only keeps
// the highest number used. A "DAC"+n that holds no stream (made for a data
// access that was never saved) is new ground: its data access is created,
// not loaded.
#include "data_accesses.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dataaccess/dataaccess.h"
#include "ldb/interfaces.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/driver.h"
#include "provcore/resource_impl.h"
#include "provextra/specificinfo.h"
#include "querymodel/query.h"
#include "querymodel/request.h"
#include "querymodel/request_parts.h"
#include "sqlaccess/damessage.h"
#include "vaultlib/vault.h"

namespace {

constexpr char kPersonalFileType[] = "PFLINK";
// The personal file of LoadFromFileDA: delimited text (type 1) whose
// delimiter is the single character 0xB3.
constexpr int32_t kPersonalFileTextType = 1;
constexpr char kPersonalFileDelimiter[] = "\xB3";
// Kind codes of result columns (0 character, 1 date, 2 number) from the
// query's data types (1 number, 3 date).
constexpr int32_t kDataTypeNumber = 1;
constexpr int32_t kDataTypeDate = 3;
constexpr int32_t kKindCharacter = 0;
constexpr int32_t kKindDate = 1;
constexpr int32_t kKindNumber = 2;

bool HoldsStreams(QNStorage& storage) {
  std::vector<QNVaultEntry> entries;
  if (storage.Enumerate(entries).IsFailure()) return true;  // unreadable: not ours to treat as empty
  return std::any_of(entries.begin(), entries.end(),
                     [](const QNVaultEntry& e) { return e.kind == QNVaultKind::kStream; });
}

QNStorage* StorageOf(const QNDPResourceImpl& resource) { return static_cast<QNStorage*>(resource.GetStorage()); }

int32_t KindCodeOf(int32_t dataType) {
  if (dataType == kDataTypeNumber) return kKindNumber;
  if (dataType == kDataTypeDate) return kKindDate;
  return kKindCharacter;
}

}  // namespace

namespace provcore {

QNString SubStorageName(uint32_t n) { return QNString::Format("DAC%u", n); }

bool NextSubStorageNumber(const QNDPResourceImpl& resource, uint16_t& n) {
  const size_t next = resource.DataAccesses().size() + 1;
  if (next > std::numeric_limits<uint16_t>::max()) return false;
  n = static_cast<uint16_t>(next);
  return true;
}

std::shared_ptr<QNStorage> SubStorageOf(QNDPResourceImpl& resource, const QNDataAccess* access) {
  if (access == nullptr) return {};
  const QNDPDataAccessList& list = resource.DataAccesses();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].access != access) continue;
    if (list[i].subStorage && list[i].subStorage->IsValid()) return list[i].subStorage;
    std::shared_ptr<QNStorage> sub;
    QNStorage* storage = StorageOf(resource);
    if (storage == nullptr || storage->OpenStorage(SubStorageName(static_cast<uint32_t>(i + 1)).view(), sub).IsFailure())
      return {};
    return sub;
  }
  return {};
}

void PrepareDataAccess(QNDataProviderImpl& provider, QNDataAccess& access) {
  int32_t maxRows = kQNDPNoRowLimit;
  int32_t maxDuration = 0;
  (void)provider.GetMaxRows(maxRows);         // the resource is there: both answer success
  (void)provider.GetMaxDuration(maxDuration);
  access.SetMaxRows(static_cast<uint32_t>(maxRows));
  (void)access.SetMaxTime(static_cast<uint32_t>(maxDuration));
  (void)access.CreateStatusReporter(provider.GetStatusFactory());  // answers the reporter, or null
}

}  // namespace provcore

namespace {

// The name under which a new data access registers its results: the
// resource's own name and the sub-storage's.
QNString DataAccessName(const QNDPResourceImpl& resource, uint16_t n) {
  return resource.Name() + provcore::SubStorageName(n);
}

// Sends a delete for one data access; `ownTypeFallback`: address it to the
// data access's own type when the provider names none.
QNSuccess SendDelete(QNDataProviderImpl& provider, QNDataAccess& access, bool ownTypeFallback) {
  QNDAMessage message(&provider);
  if (provider.GetDataAccessName(message).IsFailure() && ownTypeFallback) {
    QNString type;
    access.GetTypeName(type);
    message.SetTypeKey(type.view());
  }
  message.SetDataAccess(&access);
  message.SetDelete(&access);
  return message.Send();
}

// A create (code 1) or a load (code 5) of the data access of "DAC"+n; on
// success with a data access, it is prepared and listed.
QNSuccess CreateOrLoad(QNDataProviderImpl& provider, QNDPResourceImpl& resource, uint16_t n,
                              const std::shared_ptr<QNStorage>& sub, bool create, const QNString* typeKey,
                              QNDataAccess*& out) {
  QNDAMessage message(&provider);
  message.SetDataAccessName(DataAccessName(resource, n).view());
  message.SetOwningProvider(&provider);
  if (typeKey != nullptr) {
    message.SetTypeKey(typeKey->view());
  } else {
    // A provider that names no type leaves the key at "DA": the bus delivers
    // no such message and the send fails.
    (void)provider.GetDataAccessName(message);
  }
  if (create) {
    message.SetCreate(sub.get());
  } else {
    message.SetLoad(sub.get());
  }
  const QNSuccess status = message.Send();
  QNDataAccess* access = status.IsSuccess() ? message.GetDataAccess() : nullptr;
  if (access != nullptr) {
    provcore::PrepareDataAccess(provider, *access);
    resource.AppendDA(access, sub);
    out = access;
  }
  return status;
}

}  // namespace

QNSuccess QNDataProviderImpl::CreateDA(QNDataAccess*& out, QNStorage* storage, std::shared_ptr<QNStorage>& subStorage) {
  uint16_t n = 0;
  if (resource_ == nullptr || storage == nullptr || !provcore::NextSubStorageNumber(*resource_, n))
    return QNSuccess::Fail();
  dataAccessCounter_ = std::max(dataAccessCounter_, n);
  std::shared_ptr<QNStorage> sub;
  bool created = false;
  if (QNSuccess s = storage->OpenOrCreateStorage(provcore::SubStorageName(n).view(), sub, &created); s.IsFailure())
    return s;
  const bool isNew = created || !HoldsStreams(*sub);
  newDA_ = isNew ? 1 : 0;
  subStorage = sub;
  return CreateOrLoad(*this, *resource_, n, sub, isNew, nullptr, out);
}

QNSuccess QNDataProviderImpl::LoadDA(QNDataAccess*& out, QNStorage* storage) {
  uint16_t n = 0;
  if (resource_ == nullptr || storage == nullptr || !provcore::NextSubStorageNumber(*resource_, n))
    return QNSuccess::Fail();
  dataAccessCounter_ = std::max(dataAccessCounter_, n);
  const QNString name = provcore::SubStorageName(n);
  std::shared_ptr<QNStorage> sub;
  if (storage->OpenStorage(name.view(), sub).IsSuccess() && HoldsStreams(*sub))
    return CreateOrLoad(*this, *resource_, n, sub, false, nullptr, out);

  if (!sub) {
    if (QNSuccess s = storage->CreateStorage(name.view(), sub); s.IsFailure()) return s;
  }
  QNDataAccess* access = nullptr;
  if (QNSuccess s = CreateOrLoad(*this, *resource_, n, sub, true, nullptr, access); s.IsFailure()) return s;
  if (access == nullptr) return QNSuccess::Fail();
  out = access;
  // A new data access knows nothing yet: the provider's type sets it up.
  return SetUpDataAccess(access);
}

QNSuccess QNDataProviderImpl::CreateDAOfType(QNDataAccess*& out, QNStorage* storage,
                                             std::shared_ptr<QNStorage>& subStorage, std::string_view typeKey) {
  uint16_t n = 0;
  if (resource_ == nullptr || !provcore::NextSubStorageNumber(*resource_, n)) return QNSuccess::Fail();
  std::shared_ptr<QNStorage> sub = subStorage;
  if (!sub) {
    if (storage == nullptr) return QNSuccess::Fail();
    if (QNSuccess s = storage->OpenOrCreateStorage(provcore::SubStorageName(n).view(), sub); s.IsFailure()) return s;
  }
  dataAccessCounter_ = std::max(dataAccessCounter_, n);
  subStorage = sub;
  const QNString key(typeKey);
  return CreateOrLoad(*this, *resource_, n, sub, true, &key, out);
}

QNSuccess QNDataProviderImpl::SaveDA(QNDataAccess* access, QNStorage* storage) {
  if (resource_ == nullptr || access == nullptr || storage == nullptr) return QNSuccess::Fail();
  QNDAMessage message(this);
  message.SetDataAccessName(resource_->Name().view());
  message.SetOwningProvider(this);
  if (GetDataAccessName(message).IsFailure()) {
    // A plain provider names no type: the data access knows its own, as for
    // a delete. Without it a plain provider could never save what it runs.
    QNString type;
    access->GetTypeName(type);
    message.SetTypeKey(type.view());
  }
  message.SetOpenNotice(access);
  QNSuccess status = message.Send();
  if (status.IsSuccess()) {
    message.SetSave(storage, access);
    status = message.Send();
  }
  if (status.IsSuccess()) {
    message.SetCloseNotice(access);
    status = message.Send();
  }
  return status;
}

QNSuccess QNDataProviderImpl::DeleteAllDAs() {
  if (resource_ == nullptr) return QNSuccess::Fail();
  QNSuccess status = QNSuccess::Ok();
  for (const QNDPDataAccessEntry& entry : resource_->DataAccesses()) {
    if (entry.access == nullptr) continue;
    const QNSuccess sent = SendDelete(*this, *entry.access, true);
    if (sent.IsFailure()) {
      // Nobody took the data access: emptying the list would lose it.
      delete entry.access;
      if (status.IsSuccess()) status = sent;
    }
  }
  // Also the entries of data accesses that failed to load; always success.
  (void)resource_->ClearDAs();
  return status;
}

QNSuccess QNDataProviderImpl::DeleteDA(QNDataAccess* access) {
  if (resource_ == nullptr || access == nullptr) return QNSuccess::Fail();
  return SendDelete(*this, *access, false);
}

QNSuccess QNDataProviderImpl::GetFirstDA(QNDataAccess*& out) {
  if (resource_ == nullptr) return QNSuccess::Fail();
  for (const QNDPDataAccessEntry& entry : resource_->DataAccesses()) {
    if (entry.access == nullptr) continue;
    (void)entry.access->CreateStatusReporter(statusFactory_);  // answers the reporter
    out = entry.access;
    return QNSuccess::Ok();
  }
  return QNSuccess::Fail();
}

QNSuccess QNDataProviderImpl::GetResultNames(QNStringList& names) {
  names.Clear();
  if (resource_ == nullptr) return QNSuccess::Fail();
  for (const QNDPDataAccessEntry& entry : resource_->DataAccesses()) {
    if (entry.access == nullptr) continue;
    const uint32_t count = entry.access->GetResultCount();
    for (uint32_t i = 0; i < count; ++i) {
      QNString name;
      if (QNSuccess s = entry.access->GetResultName(name, i); s.IsFailure()) return s;
      names.Append(name);
    }
  }
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetResultName(QNString& out, uint32_t index) {
  // The index counts across the data accesses, in the order GetResultNames
  // lists the names.
  if (resource_ == nullptr) return QNSuccess::Fail();
  uint64_t first = 0;
  for (const QNDPDataAccessEntry& entry : resource_->DataAccesses()) {
    if (entry.access == nullptr) continue;
    const uint32_t count = entry.access->GetResultCount();
    if (index < first + count) return entry.access->GetResultName(out, static_cast<uint32_t>(index - first));
    first += count;
  }
  return QNSuccess::Fail();
}

uint16_t QNDataProviderImpl::GetResultCount() {
  if (resource_ == nullptr) return 0;
  uint64_t sum = 0;
  for (const QNDPDataAccessEntry& entry : resource_->DataAccesses())
    if (entry.access != nullptr) sum += entry.access->GetResultCount();
  // Beyond 16 bits the count saturates rather than wrapping to a small number.
  return static_cast<uint16_t>(std::min<uint64_t>(sum, std::numeric_limits<uint16_t>::max()));
}

QNSuccess QNDataProviderImpl::LoadFromFileDA(QNDataAccess*& out, QNStorage* storage,
                                             std::shared_ptr<QNStorage>& subStorage, std::string_view typeKey,
                                             QNQuery* query, QNLDBOwner* owner, const QNString& filePath) {
  QNDataAccess* temporary = nullptr;
  QNSuccess status = CreateDAOfType(temporary, storage, subStorage, kPersonalFileType);
  if (status.IsFailure()) return status;
  if (temporary == nullptr) return QNSuccess::Fail();
  provcore::PrepareDataAccess(*this, *temporary);

  auto* driver = dynamic_cast<QNDataAccessDriver*>(temporary);
  QNSuccess refreshed = QNSuccess::Fail();
  uint32_t resultCount = 0;
  QNString firstName;
  QNString lastName;
  if (driver == nullptr) {
    status = QNSuccess::Fail();  // a "PFLINK" that is no driver cannot be told the file
  } else {
    PDXSpecificInfo description;
    description.SetFilePath(filePath.view());
    description.SetType(kPersonalFileTextType);
    description.SetSecondTypeValue(0);
    description.SetDelimiter(kPersonalFileDelimiter);
    status = driver->SetFileDescription(description);
  }
  if (status.IsSuccess() && query != nullptr) {
    std::vector<QNString> names;
    std::vector<int32_t> kinds;
    QNRequest* request = query->GetRequestCount() > 0 ? query->GetRequest(0) : nullptr;
    QNReqResultPart* results = request ? request->GetResultPart() : nullptr;
    for (int i = 0; results && i < results->GetObjectCount(); ++i) {
      const QNReqObject* object = results->GetObject(i);
      if (object == nullptr) continue;
      QNString name;
      (void)object->GetObjectName(name);  // an unresolved object keeps an empty name
      names.push_back(name);
      kinds.push_back(KindCodeOf(object->GetDataType()));
    }
    status = driver->SetResultColumns(names, kinds);
  }
  if (status.IsSuccess()) {
    (void)temporary->SetOwner(owner);  // always success
    refreshed = temporary->Refresh();
    status = refreshed;
    resultCount = temporary->GetResultCount();
    (void)temporary->GetResultName(firstName, 0);
    const QNStringList* names = temporary->GetResultNames();
    if (refreshed.IsSuccess() && resultCount > 0 && names && static_cast<uint32_t>(names->Count()) >= resultCount)
      lastName = names->At(static_cast<int>(resultCount - 1));
  }

  // Only the temporary data access leaves the list; one the bus does not
  // take back is deleted here.
  (void)resource_->RemoveDA(temporary);
  {
    QNDAMessage message(this);
    message.SetTypeKey(kPersonalFileType);
    message.SetDataAccessName(firstName.view());
    message.SetDataAccess(temporary);
    message.SetDelete(temporary);
    if (message.Send().IsFailure()) delete temporary;
  }
  subStorage.reset();
  if (refreshed.IsFailure()) return status;

  // The real data access takes the temporary one's "DAC"+n.
  QNDataAccess* access = nullptr;
  status = CreateDAOfType(access, storage, subStorage, typeKey);
  if (status.IsFailure()) return status;
  if (access == nullptr) return QNSuccess::Fail();
  (void)access->SetOwner(owner);  // always success
  access->SetResultCount(resultCount);
  if (QNStringList* names = access->GetResultNames()) names->Append(lastName);
  status = SaveDA(access, subStorage.get());
  if (status.IsSuccess()) status = resource_->BuildColumns(access, 0);
  out = access;
  return status;
}

QNSuccess QNDPResourceImpl::FindDAByResultName(const QNString& name, QNDataAccess*& out) const {
  QNDataAccess* found = nullptr;
  for (const QNDPDataAccessEntry& entry : dataAccesses_) {
    if (entry.access == nullptr) continue;
    const QNStringList* names = entry.access->GetResultNames();
    if (names == nullptr) continue;
    if (names->IndexOf(name.view()) >= 0) found = entry.access;  // the last holder wins
  }
  if (found == nullptr) return QNSuccess::Fail();
  out = found;
  return QNSuccess::Ok();
}

QNSuccess QNDPResourceImpl::ForwardToResultTable(const QNString& resultName, char order, const QNString& columnName) {
  QNDataAccess* access = nullptr;
  if (FindDAByResultName(resultName, access).IsFailure()) return QNSuccess::Fail();
  QNLDBOwner* owner = nullptr;
  if (access->GetOwner(owner).IsFailure() || owner == nullptr) return QNSuccess::Fail();
  QNLDBTable* table = nullptr;
  if (owner->GetTable(resultName, table).IsFailure() || table == nullptr) return QNSuccess::Fail();
  // The call was made: what the table answers of the sort key is its own matter.
  (void)table->AddSortKey(order, columnName);
  return QNSuccess::Ok();
}
