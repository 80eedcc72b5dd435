// The "SQN" bus service: hands out and takes back middleware service objects.
#include "sqlqn/service.h"

#include "bus/codes.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/issuing_service.h"
#include "switchboard/switchboard.h"

namespace {

// The service objects handed out and not yet released.
QNIssuingService& Live() {
  static QNIssuingService live([](QNMessage&) { return new QNSqnService; }, QNSuccess::Fail());
  return live;
}

void Handle(QNSuccess& result, QNMessage& message) { Live().Handle(result, message); }

}  // namespace

QNSuccess QNRegisterSqnService() { return QNSwitchboard::Instance().RegisterService(kQNServiceMiddleware, &Handle); }

void QNUnregisterSqnService() {
  QNSwitchboard::Instance().UnregisterService(kQNServiceMiddleware);
  Live().DeleteHandedOut();
}
