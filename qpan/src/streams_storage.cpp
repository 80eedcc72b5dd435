// Whole-stream reads and writes in a data provider's storage (streams.h).
#include <memory>

#include "streams.h"
#include "vaultlib/vault.h"
#include "vaultlib/vaultoptions.h"

QNSuccess QNQpanReplaceStream(QNStorage& storage, std::string_view name, std::span<const uint8_t> bytes) {
  std::shared_ptr<QNStream> stream;
  bool created = false;
  QNSuccess status = storage.OpenOrCreateStream(name, stream, &created);
  if (status.IsFailure()) return status;
  status = stream->ReplaceContents(bytes);
  const QNSuccess closed = stream->Close();
  if (status.IsSuccess()) status = closed;
  // An empty stream made here would later read as a cut one, not a missing one.
  if (status.IsFailure() && created) (void)storage.DestroyStream(name);
  return status;
}

QNSuccess QNQpanReadStream(QNStorage& storage, std::string_view name, std::vector<uint8_t>& out, bool& present) {
  present = false;
  std::shared_ptr<QNStream> stream;
  const QNSuccess opened = storage.OpenStream(name, stream);
  if (opened.IsFailure()) {
    // Only a missing stream is absent; a refused open (a storage of that
    // name, a stale handle) is a failure of its own.
    if (opened.Code() == kQNVaultNotFound) return QNSuccess::Ok();
    return opened;
  }
  present = true;
  std::vector<uint8_t> bytes;
  const QNSuccess read = stream->ReadAll(bytes);
  (void)stream->Close();  // a read handle commits nothing
  if (read.IsFailure()) return read;
  out = std::move(bytes);
  return QNSuccess::Ok();
}

QNSuccess QNQpanTakeSnapshot(QNStorage& storage, std::string_view name, QNQpanStreamSnapshot& out) {
  QNQpanStreamSnapshot snapshot;
  snapshot.name = QNString(name);
  const QNSuccess status = QNQpanReadStream(storage, name, snapshot.bytes, snapshot.present);
  if (status.IsFailure()) return status;
  out = std::move(snapshot);
  return QNSuccess::Ok();
}

void QNQpanRestoreSnapshot(QNStorage& storage, const QNQpanStreamSnapshot& snapshot) {
  if (snapshot.present) {
    (void)QNQpanReplaceStream(storage, snapshot.name.view(), snapshot.bytes);
  } else {
    (void)storage.DestroyStream(snapshot.name.view());
  }
}
