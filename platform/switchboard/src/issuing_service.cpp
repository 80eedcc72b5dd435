/*
 * Answers get, release and presence requests from a set of the objects handed out, in which a
 * release must find its object before it is deleted. The lock guards just that set. The maker and
 * the deletes run outside it, so they may call back into the service.
 */
#include "switchboard/issuing_service.h"

#include <utility>

#include "bus/codes.h"

void QNIssuingService::Handle(QNSuccess& result, QNMessage& message) {
  switch (message.GetCode()) {
    case kQNRequestGet:
    case kQNRequestGetWithArgument: {
      QNObject* object = make_(message);
      {
        std::lock_guard<std::mutex> guard(lock_);
        handedOut_.insert(object);
      }
      message.SetResult(object);
      result = QNSuccess::Ok();
      return;
    }
    case kQNRequestRelease: {
      QNObject* object = message.GetObject();
      {
        std::lock_guard<std::mutex> guard(lock_);
        // erase tests and removes in one step, so of two releases of one object at the same time
        // only one reaches the delete.
        if (object == nullptr || handedOut_.erase(object) == 0) {
          result = notHandedOut_;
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

void QNIssuingService::DeleteHandedOut() {
  std::set<QNObject*> left;
  {
    std::lock_guard<std::mutex> guard(lock_);
    left.swap(handedOut_);
  }
  for (QNObject* object : left) delete object;
}

int QNIssuingService::HandedOut() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(handedOut_.size());
}
