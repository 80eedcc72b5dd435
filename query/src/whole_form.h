// What the stream writers of the query model share: a form written in one
// piece. The fields go to memory first and reach the target only once all of
// them were written, so that a target which refuses bytes part way through
// never holds a partial form (a document stream would otherwise keep the
// bytes written before the failure in place of its previous contents).
#pragma once

#include <utility>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"

template <typename WriteFields>
QNSuccess QNWriteWholeForm(QNArchive& ar, WriteFields&& writeFields) {
  if (ar.HasError()) return ar.Status();
  QNMemoryStream buffer;
  QNArchive scratch(buffer, QNArchive::Direction::Store, ar.Mode());
  if (QNSuccess written = std::forward<WriteFields>(writeFields)(scratch); written.IsFailure()) {
    ar.SetError(scratch.HasError() ? scratch.ErrorCode() : static_cast<uint16_t>(kQNArchiveWriteFailed));
    return ar.Status();
  }
  ar.WriteBytes(buffer.Bytes().data(), buffer.Bytes().size());
  return ar.Status();
}
