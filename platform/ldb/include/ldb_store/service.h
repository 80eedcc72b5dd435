// The "LDB" service on the message bus: the global document manager creates,
// loads, saves and deletes a document's local database through it.
//
//   | code | request                         | answer                         |
//   |------|---------------------------------|--------------------------------|
//   | 1    | create, with the "LDB" storage  | a new, empty QNLDBDocument     |
//   | 5    | load from the "LDB" storage     | the loaded QNLDBDocument       |
//   | 11   | save the object into the storage| status (storage: the object's  |
//   |      | (or the one it was opened from) |   own when none is given)      |
//   | 2    | delete the object, or, when the | status                         |
//   |      | request carries none, the       |                                |
//   |      | databases the sender opened     |                                |
// The answer object is set in the request's object field. Databases not
// deleted through the service are deleted when the service is unregistered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "groundlib/success.h"

class QNSwitchboard;

// Registers the service on the bus (the process's bus when none is given).
QNSuccess QNRegisterLDBService(QNSwitchboard* bus = nullptr);
void QNUnregisterLDBService(QNSwitchboard* bus = nullptr);
// Databases the service holds, for tests.
size_t QNLDBServiceDocumentCount();

// The same registration for callers that find it by name in the library.
extern "C" int32_t QNLDBRegisterServiceEntry();
