// Entry ordinal 2 of a type agent library: the resource agent, then the
// client agent, appended to the bus's list.
#include <new>

#include "bus/entrypoints.h"
#include "typeagents/dptypeclientagent.h"
#include "typeagents/dptyperesourceagent.h"

namespace {
// An agent that cannot be created is not appended; the answer is then 0.
template <typename Agent>
int32_t AppendAgent(QNBusClient* owner, QNAgentList& agents) {
  Agent* agent = new (std::nothrow) Agent(owner);
  if (agent == nullptr) return 0;
  agents.Append(agent);
  return 1;
}
}  // namespace

#pragma GCC visibility push(default)
extern "C" int32_t QNCreateAgents(QNBusClient* owner, QNAgentList* agents) {
  if (agents == nullptr) return 0;
  (void)AppendAgent<QNDPTypeResourceAgent>(owner, *agents);
  return AppendAgent<QNDPTypeClientAgent>(owner, *agents);
}
#pragma GCC visibility pop
