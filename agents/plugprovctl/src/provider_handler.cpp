// The "DPC" handler: plain data providers made, loaded and deleted, and
// control messages for a type passed on (provider_handler.h).
#include "plugprovctl/provider_handler.h"

#include <memory>
#include <new>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provsignal/controlmessage.h"

namespace {

// Control messages are addressed to their target itself, never to a type of it.
constexpr uint16_t kTargetPart = 0;

QNSuccess Create(QNDPControlMessage& message) {
  auto* provider = new (std::nothrow) QNDataProviderImpl(message.GetSender());
  if (provider == nullptr) return QNSuccess::Fail();
  message.SetDataProvider(provider);  // the sender's from now on
  return QNSuccess::Ok();
}

QNSuccess Load(QNDPControlMessage& message) {
  std::unique_ptr<QNDataProviderImpl> provider(new (std::nothrow) QNDataProviderImpl(message.GetSender()));
  if (!provider) return QNSuccess::Fail();
  message.SetDataProvider(provider.get());

  QNDPMessage load(provider.get());
  load.SetLoad(message.GetStorage());
  QNSuccess status = load.Send();
  auto* resource = dynamic_cast<QNDPResourceImpl*>(load.GetResult());
  if (status.IsSuccess() && resource == nullptr) status = QNSuccess::Fail();
  if (status.IsFailure()) {
    // A provider without resource can neither refresh nor save: the caller
    // gets nothing rather than half a data provider.
    message.SetDataProvider(nullptr);
    return status;  // the provider goes here
  }
  provider->SetResource(resource);
  (void)provider.release();  // held by the message, the sender's
  return status;
}

QNSuccess Delete(QNDPControlMessage& message) {
  QNDataProvider* carried = message.GetDataProvider();
  // Only the plain providers this component makes are deleted here; another
  // object belongs to its own type's library.
  auto* provider = dynamic_cast<QNDataProviderImpl*>(carried);
  if (provider == nullptr) return QNSuccess::Fail();
  delete provider;
  message.SetDataProvider(nullptr);
  return QNSuccess::Ok();
}

QNSuccess Answer(QNDPControlMessage& message) {
  message.SetTypeName(kQNDPControlTypeName);
  switch (message.GetCode()) {
    case kQNMsgCreate:
      return Create(message);
    case kQNMsgDelete:
      return Delete(message);
    case kQNMsgLoad:
      return Load(message);
    default:
      return QNSuccess::Fail();
  }
}

}  // namespace

void QNHandleDataProviderMessage(QNSuccess& result, QNMessage& message) {
  result = QNSuccess::Fail();
  auto* control = dynamic_cast<QNDPControlMessage*>(&message);
  if (control == nullptr) return;
  QNHandleDataProviderMessageImpl(result, *control);
}

void QNHandleDataProviderMessageImpl(QNSuccess& result, QNDPControlMessage& message) {
  const QNAtom atom = message.GetAtom();
  const bool forController = message.IsForController() != 0;
  QNString target;
  message.GetTarget(target);
  message.Readdress(target.view(), kTargetPart);
  if (forController) {
    result = Answer(message);
  } else {
    // A type's client key ("DOZUV"): the type's library makes its own provider.
    result = message.Send();
  }
  message.SetAtom(atom);
}
