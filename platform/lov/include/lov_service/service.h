// The "LOV" service: list-of-values providers on the process's bus
// (QNLOVMessage, lov/message.h), made with the request maker the host
// installs at registration.
//
//   | code | answer                                                       |
//   |------|--------------------------------------------------------------|
//   | 1, 5 | success; the request's object is a new provider, owned by    |
//   |      | the request's sender                                         |
//   | 2    | success after deleting the provider the request carries;     |
//   |      | failure (kQNLOVNotHandedOut) for one this service did not    |
//   |      | hand out or took back already                                |
//   | 4    | success: the service is present                              |
//   | else | failure                                                      |
#pragma once

#include <memory>

#include "groundlib/success.h"
#include "lov/request_maker.h"

enum QNLOVCode : uint16_t {
  kQNLOVNotHandedOut = 0x0E01,  // a release of a provider the service does not hold
  kQNLOVNoMaker = 0x0E02,       // a registration without a request maker
};

// Registers the service with its maker; fails when "LOV" is registered
// already or no maker is given.
QNSuccess QNRegisterLOVService(std::unique_ptr<QNLOVRequestMaker> maker);
// Unregisters it, deleting the providers still handed out and the maker.
// Call it before the universe service goes: a provider gives its universe
// back to the repository it came from.
void QNUnregisterLOVService();
// The providers handed out and not given back.
[[nodiscard]] int QNLOVProvidersOut();
