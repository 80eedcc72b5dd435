// The entry points of component and agent libraries, by ordinal, and the
// signature of a component's message handler.
//
// The bus loads a library by module name and calls these extern "C"
// functions, which a library exports under exactly these names:
//   | ordinal | name                    | who exports it                    | answers                       |
//   |---------|-------------------------|-----------------------------------|-------------------------------|
//   | 1       | QNCreateNamedAgent      | data-access agent libraries       | a new named agent, or null    |
//   | 2       | QNCreateAgents          | data-provider type agent libraries| 1 when the agents were added  |
//   | 2       | QNComponentInit         | component (handler) libraries     | 1 ready, 0 refused            |
//   | 3       | QNGetComponentHandler   | component libraries               | the handler for a kind, or null|
//   | 4       | QNComponentTerm         | component libraries               | 1 done                        |
// Ordinal 2 of an agent library appends the agents it creates to the list it
// is given; the bus owns them from then on and releases and deletes them when
// it shuts down. Handler kinds: 1 resource messages, 2 data-provider messages;
// a library with one handler returns it whatever the kind.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNAgent;
class QNBusClient;
class QNMessage;

using QNAgentList = QNPtrList<QNAgent>;

// A component's message handler: the status is answered through the first
// argument; the message is the one sent, which the handler may fill in,
// re-address and send on.
using QNMessageHandler = void (*)(QNSuccess& result, QNMessage& message);

enum QNHandlerKind : int16_t {
  kQNHandlerResource = 1,
  kQNHandlerDataProvider = 2,
};

using QNCreateNamedAgentFn = QNAgent* (*)(const QNString& agentName);
using QNCreateAgentsFn = int32_t (*)(QNBusClient* owner, QNAgentList* agents);
using QNComponentInitFn = int32_t (*)(QNBusClient* busObject);
using QNGetComponentHandlerFn = QNMessageHandler (*)(int16_t kind);
using QNComponentTermFn = int32_t (*)();

struct QNEntryPointName {
  int ordinal;
  const char* name;
};
inline constexpr QNEntryPointName kQNEntryCreateNamedAgent{1, "QNCreateNamedAgent"};
inline constexpr QNEntryPointName kQNEntryCreateAgents{2, "QNCreateAgents"};
inline constexpr QNEntryPointName kQNEntryComponentInit{2, "QNComponentInit"};
inline constexpr QNEntryPointName kQNEntryGetComponentHandler{3, "QNGetComponentHandler"};
inline constexpr QNEntryPointName kQNEntryComponentTerm{4, "QNComponentTerm"};

// Declarations that let each library's definitions be checked against the
// contract; a library defines only the ones it exports.
extern "C" {
QNAgent* QNCreateNamedAgent(const QNString& agentName);           // ordinal 1
int32_t QNCreateAgents(QNBusClient* owner, QNAgentList* agents);  // ordinal 2
int32_t QNComponentInit(QNBusClient* busObject);                   // ordinal 2
QNMessageHandler QNGetComponentHandler(int16_t kind);              // ordinal 3
int32_t QNComponentTerm();                                          // ordinal 4
}
