// The data-access agent and entry ordinal 1 of its libraries.
#include "daagent/daagent.h"

#include <new>

#include "bus/entrypoints.h"
#include "daagent/datypekey.h"

QNDAAgent::QNDAAgent(std::string_view name) : QNNamedAgent(name) { SetKey(QNAtomOf(kQNDATypeKey)); }

void QNDAAgent::Activate(QNSuccess& status) { status = QNSuccess::Ok(); }

QNSuccess QNDAAgent::Release(int32_t value) { return QNAgent::Release(value); }

#pragma GCC visibility push(default)
// The nothrow form turns a failed allocation of the agent into a null return, so that this failure
// does not leave the C entry point as a std::bad_alloc.
extern "C" QNAgent* QNCreateNamedAgent(const QNString& agentName) {
  return new (std::nothrow) QNDAAgent(agentName.view());
}
#pragma GCC visibility pop
