// The agent libraries the bus loads at start-up: the lists from the settings
// section "Agents", libraries that do not load, and loading once per bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bus_fixture.h"
#include "groundlib/trace.h"
#include "settingslib/settings.h"
#include "testkit/temp_dir.h"

namespace {

// Checks the loading of agent libraries from the settings through LoadAgentLibraries to the bus's
// list of agents. The fixture points the configuration at a directory made for the test and sends
// the trace to a file there, since the tests read from the trace which entries were passed over.
// Settings are written first, then the bus loads, then the agents and the trace are compared.
// Shutdown empties the list and lets the next call load again.
class AgentLibrariesTest : public BusTest {
 protected:
  void SetUp() override {
    BusTest::SetUp();
    dir_ = QNTestTempDir("switchboard_agent_libraries");
    ASSERT_EQ(::setenv("QN_CONFIG_DIR", dir_.c_str(), 1), 0);
    tracePath_ = (dir_ / "trace.txt").string();
    QNTrace::SetFile(tracePath_);
    QNTrace::Enable(true);
  }
  void TearDown() override {
    QNTrace::Enable(false);
    QNTrace::SetFile({});
    ::unsetenv("QN_CONFIG_DIR");
    BusTest::TearDown();
  }

  // A failed ASSERT here marks the test as failed but returns only from this helper, so the test
  // body still runs on.
  static void SetAgentsSetting(std::string_view key, std::string_view value) {
    ASSERT_TRUE(QNPrf_GetRootSection().SubSection("Agents").SetString(key, value).IsSuccess());
  }
  std::string Trace() const {
    std::ifstream in(tracePath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
  std::string tracePath_;
};

TEST_F(AgentLibrariesTest, SettingsReplaceBothListsAndLibrariesThatDoNotLoadAreSkipped) {
  SetAgentsSetting("TypeLibraries", " no_such_agent_library , switchboard_testagents ");
  SetAgentsSetting("NamedAgents", "switchboard_testagents:SBNAME1, missing_colon, :NoModule, "
                                  "no_such_agent_library:X, switchboard_testagents : SBNAME2");
  // The answer counts loaded entries, not agents: one type library plus two named entries give 3,
  // while the list below holds 3 + 2 = 5 agents.
  EXPECT_EQ(Bus().LoadAgentLibraries(), 3);

  // Three agents by ordinal 2, two named ones by ordinal 1, nothing else.
  ASSERT_EQ(Bus().Agents().size(), 5u);
  EXPECT_NE(Bus().FindAgent(QNAtomOf("SBRES")), nullptr);
  EXPECT_NE(Bus().FindAgent(QNAtomOf("SBCLI")), nullptr);
  std::vector<std::string> names;
  for (QNAgent* agent : Bus().Agents()) {
    if (agent->GetKind() != QNAgent::kNamed) continue;
    EXPECT_EQ(agent->GetKey(), QNAtomOf("SBNAMED"));
    names.push_back(static_cast<QNNamedAgent*>(agent)->GetName().str());
  }
  // Comparing vectors fixes the order as well, and shows that the blanks around the colon are not
  // part of the name.
  EXPECT_EQ(names, (std::vector<std::string>{"SBNAME1", "SBNAME2"}));

  const std::string trace = Trace();
  EXPECT_NE(trace.find("agent library no_such_agent_library skipped"), std::string::npos) << trace;
  EXPECT_NE(trace.find("no_such_agent_library (X) skipped"), std::string::npos) << trace;
  EXPECT_NE(trace.find("missing_colon refused"), std::string::npos) << trace;
  EXPECT_NE(trace.find(":NoModule refused"), std::string::npos) << trace;
}

TEST_F(AgentLibrariesTest, EmptySettingsLoadNoneOfThatKind) {
  SetAgentsSetting("TypeLibraries", "");
  SetAgentsSetting("NamedAgents", " ");
  EXPECT_EQ(Bus().LoadAgentLibraries(), 0);
  EXPECT_TRUE(Bus().Agents().empty());
}

TEST_F(AgentLibrariesTest, LoadsOncePerBusUntilShutdown) {
  SetAgentsSetting("TypeLibraries", "switchboard_testagents");
  SetAgentsSetting("NamedAgents", "");
  EXPECT_EQ(Bus().LoadAgentLibraries(), 1);
  // The second call answers 0 for nothing newly loaded, and the list stays at 3 instead of growing
  // to 6.
  EXPECT_EQ(Bus().LoadAgentLibraries(), 0);
  EXPECT_EQ(Bus().Agents().size(), 3u);
  Bus().Shutdown();
  EXPECT_TRUE(Bus().Agents().empty());
  EXPECT_EQ(Bus().LoadAgentLibraries(), 1);
  EXPECT_EQ(Bus().Agents().size(), 3u);
}

}  // namespace
