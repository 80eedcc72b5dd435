// The component entry points of rdblink, through which the bus creates,
// loads, saves and deletes RDBMS data accesses on "DA" messages of type
// "RDBLINK" (QNDAMessage, sqlaccess/damessage.h):
//   | code | answer                                                         |
//   |------|----------------------------------------------------------------|
//   | 1    | a new data access in the message's storage, named after the    |
//   |      | message's data-access name, sender and type key set; success    |
//   | 5    | the same, then Load from the storage; on failure it is deleted  |
//   | 2    | deletes the message's data access and clears it; success        |
//   | 11   | Save of the message's data access into the storage (failure     |
//   |      | without one)                                                   |
//   | else | failure, nothing changed                                       |
// Ordinals 2, 3 and 4 (bus/entrypoints.h) are exported as QNComponentInit,
// QNGetComponentHandler and QNComponentTerm.
#pragma once

#include "groundlib/success.h"

class QNMessage;

extern "C" void QNHandleDataAccessMessage(QNSuccess& result, QNMessage& message);
