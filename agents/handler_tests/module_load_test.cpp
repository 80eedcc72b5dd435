// plugaccess's ordinal 2: the data-access kernel (module "da") must load, or
// the router refuses to start and the bus refuses its "DA" messages.
#include <memory>

#include "bus/entrypoints.h"
#include "handler_fixture.h"
#include "sqlaccess/damessage.h"

namespace {

class AccessModuleLoad : public HandlerBusTest {};

TEST_F(AccessModuleLoad, ARouterWithoutTheKernelRefusesToStart) {
  std::unique_ptr<QNModule> router = QNModule::Load("plugaccess");
  ASSERT_TRUE(router);
  auto init = router->Function<QNComponentInitFn>(kQNEntryComponentInit.name);
  auto kernel = router->Function<const QNModule* (*)()>("QNGetDAModuleId");
  ASSERT_TRUE(init != nullptr && kernel != nullptr);

  QNModule::SetAlias("da", "no_such_data_access_kernel");
  EXPECT_EQ(init(&Bus()), 0);
  EXPECT_EQ(kernel(), nullptr);

  // Tried again once the kernel can be found, and then kept.
  QNModule::SetAlias("da", "fetchcore");
  EXPECT_EQ(init(&Bus()), 1);
  const QNModule* loaded = kernel();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(kernel(), loaded);
}

TEST_F(AccessModuleLoad, TheBusRefusesDataAccessMessagesWhenTheKernelDoesNotLoad) {
  QNModule::SetAlias("da", "no_such_data_access_kernel");
  QNDAMessage message(&sender_);
  message.SetTypeKey("RDBLINK");
  message.SetCreate(Storage("DAC1").get());
  const QNSuccess answer = message.Send();
  EXPECT_TRUE(answer.IsFailure());
  EXPECT_EQ(answer.Code(), kQNBusComponentFailed);
  EXPECT_EQ(message.GetDataAccess(), nullptr);
}

}  // namespace
