// Saving the database into the document's "LDB" storage and loading it back.
#include "ldb_store/document.h"
#include "vaultlib/vault.h"

QNSuccess QNLDBDocument::SaveToStorage(QNStorage* storage) {
  if (!storage) return QNSuccess::Fail(kQNLDBBadArgument);
  std::shared_ptr<QNStream> stream;
  if (QNSuccess s = storage->OpenOrCreateStream(kQNLDBStreamName, stream); s.IsFailure()) return s;
  QNByteStream* out = nullptr;
  if (QNSuccess s = stream->TakeOutput(out); s.IsFailure()) return s;
  const QNSuccess saved = Save(*out);
  if (saved.IsFailure()) {
    // Nothing of a failed save reaches the document: the output is dropped
    // with the handle and the previous contents stay.
    return saved;
  }
  if (QNSuccess s = stream->GiveBackOutput(); s.IsFailure()) return s;
  if (QNSuccess s = stream->Close(); s.IsFailure()) return s;
  storage_ = storage;
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::LoadFromStorage(QNStorage* storage) {
  if (!storage) return QNSuccess::Fail(kQNLDBBadArgument);
  std::shared_ptr<QNStream> stream;
  if (storage->OpenStream(kQNLDBStreamName, stream).IsFailure()) {
    // A new document's storage holds no database yet.
    Clear();
    storage_ = storage;
    return QNSuccess::Ok();
  }
  QNByteStream* in = nullptr;
  if (QNSuccess s = stream->TakeInput(in); s.IsFailure()) return s;
  const QNSuccess loaded = Load(*in);
  // The stream was only read: closing it loses nothing, and the load's answer stands.
  (void)stream->Close();
  if (loaded.IsSuccess()) storage_ = storage;
  return loaded;
}
