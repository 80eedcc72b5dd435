// The stream "DPG" of a data-provider resource: Save and Load (the layout
// and the versions are in resource_impl.h).
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

#include "dataaccess/dataaccess.h"
#include "fieldset/dpcolumn.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "provcore/resource_impl.h"
#include "sqlaccess/damessage.h"
#include "valuekit/variables.h"
#include "vaultlib/vault.h"

namespace {

constexpr const char kVersionText[] = "V2.0";
constexpr const char kFormatName[] = "provcore Format V2.0";
constexpr double kCurrentVersion = 2.0;

// Versions (thousandths) at which the stream changed.
constexpr int32_t kV10 = 1000;  // up to here a user row limit of 0 meant none
constexpr int32_t kV12 = 1200;  // from here the SQL text and connect string are the data accesses'
constexpr int32_t kV13 = 1300;  // type texts
constexpr int32_t kV18 = 1800;  // retrieve data
constexpr int32_t kV19 = 1900;  // refreshed

// Smallest stored sizes, which bound the counts read.
constexpr size_t kMinStringBytes = 4;
constexpr size_t kMinColumnBytes = 16 * 4;  // 17 fields, none shorter than a long, the extra value optional
constexpr size_t kMinDataAccessBytes = 2 * kMinStringBytes;
constexpr size_t kMinHistoryBytes = 4 * kMinStringBytes;

constexpr const char kSubStoragePrefix[] = "DAC";

QNString SubStorageName(size_t number) { return QNString(kSubStoragePrefix + std::to_string(number)); }

// Writes the bytes as the stream "DPG" of the storage, whole or not at all.
QNSuccess ReplaceStream(QNStorage& storage, const std::vector<uint8_t>& bytes) {
  std::shared_ptr<QNStream> stream;
  bool created = false;
  QNSuccess status = storage.OpenOrCreateStream(kQNDPGStreamName, stream, &created);
  if (status.IsFailure()) return status;
  status = stream->ReplaceContents(bytes);
  const QNSuccess closed = stream->Close();
  if (status.IsFailure() && created) {
    // An empty "DPG" made here would read back as a cut stream, not a missing one.
    (void)storage.DestroyStream(kQNDPGStreamName);
  }
  return status.IsFailure() ? status : closed;
}

}  // namespace

// What Load reads, kept apart until the whole stream was read.
struct QNDPResourceImpl::StoredForm {
  int32_t version = 0;
  QNString name;
  QNString displayName;
  int32_t userMaxRows = kQNDPNoRowLimit;
  int32_t universeMaxRows = kQNDPNoRowLimit;
  int32_t maxDuration = 0;
  int32_t partial = 1;
  QNDPAutoRefresh schedule;
  QNDPColumnList columns;
  QNDPDataAccessList dataAccesses;
  QNDPHistory history;
  int32_t modified = 0;
  int32_t duplicateRows = 1;
  QNVKVariables variables;
  QNString universeName;
  QNString sqlText;
  QNString sourceName;
  QNString connectString;  // a loaded data access's, else one of a stream older than 1.2
  bool connectStringFromDataAccess = false;
  QNString typeText1;
  QNString typeText2;
  int32_t retrieveData = 1;
  int32_t refreshed = 1;

  ~StoredForm() {
    std::string& bytes = connectString.str();
    std::fill(bytes.begin(), bytes.end(), '\0');
  }
};

void QNDPResourceImpl::WriteFields(QNArchive& ar, QNSuccess& status) const {
  auto keep = [&status](QNSuccess s) {
    if (status.IsSuccess() && s.IsFailure()) status = s;
  };
  ar.WriteString(name_.view());
  ar.WriteString(displayName_.view());
  ar.WriteLong(userMaxRows_);
  ar.WriteLong(universeMaxRows_);
  ar.WriteLong(maxDuration_);
  ar.WriteLong(partial_);
  keep(schedule_.Save(ar));
  ar.WriteLong(static_cast<int32_t>(columns_.size()));
  for (const auto& column : columns_) keep(column->Save(ar));
  ar.WriteLong(static_cast<int32_t>(dataAccesses_.size()));
  for (const QNDPDataAccessEntry& entry : dataAccesses_) {
    QNString resultName = entry.storedResultName;
    QNString typeKey = entry.storedTypeKey;
    if (entry.access != nullptr) {
      keep(entry.access->GetResultName(resultName, 0));
      entry.access->GetTypeName(typeKey);
    }
    ar.WriteString(resultName.view());
    ar.WriteString(typeKey.view());
  }
  ar.WriteLong(static_cast<int32_t>(history_.size()));
  for (const QNDPHistoryEntry& entry : history_) {
    ar.WriteString(entry.date.view());
    ar.WriteString(entry.time.view());
    ar.WriteString(entry.rows.view());
    ar.WriteString(entry.seconds.view());
  }
  ar.WriteLong(modified_);
  ar.WriteLong(duplicateRows_);
  keep(variables_->Write(ar));
  ar.WriteString(universeName_.view());
  ar.WriteString(sourceName_.view());
  ar.WriteString(typeText1_.view());
  ar.WriteString(typeText2_.view());
  ar.WriteLong(retrieveData_);
  ar.WriteLong(refreshed_);
}

QNSuccess QNDPResourceImpl::Save(QNStorage* storage) {
  RecomputeNextColumnId();
  if (storage == nullptr) return QNSuccess::Fail();
  QNMemoryStream bytes;
  QNSuccess status = QNSuccess::Ok();
  {
    QNArchive ar(bytes, QNArchive::Direction::Store);
    ar.WriteHeader(QNFormatHeader{QNString(kVersionText), QNString(kFormatName), kCurrentVersion});
    WriteFields(ar, status);
    if (ar.HasError()) status = ar.Status();
  }
  if (status.IsFailure()) return status;
  status = ReplaceStream(*storage, bytes.Bytes());
  // A connect string read from an old stream is not part of the new one.
  if (status.IsSuccess() && connectStringFromOldStream_) WipeConnectString();
  return status;
}

QNSuccess QNDPResourceImpl::Load(QNStorage* storage) {
  if (storage == nullptr) return QNSuccess::Fail();
  // Loading over listed data accesses would lose them.
  if (!dataAccesses_.empty()) return QNSuccess::Fail(kQNDPResourceInUse);
  std::shared_ptr<QNStream> stream;
  QNSuccess status = storage->OpenStream(kQNDPGStreamName, stream);
  if (status.IsFailure()) return status;
  std::vector<uint8_t> raw;
  status = stream->ReadAll(raw);
  (void)stream->Close();  // a read handle commits nothing
  if (status.IsFailure()) return status;

  QNMemoryStream in(std::move(raw));
  QNArchive ar(in, QNArchive::Direction::Load);
  QNFormatHeader header;
  status = ar.ReadHeader(kFormatName, kCurrentVersion, header);
  if (status.IsFailure()) return status;

  StoredForm stored;
  stored.version = ar.CurrentVersion();
  ar.ReadString(stored.name);
  ar.ReadString(stored.displayName);
  ar.ReadLong(stored.userMaxRows);
  ar.ReadLong(stored.universeMaxRows);
  if (stored.version <= kV10 && stored.userMaxRows == 0) stored.userMaxRows = kQNDPNoRowLimit;
  ar.ReadLong(stored.maxDuration);
  ar.ReadLong(stored.partial);
  if (ar.HasError()) return ar.Status();
  status = stored.schedule.Restore(ar);
  if (status.IsFailure()) return ar.HasError() ? ar.Status() : status;

  uint32_t count = 0;
  if (!ar.ReadCount(count, kMinColumnBytes)) return ar.Status();
  stored.columns.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto column = std::make_unique<QNDPColumn>();
    status = column->Restore(ar);
    if (status.IsFailure()) return ar.HasError() ? ar.Status() : status;
    stored.columns.push_back(std::move(column));
  }

  if (!ar.ReadCount(count, kMinDataAccessBytes)) return ar.Status();
  stored.dataAccesses.resize(count);
  for (QNDPDataAccessEntry& entry : stored.dataAccesses) {
    ar.ReadString(entry.storedResultName);
    ar.ReadString(entry.storedTypeKey);
  }

  if (!ar.ReadCount(count, kMinHistoryBytes)) return ar.Status();
  stored.history.resize(count);
  for (QNDPHistoryEntry& entry : stored.history) {
    ar.ReadString(entry.date);
    ar.ReadString(entry.time);
    ar.ReadString(entry.rows);
    ar.ReadString(entry.seconds);
  }

  ar.ReadLong(stored.modified);
  ar.ReadLong(stored.duplicateRows);
  status = stored.variables.Read(ar);
  if (status.IsFailure()) return ar.HasError() ? ar.Status() : status;
  ar.ReadString(stored.universeName);
  if (stored.version < kV12) {
    ar.ReadString(stored.sqlText);
    ar.ReadString(stored.sourceName);
    ar.ReadString(stored.connectString);
  } else {
    ar.ReadString(stored.sourceName);
  }
  if (stored.version >= kV13) {
    ar.ReadString(stored.typeText1);
    ar.ReadString(stored.typeText2);
  }
  if (stored.version >= kV18) ar.ReadLong(stored.retrieveData);
  if (stored.version >= kV19) ar.ReadLong(stored.refreshed);
  if (ar.HasError()) return ar.Status();

  // The stream was read whole: only now are data accesses created, so that
  // a cut or corrupt stream leaves none behind.
  LoadDataAccesses(*storage, stored);
  TakeStoredForm(stored);
  RecomputeNextColumnId();
  return QNSuccess::Ok();
}

void QNDPResourceImpl::LoadDataAccesses(QNStorage& storage, StoredForm& stored) const {
  for (size_t i = 0; i < stored.dataAccesses.size(); ++i) {
    QNDPDataAccessEntry& entry = stored.dataAccesses[i];
    std::shared_ptr<QNStorage> subStorage;
    // A missing sub-storage or a refused load leaves the entry without data
    // access; it keeps its place and what "DPG" said of it.
    if (storage.OpenStorage(SubStorageName(i + 1).view(), subStorage).IsFailure()) continue;
    QNDAMessage message(owningProvider_);
    message.SetTypeKey(entry.storedTypeKey.view());
    message.SetDataAccessName(entry.storedResultName.view());
    message.SetOwningProvider(owningProvider_);
    message.SetLoad(subStorage.get());
    if (message.Send().IsFailure()) continue;
    QNDataAccess* access = message.GetDataAccess();
    if (access == nullptr) continue;
    access->SetMaxRows(static_cast<uint32_t>(stored.userMaxRows));
    (void)access->SetMaxTime(static_cast<uint32_t>(stored.maxDuration));
    access->GetSQL(stored.sqlText);
    QNString connectString;
    access->GetConnectString(connectString);
    std::swap(stored.connectString, connectString);
    stored.connectStringFromDataAccess = true;
    std::fill(connectString.str().begin(), connectString.str().end(), '\0');
    entry.access = access;
    entry.subStorage = std::move(subStorage);
  }
}

void QNDPResourceImpl::TakeStoredForm(StoredForm& stored) {
  name_ = std::move(stored.name);
  displayName_ = std::move(stored.displayName);
  userMaxRows_ = stored.userMaxRows;
  universeMaxRows_ = stored.universeMaxRows;
  maxDuration_ = stored.maxDuration;
  partial_ = stored.partial;
  schedule_ = stored.schedule;
  columns_ = std::move(stored.columns);
  dataAccesses_ = std::move(stored.dataAccesses);
  history_ = std::move(stored.history);
  modified_ = stored.modified;
  duplicateRows_ = stored.duplicateRows;
  // A new object, attached where the old one was: restoring into an attached
  // object would replace the prompts of the whole document.
  QNVKCalculationContext* context = variables_->Context();
  auto variables = std::make_unique<QNVKVariables>(stored.variables);
  if (context != nullptr) variables->SetContext(context);
  variables_ = std::move(variables);
  universeName_ = std::move(stored.universeName);
  sqlText_ = std::move(stored.sqlText);
  sourceName_ = std::move(stored.sourceName);
  const bool fromOldStream = stored.version < kV12 && !stored.connectString.IsEmpty() && !stored.connectStringFromDataAccess;
  SetConnectString(stored.connectString);
  connectStringFromOldStream_ = fromOldStream;
  typeText1_ = std::move(stored.typeText1);
  typeText2_ = std::move(stored.typeText2);
  retrieveData_ = stored.retrieveData;
  refreshed_ = stored.refreshed;
}
