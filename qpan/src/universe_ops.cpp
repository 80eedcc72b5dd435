// The universe operations qpan exports, and how its provider reaches universes.
//
// QNOpenUniverse takes its name from outside the system: only a plain name
// (no folder part, no path, no "..") is accepted, and only the file of that
// name in the configured universe folder is opened, so that the name cannot
// lead anywhere else on disk.
#include <filesystem>
#include <string>
#include <system_error>

#include "bus/codes.h"
#include "qpan/dataprovider.h"
#include "settingslib/settings.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_message.h"
#include "universe/universe_repository.h"
#include "universe_access.h"
#include "universe_json/file_repository.h"

namespace {

constexpr const char kUniverseFileExtension[] = ".json";
// The container reference is the universe's own.
constexpr int32_t kOwnContainer = 1;
// QNResetUniverseValue sets the value again silently.
constexpr int32_t kSilent = 0;

// The universe file of a plain name, when the configured folder holds one.
std::string UniverseFileOf(const std::string& name) {
  const QNString folder = QNUniverseFolder();
  if (folder.IsEmpty()) return {};
  std::filesystem::path file = std::filesystem::path(folder.str()) / (name + kUniverseFileExtension);
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file.string() : std::string();
}

}  // namespace

extern "C" {

QNUniverse* QNOpenUniverse(QNBusClient* sender, const char* name) {
  if (name == nullptr) return nullptr;
  const std::string plain(name);
  if (!QNIsPlainUniverseName(plain)) return nullptr;
  const std::string file = UniverseFileOf(plain);
  QNUniverseMessage request(sender);
  if (!file.empty()) {
    request.SetCode(kQNRequestGetWithArgument);
    request.SetContainer(file);
  } else {
    request.SetCode(kQNRequestGet);
    request.SetUniverseName(plain);
  }
  if (request.Send().IsFailure()) return nullptr;
  QNUniverse* universe = request.GetUniverse();
  if (universe == nullptr) return nullptr;
  if (!file.empty()) universe->SetContainerRef(file, kOwnContainer);
  if (QNParameters* parameters = universe->GetParameters()) parameters->SetName(plain);
  universe->SetSender(sender);
  return universe;
}

int32_t QNReleaseUniverse(QNBusClient* sender, QNUniverse* universe) {
  QNUniverseMessage release(sender);
  release.SetCode(kQNRequestRelease);
  release.SetUniverse(universe);
  return release.Send().IsSuccess() ? 1 : 0;
}

int32_t QNResetUniverseValue(QNUniverse* universe) {
  if (universe != nullptr) universe->SetStateValue(universe->GetStateValue(), kSilent);
  return 0;
}

int32_t QNCloseUniverseContainer(QNUniverse* universe, QNStorage* container) {
  // The universe's container is its file, which stays closed between reads:
  // there is no open reference to close in a container of a document.
  (void)universe;
  (void)container;
  return 1;
}

}  // extern "C"

QNUniverseRepository* QNQpanReadyRepository(QNQpanDataProvider& provider) {
  QNUniverseRepository* repository = provider.GetUniverseRepository();
  if (repository == nullptr) return nullptr;
  if (repository->IsInitialised() == QNFalse && repository->Initialise(&provider).IsFailure()) return nullptr;
  return repository;
}

void QNQpanGiveBackUniverse(QNQpanDataProvider& provider, QNUniverse* universe) {
  if (QNReleaseUniverse(&provider, universe) != 0) return;
  if (QNUniverseRepository* repository = provider.GetUniverseRepository()) (void)repository->Release(universe);
}
