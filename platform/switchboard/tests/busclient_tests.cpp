// Bus clients' lookups along the owner chain and the module loader.
#include <gtest/gtest.h>

#include "switchboard/busclient.h"
#include "switchboard/switchboard.h"

// The universe layer declares the real interface; the tests only need an address.
class QNUniverseRepository {};

namespace {
class RepositoryOwner : public QNBusClient {
 public:
  QNUniverseRepository* GetUniverseRepository() override { return &repository; }
  QNUniverseRepository repository;
};
}  // namespace

TEST(BusClientTest, LookupsGoUpTheOwnerChainToTheBus) {
  QNUniverseRepository busRepository;
  QNSwitchboard::Instance().SetUniverseRepository(&busRepository);
  RepositoryOwner top;
  QNBusClient middle(&top, 3);
  QNBusClient leaf(&middle);
  QNBusClient alone;
  EXPECT_EQ(leaf.GetUniverseRepository(), &top.repository);
  EXPECT_EQ(alone.GetUniverseRepository(), &busRepository);
  EXPECT_EQ(&leaf.GetModuleLoader(), &QNSwitchboard::Instance().GetModuleLoader());
  EXPECT_EQ(middle.GetKind(), 3);
  EXPECT_TRUE(leaf.Prepare().IsSuccess());
  QNSwitchboard::Instance().SetUniverseRepository(nullptr);
}

TEST(BusClientTest, OwnerCycleEndsAtTheBus) {
  QNBusClient a;
  QNBusClient b(&a);
  a.SetOwner(&b);
  QNBusClient self;
  self.SetOwner(&self);
  EXPECT_EQ(a.GetUniverseRepository(), nullptr);
  EXPECT_EQ(&self.GetModuleLoader(), &QNSwitchboard::Instance().GetModuleLoader());
  EXPECT_EQ(&a.GetModuleLoader(), &QNSwitchboard::Instance().GetModuleLoader());
}

namespace {
// Grants the odd codes only.
class RightsOwner : public QNBusClient {
 public:
  int IsRightGranted(int32_t code) override { return code % 2; }
};
}  // namespace

TEST(BusClientTest, RightsAreTheOwnersAnswerAndNoneAtTheTop) {
  RightsOwner top;
  QNBusClient middle(&top);
  QNBusClient leaf(&middle);
  QNBusClient alone;
  EXPECT_EQ(leaf.IsRightGranted(19), 1);
  EXPECT_EQ(leaf.IsRightGranted(18), 0);
  EXPECT_EQ(alone.IsRightGranted(19), 0);
  // A cycle of owners is cut short and grants nothing.
  QNBusClient a;
  QNBusClient b(&a);
  a.SetOwner(&b);
  EXPECT_EQ(a.IsRightGranted(19), 0);
}

TEST(ModuleLoaderTest, LoadsByNameOnceAndKeepsTheReasonOfAFailure) {
  QNModuleLoader loader;
  ASSERT_TRUE(loader.Load("switchboard_testcomponent"));
  const QNModule* first = loader.Find("switchboard_testcomponent");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(loader.Load("switchboard_testcomponent"));
  EXPECT_EQ(loader.Find("switchboard_testcomponent"), first);
  EXPECT_NE(first->Symbol("QNGetComponentHandler"), nullptr);

  QNSuccess failed = loader.Load("no_such_module_library");
  EXPECT_TRUE(failed.IsFailure());
  EXPECT_FALSE(loader.IsLoaded("no_such_module_library"));
  EXPECT_FALSE(loader.LastError().IsEmpty());
  // A name that is a path is refused by groundlib, never opened.
  EXPECT_TRUE(loader.Load("../lib/switchboard_testcomponent").IsFailure());
  loader.Clear();
  EXPECT_FALSE(loader.IsLoaded("switchboard_testcomponent"));
}
