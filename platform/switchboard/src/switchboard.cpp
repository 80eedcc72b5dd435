// The bus: routing of messages to services, agents and component libraries,
// loading of agent and component libraries by module name, and shutdown.
#include "switchboard/switchboard.h"

#include <algorithm>
#include <utility>

#include "groundlib/trace.h"

struct QNSwitchboard::Component {
  QNString key;
  QNString moduleName;
  int16_t kind = 0;
};

// A library the bus loaded itself: a component library (entry ordinals 2, 3,
// 4) or an agent library (ordinal 1 or 2), kept loaded until Shutdown.
struct QNSwitchboard::Library {
  // kInitializing holds while ordinal 2 runs, and its answer leads to kReady or kFailed. A kFailed
  // record stays in the list so that later messages fail at once without a new attempt.
  // kAgentsOnly marks a library that LoadLibrary passes over.
  enum class State { kInitializing, kReady, kFailed, kAgentsOnly };
  QNString moduleName;
  std::unique_ptr<QNModule> module;
  State state = State::kInitializing;
  // Both pointers lead into the module's code, so they are usable only while module is held. They
  // stay null for an agent library.
  QNGetComponentHandlerFn getHandler = nullptr;
  QNComponentTermFn term = nullptr;
};

namespace {
thread_local int tSendDepth = 0;

struct SendDepth {
  SendDepth() { ++tSendDepth; }
  ~SendDepth() { --tSendDepth; }
  SendDepth(const SendDepth&) = delete;
  SendDepth& operator=(const SendDepth&) = delete;
};
}  // namespace

QNSwitchboard& QNSwitchboard::Instance() {
  // Never destroyed: component libraries and agents may still be in use by
  // other static destructors at exit; hosts end the bus with Shutdown().
  static QNSwitchboard* bus = new QNSwitchboard();
  return *bus;
}

QNSwitchboard::QNSwitchboard() { RegisterBuiltInComponents(); }

QNSwitchboard::~QNSwitchboard() = default;

void QNSwitchboard::RegisterBuiltInComponents() {
  struct BuiltIn {
    const char* key;
    const char* module;
    int16_t kind;
  };
  static constexpr BuiltIn kBuiltIn[] = {
      {"DP", "plugprov", 0},      {"DPC", "plugprovctl", 0}, {"DA", "plugaccess", 0},
      {"DM", "plugdocdata", 0},   {"QPAN", "qpan", kQNHandlerResource},
      {"DOZUV", "qpan", kQNHandlerDataProvider},               {"RDBLINK", "rdblink", 0},
  };
  // Cannot fail: every key and module name above is non-empty.
  for (const BuiltIn& b : kBuiltIn) (void)RegisterComponent(b.key, b.module, b.kind);
}

QNSuccess QNSwitchboard::Send(QNMessage& message) {
  // The open and close notices around saves belong to the bus; receivers
  // answer only create, delete, load and save.
  if (message.IsNotice()) return QNSuccess::Ok();
  // The outermost Send sees 0 here, the 64th level sees 63 and passes, and one more sees 64 and is
  // refused. Notices have returned above and do not count.
  if (tSendDepth >= kMaxDepth) {
    QNTrace::Printf("switchboard: message to %b nested too deep", QNAtomName(message.GetAtom()));
    return QNSuccess::Fail(kQNBusTooDeep);
  }
  SendDepth depth;
  return Deliver(message);
}

QNSuccess QNSwitchboard::Deliver(QNMessage& message) {
  const QNAtom atom = message.GetAtom();
  if (atom == kQNNoAtom) return QNSuccess::Fail(kQNBusNoAddress);
  const QNString name = QNAtomName(atom);

  // The handler's shared pointer is copied under the lock and called after the lock is released,
  // so a handler may unregister its own service while it runs without being destroyed under
  // itself.
  std::shared_ptr<QNServiceHandler> service;
  AgentEntry* agent = nullptr;
  {
    std::lock_guard lock(mutex_);
    for (const Service& s : services_) {
      if (s.name == name) service = s.handler;
    }
    if (!service) {
      for (const auto& e : agents_) {
        if (e->agent->GetKey() == atom) {
          agent = e.get();
          break;
        }
      }
    }
  }

  if (service) {
    // A handler that writes no result leaves this failure as the answer.
    QNSuccess result = QNSuccess::Fail();
    (*service)(result, message);
    return result;
  }

  if (agent != nullptr) {
    if (ActivateOnce(*agent).IsFailure()) return QNSuccess::Fail(kQNBusActivationFailed);
    bool found = false;
    // The component is looked up by the agent's own key, and only after activation, so one that
    // the agent registers while activating is already found here.
    QNSuccess result = DeliverToComponent(name, message, found);
    // An agent with no component behind it cannot answer the message itself.
    return found ? result : QNSuccess::Fail(kQNBusNoHandler);
  }

  bool found = false;
  QNSuccess result = DeliverToComponent(name, message, found);
  if (found) return result;
  QNTrace::Printf("switchboard: no receiver for %b", name);
  return QNSuccess::Fail(kQNBusUnknownAtom);
}

// Calls Activate at most once per entry: the caller that finds tried unset makes the call, and
// later callers get the stored outcome. The agent's code runs without the lock, so it can take its
// time or send messages without holding up the bus.
QNSuccess QNSwitchboard::ActivateOnce(AgentEntry& entry) {
  bool activate = false;
  {
    std::lock_guard lock(mutex_);
    if (!entry.tried) {
      entry.tried = true;
      // A message the agent sends to itself while it activates finds it
      // not (yet) active.
      entry.activation = QNSuccess::Fail(kQNBusActivationFailed);
      activate = true;
    }
  }
  if (activate) {
    QNSuccess status = QNSuccess::Fail(kQNBusActivationFailed);
    entry.agent->Activate(status);
    std::lock_guard lock(mutex_);
    entry.activation = status;
    entry.agent->MarkActive(status.IsSuccess());
  }
  std::lock_guard lock(mutex_);
  return entry.activation;
}

QNSuccess QNSwitchboard::ActivateAgent(QNAtom key) {
  AgentEntry* entry = nullptr;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : agents_) {
      if (e->agent->GetKey() == key) {
        entry = e.get();
        break;
      }
    }
  }
  if (entry == nullptr) return QNSuccess::Fail(kQNBusUnknownAtom);
  return ActivateOnce(*entry);
}

// found tells whether the table has the key, not whether delivery worked. A library that fails to
// load leaves found true and its status becomes the answer, so Deliver does not report an unknown
// atom for it.
QNSuccess QNSwitchboard::DeliverToComponent(const QNString& key, QNMessage& message, bool& found) {
  Component component;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& c) { return c->key == key; });
    found = it != components_.end();
    if (!found) return QNSuccess::Fail(kQNBusUnknownAtom);
    // Copied, because the entry may be replaced or removed once the lock is gone.
    component = **it;
  }
  QNSuccess status;
  Library* library = LoadLibrary(component.moduleName.view(), status);
  if (library == nullptr) return status;
  // The kind tells apart the keys that share a library: "QPAN" and "DOZUV" both lead to qpan but
  // ask for kQNHandlerResource and kQNHandlerDataProvider.
  QNMessageHandler handler = library->getHandler(component.kind);
  if (handler == nullptr) return QNSuccess::Fail(kQNBusNoHandler);
  QNSuccess result = QNSuccess::Fail();
  handler(result, message);
  return result;
}

QNSwitchboard::Library* QNSwitchboard::LoadLibrary(std::string_view moduleName, QNSuccess& status) {
  Library* library = nullptr;
  {
    std::lock_guard lock(mutex_);
    for (const auto& l : libraries_) {
      // An agents-only record has no handler function, so a module known just as an agent library
      // gets a second record when a component needs it.
      if (l->moduleName == moduleName && l->state != Library::State::kAgentsOnly) library = l.get();
    }
    if (library != nullptr) {
      if (library->state == Library::State::kFailed) {
        status = QNSuccess::Fail(kQNBusComponentFailed);
        return nullptr;
      }
      // Ready, or initialising: a component may send to itself from ordinal 2.
      status = QNSuccess::Ok();
      return library;
    }
  }

  QNString error;
  std::unique_ptr<QNModule> module = QNModule::Load(moduleName, &error);
  if (!module) {
    // Not remembered: the module path or alias table may change before the next try.
    QNTrace::Printf("switchboard: component %b not loaded: %b", QNString(moduleName), error);
    status = QNSuccess::Fail(kQNBusComponentFailed);
    return nullptr;
  }
  auto fresh = std::make_unique<Library>();
  fresh->moduleName = QNString(moduleName);
  // Ordinal 3 is required, and without it the library is recorded as failed. A library without
  // ordinal 2 counts as ready, and a missing ordinal 4 is passed over at Shutdown.
  fresh->getHandler = module->Function<QNGetComponentHandlerFn>(kQNEntryGetComponentHandler.name);
  fresh->term = module->Function<QNComponentTermFn>(kQNEntryComponentTerm.name);
  auto init = module->Function<QNComponentInitFn>(kQNEntryComponentInit.name);
  fresh->module = std::move(module);
  if (fresh->getHandler == nullptr) fresh->state = Library::State::kFailed;
  {
    std::lock_guard lock(mutex_);
    // The record joins the list before ordinal 2 runs, so a message sent from there finds it
    // instead of loading the library again. The raw pointer stays good when the vector grows,
    // because the vector holds unique_ptrs.
    library = fresh.get();
    libraries_.push_back(std::move(fresh));
  }
  if (library->state != Library::State::kFailed) {
    const bool ready = init == nullptr || init(this) != 0;
    std::lock_guard lock(mutex_);
    library->state = ready ? Library::State::kReady : Library::State::kFailed;
  }
  if (library->state == Library::State::kFailed) {
    status = QNSuccess::Fail(kQNBusComponentFailed);
    return nullptr;
  }
  status = QNSuccess::Ok();
  return library;
}

QNSuccess QNSwitchboard::RegisterService(std::string_view name, QNServiceHandler handler) {
  // An empty std::function is refused here, since calling one would throw.
  if (name.empty() || !handler) return QNSuccess::Fail(kQNBusBadArgument);
  std::lock_guard lock(mutex_);
  for (const Service& s : services_) {
    if (s.name == name) return QNSuccess::Fail(kQNBusDuplicate);
  }
  services_.push_back({QNString(name), std::make_shared<QNServiceHandler>(std::move(handler))});
  // Interned now: a registered name has its atom before a message names it
  // (QNFindAtom finds it).
  (void)QNAtomOf(name);
  return QNSuccess::Ok();
}

void QNSwitchboard::UnregisterService(std::string_view name) {
  std::lock_guard lock(mutex_);
  // A call already under way holds its own share of the handler and can finish. The name's atom
  // stays interned.
  std::erase_if(services_, [&](const Service& s) { return s.name == name; });
}

bool QNSwitchboard::HasService(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(services_.begin(), services_.end(), [&](const Service& s) { return s.name == name; });
}

QNSuccess QNSwitchboard::RegisterComponent(std::string_view key, std::string_view moduleName, int16_t kind) {
  if (key.empty() || moduleName.empty()) return QNSuccess::Fail(kQNBusBadArgument);
  std::lock_guard lock(mutex_);
  for (auto& c : components_) {
    // A replaced entry keeps its place in the table, and the next message to the key goes to the
    // new module. A library loaded for the old entry stays loaded until Shutdown.
    if (c->key == key) {
      c->moduleName = QNString(moduleName);
      c->kind = kind;
      return QNSuccess::Ok();
    }
  }
  auto c = std::make_unique<Component>();
  c->key = QNString(key);
  c->moduleName = QNString(moduleName);
  c->kind = kind;
  components_.push_back(std::move(c));
  // Interned now: a registered name has its atom before a message names it
  // (QNFindAtom finds it).
  (void)QNAtomOf(key);
  return QNSuccess::Ok();
}

std::vector<QNComponentEntry> QNSwitchboard::Components() const {
  std::lock_guard lock(mutex_);
  std::vector<QNComponentEntry> out;
  for (const auto& c : components_) out.push_back({c->key, c->moduleName, c->kind});
  return out;
}

void QNSwitchboard::UnregisterComponent(std::string_view key) {
  std::lock_guard lock(mutex_);
  std::erase_if(components_, [&](const auto& c) { return c->key == key; });
}

void QNSwitchboard::KeepAgentLibrary(std::string_view moduleName, std::unique_ptr<QNModule> module) {
  auto library = std::make_unique<Library>();
  library->moduleName = QNString(moduleName);
  library->module = std::move(module);
  library->state = Library::State::kAgentsOnly;
  std::lock_guard lock(mutex_);
  libraries_.push_back(std::move(library));
}

QNSuccess QNSwitchboard::LoadAgentLibrary(std::string_view moduleName) {
  QNString error;
  std::unique_ptr<QNModule> module = QNModule::Load(moduleName, &error);
  if (!module) {
    QNTrace::Printf("switchboard: agent library %b not loaded: %b", QNString(moduleName), error);
    return QNSuccess::Fail(kQNBusComponentFailed);
  }
  auto create = module->Function<QNCreateAgentsFn>(kQNEntryCreateAgents.name);
  if (create == nullptr) return QNSuccess::Fail(kQNBusNoHandler);
  // Kept before the agents are made, since their code lives in the module. It stays kept even when
  // ordinal 2 answers 0, as agents may have been appended.
  KeepAgentLibrary(moduleName, std::move(module));
  QNAgentList list;
  const int32_t answer = create(this, &list);
  for (QNAgent* agent : list) {
    if (agent != nullptr) AddAgent(std::unique_ptr<QNAgent>(agent));
  }
  return answer != 0 ? QNSuccess::Ok() : QNSuccess::Fail(kQNBusComponentFailed);
}

QNSuccess QNSwitchboard::LoadNamedAgent(std::string_view moduleName, std::string_view agentName) {
  QNString error;
  std::unique_ptr<QNModule> module = QNModule::Load(moduleName, &error);
  if (!module) return QNSuccess::Fail(kQNBusComponentFailed);
  auto create = module->Function<QNCreateNamedAgentFn>(kQNEntryCreateNamedAgent.name);
  if (create == nullptr) return QNSuccess::Fail(kQNBusNoHandler);
  KeepAgentLibrary(moduleName, std::move(module));
  QNAgent* agent = create(QNString(agentName));
  if (agent == nullptr) return QNSuccess::Fail(kQNBusComponentFailed);
  AddAgent(std::unique_ptr<QNAgent>(agent));
  return QNSuccess::Ok();
}

void QNSwitchboard::AddAgent(std::unique_ptr<QNAgent> agent) {
  if (!agent) return;
  // An agent that already has an owner keeps it. The others get the bus, which ends their owner
  // chain.
  if (agent->GetOwner() == nullptr) agent->SetOwner(this);
  auto entry = std::make_unique<AgentEntry>();
  entry->agent = std::move(agent);
  std::lock_guard lock(mutex_);
  // Keys are not compared here. Lookups scan from the front, so of two agents with the same key
  // the first added is the one found.
  agents_.push_back(std::move(entry));
}

QNAgent* QNSwitchboard::FindAgent(QNAtom key) const {
  std::lock_guard lock(mutex_);
  for (const auto& e : agents_) {
    if (e->agent->GetKey() == key) return e->agent.get();
  }
  return nullptr;
}

std::vector<QNAgent*> QNSwitchboard::Agents() const {
  std::lock_guard lock(mutex_);
  std::vector<QNAgent*> out;
  for (const auto& e : agents_) out.push_back(e->agent.get());
  return out;
}

void QNSwitchboard::Shutdown() {
  // The tables are emptied into locals under the lock, and the code of agents and libraries runs
  // after it is released. A message sent from a Release or a termination therefore finds the
  // tables empty, not an agent that is being deleted.
  std::vector<std::unique_ptr<AgentEntry>> agents;
  std::vector<std::unique_ptr<Library>> libraries;
  {
    std::lock_guard lock(mutex_);
    agents.swap(agents_);
    libraries.swap(libraries_);
    services_.clear();
    components_.clear();
    repository_ = nullptr;
    agentLibrariesLoaded_ = false;
  }
  // Agents first (their code lives in the libraries), the last added first.
  // At shutdown nobody is left to be told that a release or a library's
  // termination failed: every agent and library goes regardless.
  for (auto it = agents.rbegin(); it != agents.rend(); ++it) {
    // Agents whose activation failed or was not tried are deleted without a Release.
    if ((*it)->agent->IsActive()) (void)(*it)->agent->Release(0);
    (*it)->agent.reset();
  }
  for (auto it = libraries.rbegin(); it != libraries.rend(); ++it) {
    // A library must have reached kReady to get ordinal 4. Failed and agents-only ones are just
    // unloaded.
    if ((*it)->state == Library::State::kReady && (*it)->term != nullptr) (void)(*it)->term();
  }
  while (!libraries.empty()) libraries.pop_back();
  loader_.Clear();
  std::lock_guard lock(mutex_);
  // The lock is held here and RegisterComponent takes it again, which the recursive mutex allows.
  // Afterwards the bus can be used again, but services and agents have to be registered anew.
  RegisterBuiltInComponents();
}
