// "DPG" over the RDBMS data access: the resource loads the data access that
// rdblink stored in "DAC1", takes its SQL text and connect string, and a
// save after a reload writes the same entries back.
#include <memory>

#include <gtest/gtest.h>

#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccess.h"
#include "sqlaccess/damessage.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

namespace {

// "DA" routed by the agent libraries (plugaccess, then the "RDBLINK" agent)
// to rdblink's handler, all loaded by module name; the bus is ended after.
class AgentBus {
 public:
  // How many loaded does not matter here: a message the libraries cannot route fails the test.
  AgentBus() { (void)QNSwitchboard::Instance().LoadAgentLibraries(); }
  ~AgentBus() { QNSwitchboard::Instance().Shutdown(); }
  AgentBus(const AgentBus&) = delete;
  AgentBus& operator=(const AgentBus&) = delete;
};

TEST(DpgOverRdbLink, LoadsTheStoredDataAccess) {
  AgentBus bus;
  std::unique_ptr<QNVaultDocument> document;
  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  std::shared_ptr<QNStorage> root = document->Root();
  std::shared_ptr<QNStorage> dac1;
  ASSERT_TRUE(root->CreateStorage("DAC1", dac1).IsSuccess());

  // A data access made and saved by rdblink, as a data provider would.
  QNDAMessage create(nullptr);
  create.SetTypeKey("RDBLINK");
  create.SetDataAccessName("#DP#1DAC1");
  create.SetCreate(dac1.get());
  ASSERT_TRUE(create.Send().IsSuccess());
  auto* made = dynamic_cast<QNSQLDataAccess*>(create.GetDataAccess());
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->SetSQL("SELECT city FROM outlets").IsSuccess());

  QNDPResourceImpl saved;
  (void)saved.SetName("#DP#1");
  saved.SetUserMaxRows(250);
  saved.AppendDA(made, dac1);
  QNDAMessage save(nullptr);
  save.SetTypeKey("RDBLINK");
  save.SetSave(dac1.get(), made);
  ASSERT_TRUE(save.Send().IsSuccess());
  ASSERT_TRUE(saved.Save(root.get()).IsSuccess());

  QNDPResourceImpl loaded;
  ASSERT_TRUE(loaded.Load(root.get()).IsSuccess());
  ASSERT_EQ(loaded.DataAccesses().size(), 1u);
  QNDataAccess* access = loaded.DataAccesses()[0].access;
  ASSERT_NE(access, nullptr);
  EXPECT_NE(access, made);
  QNString type;
  access->GetTypeName(type);
  EXPECT_EQ(type, "RDBLINK");
  EXPECT_EQ(loaded.GetSQLText(), "SELECT city FROM outlets");
  uint32_t rows = 0;
  access->GetMaxRows(rows);
  EXPECT_EQ(rows, 250u);

  // Saved again, the entry is the same.
  ASSERT_TRUE(loaded.Save(root.get()).IsSuccess());
  QNDPResourceImpl again;
  ASSERT_TRUE(again.Load(root.get()).IsSuccess());
  ASSERT_EQ(again.DataAccesses().size(), 1u);
  ASSERT_NE(again.DataAccesses()[0].access, nullptr);
  EXPECT_EQ(again.GetSQLText(), "SELECT city FROM outlets");
}

}  // namespace
