// The "SQN" bus service: hands out and takes back middleware service objects.
#include "sqlqn/service.h"

#include <memory>
#include <mutex>
#include <set>

#include "bus/codes.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/switchboard.h"

namespace {

// The service objects handed out and not yet released.
struct Issued {
  std::mutex lock;
  std::set<QNObject*> objects;
};

Issued& Live() {
  static Issued issued;
  return issued;
}

void Handle(QNSuccess& result, QNMessage& message) {
  Issued& live = Live();
  switch (message.GetCode()) {
    case kQNRequestGet:
    case kQNRequestGetWithArgument: {
      auto* service = new QNSqnService;
      {
        std::lock_guard<std::mutex> g(live.lock);
        live.objects.insert(service);
      }
      message.SetResult(service);
      result = QNSuccess::Ok();
      return;
    }
    case kQNRequestRelease: {
      QNObject* object = message.GetObject();
      {
        std::lock_guard<std::mutex> g(live.lock);
        // Only an object of ours is deleted: anything else would be a
        // foreign pointer or a second release.
        if (!object || live.objects.erase(object) == 0) {
          result = QNSuccess::Fail();
          return;
        }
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

QNSuccess QNRegisterSqnService() { return QNSwitchboard::Instance().RegisterService(kQNServiceMiddleware, &Handle); }

void QNUnregisterSqnService() {
  QNSwitchboard::Instance().UnregisterService(kQNServiceMiddleware);
  std::set<QNObject*> left;
  {
    std::lock_guard<std::mutex> g(Live().lock);
    left.swap(Live().objects);
  }
  for (QNObject* o : left) delete o;
}
