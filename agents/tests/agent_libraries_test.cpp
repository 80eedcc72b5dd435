// The bus's start-up load of the system's agent libraries, from the built-in
// list, and what a host sees of them.
#include <string>
#include <vector>

#include "agents_fixture.h"

namespace {

using AgentStartupTest = AgentsTest;

TEST_F(AgentStartupTest, BuiltInListLoadsEveryTypeAndDataAccessAgent) {
  EXPECT_EQ(Bus().LoadAgentLibraries(), 6);
  std::vector<std::string> keys;
  for (QNAgent* agent : Bus().Agents()) keys.push_back(QNAtomName(agent->GetKey()).str());
  EXPECT_EQ(keys, (std::vector<std::string>{"QPAN", "DOZUV", "FRHD", "FRHDC", "PRSN", "PRSNC", "STOX",
                                            "STOXC", "RDBLINK", "PFLINK"}));
  for (const char* name : {"RDBLINK", "PFLINK"}) {
    QNAgent* agent = AgentOf(name);
    ASSERT_NE(agent, nullptr);
    ASSERT_EQ(agent->GetKind(), QNAgent::kNamed);
    EXPECT_EQ(static_cast<QNNamedAgent*>(agent)->GetName(), name);
  }
  EXPECT_EQ(Bus().LoadAgentLibraries(), 0);
  EXPECT_EQ(Bus().Agents().size(), keys.size());
}

TEST_F(AgentStartupTest, TypeLibrariesExportOnlyTheirEntryPoint) {
  // The shared code is hidden, so that each library's agents read its own
  // table whatever else the process has loaded.
  for (const char* library : {"plugqpan", "plugfrhd", "plugprsn", "plugstox"}) {
    SCOPED_TRACE(library);
    auto module = QNModule::Load(library);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->Symbol("QNCreateAgents"), nullptr);
    EXPECT_EQ(module->Symbol("QNCreateNamedAgent"), nullptr);
    EXPECT_EQ(module->Symbol("kQNDPTypeKeys"), nullptr);
  }
  for (const char* library : {"plugrdblink", "plugpflink"}) {
    SCOPED_TRACE(library);
    auto module = QNModule::Load(library);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->Symbol("QNCreateNamedAgent"), nullptr);
    EXPECT_EQ(module->Symbol("QNCreateAgents"), nullptr);
  }
}

}  // namespace
