// The "SQN" service on the bus: get, use, release, presence.
#include "sqlqn/service.h"

#include <gtest/gtest.h>

#include "bus/codes.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/switchboard.h"

namespace {

struct SqnService : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(QNRegisterSqnService().IsSuccess()); }
  void TearDown() override { QNUnregisterSqnService(); }
};

TEST_F(SqnService, GetUseAndReleaseAServiceObject) {
  QNNamedRequest get(nullptr, kQNServiceMiddleware);
  get.SetCode(kQNRequestGetWithArgument);
  ASSERT_TRUE(get.Send().IsSuccess());
  // Clients see the answer through the middleware's interface only.
  QNSqnMiddleware* service = QNSqnMiddleware::FromObject(get.GetResult());
  ASSERT_NE(service, nullptr);
  QNSqnNetwork* network = nullptr;
  ASSERT_TRUE(service->OpenNetwork("SQLite", network).IsSuccess());

  QNNamedRequest release(nullptr, kQNServiceMiddleware);
  release.SetRelease(service);
  EXPECT_TRUE(release.Send().IsSuccess());
  // A second release of the same object, or of a foreign one, is refused.
  QNNamedRequest again(nullptr, kQNServiceMiddleware);
  again.SetRelease(service);
  EXPECT_TRUE(again.Send().IsFailure());
  QNObject foreign;
  QNNamedRequest other(nullptr, kQNServiceMiddleware);
  other.SetRelease(&foreign);
  EXPECT_TRUE(other.Send().IsFailure());
}

TEST(SqnMiddleware, FromObjectTakesOnlyMiddlewareObjects) {
  QNSqnService service;
  QNObject* as_object = &service;
  EXPECT_EQ(QNSqnMiddleware::FromObject(as_object), &service);
  EXPECT_STREQ(as_object->ClassName(), "QNSqnService");
  // Anything else a service might answer is no middleware.
  QNObject foreign;
  EXPECT_EQ(QNSqnMiddleware::FromObject(&foreign), nullptr);
  EXPECT_EQ(QNSqnMiddleware::FromObject(nullptr), nullptr);
}

TEST_F(SqnService, PresenceDuplicatesAndUnknownCodes) {
  QNNamedRequest present(nullptr, kQNServiceMiddleware);
  present.SetIsPresent();
  EXPECT_TRUE(present.Send().IsSuccess());
  EXPECT_EQ(QNRegisterSqnService().Code(), kQNBusDuplicate);
  QNNamedRequest odd(nullptr, kQNServiceMiddleware);
  odd.SetCode(3);
  EXPECT_TRUE(odd.Send().IsFailure());
  // Objects still handed out at unregistration go with the service.
  QNNamedRequest get(nullptr, kQNServiceMiddleware);
  get.SetGet();
  ASSERT_TRUE(get.Send().IsSuccess());
  EXPECT_NE(get.GetResult(), nullptr);
}

}  // namespace
