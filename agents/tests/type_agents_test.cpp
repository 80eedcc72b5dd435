// The four data-provider type agent libraries: their agents' keys, paths and
// labels, the command item of the client agents, and the modules the
// resource agents load on activation.
#include <string>
#include <vector>

#include "agents_fixture.h"
#include "typeagents/dpwizarditem.h"

namespace {

struct TypeRow {
  const char* library;
  const char* resourceKey;
  const char* resourcePath;
  const char* componentKey;
  const char* clientPath;
  const char* label;
  int32_t flag;
};

constexpr TypeRow kTypes[] = {
    {"plugqpan", "QPAN", "|rsc_dp|rsc_qpan|", "DOZUV", "|cli_dp|Query Technique", "&Universe", 1},
    {"plugfrhd", "FRHD", "|rsc_dp|rsc_frhdx|", "FRHDC", "|cli_dp|Free Hand SQL", "&Freehand SQL", 0},
    {"plugprsn", "PRSN", "|rsc_dp|rsc_prsn|", "PRSNC", "|cli_dp|cli_prsn|", "&Personal data", 0},
    {"plugstox", "STOX", "|rsc_dp|rsc_stox|", "STOXC", "|cli_dp|Stored Procedure", "&Stored Procedure", 1},
};

// The command item of a client agent is a wizard item: the type's library
// makes no other kind.
const QNDPWizardItem* WizardItemOf(const QNAgent& agent) {
  return static_cast<const QNDPWizardItem*>(agent.GetCommandItem());
}

using TypeAgentsTest = AgentsTest;

// All four loaded in one process: each library's agents carry its own table.
TEST_F(TypeAgentsTest, EachLibraryAppendsItsResourceAgentThenItsClientAgent) {
  for (const TypeRow& type : kTypes) ASSERT_TRUE(Bus().LoadAgentLibrary(type.library)) << type.library;
  const std::vector<QNAgent*> agents = Bus().Agents();
  ASSERT_EQ(agents.size(), 2 * std::size(kTypes));
  for (size_t i = 0; i < std::size(kTypes); ++i) {
    const TypeRow& type = kTypes[i];
    SCOPED_TRACE(type.library);
    const QNAgent& resource = *agents[2 * i];
    const QNAgent& client = *agents[2 * i + 1];
    EXPECT_EQ(resource.GetKey(), QNAtomOf(type.resourceKey));
    EXPECT_EQ(resource.GetKind(), QNAgent::kResource);
    EXPECT_EQ(resource.GetPath(), type.resourcePath);
    EXPECT_EQ(resource.GetOwner(), &Bus());
    EXPECT_EQ(resource.GetCommandItem(), nullptr);
    EXPECT_EQ(client.GetKey(), QNAtomOf(type.componentKey));
    EXPECT_EQ(client.GetKind(), QNAgent::kClient);
    EXPECT_EQ(client.GetPath(), type.clientPath);
    EXPECT_EQ(client.GetLabel(), type.label);
    EXPECT_EQ(client.GetOwner(), &Bus());
    EXPECT_EQ(client.GetCommandItem(), nullptr);
    EXPECT_FALSE(resource.IsActive());
    EXPECT_FALSE(client.IsActive());
  }
}

TEST_F(TypeAgentsTest, ClientAgentKeepsOneItemWithTheLabelOfItsTypeUntilReleased) {
  for (const TypeRow& type : kTypes) {
    SCOPED_TRACE(type.library);
    ASSERT_TRUE(Bus().LoadAgentLibrary(type.library));
    QNAgent* client = AgentOf(type.componentKey);
    ASSERT_NE(client, nullptr);
    for (int activation = 0; activation < 2; ++activation) {
      QNSuccess status = QNSuccess::Fail();
      client->Activate(status);
      EXPECT_EQ(status.Raw(), 1);
    }
    // The first item was deleted when the second replaced it (the sanitizer
    // build reports it otherwise); the second is the one the agent gives.
    const QNDPWizardItem* item = WizardItemOf(*client);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLabel(), type.label);
    EXPECT_EQ(item->GetFlag(), type.flag);
    EXPECT_EQ(item->GetValue(), 0);
    EXPECT_TRUE(item->IsAvailable());

    EXPECT_TRUE(client->Release(0));
    EXPECT_EQ(client->GetCommandItem(), nullptr);
    EXPECT_TRUE(client->Release(0));  // nothing left to delete
    QNSuccess again = QNSuccess::Fail();
    client->Activate(again);
    EXPECT_TRUE(again);
    ASSERT_NE(WizardItemOf(*client), nullptr);
    EXPECT_EQ(WizardItemOf(*client)->GetLabel(), type.label);
  }
  // The bus deletes the agents, and the items they still hold with them.
  Bus().Shutdown();
  EXPECT_TRUE(Bus().Agents().empty());
}

class QueryTechniqueAgentTest : public AgentsTest {
 protected:
  QNAgent* LoadResourceAgent() {
    EXPECT_TRUE(Bus().LoadAgentLibrary("plugqpan"));
    return AgentOf("QPAN");
  }
  // Loads the resource agent and activates it directly. `start` is the
  // status before activation: the opposite of the one expected, so that an
  // activation that leaves it alone shows.
  QNSuccess ActivateResourceAgent(QNSuccess start) {
    QNAgent* agent = LoadResourceAgent();
    if (agent == nullptr) {
      ADD_FAILURE() << "no QPAN agent";
      return start;
    }
    agent->Activate(start);
    return start;
  }
  static QNModuleLoader& Loader() { return Bus().GetModuleLoader(); }
};

TEST_F(QueryTechniqueAgentTest, LoadsDaBeforeQpanThroughTheBusLoaderAndKeepsThem) {
  QNModule::SetAlias("da", "agents_testmod_one");
  QNModule::SetAlias("qpan", "agents_testmod_two");
  const QNSuccess status = ActivateResourceAgent(QNSuccess::Fail());
  EXPECT_TRUE(status);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(Loader().IsLoaded("da"));
  EXPECT_TRUE(Loader().IsLoaded("qpan"));
}

TEST_F(QueryTechniqueAgentTest, DaThatDoesNotLoadDoesNotStopQpan) {
  QNModule::SetAlias("da", "agents_no_such_module");
  QNModule::SetAlias("qpan", "agents_testmod_two");
  const QNSuccess status = ActivateResourceAgent(QNSuccess::Fail());
  EXPECT_TRUE(status);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"two"}));
  EXPECT_FALSE(Loader().IsLoaded("da"));
  EXPECT_TRUE(Loader().IsLoaded("qpan"));
}

TEST_F(QueryTechniqueAgentTest, DaIsTheDataAccessKernelWithoutAnAlias) {
  QNModule::SetAlias("qpan", "agents_testmod_two");
  const QNSuccess status = ActivateResourceAgent(QNSuccess::Fail());
  EXPECT_TRUE(status);
  const QNModule* da = Loader().Find("da");
  ASSERT_NE(da, nullptr) << Loader().LastError().c_str();
  EXPECT_TRUE(da->Path().EndsWith("/libfetchcore.so")) << da->Path().c_str();
}

TEST_F(QueryTechniqueAgentTest, QpanThatDoesNotLoadIsTheAnswer) {
  QNModule::SetAlias("da", "agents_testmod_one");
  QNModule::SetAlias("qpan", "agents_no_such_module");
  const QNSuccess status = ActivateResourceAgent(QNSuccess::Ok());
  EXPECT_TRUE(status.IsFailure());
  EXPECT_EQ(status.Code(), kQNBusComponentFailed);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"one"}));
  // Through the bus the type is refused, now and later.
  Bus().Shutdown();
  QNAgentsTestLoads().clear();
  ASSERT_NE(LoadResourceAgent(), nullptr);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(SendTo("QPAN").Code(), kQNBusActivationFailed);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"one"}));
  EXPECT_FALSE(AgentOf("QPAN")->IsActive());
}

TEST_F(QueryTechniqueAgentTest, ActivationTheBaseRefusesLoadsNothing) {
  QNModule::SetAlias("da", "agents_testmod_one");
  QNModule::SetAlias("qpan", "agents_testmod_two");
  QNAgent* agent = LoadResourceAgent();
  ASSERT_NE(agent, nullptr);
  agent->MarkActive(true);  // the base refuses an agent that is active already
  QNSuccess status = QNSuccess::Ok();
  agent->Activate(status);
  EXPECT_EQ(status.Raw(), 0);
  EXPECT_TRUE(Loads().empty());
  EXPECT_FALSE(Loader().IsLoaded("da"));
  EXPECT_FALSE(Loader().IsLoaded("qpan"));
}

// The free-hand SQL, personal-data and stored-procedure types name modules
// that this system does not build.
struct OutsideTypeRow {
  const char* library;
  const char* resourceKey;
  const char* module;
};
constexpr OutsideTypeRow kOutsideTypes[] = {
    {"plugfrhd", "FRHD", "frhdx"},
    {"plugprsn", "PRSN", "pdx"},
    {"plugstox", "STOX", "stox"},
};

using OutsideTypeAgentTest = AgentsTest;

TEST_F(OutsideTypeAgentTest, ModuleThatDoesNotLoadMakesTheBusRefuseTheType) {
  for (const OutsideTypeRow& type : kOutsideTypes) {
    SCOPED_TRACE(type.library);
    ASSERT_TRUE(Bus().LoadAgentLibrary(type.library));
    QNAgent* agent = AgentOf(type.resourceKey);
    ASSERT_NE(agent, nullptr);
    QNSuccess direct = QNSuccess::Ok();
    agent->Activate(direct);
    EXPECT_TRUE(direct.IsFailure());
    EXPECT_EQ(direct.Code(), kQNBusComponentFailed);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(SendTo(type.resourceKey).Code(), kQNBusActivationFailed);
    EXPECT_FALSE(agent->IsActive());
  }
  EXPECT_TRUE(Loads().empty());
}

TEST_F(OutsideTypeAgentTest, AliasedModuleLoadsThroughGroundlibWithoutAskingTheBase) {
  for (const OutsideTypeRow& type : kOutsideTypes) {
    SCOPED_TRACE(type.library);
    Bus().Shutdown();
    Loads().clear();
    QNModule::SetAlias(type.module, "agents_testmod_one");
    ASSERT_TRUE(Bus().LoadAgentLibrary(type.library));
    QNAgent* agent = AgentOf(type.resourceKey);
    ASSERT_NE(agent, nullptr);
    // The bus activates the agent; no component answers the key itself.
    EXPECT_EQ(SendTo(type.resourceKey).Code(), kQNBusNoHandler);
    EXPECT_TRUE(agent->IsActive());
    EXPECT_EQ(Loads(), (std::vector<std::string>{"one"}));
    // Not the bus loader's: the agent holds the module.
    EXPECT_FALSE(Bus().GetModuleLoader().IsLoaded(type.module));
    // Asked again while active, it answers success: the base is not asked.
    QNSuccess again = QNSuccess::Fail();
    agent->Activate(again);
    EXPECT_TRUE(again);
  }
}

}  // namespace
