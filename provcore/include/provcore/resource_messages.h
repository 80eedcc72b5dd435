// The answers of a resource component to the four codes of a "DP" message
// (create 1, delete 2, load 5, save 11), for a resource class of its own:
// the kernel's resource ("DP") and each type's ("QPAN") answer alike.
//
// A new resource is named after the message's storage and owned by the
// sending data provider. The name gives the data accesses and their result
// tables theirs, so two resources of one document must not share it: the
// storage's name ("#DP#"+number) is unique in the document. Delete and save
// take only an object of the handler's own class; another object in the
// field belongs to someone else and is left alone. Any other code fails.
// Header-only.
#pragma once

#include <memory>
#include <new>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "vaultlib/vault.h"

namespace provcore_messages {

template <typename Resource>
std::unique_ptr<Resource> NewResource(const QNDPMessage& message) {
  const QNSignalArgument argument = message.GetSignalArgument();
  std::unique_ptr<Resource> resource(new (std::nothrow) Resource(argument.busContext, argument.storage));
  if (!resource) return nullptr;
  if (argument.storage != nullptr) (void)resource->SetName(argument.storage->Name());  // always success
  resource->SetOwningProvider(message.GetSender());
  return resource;
}

template <typename Resource>
QNSuccess Create(QNDPMessage& message) {
  std::unique_ptr<Resource> resource = NewResource<Resource>(message);
  if (!resource) return QNSuccess::Fail();
  message.SetResult(resource.release());  // the sender's from now on
  return QNSuccess::Ok();
}

template <typename Resource>
QNSuccess Load(QNDPMessage& message) {
  QNStorage* storage = message.GetArgumentStorage();
  if (storage == nullptr) return QNSuccess::Fail();
  std::unique_ptr<Resource> resource = NewResource<Resource>(message);
  if (!resource) return QNSuccess::Fail();
  const QNSuccess loaded = resource->Load(storage);
  if (loaded.IsFailure()) return loaded;  // the resource goes with its failed load
  message.SetResult(resource.release());
  return loaded;
}

template <typename Resource>
QNSuccess Save(QNDPMessage& message) {
  auto* resource = dynamic_cast<Resource*>(message.GetResult());
  QNStorage* storage = message.GetArgumentStorage();
  if (resource == nullptr || storage == nullptr) return QNSuccess::Fail();
  return resource->Save(storage);
}

template <typename Resource>
QNSuccess Delete(QNDPMessage& message) {
  QNObject* object = message.GetResult();
  if (object == nullptr) return QNSuccess::Ok();
  auto* resource = dynamic_cast<Resource*>(object);
  if (resource == nullptr) return QNSuccess::Fail();
  delete resource;
  message.SetResult(nullptr);
  return QNSuccess::Ok();
}

}  // namespace provcore_messages

template <typename Resource>
QNSuccess QNAnswerResourceMessage(QNDPMessage& message) {
  switch (message.GetCode()) {
    case kQNMsgCreate: return provcore_messages::Create<Resource>(message);
    case kQNMsgDelete: return provcore_messages::Delete<Resource>(message);
    case kQNMsgLoad: return provcore_messages::Load<Resource>(message);
    case kQNMsgSave: return provcore_messages::Save<Resource>(message);
    default: return QNSuccess::Fail();
  }
}
