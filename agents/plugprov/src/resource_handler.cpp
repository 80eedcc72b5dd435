// The "DP" handler: create, load, save and delete of data-provider
// resources, and the passing on of type messages (resource_handler.h).
#include "plugprov/resource_handler.h"

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "provcore/resource_impl.h"
#include "provcore/resource_messages.h"

namespace {

// Address part of a message to the bus class itself, and of one passed on
// to a type of that class.
constexpr uint16_t kClassPart = 0;
constexpr uint16_t kTypePart = 1;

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

  result = QNAnswerResourceMessage<QNDPResourceImpl>(*message);
}
