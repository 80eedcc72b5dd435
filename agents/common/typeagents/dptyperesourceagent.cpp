// The resource agent: its key and path from the library's table, and the
// loading of the type's modules on activation.
#include "typeagents/dptyperesourceagent.h"

#include "bus/codes.h"
#include "groundlib/trace.h"
#include "typeagents/dptypekeys.h"

QNDPTypeResourceAgent::QNDPTypeResourceAgent(QNBusClient* owner) : QNAgent(kResource, owner) {
  SetKey(QNAtomOf(kQNDPTypeKeys.resourceKey));
  SetPath(kQNDPTypeKeys.resourcePath);
}

void QNDPTypeResourceAgent::Activate(QNSuccess& status) {
  switch (kQNDPTypeKeys.moduleLoad) {
    case QNDPTypeModuleLoad::kAgentBaseThenBusLoader: {
      QNSuccess allowed = QNSuccess::Fail();
      QNAgent::Activate(allowed);
      status = allowed.IsSuccess() ? LoadThroughBus() : QNSuccess::Fail();
      return;
    }
    case QNDPTypeModuleLoad::kGroundlibByName:
      status = LoadThroughGroundlib();
      return;
  }
  status = QNSuccess::Fail();
}

QNSuccess QNDPTypeResourceAgent::Release(int32_t value) { return QNAgent::Release(value); }

// Every module is tried in order, whatever the earlier ones answered: the
// first ones are what the last one builds on when they are there, and the
// last one decides whether the type can be used.
QNSuccess QNDPTypeResourceAgent::LoadThroughBus() {
  QNModuleLoader& loader = GetModuleLoader();
  QNSuccess status = QNSuccess::Fail();
  for (std::string_view module : kQNDPTypeKeys.modules) {
    if (module.empty()) break;
    status = loader.Load(module);
    if (status.IsFailure())
      QNTrace::Printf("agent %b: module %b not loaded: %b", QNString(kQNDPTypeKeys.resourceKey),
                      QNString(module), loader.LastError());
  }
  return status;
}

bool QNDPTypeResourceAgent::Holds(std::string_view module) const {
  for (const auto& held : modules_)
    if (held->Name() == module) return true;
  return false;
}

QNSuccess QNDPTypeResourceAgent::LoadThroughGroundlib() {
  QNSuccess status = QNSuccess::Fail();
  for (std::string_view module : kQNDPTypeKeys.modules) {
    if (module.empty()) break;
    if (Holds(module)) {
      status = QNSuccess::Ok();
      continue;
    }
    QNString error;
    std::unique_ptr<QNModule> loaded = QNModule::Load(module, &error);
    if (!loaded) {
      QNTrace::Printf("agent %b: module %b not loaded: %b", QNString(kQNDPTypeKeys.resourceKey),
                      QNString(module), error);
      status = QNSuccess::Fail(kQNBusComponentFailed);
      continue;
    }
    modules_.push_back(std::move(loaded));
    status = QNSuccess::Ok();
  }
  return status;
}
