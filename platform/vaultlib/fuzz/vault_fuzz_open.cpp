// libFuzzer target: opening a compound file from arbitrary bytes must answer
// success or a clean failure; what opens must enumerate, read and save again.
// The statuses of those steps are discarded on purpose: for arbitrary input
// either answer is right; only a crash, a leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include <glib.h>

#include "vaultlib/vault.h"

namespace {

void Walk(QNStorage& storage, int depth) {
  std::vector<QNVaultEntry> entries;
  if (!storage.Enumerate(entries) || depth > 40) return;
  for (const auto& e : entries) {
    if (e.kind == QNVaultKind::kStorage) {
      std::shared_ptr<QNStorage> sub;
      if (storage.OpenStorage(e.name.view(), sub)) Walk(*sub, depth + 1);
    } else {
      std::shared_ptr<QNStream> s;
      std::vector<uint8_t> bytes;
      if (storage.OpenStream(e.name.view(), s)) (void)s->ReadAll(bytes);
    }
  }
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    g_log_set_default_handler(Quiet, nullptr);  // libgsf's complaints about bad input
    return true;
  }();
  (void)quiet;  // only there to install the handler once
  QNVaultOptions options;
  options.limits.maxFileBytes = 1 << 20;
  options.limits.maxTotalBytes = 4 << 20;
  options.limits.maxEntries = 4096;
  std::unique_ptr<QNVaultDocument> doc;
  if (QNVaultDocument::OpenBytes(std::span<const uint8_t>(data, size), doc, options)) {
    Walk(*doc->Root(), 0);
    std::vector<uint8_t> again;
    (void)doc->SaveToBytes(again);
  }
  return 0;
}
