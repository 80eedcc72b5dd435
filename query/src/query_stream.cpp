// The "Query" stream: the query's fields, its requests, scope lists and
// filter pairs, with the version tests of versions 1 to 5.
#include "query/query.h"

#include <algorithm>

#include "query/request.h"
#include "whole_form.h"

namespace {
constexpr size_t kMinRequestBytes = 42;
constexpr size_t kMinFilterPairBytes = 8;

// The count is stored in 16 bits, so a list must stay below 65536 ids to be read back whole.
void WriteIds(QNArchive& ar, const QNIntList& ids) {
  ar.WriteShort(static_cast<int16_t>(ids.Count()));
  for (int32_t id : ids) ar.WriteLong(id);
}

// Appends to the list without clearing it, and keeps the ids read so far if a later one fails.
bool ReadIds(QNArchive& ar, QNIntList& ids) {
  uint16_t n = 0;
  if (!ar.ReadShortCount(n, 4)) return false;
  for (uint16_t k = 0; k < n; ++k) {
    int32_t id = 0;
    if (!ar.ReadLong(id)) return false;
    ids.Append(id);
  }
  return true;
}
}  // namespace

QNSuccess _QNQuery::Write(QNArchive& ar) const {
  return QNWriteWholeForm(ar, [this](QNArchive& fields) { return WriteFields(fields); });
}

// The order of the fields is the format and must match Read step by step. Version 2 adds the
// hierarchy mode, version 3 the filter pairs and version 4 the request counter.
QNSuccess _QNQuery::WriteFields(QNArchive& ar) const {
  ar.WriteULong(version_);
  ar.WriteString(reservedText_);
  ar.WriteString(name_);
  ar.WriteShort(idCounter_);
  ar.WriteLong(reservedNumber_);
  ar.WriteShort(static_cast<int16_t>(requests_.Count()));
  for (const _QNRequest* request : requests_)
    if (request->Write(ar).IsFailure()) return ar.Status();
  WriteIds(ar, scope_);
  WriteIds(ar, secondaryScope_);
  ar.WriteShort(drillOption_ == 0 ? 0 : 1);
  ar.WriteShort(static_cast<int16_t>(drillDepth_));
  ar.WriteShort(customScope_ ? 1 : 0);
  // The marker is inverted: mode 1 is stored as 0 and any other mode as 1, which Read turns back
  // into mode 0.
  if (version_ > 1) ar.WriteShort(hierarchyMode_ == 1 ? 0 : 1);
  if (version_ > 2) {
    ar.WriteShort(static_cast<int16_t>(filterObjects_.Count()));
    for (int i = 0; i < filterObjects_.Count(); ++i) {
      ar.WriteLong(filterObjects_.At(i));
      // The object list sets the number of pairs; an object without a value gets an empty string,
      // so that the pairs stay aligned.
      ar.WriteString(i < filterValues_.Count() ? filterValues_.At(i) : QNString());
    }
  }
  if (version_ > 3) ar.WriteLong(requestCounter_);
  return ar.Status();
}

// Fills the query in place and does not roll back: after a failure the fields and requests already
// read remain. Requests, scope ids and filter pairs are added to those present.
QNSuccess _QNQuery::Read(QNArchive& ar) {
  uint32_t version = 0;
  if (!ar.ReadULong(version)) return ar.Status();
  if (version < 1 || version > kQNQueryVersion) {
    ar.SetError(version > kQNQueryVersion ? kQNArchiveNewerVersion : kQNArchiveBadValue);
    return ar.Status();
  }
  version_ = version;
  ar.ReadString(reservedText_);
  ar.ReadString(name_);
  ar.ReadShort(idCounter_);
  ar.ReadLong(reservedNumber_);
  uint16_t n = 0;
  if (!ar.ReadShortCount(n, kMinRequestBytes)) return ar.Status();
  // Requests the query already holds count towards the limit, since the ones read are added to
  // them.
  if (n > kQNMaxQueryRequests - requests_.Count()) {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  // The requests read take ids 1..n; the stored id counter and the request
  // counter (or its default, for streams without one) come back as they were.
  int16_t storedIdCounter = idCounter_;
  int32_t requestCounter = requestCounter_;
  idCounter_ = 0;
  for (uint16_t k = 0; k < n; ++k) {
    auto* request = static_cast<_QNRequest*>(AddRequest());
    if (!request) {
      ar.SetError(kQNArchiveBadValue);
      return ar.Status();
    }
    // Must precede the request's Read, so that the request knows the stream's version while
    // reading its own fields.
    request->SetVersion(version_);
    if (request->Read(ar).IsFailure()) return ar.Status();
  }
  // The counter never falls below the ids just handed out: if three requests took ids 1 to 3 and
  // the stream holds 1, it stays at 3.
  idCounter_ = std::max(storedIdCounter, idCounter_);
  requestCounter_ = requestCounter;
  if (!ReadIds(ar, scope_) || !ReadIds(ar, secondaryScope_)) return ar.Status();
  int16_t drillOption = 0, drillDepth = 0, custom = 0;
  ar.ReadShort(drillOption);
  ar.ReadShort(drillDepth);
  ar.ReadShort(custom);
  // One check covers the three reads above, so none of these members changes unless all three
  // values arrived.
  if (ar.HasError()) return ar.Status();
  drillOption_ = drillOption ? 1 : 0;
  drillDepth_ = static_cast<uint16_t>(drillDepth);
  customScope_ = custom ? 1 : 0;
  if (version_ > 1) {
    int16_t marker = 0;
    if (!ar.ReadShort(marker)) return ar.Status();
    hierarchyMode_ = marker == 0 ? 1 : 0;
  }
  if (version_ > 2) {
    uint16_t pairs = 0;
    if (!ar.ReadShortCount(pairs, kMinFilterPairBytes)) return ar.Status();
    for (uint16_t k = 0; k < pairs; ++k) {
      int32_t id = 0;
      QNString value;
      if (!ar.ReadLong(id) || !ar.ReadString(value)) return ar.Status();
      AddFilterObject(id);
      AddFilterValue(value);
    }
  }
  if (version_ > 3) ar.ReadLong(requestCounter_);
  if (ar.HasError()) return ar.Status();
  // Raised only after the last version test. From here on the query is written in the current
  // layout, whatever version it was read from.
  version_ = kQNQueryVersion;
  treeStale_ = true;
  return ar.Status();
}
