// QNDPMessage: the component message addressed to "DP", the resource agent
// that creates (1), loads (5), saves (11) and deletes (2) data-provider
// resources. Its name (the component message's name) is "DP" for a plain
// data provider's resource; a type message names the type's resource key
// instead (dptypemessage.h), so that the "DP" handler passes it on to the
// type's library. The second text is free for the receiver's use.
//
// Answers: a create or load leaves the resource in the message's object.
// Header-only.
#pragma once

#include <string_view>

#include "bus/codes.h"
#include "groundlib/qnstring.h"
#include "signalkit/componentmessage.h"

class QNDPMessage : public QNComponentMessage {
 public:
  explicit QNDPMessage(QNBusClient* sender)
      : QNComponentMessage(sender, kQNComponentDataProviderResource) {}
  ~QNDPMessage() override = default;

  [[nodiscard]] const QNString& GetSecondText() const { return secondText_; }
  void SetSecondText(std::string_view text) { secondText_ = QNString(text); }

 private:
  QNString secondText_;
};
