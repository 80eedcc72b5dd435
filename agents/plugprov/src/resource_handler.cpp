// The "DP" handler: create, load, save and delete of data-provider
// resources, and the passing on of type messages (resource_handler.h).
#include "plugprov/resource_handler.h"

#include <memory>
#include <new>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "provcore/resource_impl.h"
#include "vaultlib/vault.h"

namespace {

// Address part of a message to the bus class itself, and of one passed on
// to a type of that class.
constexpr uint16_t kClassPart = 0;
constexpr uint16_t kTypePart = 1;

// A new resource for the message's storage, named after it and owned by the
// sending data provider; null when it cannot be made.
std::unique_ptr<QNDPResourceImpl> NewResource(const QNDPMessage& message) {
  const QNSignalArgument argument = message.GetSignalArgument();
  std::unique_ptr<QNDPResourceImpl> resource(new (std::nothrow)
                                                 QNDPResourceImpl(argument.busContext, argument.storage));
  if (!resource) return nullptr;
  // The name gives the data accesses and their result tables theirs, so two
  // resources of one document must not share it: the storage's name is
  // unique in the document.
  if (argument.storage != nullptr) (void)resource->SetName(argument.storage->Name());  // always success
  resource->SetOwningProvider(message.GetSender());
  return resource;
}

QNSuccess Create(QNDPMessage& message) {
  std::unique_ptr<QNDPResourceImpl> resource = NewResource(message);
  if (!resource) return QNSuccess::Fail();
  message.SetResult(resource.release());  // the sender's from now on
  return QNSuccess::Ok();
}

QNSuccess Load(QNDPMessage& message) {
  QNStorage* storage = message.GetArgumentStorage();
  if (storage == nullptr) return QNSuccess::Fail();
  std::unique_ptr<QNDPResourceImpl> resource = NewResource(message);
  if (!resource) return QNSuccess::Fail();
  const QNSuccess loaded = resource->Load(storage);
  if (loaded.IsFailure()) return loaded;  // the resource goes with its failed load
  message.SetResult(resource.release());
  return loaded;
}

QNSuccess Save(QNDPMessage& message) {
  auto* resource = dynamic_cast<QNDPResourceImpl*>(message.GetResult());
  QNStorage* storage = message.GetArgumentStorage();
  if (resource == nullptr || storage == nullptr) return QNSuccess::Fail();
  return resource->Save(storage);
}

QNSuccess Delete(QNDPMessage& message) {
  QNObject* object = message.GetResult();
  if (object == nullptr) return QNSuccess::Ok();
  // Only what this component makes is deleted here: another object in the
  // field belongs to someone else and is left alone.
  auto* resource = dynamic_cast<QNDPResourceImpl*>(object);
  if (resource == nullptr) return QNSuccess::Fail();
  delete resource;
  message.SetResult(nullptr);
  return QNSuccess::Ok();
}

}  // namespace

void QNHandleDPResourceMessage(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDPMessage*>(&base);
  if (message == nullptr) return;

  const bool forResources = message->GetName() == kQNComponentDataProviderResource;
  message->Readdress(message->GetName().view(), forResources ? kClassPart : kTypePart);
  if (!forResources) {
    // A type's resource message ("QPAN"): its own library answers it.
    result = message->Send();
    return;
  }

  switch (message->GetCode()) {
    case kQNMsgCreate:
      result = Create(*message);
      return;
    case kQNMsgDelete:
      result = Delete(*message);
      return;
    case kQNMsgLoad:
      result = Load(*message);
      return;
    case kQNMsgSave:
      result = Save(*message);
      return;
    default:
      return;
  }
}
