// A clean bus per test with the agent libraries loaded by module name from
// the build tree, as the host loads them, and the stand-in component serving
// the "qpan" module (the "QPAN" and "DOZUV" components) and "PFLINK".
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "groundlib/module.h"
#include "standin_probe.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

class HandlerBusTest : public ::testing::Test {
 protected:
  static constexpr char kStandInModule[] = "agents_standin";
  // Four type-agent libraries and two data-access agents.
  static constexpr int kAgentLibraries = 6;

  void SetUp() override {
    Bus().Shutdown();
    // Held open so that the probe outlives the bus's unloading of it.
    standIn_ = QNModule::Load(kStandInModule);
    ASSERT_TRUE(standIn_) << "the stand-in component is not in the module path";
    probe_ = standIn_->Function<QNStandInProbeFn>("QNStandInComponentProbe")();
    *probe_ = QNStandInProbe{};
    QNModule::SetAlias("qpan", kStandInModule);
    ASSERT_EQ(Bus().LoadAgentLibraries(), kAgentLibraries);
    ASSERT_TRUE(Bus().RegisterComponent("PFLINK", kStandInModule, kQNStandInAccessKind));
    ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
  }
  void TearDown() override {
    Bus().Shutdown();
    // Back to the built-in aliases ("da"), for the next test of a run by hand.
    QNModule::ClearAliases();
  }

  static QNSwitchboard& Bus() { return QNSwitchboard::Instance(); }

  // A sub-storage of the document's root, opened or made once and held open
  // for the test, since messages carry it by plain pointer.
  std::shared_ptr<QNStorage> Storage(const std::string& name) {
    std::shared_ptr<QNStorage>& storage = storages_[name];
    if (!storage) {
      EXPECT_TRUE(document_->Root()->OpenOrCreateStorage(name, storage).IsSuccess()) << name;
    }
    return storage;
  }

  QNBusClient sender_;
  std::unique_ptr<QNModule> standIn_;
  QNStandInProbe* probe_ = nullptr;
  std::unique_ptr<QNVaultDocument> document_;
  std::map<std::string, std::shared_ptr<QNStorage>> storages_;
};
