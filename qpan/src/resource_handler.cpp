// The "QPAN" resource handler: create, load, save and delete of the
// query-technique resource (resource.h).
#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "provcore/resource_messages.h"
#include "qpan/resource.h"

void QNHandleQpanResourceMessage(QNSuccess& result, QNMessage& base) {
  result = QNSuccess::Fail();
  auto* message = dynamic_cast<QNDPMessage*>(&base);
  if (message == nullptr) return;
  result = QNAnswerResourceMessage<QNQpanResource>(*message);
}
