// QNLOVMessage: the "LOV" request of the bus, through which a bus object
// (a data provider, a panel) gets and gives back a list-of-values provider.
//
//   | code | request                         | answer                          |
//   |------|---------------------------------|---------------------------------|
//   | 1    | get a provider                  | a new provider, in GetProvider  |
//   | 2    | give back the provider it holds | the object cleared; failure for |
//   |      |                                 | one the service never handed out|
//   | 4    | is the service present          | success                         |
// A provider got here is given back with code 2, never deleted by its holder.
#pragma once

#include "bus/codes.h"
#include "lov/provider.h"
#include "switchboard/message.h"

class QNLOVMessage : public QNNamedRequest {
 public:
  // The sender becomes the provider's owner: its universe repository opens
  // the provider's universe.
  explicit QNLOVMessage(QNBusClient* sender) : QNNamedRequest(sender, kQNServiceListOfValues) {}

  // Null when the answer carries no provider.
  [[nodiscard]] QNLOVProvider* GetProvider() const { return dynamic_cast<QNLOVProvider*>(GetObject()); }
};
