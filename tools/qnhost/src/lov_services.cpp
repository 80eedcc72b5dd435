/*
 * Registers the universe and LOV services for one object's lifetime, finds an object's id through
 * the same repository, and holds a LOV provider obtained by message. The holder asks for its
 * provider while being constructed, so it belongs inside the lifetime of a ready
 * QNHostLOVServices.
 */
#include "lov_services.h"

#include "cmd_lov_request.h"
#include "lov/message.h"
#include "lov_service/service.h"
#include "sqlqn/check_connection.h"
#include "universe/universe.h"
#include "universe_json/service.h"

QNHostLOVServices::QNHostLOVServices(const std::string& folder, const std::string& profile) {
  QNUniverseLoadOptions options;
  options.profile = QNString(profile);
  repository_ = std::make_unique<QNFileUniverseRepository>(folder, options);
  universes_ = QNRegisterUniverseService(*repository_, &QNMakeSqnCheckConnection).IsSuccess();
  lists_ = QNRegisterLOVService(std::make_unique<QNHostLOVRequestMaker>()).IsSuccess();
}

// Undoes the registrations in reverse, while repository_ still exists: members are destroyed after
// this body. The flags skip a service that was never registered.
QNHostLOVServices::~QNHostLOVServices() {
  if (lists_) QNUnregisterLOVService();
  if (universes_) QNUnregisterUniverseService();
}

int32_t QNHostLOVServices::FindObject(const std::string& reference, const std::string& className,
                                      const std::string& objectName, std::string& error) const {
  QNUniverse* universe = repository_->Open(reference, nullptr);
  if (universe == nullptr) {
    error = repository_->GetLastError().str();
    return 0;
  }
  // The id is taken before the release, after which the universe is no longer used.
  const int32_t id = universe->GetDictionary()->FindObjectId(className, objectName);
  (void)repository_->Release(universe);
  if (id == 0) error = "no object \"" + objectName + "\" in class \"" + className + "\"";
  return id;
}

QNHostHeldLOVProvider::QNHostHeldLOVProvider() {
  QNLOVMessage get(&owner_);
  get.SetGet();
  if (get.Send().IsSuccess()) provider_ = get.GetProvider();
}

QNHostHeldLOVProvider::~QNHostHeldLOVProvider() {
  if (provider_ == nullptr) return;
  QNLOVMessage release(nullptr);
  release.SetRelease(provider_);
  (void)release.Send();
}
