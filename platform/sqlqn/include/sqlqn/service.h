// The "SQN" service on the process's bus; qnhost and the test fixtures
// register it.
//
// Requests answered (plain requests of bus/codes.h):
//   | code | answer                                                        |
//   |------|---------------------------------------------------------------|
//   | 1, 5 | success; the request's object is a new QNSqnService            |
//   | 2    | success after deleting the QNSqnService the request carries;   |
//   |      | failure for an object this service did not hand out            |
//   | 4    | success: the service is present                               |
//   | else | failure                                                       |
#pragma once

#include "groundlib/success.h"

// Registers the service; fails when "SQN" is registered already.
QNSuccess QNRegisterSqnService();
// Unregisters it and deletes the service objects still handed out.
void QNUnregisterSqnService();
