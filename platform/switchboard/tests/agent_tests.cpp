// Agents from agent libraries: activation once, module loading on
// activation, refused activations, command items, named agents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus_fixture.h"

// Follows agents from loading through activation to release, with the test libraries' probes as
// witnesses. A message sent to a key first activates the agent of that key, and only then reaches
// the component registered under it. The bus remembers the outcome: a success is not repeated, and
// a refusal keeps blocking the key. Probe counters therefore tell how often an agent was asked and
// whether the component was reached at all.
class AgentTest : public BusTest {
 protected:
  void LoadAgents() {
    ASSERT_TRUE(Bus().LoadAgentLibrary("switchboard_testagents"));
    // The component shares the agent's key, so a message to SBRES can pass the activation and go
    // on to a handler that counts it.
    ASSERT_TRUE(Bus().RegisterComponent("SBRES", "switchboard_testcomponent", kQNHandlerResource));
  }
};

TEST_F(AgentTest, AgentLibraryAddsItsAgentsOwnedByTheBus) {
  LoadAgents();
  QNAgent* resource = Bus().FindAgent(QNAtomOf("SBRES"));
  QNAgent* client = Bus().FindAgent(QNAtomOf("SBCLI"));
  ASSERT_NE(resource, nullptr);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(resource->GetKind(), QNAgent::kResource);
  EXPECT_EQ(resource->GetPath(), "|rsc_sb|rsc_test|");
  EXPECT_EQ(client->GetKind(), QNAgent::kClient);
  EXPECT_EQ(client->GetLabel(), "&Test");
  EXPECT_EQ(resource->GetOwner(), &Bus());
  EXPECT_EQ(Bus().Agents().size(), 3u);
  EXPECT_FALSE(resource->IsActive());
}

TEST_F(AgentTest, AgentActivatesOnceAndLoadsItsModule) {
  LoadAgents();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SendTo("SBRES", kQNMsgDelete).IsSuccess());
  EXPECT_EQ(agentProbe_->resourceActivations, 1);
  EXPECT_EQ(agentProbe_->moduleLoadStatus, 1);
  // The loader knows the module by the name the agent asked for, although the fixture's alias
  // leads that name to the test component library.
  EXPECT_TRUE(Bus().GetModuleLoader().IsLoaded("sbtestmod"));
  EXPECT_TRUE(Bus().FindAgent(QNAtomOf("SBRES"))->IsActive());
  EXPECT_EQ(probe_->outerCalls, 3);
}

TEST_F(AgentTest, AgentWhoseModuleDoesNotLoadBlocksItsType) {
  // The alias has to change before the first message, because the module is loaded during
  // activation. The next test's SetUp sets it back.
  QNModule::SetAlias("sbtestmod", "no_such_module_library");
  LoadAgents();
  for (int i = 0; i < 2; ++i) {
    QNSuccess answer = SendTo("SBRES", kQNMsgDelete);
    EXPECT_EQ(answer.Code(), kQNBusActivationFailed);
  }
  // Two sends but one activation: the failed load is remembered, and the second message is turned
  // away with the same code.
  EXPECT_EQ(agentProbe_->resourceActivations, 1);
  EXPECT_EQ(agentProbe_->moduleLoadStatus, 0);
  EXPECT_EQ(probe_->outerCalls, 0);
  EXPECT_FALSE(Bus().GetModuleLoader().LastError().IsEmpty());
}

TEST_F(AgentTest, RefusedActivationIsNotRetried) {
  LoadAgents();
  // With a component registered for SBBAD, the failure can only come from the agent and not from a
  // missing handler.
  ASSERT_TRUE(Bus().RegisterComponent("SBBAD", "switchboard_testcomponent", kQNHandlerResource));
  for (int i = 0; i < 2; ++i) {
    QNSuccess answer = SendTo("SBBAD", kQNMsgDelete);
    EXPECT_TRUE(answer.IsFailure());
    EXPECT_EQ(answer.Code(), kQNBusActivationFailed);
  }
  EXPECT_EQ(agentProbe_->refusingActivations, 1);
  EXPECT_EQ(probe_->outerCalls, 0);
}

TEST_F(AgentTest, ClientAgentKeepsOneCommandItemUntilReleased) {
  LoadAgents();
  // No component answers the client key: the agent activates, the message fails.
  EXPECT_EQ(SendTo("SBCLI", kQNMsgCreate).Code(), kQNBusNoHandler);
  EXPECT_EQ(SendTo("SBCLI", kQNMsgCreate).Code(), kQNBusNoHandler);
  QNAgent* client = Bus().FindAgent(QNAtomOf("SBCLI"));
  ASSERT_NE(client, nullptr);
  EXPECT_NE(client->GetCommandItem(), nullptr);
  EXPECT_EQ(agentProbe_->clientActivations, 1);
  EXPECT_EQ(agentProbe_->itemsAlive, 1);
  // From here on only the probe is read, since Shutdown empties the list that the client pointer
  // came from. The resource agent would count a release too, so a total of 1 shows that it was
  // left out.
  Bus().Shutdown();
  EXPECT_EQ(agentProbe_->itemsAlive, 0);
  EXPECT_EQ(agentProbe_->releases, 1);  // only the active agent is released
}

TEST_F(AgentTest, NamedAgentKeepsItsNameAndItsLibrarysKey) {
  ASSERT_TRUE(Bus().LoadNamedAgent("switchboard_testagents", "SOME NAME"));
  auto* agent = dynamic_cast<QNNamedAgent*>(Bus().FindAgent(QNAtomOf("SBNAMED")));
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->GetName(), "SOME NAME");
  EXPECT_EQ(agent->GetKind(), QNAgent::kNamed);
  // The library's factory receives only the name, so the owner is not something it was handed,
  // unlike with the agents of a type library.
  EXPECT_EQ(agent->GetOwner(), &Bus());
}

TEST_F(AgentTest, LibrariesWithoutTheEntryPointAreRefused) {
  struct Case {
    const char* module;
    uint16_t code;
  } cases[] = {
      {"no_such_agent_library", kQNBusComponentFailed},
      {"switchboard_testcomponent", kQNBusNoHandler},  // a component, not an agent library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // The code tells the two cases apart: a library that cannot be loaded, and one that loads but
    // offers no agents.
    EXPECT_EQ(Bus().LoadAgentLibrary(c.module).Code(), c.code);
    EXPECT_EQ(Bus().LoadNamedAgent(c.module, "X").Code(), c.code);
  }
  EXPECT_TRUE(Bus().Agents().empty());
}

TEST_F(AgentTest, BaseActivationAnswersWhetherTheAgentMayActivate) {
  QNAgent agent(QNAgent::kResource, nullptr);
  // Starting from failure makes sure that the success checked below was written by Activate.
  QNSuccess status = QNSuccess::Fail();
  agent.Activate(status);
  EXPECT_TRUE(status.IsSuccess());
  // The test sets the mark by hand. With it set, Activate answers failure, and Release clears it
  // again.
  agent.MarkActive(true);
  agent.Activate(status);
  EXPECT_TRUE(status.IsFailure());
  EXPECT_TRUE(agent.Release(0).IsSuccess());
  EXPECT_FALSE(agent.IsActive());
}

TEST_F(AgentTest, ActivateAgentActivatesOnceAsTheFirstMessageWould) {
  LoadAgents();
  EXPECT_TRUE(Bus().ActivateAgent(QNAtomOf("SBRES")));
  EXPECT_TRUE(Bus().ActivateAgent(QNAtomOf("SBRES")));
  EXPECT_TRUE(SendTo("SBRES", kQNMsgDelete));
  EXPECT_EQ(agentProbe_->resourceActivations, 1);
  EXPECT_TRUE(Bus().FindAgent(QNAtomOf("SBRES"))->IsActive());
  EXPECT_EQ(probe_->outerCalls, 1);  // activating sends nothing

  // A refusal is the agent's own answer, and stays.
  EXPECT_TRUE(Bus().ActivateAgent(QNAtomOf("SBBAD")).IsFailure());
  EXPECT_TRUE(Bus().ActivateAgent(QNAtomOf("SBBAD")).IsFailure());
  EXPECT_EQ(agentProbe_->refusingActivations, 1);
  EXPECT_EQ(Bus().ActivateAgent(QNAtomOf("SBNOAGENT")).Code(), kQNBusUnknownAtom);
}

TEST_F(AgentTest, ComponentTableIsTheBuiltInOneAfterShutdown) {
  ASSERT_TRUE(Bus().RegisterComponent("SBEXTRA", "switchboard_testcomponent", kQNHandlerResource));
  Bus().Shutdown();
  std::vector<std::string> rows;
  for (const QNComponentEntry& c : Bus().Components())
    rows.push_back(c.key.str() + "=" + c.moduleName.str() + "/" + std::to_string(c.kind));
  // Each row reads key=module/kind, and the order counts. QPAN and DOZUV share one module and
  // differ by kind. A change to the built-in table has to be repeated here.
  EXPECT_EQ(rows, (std::vector<std::string>{"DP=plugprov/0", "DPC=plugprovctl/0", "DA=plugaccess/0",
                                            "DM=plugdocdata/0", "QPAN=qpan/1", "DOZUV=qpan/2",
                                            "RDBLINK=rdblink/0"}));
}
