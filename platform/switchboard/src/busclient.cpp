// Bus clients' lookups along the owner chain, and the module loader.
#include "switchboard/busclient.h"

#include "switchboard/switchboard.h"

namespace {
// An owner chain deeper than this is taken for a cycle and cut short, so that
// a mistaken SetOwner cannot make a lookup recurse forever.
constexpr int kMaxOwnerChain = 64;
thread_local int tLookupDepth = 0;

struct LookupDepth {
  LookupDepth() { ++tLookupDepth; }
  ~LookupDepth() { --tLookupDepth; }
  LookupDepth(const LookupDepth&) = delete;
  LookupDepth& operator=(const LookupDepth&) = delete;
};

// The owner to ask, or null when the bus answers.
QNBusClient* OwnerToAsk(const QNBusClient* self) {
  QNBusClient* owner = self->GetOwner();
  if (owner == nullptr || owner == self || tLookupDepth >= kMaxOwnerChain) return nullptr;
  return owner;
}
}  // namespace

QNModuleLoader::~QNModuleLoader() { Clear(); }

QNSuccess QNModuleLoader::Load(std::string_view moduleName) {
  if (IsLoaded(moduleName)) return QNSuccess::Ok();
  QNString error;
  std::unique_ptr<QNModule> module = QNModule::Load(moduleName, &error);
  if (!module) {
    lastError_ = error;
    return QNSuccess::Fail(kQNBusComponentFailed);
  }
  modules_.push_back(std::move(module));
  return QNSuccess::Ok();
}

const QNModule* QNModuleLoader::Find(std::string_view moduleName) const {
  for (const auto& m : modules_) {
    if (m->Name() == moduleName) return m.get();
  }
  return nullptr;
}

bool QNModuleLoader::IsLoaded(std::string_view moduleName) const { return Find(moduleName) != nullptr; }

void QNModuleLoader::Clear() {
  while (!modules_.empty()) modules_.pop_back();
}

QNModuleLoader& QNBusClient::GetModuleLoader() {
  if (QNBusClient* owner = OwnerToAsk(this)) {
    LookupDepth depth;
    return owner->GetModuleLoader();
  }
  return QNSwitchboard::Instance().GetModuleLoader();
}

QNUniverseRepository* QNBusClient::GetUniverseRepository() {
  if (QNBusClient* owner = OwnerToAsk(this)) {
    LookupDepth depth;
    return owner->GetUniverseRepository();
  }
  return QNSwitchboard::Instance().GetUniverseRepository();
}

QNSuccess QNBusClient::Prepare() { return QNSuccess::Ok(); }

int QNBusClient::IsRightGranted(int32_t code) {
  if (QNBusClient* owner = OwnerToAsk(this)) {
    LookupDepth depth;
    return owner->IsRightGranted(code);
  }
  return 0;
}
