// The in-process data-provider agents of qnhost (kernel_agents.h).
#include "kernel_agents.h"

#include <memory>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provsignal/controlmessage.h"
#include "rdblink/component.h"
#include "sqlaccess/damessage.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

namespace {

constexpr char kRdbLinkType[] = "RDBLINK";

}  // namespace

void QNHostHandleDataAccessMessage(QNSuccess& result, QNMessage& message) {
  auto* request = dynamic_cast<QNDAMessage*>(&message);
  // A data access of a type nobody serves is not made at all, so that the
  // sender hears of it instead of finding a null data access.
  if (request == nullptr || !request->GetTypeKey().EqualsNoCase(kRdbLinkType)) {
    result = QNSuccess::Fail(kQNBusUnknownAtom);
    return;
  }
  QNHandleDataAccessMessage(result, message);
}

void QNHostHandleResourceMessage(QNSuccess& result, QNMessage& message) {
  auto* request = dynamic_cast<QNComponentMessage*>(&message);
  result = QNSuccess::Fail();
  if (request == nullptr) return;
  if (request->GetName() != kQNComponentDataProviderResource) {
    // A type's resource message: no type library is part of qnhost.
    result = QNSuccess::Fail(kQNBusUnknownAtom);
    return;
  }
  QNStorage* storage = request->GetArgumentStorage();
  switch (request->GetCode()) {
    case kQNMsgCreate:
    case kQNMsgLoad: {
      auto resource = std::make_unique<QNDPResourceImpl>(request->GetSender(), storage);
      resource->SetOwningProvider(request->GetSender());
      if (request->GetCode() == kQNMsgLoad) {
        if (storage == nullptr) return;
        (void)resource->SetName(storage->Name());  // always success
        result = resource->Load(storage);
        if (result.IsFailure()) return;  // the resource goes with its failed load
      } else {
        result = QNSuccess::Ok();
      }
      request->SetResult(resource.release());  // the sender's from now on
      return;
    }
    case kQNMsgSave: {
      auto* resource = dynamic_cast<QNDPResourceImpl*>(request->GetObject());
      if (resource != nullptr && storage != nullptr) result = resource->Save(storage);
      return;
    }
    case kQNMsgDelete:
      delete dynamic_cast<QNDPResourceImpl*>(request->GetObject());
      request->SetObject(nullptr);
      result = QNSuccess::Ok();
      return;
    default:
      return;
  }
}

void QNHostHandleControlMessage(QNSuccess& result, QNMessage& message) {
  auto* request = dynamic_cast<QNDPControlMessage*>(&message);
  result = QNSuccess::Fail();
  if (request == nullptr) return;
  if (request->IsForController() == 0) {
    // A type's client key: no type library is part of qnhost.
    result = QNSuccess::Fail(kQNBusUnknownAtom);
    return;
  }
  request->SetTypeName(kQNDPControlTypeName);
  switch (request->GetCode()) {
    case kQNMsgCreate:
      request->SetDataProvider(new QNDataProviderImpl(request->GetSender()));  // the sender's
      result = QNSuccess::Ok();
      return;
    case kQNMsgLoad: {
      auto provider = std::make_unique<QNDataProviderImpl>(request->GetSender());
      QNDPMessage load(provider.get());
      load.SetLoad(request->GetStorage());
      result = load.Send();
      auto* resource = dynamic_cast<QNDPResourceImpl*>(load.GetResult());
      if (result.IsFailure() || resource == nullptr) {
        if (result.IsSuccess()) result = QNSuccess::Fail();
        return;  // nothing is left half-made: the provider has no resource to give back
      }
      provider->SetResource(resource);
      request->SetDataProvider(provider.release());
      return;
    }
    case kQNMsgDelete:
      if (QNDataProvider* provider = request->GetDataProvider()) {
        delete provider;
        request->SetDataProvider(nullptr);
        result = QNSuccess::Ok();
      }
      return;
    default:
      return;
  }
}

QNHostKernelAgents::QNHostKernelAgents() {
  QNSwitchboard& bus = QNSwitchboard::Instance();
  dataAccess_ = bus.RegisterService(kQNComponentDataAccess, &QNHostHandleDataAccessMessage).IsSuccess();
  resource_ = bus.RegisterService(kQNComponentDataProviderResource, &QNHostHandleResourceMessage).IsSuccess();
  control_ = bus.RegisterService(kQNComponentDataProviderControl, &QNHostHandleControlMessage).IsSuccess();
}

QNHostKernelAgents::~QNHostKernelAgents() {
  QNSwitchboard& bus = QNSwitchboard::Instance();
  if (control_) bus.UnregisterService(kQNComponentDataProviderControl);
  if (resource_) bus.UnregisterService(kQNComponentDataProviderResource);
  if (dataAccess_) bus.UnregisterService(kQNComponentDataAccess);
}
