// The list-of-values picture of `qnhost windows`.
#include "cmd_windows_lov.h"

#include <memory>

#include "cmd_windows_pictures.h"
#include "host_services.h"
#include "lov_services.h"
#include "qtview/offscreen.h"

namespace {

// Resolves the universe file to a folder and a reference, looks up one sample object, gives both
// to a list-of-values provider and draws the list while its modal loop runs. Each step that fails
// before the list opens puts its reason in note and answers true, so it counts as a picture left
// out. False comes only from a list that opened but could not be written.
constexpr const char* kPictureName = "lov.png";
constexpr const char* kSampleClass = "Geography";
constexpr const char* kSampleObject = "Country";

}  // namespace

bool QNHostDrawListOfValues(QNHostPictureFolder& pictures, const std::string& universeFile, const std::string& profile,
                            std::string& note, std::string& error) {
  const std::string leftOut = std::string(kPictureName) + " left out: ";
  std::string folder, reference, why;
  if (!QNHostUniverseReference(universeFile, folder, reference, why)) {
    note = leftOut + why;
    return true;
  }
  QNHostLOVServices services(folder, profile);
  if (!services.IsReady()) {
    note = leftOut + "the universe and list-of-values services cannot be registered";
    return true;
  }
  const int32_t objectId = services.FindObject(reference, kSampleClass, kSampleObject, why);
  if (objectId == 0) {
    note = leftOut + "the universe has no object " + kSampleClass + "\\" + kSampleObject;
    return true;
  }
  QNHostHeldLOVProvider held;
  QNLOVProvider* provider = held.Get();
  if (provider == nullptr) {
    note = leftOut + "the list-of-values service gave no provider";
    return true;
  }
  // The universe is set before the object, and || stops at the first failure.
  if (provider->SetUniverseRef(QNUniverseRef(reference)).IsFailure() || provider->SetObject(objectId).IsFailure()) {
    note = leftOut + provider->GetLastError().str();
    return true;
  }
  // Drawn while the list runs, then cancelled.
  bool drawn = false;
  // In place before Show, which runs the modal loop. Cancel follows even a failed write, so that
  // Show can return.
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
