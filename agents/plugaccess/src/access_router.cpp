// Routing of "DA" messages by type key, and the load of module "da"
// (access_router.h).
#include "plugaccess/access_router.h"

#include <memory>
#include <mutex>

#include "bus/codes.h"
#include "groundlib/module.h"
#include "groundlib/trace.h"
#include "sqlaccess/damessage.h"

namespace {

constexpr char kDataAccessModule[] = "da";
// Address part of a message to the bus class itself, and of one passed on
// to a type of that class.
constexpr uint16_t kClassPart = 0;
constexpr uint16_t kTypePart = 1;

struct KernelModule {
  std::mutex mutex;
  std::unique_ptr<QNModule> module;
};

KernelModule& Kernel() {
  static KernelModule kernel;
  return kernel;
}

}  // namespace

const QNModule* QNGetDAModuleId() {
  KernelModule& kernel = Kernel();
  std::lock_guard lock(kernel.mutex);
  if (!kernel.module) {
    QNString error;
    kernel.module = QNModule::Load(kDataAccessModule, &error);
    if (!kernel.module) QNTrace::Printf("plugaccess: module %b not loaded: %b", QNString(kDataAccessModule), error);
  }
  return kernel.module.get();
}

void QNRouteDataAccessMessage(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDAMessage*>(&base);
  if (message == nullptr) return;
  const QNString& typeKey = message->GetTypeKey();
  if (typeKey.IsEmpty()) return;
  const bool untyped = typeKey == kQNComponentDataAccess;
  message->Readdress(typeKey.view(), untyped ? kClassPart : kTypePart);
  // Still "DA": sending would bring the message straight back here.
  if (untyped) return;
  result = message->Send();
}
