// A clean bus per test, empty settings (so the built-in lists are in force),
// no module aliases and an empty load log.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "bus/codes.h"
#include "groundlib/module.h"
#include "load_log.h"
#include "switchboard/switchboard.h"
#include "testkit/temp_dir.h"

class AgentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path settings = QNTestTempDir("agents_type_tests");
    ASSERT_EQ(::setenv("QN_CONFIG_DIR", settings.c_str(), 1), 0);
    Bus().Shutdown();
    QNModule::ClearAliases();
    QNAgentsTestLoads().clear();
  }
  void TearDown() override {
    Bus().Shutdown();
    QNModule::ClearAliases();
    ::unsetenv("QN_CONFIG_DIR");
  }

  static QNSwitchboard& Bus() { return QNSwitchboard::Instance(); }
  static std::vector<std::string>& Loads() { return QNAgentsTestLoads(); }

  // The agent the bus holds under that key; fails the test when none is.
  static QNAgent* AgentOf(std::string_view key) {
    QNAgent* agent = Bus().FindAgent(QNAtomOf(key));
    EXPECT_NE(agent, nullptr) << "no agent keyed " << key;
    return agent;
  }

  static QNSuccess SendTo(std::string_view name) {
    QNMessage message;
    message.Readdress(name, 0);
    message.SetCode(kQNMsgCreate);
    return message.Send();
  }
};
