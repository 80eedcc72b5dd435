// The "DA" router of plugaccess and its load of the data-access kernel.
//
// QNRouteDataAccessMessage takes a QNDAMessage (any other message answers 0)
// and reads its type key:
//   | type key      | answer                                                  |
//   |---------------|---------------------------------------------------------|
//   | "DA" or empty | 0, nothing sent: no type was set                        |
//   | any other     | re-addressed to the key (part 1) and sent on; the       |
//   |               | send's status (the type's agent and library answer it)  |
// The message's component name stays "DA" throughout.
//
// QNGetDAModuleId loads module "da" (the data-access kernel every type
// builds on) once and keeps it loaded while plugaccess is; it answers the
// module, or null when it does not load (tried again on the next call, as
// the alias table or path may have changed).
#pragma once

#include "groundlib/success.h"

class QNMessage;
class QNModule;

extern "C" {
void QNRouteDataAccessMessage(QNSuccess& result, QNMessage& message);
const QNModule* QNGetDAModuleId();
}
