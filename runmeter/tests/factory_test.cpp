// The exported factory: found by name in the module, a shown window on the
// user-interface thread and a registered, hidden proxy elsewhere.
#include "runmeter/factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "groundlib/module.h"
#include "runmeter/statusstub.h"

// Checks the reporter factory through lookup by name, on the test's own thread and on a second
// one. The thread tests tell the results apart by dynamic_cast and release them with Delete. The
// registry is shared by the process, so the counts of 1 and 0 hold only if earlier tests left no
// stub registered.
TEST(DAStatusFactory, IsExportedByName) {
  QNModule::SetSearchPath(std::getenv("QN_LIBRARY_DIR"));
  QNString error;
  auto module = QNModule::Load("runmeter", &error);
  ASSERT_NE(module, nullptr) << error.str();
  auto factory = module->Function<QNDAStatusFactory>(kQNDAStatusFactorySymbol);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory, &QNMakeDAStatusReporter);
  QNModule::SetSearchPath({});
}

TEST(DAStatusFactory, OnTheUserInterfaceThreadItMakesAShownWindow) {
  QNAppDAStatus* reporter = QNMakeDAStatusReporter();
  auto* window = dynamic_cast<QNDAStatusImpl*>(reporter);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  reporter->Delete();
}

TEST(DAStatusFactory, OnAnotherThreadItMakesAHiddenRegisteredProxy) {
  QNAppDAStatus* reporter = nullptr;
  // Joining first makes the write to reporter complete before it is read below.
  std::thread([&] { reporter = QNMakeDAStatusReporter(); }).join();
  auto* stub = dynamic_cast<QNDAStatusStub*>(reporter);
  ASSERT_NE(stub, nullptr);
  EXPECT_FALSE(stub->Window().IsShown());
  EXPECT_FALSE(stub->InUse());
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 1);
  reporter->Delete();
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 0);
}
