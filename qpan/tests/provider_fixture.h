// The query-technique provider on the real bus: the agent libraries loaded
// by name (so that "QPAN" and "DOZUV" reach qpan as the host routes them),
// the "UNIVERS" service over a universe folder configured in the settings,
// a compound document holding "#DP#1", and a scripted query panel.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qpan/dataprovider.h"
#include "qpan/panel.h"
#include "stmtforge/sql_generator.h"
#include "provsignal/controlmessage.h"
#include "switchboard/busclient.h"
#include "switchboard/switchboard.h"
#include "testkit/temp_dir.h"
#include "universe_json/file_repository.h"
#include "universe_json/service.h"
#include "utilkit/batchmode.h"
#include "vaultlib/vault.h"

namespace qpan_provider_test {

inline constexpr char kUniverse[] = "retail_test";

// One panel opening as the script has it.
struct PanelStep {
  int32_t opened = 1;    // RunModal's answer; 0: the panel did not open
  int32_t exitCode = kQNPanelExitAccept;
  int32_t keepSQL = 0;
};

// What the provider handed the panels it built.
struct PanelRecord {
  int32_t mode = 0;
  std::optional<int32_t> excludedObject;
  int32_t keepSQLIn = 0;
  bool hadGenerator = false;
};

struct PanelScript {
  std::vector<PanelStep> steps;
  size_t next = 0;
  std::vector<PanelRecord> records;
};

// Plays the next step; past the end of the script it does not open, so a
// loop that would not end shows as extra records.
class ScriptedPanel : public QNQpanPanelSession {
 public:
  ScriptedPanel(PanelScript& script, const QNQpanPanelArguments& arguments) : script_(script) {
    record_.mode = arguments.mode;
    record_.excludedObject = arguments.excludedObject;
  }
  void SetKeepSQL(int32_t flag) override { record_.keepSQLIn = keepSQL_ = flag; }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) override {
    record_.hadGenerator = generator != nullptr;
    generator_ = std::move(generator);
  }
  int32_t RunModal() override {
    script_.records.push_back(record_);
    if (script_.next >= script_.steps.size()) return 0;
    const PanelStep& step = script_.steps[script_.next++];
    if (step.opened == 0) return 0;
    exitCode_ = step.exitCode;
    keepSQL_ = step.keepSQL;
    return exitCode_;
  }
  [[nodiscard]] int32_t GetExitCode() const override { return exitCode_; }
  [[nodiscard]] int32_t GetKeepSQL() const override { return keepSQL_; }
  std::unique_ptr<_QNSqlGenerator> TakeGenerator() override { return std::move(generator_); }

 private:
  PanelScript& script_;
  PanelRecord record_;
  int32_t exitCode_ = 0;
  int32_t keepSQL_ = 0;
  std::unique_ptr<_QNSqlGenerator> generator_;
};

// The bus owner of the providers.
class Owner : public QNBusClient {};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir("qpan-provider");
    ASSERT_EQ(setenv("QN_CONFIG_DIR", dir_.c_str(), 1), 0);
    universes_ = dir_ / "universes";
    std::filesystem::create_directories(universes_);
    WriteUniverse(kUniverse);

    QNBatchMode::Set(true);
    QNSwitchboard::Instance().Shutdown();
    repository_ = std::make_unique<QNFileUniverseRepository>(universes_.string());
    ASSERT_TRUE(QNRegisterUniverseService(*repository_).IsSuccess());
    (void)QNSwitchboard::Instance().LoadAgentLibraries();

    ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
    ASSERT_TRUE(document_->Root()->CreateStorage("#DP#1", storage_).IsSuccess());
    previousFactory_ = QNRegisterQpanPanelFactory([this](const QNQpanPanelArguments& arguments) {
      return std::make_unique<ScriptedPanel>(script_, arguments);
    });
  }

  void TearDown() override {
    provider_.reset();  // while the bus still routes its resource's delete
    (void)QNRegisterQpanPanelFactory(std::move(previousFactory_));
    QNUnregisterUniverseService();
    QNSwitchboard::Instance().Shutdown();
    QNBatchMode::Set(false);
    unsetenv("QN_CONFIG_DIR");
  }

  void WriteUniverse(const std::string& name) {
    std::ofstream out(universes_ / (name + ".json"));
    out << R"({"format": "qn-universe", "version": 1, "name": ")" << name << R"(",)"
        << R"("connection": {"name": "retail", "rdbms": "SQLite", "network_layer": "SQLite", "connect": ")"
        << (dir_ / "absent.sqlite").string() << R"("},)"
        << R"("limits": {"rows": 500, "time": 30, "long_text": 4096},)"
        << R"("parameters": {}, "tables": [{"id": 1, "name": "COUNTRIES"}],)"
        << R"("classes": [{"id": 1, "name": "Geography"}],)"
        << R"("objects": [{"id": 11, "name": "Country", "class": 1, "select": "@T(COUNTRIES).NAME"},)"
        << R"({"id": 12, "name": "Code", "class": 1, "select": "@T(COUNTRIES).CODE"}]})";
  }

  // A provider made by the "DOZUV" handler, as the document manager gets one.
  QNQpanDataProvider& MakeProvider() {
    QNDPControlMessage message(&owner_);
    message.SetTarget(kQNQpanComponentKey);
    message.SetCreate(0);
    EXPECT_TRUE(message.Send().IsSuccess());
    provider_.reset(dynamic_cast<QNQpanDataProvider*>(message.GetDataProvider()));
    EXPECT_NE(provider_, nullptr);
    if (!provider_) provider_ = std::make_unique<QNQpanDataProvider>(&owner_);
    provider_->SetKind(1);  // a document manager's provider: panel mode 2
    return *provider_;
  }

  [[nodiscard]] bool HasStream(const std::string& name) const {
    std::shared_ptr<QNStream> stream;
    return storage_->OpenStream(name, stream).IsSuccess() && stream->Close().IsSuccess();
  }

  std::filesystem::path dir_;
  std::filesystem::path universes_;
  std::unique_ptr<QNFileUniverseRepository> repository_;
  std::unique_ptr<QNVaultDocument> document_;
  std::shared_ptr<QNStorage> storage_;
  Owner owner_;
  PanelScript script_;
  QNQpanPanelFactory previousFactory_;
  std::unique_ptr<QNQpanDataProvider> provider_;
};

}  // namespace qpan_provider_test
