// The document bounds in force: built-in defaults that the settings may
// lower or raise, so that an installation can tune what a document may hold.
#include "vaultlib/vaultoptions.h"

#include <type_traits>

#ifdef QN_VAULT_SETTINGS
#include "settingslib/settings.h"
#endif

QNVaultLimits QNVaultLimits::FromSettings() {
  QNVaultLimits limits;
#ifdef QN_VAULT_SETTINGS
  const QNRegisterySection section = QNPrf_GetRootSection().SubSection("Documents");
  auto read = [&](std::string_view key, auto& field, uint64_t unit) {
    int32_t n = 0;
    if (section.GetNumber(key, n).IsSuccess() && n > 0)
      field = static_cast<std::remove_reference_t<decltype(field)>>(static_cast<uint64_t>(n) * unit);
  };
  read("MaxFileMB", limits.maxFileBytes, uint64_t{1} << 20);
  read("MaxTotalMB", limits.maxTotalBytes, uint64_t{1} << 20);
  read("MaxDepth", limits.maxDepth, 1);
  read("MaxEntries", limits.maxEntries, 1);
#endif
  return limits;
}
