// The list-of-values picture of `qnhost windows`.
#include "cmd_windows_lov.h"

#include <memory>

#include "cmd_lov_request.h"
#include "cmd_windows_pictures.h"
#include "host_services.h"
#include "lov/message.h"
#include "lov_service/service.h"
#include "qtview/offscreen.h"
#include "sqlqn/check_connection.h"
#include "universe_json/file_repository.h"
#include "universe_json/service.h"

namespace {

constexpr const char* kPictureName = "lov.png";
constexpr const char* kSampleClass = "Geography";
constexpr const char* kSampleObject = "Country";

// The universe repository of the file's folder (with checking connections)
// and the "LOV" service, for the drawing's length. Not batch mode: the list
// must open.
class ListServices {
 public:
  ListServices(const std::string& folder, const std::string& profile) {
    QNUniverseLoadOptions options;
    options.profile = QNString(profile);
    repository_ = std::make_unique<QNFileUniverseRepository>(folder, options);
    universes_ = QNRegisterUniverseService(*repository_, &QNMakeSqnCheckConnection).IsSuccess();
    lists_ = QNRegisterLOVService(std::make_unique<QNHostLOVRequestMaker>()).IsSuccess();
  }
  ~ListServices() {
    if (lists_) QNUnregisterLOVService();
    if (universes_) QNUnregisterUniverseService();
  }
  ListServices(const ListServices&) = delete;
  ListServices& operator=(const ListServices&) = delete;

  [[nodiscard]] bool IsReady() const { return universes_ && lists_; }
  [[nodiscard]] QNFileUniverseRepository& Repository() const { return *repository_; }

 private:
  std::unique_ptr<QNFileUniverseRepository> repository_;
  bool universes_ = false;
  bool lists_ = false;
};

// A provider of the service, given back however the drawing ends.
class HeldProvider {
 public:
  HeldProvider() {
    QNLOVMessage get(&owner_);
    get.SetGet();
    if (get.Send().IsSuccess()) provider_ = get.GetProvider();
  }
  ~HeldProvider() {
    if (provider_ == nullptr) return;
    QNLOVMessage release(nullptr);
    release.SetRelease(provider_);
    (void)release.Send();
  }
  HeldProvider(const HeldProvider&) = delete;
  HeldProvider& operator=(const HeldProvider&) = delete;

  [[nodiscard]] QNLOVProvider* Get() const { return provider_; }

 private:
  QNBusClient owner_;
  QNLOVProvider* provider_ = nullptr;
};

int32_t SampleObjectId(QNFileUniverseRepository& repository, const std::string& reference) {
  QNUniverse* universe = repository.Open(reference, nullptr);
  if (universe == nullptr) return 0;
  const int32_t id = universe->GetDictionary()->FindObjectId(kSampleClass, kSampleObject);
  (void)repository.Release(universe);
  return id;
}

}  // namespace

bool QNHostDrawListOfValues(QNHostPictureFolder& pictures, const std::string& universeFile, const std::string& profile,
                            std::string& note, std::string& error) {
  const std::string leftOut = std::string(kPictureName) + " left out: ";
  std::string folder, reference, why;
  if (!QNHostUniverseReference(universeFile, folder, reference, why)) {
    note = leftOut + why;
    return true;
  }
  ListServices services(folder, profile);
  if (!services.IsReady()) {
    note = leftOut + "the universe and list-of-values services cannot be registered";
    return true;
  }
  const int32_t objectId = SampleObjectId(services.Repository(), reference);
  if (objectId == 0) {
    note = leftOut + "the universe has no object " + kSampleClass + "\\" + kSampleObject;
    return true;
  }
  HeldProvider held;
  QNLOVProvider* provider = held.Get();
  if (provider == nullptr) {
    note = leftOut + "the list-of-values service gave no provider";
    return true;
  }
  if (provider->SetUniverseRef(QNUniverseRef(reference)).IsFailure() || provider->SetObject(objectId).IsFailure()) {
    note = leftOut + provider->GetLastError().str();
    return true;
  }
  // Drawn while the list runs, then cancelled.
  bool drawn = false;
  QNOffscreenOnModal onModal([&](QNOffscreenModal& modal) {
    drawn = pictures.WriteModal(modal, kPictureName, error);
    modal.Cancel();
  });
  const int32_t answer = provider->Show(kQNLOVSingle);
  if (onModal.Seen()) return drawn;
  // A list whose values cannot be read never opens.
  note = leftOut + (answer == kQNLOVFailed ? "no values from the universe's database: " + provider->GetLastError().str()
                                          : std::string("the list never opened"));
  return true;
}
