// The services of qnhost's document commands (host_services.h).
#include "host_services.h"

#include <filesystem>

#include "cmd_lov_request.h"
#include "ldb_store/service.h"
#include "lov_service/service.h"
#include "sqlqn/check_connection.h"
#include "sqlqn/service.h"
#include "switchboard/switchboard.h"
#include "universe_json/file_repository.h"
#include "universe_json/service.h"

// Registers the bus services a document command relies on and withdraws them when the object goes.
// Each flag records whether this object's own registration succeeded, so the destructor leaves
// alone a service it did not register. QNHostUniverseReference splits a universe file's path into
// the folder the constructor takes and the reference within it.
QNHostServices::QNHostServices(const std::string& universeFolder, const std::string& profile) {
  // Once per process; a library that does not load is traced and skipped, and
  // a message it would have answered then fails with the bus's code.
  (void)QNSwitchboard::Instance().LoadAgentLibraries();
  middleware_ = QNRegisterSqnService().IsSuccess();
  localDatabase_ = QNRegisterLDBService().IsSuccess();
  if (!universeFolder.empty()) {
    QNUniverseLoadOptions options;
    options.profile = QNString(profile);
    universes_ = std::make_unique<QNFileUniverseRepository>(universeFolder, options);
    // The service gets the repository by reference, so universes_ must outlive the registration:
    // the destructor's body unregisters before the members go.
    universeService_ = QNRegisterUniverseService(*universes_, &QNMakeSqnCheckConnection).IsSuccess();
  }
  listsOfValues_ = QNRegisterLOVService(std::make_unique<QNHostLOVRequestMaker>()).IsSuccess();
}

QNHostServices::~QNHostServices() {
  if (listsOfValues_) QNUnregisterLOVService();
  if (universeService_) QNUnregisterUniverseService();
  if (localDatabase_) QNUnregisterLDBService();
  if (middleware_) QNUnregisterSqnService();
}

bool QNHostUniverseReference(const std::string& universeFile, std::string& folder, std::string& reference,
                             std::string& error) {
  std::error_code ec;
  // Made absolute so that a bare "sales.json" yields the current directory; an empty folder would
  // mean no repository to the constructor.
  const std::filesystem::path file = std::filesystem::absolute(universeFile, ec);
  if (ec || file.extension() != ".json") {
    error = "the universe file " + universeFile + " must be named NAME.json (NAME is its reference)";
    return false;
  }
  // Only the last extension goes: "sales.v2.json" gives "sales.v2". A refused name still stays in
  // reference.
  reference = file.stem().string();
  if (!QNIsPlainUniverseName(reference)) {
    error = "the universe file " + universeFile + " has a name that cannot be a universe reference";
    return false;
  }
  folder = file.parent_path().string();
  return true;
}
