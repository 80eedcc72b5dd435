// A clean bus per test, with the two test libraries held open so that their
// probes survive the bus's Shutdown between tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "groundlib/module.h"
#include "switchboard/switchboard.h"
#include "test_probe.h"

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bus().Shutdown();
    component_ = QNModule::Load("switchboard_testcomponent");
    agents_ = QNModule::Load("switchboard_testagents");
    ASSERT_TRUE(component_) << "test component library not found in the module path";
    ASSERT_TRUE(agents_) << "test agent library not found in the module path";
    probe_ = component_->Function<QNTestProbeFn>("QNTestComponentProbe")();
    agentProbe_ = agents_->Function<QNTestProbeFn>("QNTestAgentsProbe")();
    *probe_ = QNTestProbe{};
    *agentProbe_ = QNTestProbe{};
    QNModule::SetAlias("sbtestmod", "switchboard_testcomponent");
  }
  void TearDown() override { Bus().Shutdown(); }

  static QNSwitchboard& Bus() { return QNSwitchboard::Instance(); }

  // The outer (kind 1) and inner (kind 2) handlers of the test component.
  static void RegisterTestComponent() {
    ASSERT_TRUE(Bus().RegisterComponent("SBTEST", "switchboard_testcomponent", kQNHandlerResource));
    ASSERT_TRUE(Bus().RegisterComponent("SBINNER", "switchboard_testcomponent", kQNHandlerDataProvider));
  }

  static QNSuccess SendTo(std::string_view name, int32_t code, QNObject* object = nullptr) {
    QNMessage message;
    message.Readdress(name, 0);
    message.SetCode(code);
    message.SetObject(object);
    return message.Send();
  }

  std::unique_ptr<QNModule> component_;
  std::unique_ptr<QNModule> agents_;
  QNTestProbe* probe_ = nullptr;
  QNTestProbe* agentProbe_ = nullptr;
};
