// The "QPAN" resource handler: create, load, save and delete of the
// query-technique resource (resource.h).
#include <memory>
#include <new>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "qpan/resource.h"
#include "vaultlib/vault.h"

namespace {

// A new resource for the message's container, owned by the sending data
// provider and named after the container. The name gives the data accesses
// and their result tables theirs, so two query providers of one document
// must not share it: the container's name ("#DP#"+number) is unique there.
std::unique_ptr<QNQpanResource> NewResource(const QNDPMessage& message) {
  const QNSignalArgument argument = message.GetSignalArgument();
  std::unique_ptr<QNQpanResource> resource(new (std::nothrow) QNQpanResource(argument.busContext, argument.storage));
  if (!resource) return nullptr;
  if (argument.storage != nullptr) (void)resource->SetName(argument.storage->Name());  // always success
  resource->SetOwningProvider(message.GetSender());
  return resource;
}

QNSuccess Create(QNDPMessage& message) {
  std::unique_ptr<QNQpanResource> resource = NewResource(message);
  if (!resource) return QNSuccess::Fail();
  message.SetResult(resource.release());  // the sender's from now on
  return QNSuccess::Ok();
}

QNSuccess Load(QNDPMessage& message) {
  QNStorage* storage = message.GetArgumentStorage();
  if (storage == nullptr) return QNSuccess::Fail();
  std::unique_ptr<QNQpanResource> resource = NewResource(message);
  if (!resource) return QNSuccess::Fail();
  const QNSuccess loaded = resource->Load(storage);
  if (loaded.IsFailure()) return loaded;  // the resource goes with its failed load
  message.SetResult(resource.release());
  return loaded;
}

QNSuccess Save(QNDPMessage& message) {
  auto* resource = dynamic_cast<QNQpanResource*>(message.GetResult());
  QNStorage* storage = message.GetArgumentStorage();
  if (resource == nullptr || storage == nullptr) return QNSuccess::Fail();
  return resource->Save(storage);
}

QNSuccess Delete(QNDPMessage& message) {
  QNObject* object = message.GetResult();
  if (object == nullptr) return QNSuccess::Ok();
  // Only what this handler makes is deleted here: another object in the
  // field belongs to someone else and is left alone.
  auto* resource = dynamic_cast<QNQpanResource*>(object);
  if (resource == nullptr) return QNSuccess::Fail();
  delete resource;
  message.SetResult(nullptr);
  return QNSuccess::Ok();
}

}  // namespace

void QNHandleQpanResourceMessage(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDPMessage*>(&base);
  if (message == nullptr) return;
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
