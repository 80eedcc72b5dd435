// The universe folder setting.
#include "settingslib/settings.h"

namespace {
// Works out the universe folder: an absolute setting is used as it stands, while a relative one,
// or the default when it is unset or empty, goes below the settings folder.
constexpr std::string_view kDefaultUniverseFolder = "universes";
}  // namespace

QNString QNUniverseFolder() {
  const QNString settings = QNSettingsDirectory();
  QNString folder;
  const bool set = QNRegisterySection(kQNUniverseSettingsSection).GetString(kQNUniverseFolderKey, folder).IsSuccess() &&
                   !folder.IsEmpty();
  if (set && folder.StartsWith("/")) return folder;
  if (settings.IsEmpty()) return QNString();
  return settings + "/" + (set ? folder.view() : kDefaultUniverseFolder);
}
