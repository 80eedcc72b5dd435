// The "LOV" service on the bus.
#include "lov_service/service.h"

#include <utility>

#include "bus/codes.h"
#include "lov_service/provider_impl.h"
#include "switchboard/issuing_service.h"
#include "switchboard/switchboard.h"

namespace {

// Answers bus requests by passing them to one issuing service, which creates providers and keeps
// track of them. Each new provider holds a reference to `maker`, so the maker is set before
// requests need it and outlives them all. That is why unregistering stops new requests first, then
// deletes the providers, and drops the maker last.
std::unique_ptr<QNLOVRequestMaker> maker;

// The providers handed out and not yet given back.
QNIssuingService& Providers() {
  static QNIssuingService providers(
      [](QNMessage& request) { return new QNLOVProviderImpl(request.GetSender(), *maker); },
      QNSuccess::Fail(kQNLOVNotHandedOut));
  return providers;
}

void Handle(QNSuccess& result, QNMessage& message) { Providers().Handle(result, message); }

}  // namespace

QNSuccess QNRegisterLOVService(std::unique_ptr<QNLOVRequestMaker> requestMaker) {
  if (!requestMaker) return QNSuccess::Fail(kQNLOVNoMaker);
  QNSuccess s = QNSwitchboard::Instance().RegisterService(kQNServiceListOfValues, &Handle);
  // Moved only on success, so a refused second registration leaves the maker in use untouched.
  if (s.IsSuccess()) maker = std::move(requestMaker);
  return s;
}

void QNUnregisterLOVService() {
  QNSwitchboard::Instance().UnregisterService(kQNServiceListOfValues);
  Providers().DeleteHandedOut();
  maker.reset();
}

int QNLOVProvidersOut() { return Providers().HandedOut(); }
