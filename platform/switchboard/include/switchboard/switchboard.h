// QNSwitchboard: the process's message bus.
//
// Routing of Send(message), in this order:
//   1. open and close notices (codes 20, 21) are answered with success;
//   2. atom 0 fails (kQNBusNoAddress);
//   3. a service registered under the atom's name gets the message;
//   4. an agent keyed by the atom is activated (once; a refused activation
//      fails now and later, kQNBusActivationFailed), then the component
//      registered for the key gets the message; with no component behind
//      the agent the message fails (kQNBusNoHandler), since nothing answered it;
//   5. a component registered for the atom's name gets the message: its
//      library is loaded by module name once, ordinal 2 (QNComponentInit) is
//      called once with the bus, ordinal 3 gives the handler for the
//      registered kind;
//   6. anything else fails (kQNBusUnknownAtom).
// Delivery is synchronous on the caller's thread and re-entrant: a handler
// may send further messages, up to a nesting depth of kMaxDepth, beyond which
// Send fails (kQNBusTooDeep) instead of overflowing the stack.
//
// Services are registered by the layers that provide them (each exports a
// registration function that the host and the test fixtures call). The
// system's component names come registered: "DP" plugprov, "DPC" plugprovctl,
// "DA" plugaccess, "DM" plugdocdata, "QPAN" qpan (kind 1), "DOZUV" qpan
// (kind 2), "RDBLINK" rdblink.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "bus/entrypoints.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "switchboard/agent.h"
#include "switchboard/busclient.h"
#include "switchboard/message.h"

using QNServiceHandler = std::function<void(QNSuccess& result, QNMessage& message)>;

// One entry of the component table: the library (by module name) and the
// handler kind that answer a key.
struct QNComponentEntry {
  QNString key;
  QNString moduleName;
  int16_t kind = 0;
};

class QNSwitchboard final : public QNBusClient {
 public:
  static constexpr int kMaxDepth = 64;

  // The process's bus.
  [[nodiscard]] static QNSwitchboard& Instance();

  QNSuccess Send(QNMessage& message);

  // Services. Registering a name twice fails (kQNBusDuplicate); the first
  // registration stays.
  QNSuccess RegisterService(std::string_view name, QNServiceHandler handler);
  void UnregisterService(std::string_view name);
  [[nodiscard]] bool HasService(std::string_view name) const;

  // Components: the library (by module name) and handler kind that answer a
  // key. Registering a key again replaces its entry.
  QNSuccess RegisterComponent(std::string_view key, std::string_view moduleName, int16_t kind = 0);
  void UnregisterComponent(std::string_view key);
  // The component table, in registration order.
  [[nodiscard]] std::vector<QNComponentEntry> Components() const;

  // Agent libraries: calls ordinal 2 (QNCreateAgents) of the module with the
  // bus as owner and takes the agents it appended. Fails when the module does
  // not load or has no ordinal 2, or when ordinal 2 answers 0 (the agents it
  // appended are taken all the same, so that none leaks).
  QNSuccess LoadAgentLibrary(std::string_view moduleName);
  // Calls ordinal 1 (QNCreateNamedAgent) of the module with the agent name
  // and takes the agent; fails when it answers null.
  QNSuccess LoadNamedAgent(std::string_view moduleName, std::string_view agentName);
  // Loads the system's agent libraries, once per bus (until Shutdown): the
  // data-provider type agents by ordinal 2 ("plugqpan", "plugfrhd",
  // "plugprsn", "plugstox") and the data-access agents by ordinal 1
  // ("plugrdblink" named "RDBLINK", "plugpflink" named "PFLINK"). The
  // settings section "Agents" may replace either list:
  //   TypeLibraries = module, module, ...        (ordinal 2)
  //   NamedAgents   = module:Name, module:Name   (ordinal 1)
  // an empty value loading none of that kind. A library that does not load
  // is traced and skipped. Answers how many libraries loaded; a second call
  // before Shutdown loads nothing and answers 0.
  int LoadAgentLibraries();
  // Takes an agent created in-process (the bus owns it from now on).
  void AddAgent(std::unique_ptr<QNAgent> agent);
  // The agent keyed by the atom, null when none is.
  [[nodiscard]] QNAgent* FindAgent(QNAtom key) const;
  [[nodiscard]] std::vector<QNAgent*> Agents() const;
  // Activates the agent keyed by the atom as the first message to it would
  // (once; a refusal stays), without sending anything. Fails with
  // kQNBusUnknownAtom when no agent has that key.
  QNSuccess ActivateAgent(QNAtom key);

  // The universe repository handed to bus clients at the top of their owner
  // chain; not owned.
  void SetUniverseRepository(QNUniverseRepository* repository) { repository_ = repository; }

  // QNBusClient: the top of every owner chain.
  [[nodiscard]] QNModuleLoader& GetModuleLoader() override { return loader_; }
  [[nodiscard]] QNUniverseRepository* GetUniverseRepository() override { return repository_; }

  // Releases and deletes the agents, ends the component libraries (ordinal
  // 4), forgets services and components, restores the built-in component
  // table, and unloads the modules. For the end of the process and for tests.
  void Shutdown();

 private:
  struct Component;
  struct Library;
  QNSwitchboard();
  ~QNSwitchboard() override;

  struct AgentEntry;
  QNSuccess Deliver(QNMessage& message);
  QNSuccess ActivateOnce(AgentEntry& entry);
  QNSuccess DeliverToComponent(const QNString& key, QNMessage& message, bool& found);
  Library* LoadLibrary(std::string_view moduleName, QNSuccess& status);
  // Keeps an agent library loaded for the bus's lifetime: its agents live in it.
  void KeepAgentLibrary(std::string_view moduleName, std::unique_ptr<QNModule> module);
  void RegisterBuiltInComponents();

  mutable std::recursive_mutex mutex_;
  struct Service {
    QNString name;
    std::shared_ptr<QNServiceHandler> handler;
  };
  std::vector<Service> services_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<Library>> libraries_;
  struct AgentEntry {
    std::unique_ptr<QNAgent> agent;
    bool tried = false;
    QNSuccess activation;
  };
  std::vector<std::unique_ptr<AgentEntry>> agents_;
  QNModuleLoader loader_;
  QNUniverseRepository* repository_ = nullptr;
  bool agentLibrariesLoaded_ = false;
};

// Sends through the process's bus.
inline QNSuccess QNSendMessage(QNMessage& message) { return QNSwitchboard::Instance().Send(message); }
