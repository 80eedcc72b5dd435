// The stream "UserDim": the user dimensions of an accessor behind a format
// header, read from and written to a container storage.
//
// Saving builds the whole stream in memory first and replaces the stored
// bytes only when every field was written, so that a failed save leaves the
// previous "UserDim" as it was; a stream created for a save that then fails
// is removed again.
#include <vector>

#include "fieldset/userdim.h"
#include "vaultlib/vault.h"

namespace {

QNFormatHeader UserDimHeader() {
  return QNFormatHeader{kQNUserDimVersionText, kQNUserDimFormatName, kQNUserDimVersion};
}

}  // namespace

QNSuccess QNSaveUserDimStream(const _QNUserDimensionAccessor& accessor, QNByteStream& stream) {
  QNArchive ar(stream, QNArchive::Direction::Store, QNArchive::kDefaultMode);
  ar.WriteHeader(UserDimHeader());
  if (QNSuccess s = accessor.Save(ar); !s) return s;
  return ar.Status();
}

QNSuccess QNLoadUserDimStream(_QNUserDimensionAccessor& accessor, QNByteStream& stream) {
  QNArchive ar(stream, QNArchive::Direction::Load, QNArchive::kDefaultMode);
  QNFormatHeader header;
  if (QNSuccess s = ar.ReadHeader(kQNUserDimFormatName, kQNUserDimVersion, header); !s) return s;
  return accessor.Restore(ar);
}

QNSuccess _QNUserDimensionAccessor::SaveToStorage(QNStorage& storage) {
  QNMemoryStream bytes;
  if (QNSuccess s = QNSaveUserDimStream(*this, bytes); !s) return s;

  std::shared_ptr<QNStream> stream;
  bool created = false;
  if (QNSuccess s = storage.OpenOrCreateStream(kQNUserDimStreamName, stream, &created); !s) {
    return s;
  }
  QNSuccess written = stream->ReplaceContents(bytes.Bytes());
  QNSuccess closed = storage.CloseStream(stream);
  if (written && !closed) written = closed;
  // A stream this save created goes again when the save failed; the write's
  // failure is the answer whether or not that clean-up succeeds.
  if (!written && created) (void)storage.DestroyStream(kQNUserDimStreamName);
  return written;
}

QNSuccess _QNUserDimensionAccessor::LoadFromStorage(QNStorage& storage) {
  std::shared_ptr<QNStream> stream;
  if (QNSuccess s = storage.OpenStream(kQNUserDimStreamName, stream); !s) return s;
  std::vector<uint8_t> contents;
  QNSuccess s = stream->ReadAll(contents);
  // The stream was only read: closing it loses nothing, and the read's answer stands.
  (void)storage.CloseStream(stream);
  if (!s) return s;
  QNMemoryStream in(std::move(contents));
  return QNLoadUserDimStream(*this, in);
}
