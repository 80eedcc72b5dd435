// QNBusClient: the base of every object that sits on the bus, and the module
// loader that bus objects hand to the agents and libraries they load.
//
// A bus client has an owner (the bus object that created it or that it works
// for; null at the top) and a kind (a number its creator gives it, such as
// the agent kind or a panel mode). Services are looked up along the owner
// chain: a client that does not provide the module loader or the universe
// repository itself asks its owner, and the top of the chain asks the
// process's bus.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/module.h"
#include "groundlib/object.h"

class QNUniverseRepository;  // the universe service's interface (declared by that layer)

// Loads modules by name (groundlib's alias table and search path) and keeps
// them loaded until the loader is cleared; a module already loaded is not
// loaded twice.
class QNModuleLoader {
 public:
  QNModuleLoader() = default;
  QNModuleLoader(const QNModuleLoader&) = delete;
  QNModuleLoader& operator=(const QNModuleLoader&) = delete;
  ~QNModuleLoader();

  // Success when the module is loaded (now or before); a failure keeps the
  // loader's message in LastError().
  QNSuccess Load(std::string_view moduleName);
  [[nodiscard]] bool IsLoaded(std::string_view moduleName) const;
  // The loaded module of that name, null when it is not loaded.
  [[nodiscard]] const QNModule* Find(std::string_view moduleName) const;
  [[nodiscard]] const QNString& LastError() const { return lastError_; }
  // Unloads every module, the last loaded first.
  void Clear();

 private:
  std::vector<std::unique_ptr<QNModule>> modules_;
  QNString lastError_;
};

class QNBusClient : public QNObject {
 public:
  QNBusClient() = default;
  explicit QNBusClient(QNBusClient* owner, int32_t kind = 0) : owner_(owner), kind_(kind) {}
  QNBusClient(const QNBusClient&) = delete;
  QNBusClient& operator=(const QNBusClient&) = delete;
  ~QNBusClient() override = default;

  [[nodiscard]] QNBusClient* GetOwner() const { return owner_; }
  void SetOwner(QNBusClient* owner) { owner_ = owner; }
  [[nodiscard]] int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }

  // The module loader of this client: its owner's, at the top the bus's.
  [[nodiscard]] virtual QNModuleLoader& GetModuleLoader();
  // The universe repository: its owner's, at the top the one registered with
  // the bus; null when none is.
  [[nodiscard]] virtual QNUniverseRepository* GetUniverseRepository();
  // The base operation a library calls on the bus object that loads it before
  // it uses the object's services; answers success.
  virtual QNSuccess Prepare();
  // Whether the user holds the right of that code (1) or not (0): its
  // owner's answer; the top of the chain grants nothing.
  [[nodiscard]] virtual int IsRightGranted(int32_t code);

 private:
  QNBusClient* owner_ = nullptr;
  int32_t kind_ = 0;
};
