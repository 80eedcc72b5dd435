// In-process stand-ins for the data-provider agents, so that qnhost can
// create, load, save and delete data providers before the agent libraries
// exist. They answer on the bus exactly what the agents will answer, and go
// away when the agents land (the bus then routes "DA", "DP" and "DPC" to
// their libraries):
//   | name | codes                  | answer                                            |
//   |------|------------------------|---------------------------------------------------|
//   | DA   | 1, 2, 5, 11            | passed to the handler of the message's type key;  |
//   |      |                        | "RDBLINK" (rdblink) is the only type qnhost knows |
//   | DP   | 1 create, 5 load,      | a QNDPResourceImpl in the message's storage (5:   |
//   |      | 11 save, 2 delete      | named after it and loaded, deleted when the load  |
//   |      |                        | fails); its Save; its deletion                    |
//   | DPC  | 1 create, 5 load,      | a plain QNDataProviderImpl owned by the sender;   |
//   |      | 2 delete               | 5 also loads its resource through "DP"; deletion  |
// Open and close notices are answered by the bus itself.
#pragma once

#include <string>

#include "groundlib/success.h"

class QNMessage;

// The three handlers, callable on their own for tests.
void QNHostHandleDataAccessMessage(QNSuccess& result, QNMessage& message);
void QNHostHandleResourceMessage(QNSuccess& result, QNMessage& message);
void QNHostHandleControlMessage(QNSuccess& result, QNMessage& message);

// Registers the three handlers for its lifetime. A name already served (an
// agent library registered it) is left to its server.
class QNHostKernelAgents {
 public:
  QNHostKernelAgents();
  ~QNHostKernelAgents();
  QNHostKernelAgents(const QNHostKernelAgents&) = delete;
  QNHostKernelAgents& operator=(const QNHostKernelAgents&) = delete;

 private:
  bool dataAccess_ = false;
  bool resource_ = false;
  bool control_ = false;
};
