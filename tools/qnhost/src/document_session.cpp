// A document of qnhost's document commands (document_session.h).
#include "document_session.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "bus/codes.h"
#include "ldb_store/document.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provsignal/controlmessage.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "dataprovider/dpmessage.h"
#include "signalkit/componentmessage.h"
#include "vaultlib/vault.h"

namespace {

// The number of a data provider's storage name, false for any other name.
bool DataProviderNumber(std::string_view name, uint32_t& number) {
  const std::string_view prefix = QNHostDocument::kDataProviderPrefix;
  // A name equal to the bare prefix is refused here, which makes sure that digits holds at least
  // one character when digits[0] is read below.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = name.substr(prefix.size());
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Accepts only the plain decimal spelling: trailing characters, 0, a leading zero and values
  // beyond 32 bits are refused. So "#DP#12" gives 12, while "#DP#012" and "#DP#12a" are no
  // provider names, and two different names cannot share a number. The number may have been set
  // even when the answer is false.
  return ec == std::errc() && end == digits.data() + digits.size() && number > 0 && digits[0] != '0';
}

// The own stream's header sits in its first bytes; more is never read.
constexpr size_t kQpanHeaderWindow = 64;
constexpr std::string_view kQpanFormatMark = "QPAN Format";

// A query-technique provider of the sender ("DPC" code 5 to "DOZUV": the
// type's library makes it; its creation phases load or make its resource).
QNQpanDataProvider* MakeQpanProvider(QNBusClient* sender, QNSuccess& status) {
  QNDPControlMessage load(sender);
  load.SetTarget(kQNQpanComponentKey);
  load.SetLoad(nullptr);
  status = load.Send();
  auto* provider = dynamic_cast<QNQpanDataProvider*>(load.GetDataProvider());
  // The cast gives null for a provider of another type, so the object is deleted through the
  // message's own pointer; deleting a null one does nothing.
  if (status.IsFailure() || provider == nullptr) {
    delete load.GetDataProvider();
    // A null return always comes with a failing status, so callers can describe it in their
    // message without a special case.
    if (status.IsSuccess()) status = QNSuccess::Fail();
    return nullptr;
  }
  return provider;
}

}  // namespace

// Tells the provider kind by content: the storage must hold a stream named like the storage
// itself, with the format mark near its start. A missing or unreadable stream simply means "no",
// not an error.
bool QNHostIsQpanStorage(QNStorage& storage) {
  std::shared_ptr<QNStream> stream;
  if (storage.OpenStream(storage.Name().view(), stream).IsFailure()) return false;
  std::vector<uint8_t> bytes;
  const bool read = stream->ReadAll(bytes).IsSuccess();
  (void)stream->Close();
  if (!read) return false;
  // Only the first 64 bytes are searched, and the minimum keeps the view within a shorter stream.
  // The mark has 11 characters, so it must start at offset 53 or before.
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kQpanHeaderWindow));
  return head.find(kQpanFormatMark) != std::string_view::npos;
}

// Opens a provider that was made earlier but not yet given its stored form; the document's own
// Open and AddQpanDataProvider stop short of this step.
bool QNHostOpenQpan(QNHostDataProvider& entry, std::string& error) {
  if (entry.qpan == nullptr) {
    error = "the data provider " + entry.name.str() + " is not a query-technique provider";
    return false;
  }
  // [no component, no reference, no query, panel switch 0]: the stored form's own.
  const QNDPParameterList parameters{std::monostate{}, std::monostate{}, std::monostate{}, int32_t{0}};
  const QNSuccess s = entry.qpan->Open(entry.storage.get(), 0, &parameters);
  // A success status alone is not enough: the provider must also have its universe, otherwise the
  // call is reported as failed.
  if (s.IsSuccess() && entry.qpan->GetUniverse() != nullptr) return true;
  const QNQpanResource* resource = entry.qpan->GetQpanResource();
  const QNString reference = resource != nullptr ? resource->UniverseRef().GetText() : QNString();
  error = "the query-technique data provider " + entry.name.str() + " cannot be opened";
  // The universe is blamed only when the resource names one and it was not obtained. In the other
  // cases the status is shown, and a generic failure stands in when Open itself reported success.
  if (!reference.IsEmpty() && entry.qpan->GetUniverse() == nullptr)
    error += ": its universe \"" + reference.str() + "\" is not found or not granted (give --universes DIR)";
  else
    error += ": " + QNHostDescribeStatus(s.IsFailure() ? s : QNSuccess::Fail());
  return false;
}

// Builds texts such as "code 0x0012": four hex digits at least, more when the code is larger,
// which the 16-byte buffer still holds.
std::string QNHostDescribeStatus(QNSuccess status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(status.Code()));
  std::string text = std::string("code ") + code;
  const QNString vault = QNVaultLastError();
  // The vault's last error text is added only for codes in the vault's own range; for any other
  // code it could belong to an earlier, unrelated operation.
  if (status.Code() >= kQNVaultNotFound && status.Code() <= kQNVaultBadArgument && !vault.IsEmpty())
    text += " (" + vault.str() + ")";
  return text;
}

QNHostDocument::QNHostDocument() = default;

QNHostDocument::~QNHostDocument() {
  // The providers first: they give their data accesses and resources back
  // through the bus and may still reach the local database.
  for (QNHostDataProvider& entry : providers_) {
    // An entry without a provider has nothing to give back; the pointer is cleared after each
    // release so that it cannot be released twice.
    if (entry.provider == nullptr) continue;
    QNDPControlMessage release(this);
    // The release goes to the component that made the provider, the query-technique one or the
    // general one. For a query-technique entry, provider and qpan point to the same object, so
    // only provider is released.
    release.SetTarget(entry.qpan != nullptr ? kQNQpanComponentKey : kQNDPControlName);
    release.SetDelete(entry.provider);
    if (release.Send().IsFailure()) delete entry.provider;  // nobody took it back
    entry.provider = nullptr;
  }
  providers_.clear();
  // The database is released only after all providers are gone, and it is null when creating or
  // loading it gave no result.
  if (database_ != nullptr) {
    QNComponentMessage release(this, kQNServiceLocalDatabase);
    release.SetDelete(database_);
    // When the service is gone, it deleted its databases on the way out.
    (void)release.Send();
    database_ = nullptr;
  }
}

// Null when there is no database yet or when the service returned an object of another type;
// CreateNew and Open use this as their check after the service call.
QNLDBOwner* QNHostDocument::Database() const { return dynamic_cast<QNLDBDocument*>(database_); }

// Builds the document in a local pointer and hands it to out only when everything has worked. On
// an early return the destructor gives back whatever was made up to then.
bool QNHostDocument::CreateNew(std::unique_ptr<QNHostDocument>& out, std::string& error) {
  std::unique_ptr<QNHostDocument> document(new QNHostDocument());
  QNSuccess s = QNVaultDocument::CreateNew(document->container_);
  // The database's storage has to exist before the service is asked to create a database in it;
  // the step is skipped when the container could not be made.
  if (s.IsSuccess()) s = document->container_->Root()->CreateStorage(kLocalDatabaseStorage, document->databaseStorage_);
  if (s.IsFailure()) {
    error = "a new document cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  QNComponentMessage create(document.get(), kQNServiceLocalDatabase);
  create.SetCreate(document->databaseStorage_.get());
  s = create.Send();
  // The result is stored before the status is checked, so the destructor also releases a database
  // that came with a failure.
  document->database_ = create.GetResult();
  if (s.IsFailure() || document->Database() == nullptr) {
    error = "the local database of the new document cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  out = std::move(document);
  return true;
}

// Loads in a fixed order: container, local database, then the providers by number. One provider
// that cannot be read fails the whole call, and the local document's destructor releases those
// loaded before it.
bool QNHostDocument::Open(const std::string& path, bool forUpdate, std::unique_ptr<QNHostDocument>& out,
                          std::string& error) {
  std::unique_ptr<QNHostDocument> document(new QNHostDocument());
  // The access is exclusive in both cases; forUpdate only chooses between read and update mode.
  QNSuccess s = QNVaultDocument::Open(path, forUpdate ? kQNVaultModeUpdate : kQNVaultModeRead,
                                      kQNVaultAccessExclusive, document->container_);
  if (s.IsFailure()) {
    error = path + " cannot be opened as a document: " + QNHostDescribeStatus(s);
    return false;
  }
  std::shared_ptr<QNStorage> root = document->container_->Root();
  if (s = root->OpenStorage(kLocalDatabaseStorage, document->databaseStorage_); s.IsFailure()) {
    error = path + " holds no local database (storage LDB): " + QNHostDescribeStatus(s);
    return false;
  }
  QNComponentMessage load(document.get(), kQNServiceLocalDatabase);
  load.SetLoad(document->databaseStorage_.get());
  s = load.Send();
  document->database_ = load.GetResult();
  if (s.IsFailure() || document->Database() == nullptr) {
    error = "the local database of " + path + " cannot be read: " + QNHostDescribeStatus(s);
    return false;
  }

  std::vector<QNVaultEntry> entries;
  if (s = root->Enumerate(entries); s.IsFailure()) {
    error = path + " cannot be read: " + QNHostDescribeStatus(s);
    return false;
  }
  std::vector<std::pair<uint32_t, QNString>> numbered;
  for (const QNVaultEntry& entry : entries) {
    uint32_t number = 0;
    // Streams and storages with other names, the local database's among them, are passed over
    // without an error.
    if (entry.kind == QNVaultKind::kStorage && DataProviderNumber(entry.name.view(), number))
      numbered.emplace_back(number, entry.name);
  }
  // Sorts by the number first, so "#DP#2" comes before "#DP#10", which sorting by name would
  // reverse.
  std::sort(numbered.begin(), numbered.end());
  for (const auto& [number, name] : numbered) {
    QNHostDataProvider entry;
    entry.name = name;
    if (s = root->OpenStorage(name.view(), entry.storage); s.IsFailure()) {
      error = "the data provider " + name.str() + " cannot be opened: " + QNHostDescribeStatus(s);
      return false;
    }
    if (QNHostIsQpanStorage(*entry.storage)) {
      // The provider is only made here and does not receive its storage; QNHostOpenQpan passes the
      // storage on later. Such providers therefore sit in the list unopened after this call.
      entry.qpan = MakeQpanProvider(document.get(), s);
      entry.provider = entry.qpan;
      if (entry.qpan == nullptr) {
        error = "the query-technique data provider " + name.str() + " cannot be made: " + QNHostDescribeStatus(s);
        return false;
      }
      document->providers_.push_back(std::move(entry));
      continue;
    }
    QNDPControlMessage loadProvider(document.get());
    loadProvider.SetTarget(kQNDPControlName);
    loadProvider.SetLoad(entry.storage.get());
    s = loadProvider.Send();
    // Unlike the query-technique case, the storage goes along with the load message, so this
    // provider is already loaded when it comes back.
    entry.provider = dynamic_cast<QNDataProviderImpl*>(loadProvider.GetDataProvider());
    if (s.IsFailure() || entry.provider == nullptr) {
      delete loadProvider.GetDataProvider();  // of another kind: not ours to keep
      error = "the data provider " + name.str() + " cannot be read: " + QNHostDescribeStatus(s);
      return false;
    }
    document->providers_.push_back(std::move(entry));
  }
  out = std::move(document);
  return true;
}

// Names a new provider one above the highest number in use: with "#DP#1" and "#DP#4" present the
// next is "#DP#5", and an empty document starts at 1. Gaps are not filled.
bool QNHostDocument::CreateProviderStorage(QNHostDataProvider& entry, std::string& error) {
  uint32_t highest = 0;
  std::vector<QNVaultEntry> entries;
  if (QNSuccess s = container_->Root()->Enumerate(entries); s.IsFailure()) {
    error = "the document cannot be read: " + QNHostDescribeStatus(s);
    return false;
  }
  // The loop variable hides the parameter of the same name; the parameter is filled only after the
  // loop. Entries of every kind count here, not just storages, so the new name cannot meet a
  // stream that already bears it.
  for (const QNVaultEntry& entry : entries) {
    uint32_t number = 0;
    if (DataProviderNumber(entry.name.view(), number)) highest = std::max(highest, number);
  }
  entry.name = QNString(kDataProviderPrefix) + QNString::FromLong(static_cast<long>(highest) + 1);
  if (QNSuccess s = container_->Root()->CreateStorage(entry.name.view(), entry.storage); s.IsFailure()) {
    error = "the storage of the data provider " + entry.name.str() + " cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  return true;
}

// Creates the storage and an unopened provider for it; out is set only on success and points to
// the entry kept in the document's own list.
bool QNHostDocument::AddQpanDataProvider(QNHostDataProvider*& out, std::string& error) {
  QNHostDataProvider entry;
  if (!CreateProviderStorage(entry, error)) return false;
  QNSuccess s;
  entry.qpan = MakeQpanProvider(this, s);
  entry.provider = entry.qpan;
  if (entry.qpan == nullptr) {
    error = "the query-technique data provider " + entry.name.str() + " cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  providers_.push_back(entry);
  out = &providers_.back();
  return true;
}

bool QNHostDocument::AddDataProvider(QNHostDataProvider*& out, std::string& error) {
  QNHostDataProvider entry;
  if (!CreateProviderStorage(entry, error)) return false;
  QNDPControlMessage create(this);
  create.SetTarget(kQNDPControlName);
  // The provider is created without its storage; the storage is handed over with the resource
  // request below.
  create.SetCreate(0);
  QNSuccess s = create.Send();
  entry.provider = dynamic_cast<QNDataProviderImpl*>(create.GetDataProvider());
  if (s.IsFailure() || entry.provider == nullptr) {
    delete create.GetDataProvider();
    error = "the data provider " + entry.name.str() + " cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  // The entry is copied, not moved, because the steps below still read the local one. If the
  // resource cannot be made, the provider stays in the list and out is left unset.
  providers_.push_back(entry);  // given back by the destructor from here on

  QNDPMessage createResource(entry.provider);
  createResource.SetCreate(entry.storage.get());
  s = createResource.Send();
  auto* resource = dynamic_cast<QNDPResourceImpl*>(createResource.GetResult());
  if (s.IsFailure() || resource == nullptr) {
    error = "the resource of the data provider " + entry.name.str() + " cannot be made: " + QNHostDescribeStatus(s);
    return false;
  }
  (void)resource->SetName(entry.name);  // always success
  // Setting the resource is what completes the provider: SaveContents and the report both look for
  // it there, and SaveContents skips an entry without one.
  entry.provider->SetResource(resource);
  out = &providers_.back();
  return true;
}

// Writes the state in memory into the container's storages, data accesses first and then the local
// database. The container itself is not written here; Save and SaveAs do that afterwards.
bool QNHostDocument::SaveContents(std::string& error) {
  // A data access learns its result names at its first run, and the kernel's
  // refresh saves only the resource: each one is saved where it lives, so
  // that a reopened document finds its results.
  for (QNHostDataProvider& entry : providers_) {
    QNDPResourceImpl* resource = entry.provider ? entry.provider->GetResource() : nullptr;
    if (resource == nullptr) continue;
    for (const QNDPDataAccessEntry& access : resource->DataAccesses()) {
      if (access.access == nullptr || !access.subStorage) continue;  // one that failed to load stays as stored
      // The first failure ends the save with false, before the local database is reached.
      if (QNSuccess s = entry.provider->SaveDA(access.access, access.subStorage.get()); s.IsFailure()) {
        error = "a data access of " + entry.name.str() + " cannot be saved: " + QNHostDescribeStatus(s);
        return false;
      }
    }
  }
  QNComponentMessage save(this, kQNServiceLocalDatabase);
  save.SetSave(databaseStorage_.get(), database_);
  if (QNSuccess s = save.Send(); s.IsFailure()) {
    error = "the local database cannot be saved: " + QNHostDescribeStatus(s);
    return false;
  }
  return true;
}

bool QNHostDocument::SaveAs(const std::string& path, std::string& error) {
  // The contents must be in the container before it is written out, or the file would lack the
  // latest results; if that step fails, the container is not asked to write.
  if (!SaveContents(error)) return false;
  if (QNSuccess s = container_->SaveAs(path); s.IsFailure()) {
    error = path + " cannot be written: " + QNHostDescribeStatus(s);
    return false;
  }
  return true;
}

// Same order as SaveAs, but the container goes back to its own path, which is also the one named
// in the error.
bool QNHostDocument::Save(std::string& error) {
  if (!SaveContents(error)) return false;
  if (QNSuccess s = container_->Save(); s.IsFailure()) {
    error = container_->Path().str() + " cannot be written: " + QNHostDescribeStatus(s);
    return false;
  }
  return true;
}
