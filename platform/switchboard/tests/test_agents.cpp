// An agent library for the bus tests: ordinal 2 adds a resource agent
// ("SBRES", loads module "sbtestmod" when activated), a client agent
// ("SBCLI", makes a command item) and an agent that refuses to activate
// ("SBBAD"); ordinal 1 makes a named agent keyed "SBNAMED".
#include "bus/entrypoints.h"
#include "switchboard/agent.h"
#include "test_probe.h"

namespace {
// Supplies agents whose behaviour the tests can count. Constructors give the agents their keys,
// and the bus later calls Activate and Release, which record each call in this one probe. The
// tests reach the probe through QNTestAgentsProbe, and the fixture resets it before each test.
QNTestProbe gProbe;

// Counts itself in and out, so a leaked item leaves itemsAlive above 0.
class TestItem : public QNCommandItem {
 public:
  TestItem() { ++gProbe.itemsAlive; }
  ~TestItem() override { --gProbe.itemsAlive; }
};

class ResourceAgent : public QNAgent {
 public:
  explicit ResourceAgent(QNBusClient* owner) : QNAgent(kResource, owner) {
    SetKey(QNAtomOf("SBRES"));
    SetPath("|rsc_sb|rsc_test|");
  }
  void Activate(QNSuccess& status) override {
    ++gProbe.resourceActivations;
    // The base refuses an agent that is already active, and the module is then not loaded again.
    QNAgent::Activate(status);
    if (status.IsFailure()) return;
    // The loader's answer becomes the activation's answer, so a missing module fails the agent.
    status = GetModuleLoader().Load("sbtestmod");
    gProbe.moduleLoadStatus = status.IsSuccess() ? 1 : 0;
  }
  QNSuccess Release(int32_t value) override {
    ++gProbe.releases;
    return QNAgent::Release(value);
  }
};

class ClientAgent : public QNAgent {
 public:
  explicit ClientAgent(QNBusClient* owner) : QNAgent(kClient, owner) {
    SetKey(QNAtomOf("SBCLI"));
    SetPath("|cli_sb|Test");
    SetLabel("&Test");
  }
  ~ClientAgent() override { delete item_; }
  void Activate(QNSuccess& status) override {
    ++gProbe.clientActivations;
    // A repeated activation replaces the item, so the agent holds one at most.
    delete item_;
    item_ = new TestItem();
    status = QNSuccess::Ok();
  }
  QNSuccess Release(int32_t value) override {
    ++gProbe.releases;
    delete item_;
    // The destructor deletes item_ too, so it must be null after a release.
    item_ = nullptr;
    return QNAgent::Release(value);
  }
  QNCommandItem* GetCommandItem() const override { return item_; }

 private:
  TestItem* item_ = nullptr;
};

class RefusingAgent : public QNAgent {
 public:
  explicit RefusingAgent(QNBusClient* owner) : QNAgent(kResource, owner) { SetKey(QNAtomOf("SBBAD")); }
  void Activate(QNSuccess& status) override {
    ++gProbe.refusingActivations;
    status = QNSuccess::Fail();
  }
};

class NamedAgent : public QNNamedAgent {
 public:
  // The key is the same for every named agent of this library; only the name differs.
  explicit NamedAgent(const QNString& name) : QNNamedAgent(name.view()) { SetKey(QNAtomOf("SBNAMED")); }
};
}  // namespace

extern "C" {
QNTestProbe* QNTestAgentsProbe() { return &gProbe; }

int32_t QNCreateAgents(QNBusClient* owner, QNAgentList* agents) {
  agents->Append(new ResourceAgent(owner));
  agents->Append(new ClientAgent(owner));
  agents->Append(new RefusingAgent(owner));
  return 1;
}

QNAgent* QNCreateNamedAgent(const QNString& agentName) { return new NamedAgent(agentName); }
}
