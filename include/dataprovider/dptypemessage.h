// QNDPTypeMessage: a "DP" message whose name is a data-provider type's
// resource key ("QPAN"). It is addressed to "DP" like any data-provider
// message; because its name is not "DP", the "DP" handler re-addresses it to
// the key, and the type's own resource handler answers it. Header-only.
#pragma once

#include <string_view>

#include "dataprovider/dpmessage.h"

class QNDPTypeMessage : public QNDPMessage {
 public:
  QNDPTypeMessage(QNBusClient* sender, std::string_view resourceKey) : QNDPMessage(sender) {
    SetName(resourceKey);
  }
  ~QNDPTypeMessage() override = default;
};
