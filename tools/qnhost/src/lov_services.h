// The "LOV" service as qnhost's commands use it: the universe repository of
// a universe file's folder (with checking connections) and the service with
// the host's request maker, registered for a command's length; a provider of
// the service, given back however the command ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lov/provider.h"
#include "switchboard/busclient.h"
#include "universe_json/file_repository.h"

class QNHostLOVServices {
 public:
  QNHostLOVServices(const std::string& folder, const std::string& profile);
  ~QNHostLOVServices();
  QNHostLOVServices(const QNHostLOVServices&) = delete;
  QNHostLOVServices& operator=(const QNHostLOVServices&) = delete;

  [[nodiscard]] bool IsReady() const { return universes_ && lists_; }
  [[nodiscard]] QNFileUniverseRepository& Repository() const { return *repository_; }
  // The object's id; 0 with the reason when the universe or the object is missing.
  [[nodiscard]] int32_t FindObject(const std::string& reference, const std::string& className,
                                   const std::string& objectName, std::string& error) const;

 private:
  std::unique_ptr<QNFileUniverseRepository> repository_;
  bool universes_ = false;
  bool lists_ = false;
};

class QNHostHeldLOVProvider {
 public:
  QNHostHeldLOVProvider();
  ~QNHostHeldLOVProvider();
  QNHostHeldLOVProvider(const QNHostHeldLOVProvider&) = delete;
  QNHostHeldLOVProvider& operator=(const QNHostHeldLOVProvider&) = delete;

  // Null when the service gave none.
  [[nodiscard]] QNLOVProvider* Get() const { return provider_; }

 private:
  QNBusClient owner_;
  QNLOVProvider* provider_ = nullptr;
};
