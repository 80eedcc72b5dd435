// The "LOV" service on the bus.
#include "lov_service/service.h"

#include <set>
#include <utility>

#include "bus/codes.h"
#include "lov_service/provider_impl.h"
#include "switchboard/switchboard.h"

namespace {

std::unique_ptr<QNLOVRequestMaker> maker;
// The providers handed out and not yet given back.
std::set<QNObject*> issued;

void Handle(QNSuccess& result, QNMessage& message) {
  switch (message.GetCode()) {
    case kQNRequestGet:
    case kQNRequestGetWithArgument: {
      auto* provider = new QNLOVProviderImpl(message.GetSender(), *maker);
      issued.insert(provider);
      message.SetResult(provider);
      result = QNSuccess::Ok();
      return;
    }
    case kQNRequestRelease: {
      // Only a provider of ours is deleted: anything else is a foreign
      // pointer or a second release, and is only compared.
      QNObject* object = message.GetObject();
      if (object == nullptr || issued.erase(object) == 0) {
        result = QNSuccess::Fail(kQNLOVNotHandedOut);
        return;
      }
      delete object;
      message.SetObject(nullptr);
      result = QNSuccess::Ok();
      return;
    }
    case kQNRequestIsPresent:
      result = QNSuccess::Ok();
      return;
    default:
      result = QNSuccess::Fail();
  }
}

}  // namespace

QNSuccess QNRegisterLOVService(std::unique_ptr<QNLOVRequestMaker> requestMaker) {
  if (!requestMaker) return QNSuccess::Fail(kQNLOVNoMaker);
  QNSuccess s = QNSwitchboard::Instance().RegisterService(kQNServiceListOfValues, &Handle);
  if (s.IsSuccess()) maker = std::move(requestMaker);
  return s;
}

void QNUnregisterLOVService() {
  QNSwitchboard::Instance().UnregisterService(kQNServiceListOfValues);
  const std::set<QNObject*> left = std::exchange(issued, {});
  for (QNObject* o : left) delete o;
  maker.reset();
}

int QNLOVProvidersOut() { return static_cast<int>(issued.size()); }
