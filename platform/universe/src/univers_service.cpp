// The "UNIVERS" service on the bus.
#include "universe_json/service.h"

#include <filesystem>
#include <memory>

#include "bus/codes.h"
#include "switchboard/switchboard.h"
#include "universe/universe_message.h"

namespace fs = std::filesystem;

namespace {

// The repository that Handle answers from, null while nothing is registered. It may belong to the
// caller, who must then keep it alive until the service is unregistered.
QNFileUniverseRepository* served = nullptr;
// Set only by the overload that takes a folder and creates the repository itself.
std::unique_ptr<QNFileUniverseRepository> owned;

// The universe name of a container reference: the stem of a ".json" file
// lying directly in the repository's folder; empty otherwise.
std::string NameOfContainer(const QNFileUniverseRepository& repo, std::string_view container) {
  std::error_code ec;
  // Both paths are made canonical, so links and ".." do not disturb the comparison; the file need
  // not exist for this.
  fs::path file = fs::weakly_canonical(fs::path(std::string(container)), ec);
  if (ec || file.extension() != ".json") return {};
  std::string name = file.stem().string();
  QNString expected;
  // The stem alone proves nothing about the folder. "sub/Sales.json" also gives "Sales", but its
  // path differs from the one FileOf answers, so the result is empty.
  if (repo.FileOf(name, expected).IsFailure()) return {};
  fs::path inFolder = fs::weakly_canonical(fs::path(expected.str()), ec);
  return !ec && inFolder == file ? name : std::string();
}

void Handle(QNSuccess& result, QNMessage& message) {
  QNFileUniverseRepository* repo = served;
  // Null for any other message type. Only the two get requests need it, so the check is made
  // there.
  auto* request = dynamic_cast<QNUniverseMessage*>(&message);
  if (!repo) {
    result = QNSuccess::Fail(kQNUniverseNotFound);
    return;
  }
  switch (message.GetCode()) {
    case kQNRequestIsPresent:
      result = QNSuccess::Ok();
      return;
    case kQNRequestGet:
    case kQNRequestGetWithArgument: {
      if (!request) {
        result = QNSuccess::Fail(kQNBusBadArgument);
        return;
      }
      std::string name = message.GetCode() == kQNRequestGet ? request->GetUniverseName().str()
                                                            : NameOfContainer(*repo, request->GetContainer().view());
      if (!QNIsPlainUniverseName(name)) {
        result = QNSuccess::Fail(kQNUniverseBadName);
        return;
      }
      QNUniverse* u = repo->Open(name, message.GetSender());
      // Set on failure too, so the request then carries null and no earlier universe.
      request->SetUniverse(u);
      result = u ? QNSuccess::Ok() : QNSuccess::Fail(kQNUniverseNotFound);
      return;
    }
    case kQNRequestRelease: {
      // The object may be stale (released before): it is only compared.
      QNFileUniverse* u = repo->FindOpen(message.GetObject());
      result = u ? repo->Release(u) : QNSuccess::Fail(kQNUniverseNotOpened);
      // After a release the message must not keep pointing at the object.
      if (result.IsSuccess()) message.SetObject(nullptr);
      return;
    }
    default:
      result = QNSuccess::Fail();
  }
}

}  // namespace

QNSuccess QNRegisterUniverseService(QNFileUniverseRepository& repository, QNCheckConnectionMaker maker) {
  QNSwitchboard& bus = QNSwitchboard::Instance();
  // Comes first, so a refused registration leaves the maker, `served` and the bus's repository as
  // they were.
  QNSuccess s = bus.RegisterService(kQNServiceUniverse, &Handle);
  if (s.IsFailure()) return s;
  if (maker) repository.SetCheckConnectionMaker(std::move(maker));
  served = &repository;
  bus.SetUniverseRepository(&repository);
  return s;
}

QNSuccess QNRegisterUniverseService(std::string_view folder, QNCheckConnectionMaker maker) {
  auto repo = std::make_unique<QNFileUniverseRepository>(folder);
  QNSuccess s = QNRegisterUniverseService(*repo, std::move(maker));
  // On failure the new repository is destroyed on return; `served` never pointed to it.
  if (s.IsSuccess()) owned = std::move(repo);
  return s;
}

void QNUnregisterUniverseService() {
  QNSwitchboard& bus = QNSwitchboard::Instance();
  bus.UnregisterService(kQNServiceUniverse);
  // Clears the bus's pointer only if it is still ours, leaving a repository set by others in
  // place.
  if (bus.GetUniverseRepository() == served) bus.SetUniverseRepository(nullptr);
  // Cleared before the owned repository is destroyed, so that it never dangles.
  served = nullptr;
  owned.reset();
}
