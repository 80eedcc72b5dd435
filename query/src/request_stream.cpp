// The request's stream form inside "Query": its fields, its three parts and
// its nested sub-requests, with the version tests of older streams.
#include "query/condition_part.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"

namespace {
// The smallest stored request (version 1): three empty texts, the fixed
// fields, three empty parts, the sub-request id and count.
constexpr size_t kMinRequestBytes = 42;

int16_t StoredReservedCode(int32_t code) {
  if (code >= 0 && code <= 7) return static_cast<int16_t>(code + 1);
  if (code == 9 || code == 10) return static_cast<int16_t>(code);
  return 0;  // 8 and every value out of range
}

int32_t ReservedCodeFromStored(int16_t stored) {
  if (stored >= 1 && stored <= 8) return stored - 1;
  if (stored == 9 || stored == 10) return stored;
  return 8;
}
}  // namespace

QNSuccess _QNRequest::Write(QNArchive& ar) const {
  auto* self = const_cast<_QNRequest*>(this);  // missing parts are created and written empty
  ar.WriteString(name_);
  ar.WriteString(universeName_);
  ar.WriteString(comment_);
  ar.WriteShort(duplicatesAllowed_ == 1 ? 1 : 0);
  ar.WriteShort(reservedFlag_ == 1 ? 1 : 0);
  ar.WriteLong(reservedNumber1_);
  ar.WriteLong(reservedNumber2_);
  ar.WriteShort(StoredReservedCode(reservedCode_));
  if (self->ResultPart()->Write(ar).IsFailure() || self->SortPart()->Write(ar).IsFailure() ||
      self->ConditionPart()->Write(ar).IsFailure())
    return ar.Status();
  ar.WriteShort(static_cast<int16_t>(subRequestId_));
  if (version_ > 3) {
    ar.WriteLong(subRequestCounter_);
    ar.WriteLong(sequence_);
  }
  if (SaveSubRequests(ar).IsFailure()) return ar.Status();
  if (version_ > 2) ar.WriteShort(static_cast<int16_t>(combineOperator_));
  return ar.Status();
}

QNSuccess _QNRequest::SaveSubRequests(QNArchive& ar) const {
  ar.WriteShort(static_cast<int16_t>(subRequests_.Count()));
  for (const _QNRequest* sub : subRequests_)
    if (sub->Write(ar).IsFailure()) return ar.Status();
  return ar.Status();
}

QNSuccess _QNRequest::Read(QNArchive& ar) { return ReadAtDepth(ar, 0); }

QNSuccess _QNRequest::ReadAtDepth(QNArchive& ar, int depth) {
  QNString comment;
  ar.ReadString(name_);
  ar.ReadString(universeName_);
  ar.ReadString(comment);
  SetComment(comment);
  int16_t duplicates = 0, reservedFlag = 0, reservedCode = 0;
  ar.ReadShort(duplicates);
  ar.ReadShort(reservedFlag);
  SetDuplicatesAllowed(duplicates);
  reservedFlag_ = reservedFlag ? 1 : 0;
  ar.ReadLong(reservedNumber1_);
  ar.ReadLong(reservedNumber2_);
  ar.ReadShort(reservedCode);
  reservedCode_ = ReservedCodeFromStored(reservedCode);
  if (ar.HasError()) return ar.Status();
  if (ResultPart()->Read(ar).IsFailure() || SortPart()->Read(ar).IsFailure() ||
      ConditionPart()->Read(ar).IsFailure())
    return ar.Status();
  int16_t key = 0;
  ar.ReadShort(key);
  subRequestId_ = static_cast<QNNodeId>(key);
  if (version_ > 3) {
    ar.ReadLong(subRequestCounter_);
    ar.ReadLong(sequence_);
  }
  if (RestoreSubRequestsAtDepth(ar, depth).IsFailure()) return ar.Status();
  ConditionPart()->CheckConditions();
  if (version_ > 2) {
    int16_t op = 0;
    ar.ReadShort(op);
    if (!ar.HasError()) combineOperator_ = op;
  }
  version_ = kQNQueryVersion;
  return ar.Status();
}

QNSuccess _QNRequest::RestoreSubRequests(QNArchive& ar) { return RestoreSubRequestsAtDepth(ar, 0); }

QNSuccess _QNRequest::RestoreSubRequestsAtDepth(QNArchive& ar, int depth) {
  uint16_t n = 0;
  if (!ar.ReadShortCount(n, kMinRequestBytes)) return ar.Status();
  if (n > 0 && depth >= kQNMaxSubRequestDepth) {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  // Each one is added as a new sub-request, which advances the counter read
  // before it (two stored at counter 2 read back at 4). The counter only
  // grows, so a sequence number given later never repeats a stored one.
  for (uint16_t k = 0; k < n; ++k) {
    auto* sub = static_cast<_QNRequest*>(AddSubRequest(0));
    // A nested sub-request has the layout of the stream that holds it.
    sub->SetVersion(version_);
    QNSuccess s = sub->ReadAtDepth(ar, depth + 1);
    sub->parent_ = this;
    if (s.IsFailure()) return s;
  }
  return ar.Status();
}
