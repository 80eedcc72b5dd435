// Fuzzes the reader of "DPG": nothing may crash, hang or allocate beyond
// the input's bounds; a stream that loads must save, and what it saves must
// load again and save to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "provcore/resource_impl.h"
#include "vaultlib/vault.h"

namespace {

bool PutStream(QNStorage& storage, const uint8_t* data, size_t size) {
  std::shared_ptr<QNStream> stream;
  bool created = false;
  if (storage.OpenOrCreateStream(kQNDPGStreamName, stream, &created).IsFailure()) return false;
  const bool ok = stream->ReplaceContents(std::span<const uint8_t>(data, size)).IsSuccess();
  return stream->Close().IsSuccess() && ok;
}

std::vector<uint8_t> StreamBytes(QNStorage& storage) {
  std::shared_ptr<QNStream> stream;
  std::vector<uint8_t> bytes;
  if (storage.OpenStream(kQNDPGStreamName, stream).IsFailure()) std::abort();
  if (stream->ReadAll(bytes).IsFailure()) std::abort();
  (void)stream->Close();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<QNVaultDocument> document;
  if (QNVaultDocument::CreateNew(document).IsFailure()) return 0;
  std::shared_ptr<QNStorage> root = document->Root();
  if (!PutStream(*root, data, size)) return 0;

  // The document holds no "DAC"+n, so no data access is asked for.
  QNDPResourceImpl resource;
  if (resource.Load(root.get()).IsFailure()) return 0;
  if (resource.Save(root.get()).IsFailure()) std::abort();
  const std::vector<uint8_t> first = StreamBytes(*root);

  QNDPResourceImpl again;
  if (again.Load(root.get()).IsFailure()) std::abort();
  if (again.Save(root.get()).IsFailure()) std::abort();
  if (StreamBytes(*root) != first) std::abort();
  return 0;
}
