// Services registered on the bus: get, release and presence requests.
#include <gtest/gtest.h>

#include "bus_fixture.h"
#include "switchboard/issuing_service.h"

namespace {
// A service in the way the service layers write theirs: answers get with an
// object it owns, release by taking it back, and presence.
class TestService {
 public:
  // The handler captures this, so the service has to outlive the last message sent to its name.
  QNSuccess Register() {
    return QNSwitchboard::Instance().RegisterService(
        "SBSVC", [this](QNSuccess& result, QNMessage& message) { Handle(result, message); });
  }
  // Goes up with each get and down with each accepted release, so 0 means that everything has come
  // back.
  int handedOut = 0;

 private:
  // Answers through result and passes the object through the message itself, which the requester
  // reads after Send.
  void Handle(QNSuccess& result, QNMessage& message) {
    switch (message.GetCode()) {
      case kQNRequestGet:
      case kQNRequestGetWithArgument:
        message.SetObject(&object_);
        ++handedOut;
        result = QNSuccess::Ok();
        return;
      case kQNRequestRelease:
        // Only the pointer is compared, so a foreign object is never touched and the count stays
        // as it was.
        if (message.GetObject() != &object_) {
          result = QNSuccess::Fail();
          return;
        }
        --handedOut;
        // Clears the requester's pointer, so that the request no longer leads to an object it has
        // given back.
        message.SetObject(nullptr);
        result = QNSuccess::Ok();
        return;
      case kQNRequestIsPresent:
        result = QNSuccess::Ok();
        return;
      default:
        result = QNSuccess::Fail();
    }
  }
  // One member serves every get, so a release takes back a pointer and deletes nothing.
  QNObject object_;
};
}  // namespace

class ServiceTest : public BusTest {};

TEST_F(ServiceTest, RegisteredServiceAnswersItsRequests) {
  TestService service;
  ASSERT_TRUE(service.Register());
  QNBusClient client;
  QNNamedRequest request(&client, "SBSVC");
  EXPECT_EQ(request.GetAtom(), QNAtomOf("SBSVC"));

  request.SetIsPresent();
  EXPECT_TRUE(request.Send().IsSuccess());
  request.SetGet();
  ASSERT_TRUE(request.Send().IsSuccess());
  ASSERT_NE(request.GetObject(), nullptr);
  EXPECT_EQ(service.handedOut, 1);
  request.SetRelease(request.GetObject());
  EXPECT_TRUE(request.Send().IsSuccess());
  EXPECT_EQ(service.handedOut, 0);
  // Releasing something the service never handed out is refused.
  QNObject stranger;
  request.SetRelease(&stranger);
  EXPECT_TRUE(request.Send().IsFailure());
}

// Nothing is registered as SCRIPTER, so the bus itself must answer, even for the presence request,
// and must leave the object null.
TEST_F(ServiceTest, AbsentServiceAnswersFailureToEveryRequest) {
  for (int32_t code : {kQNRequestIsPresent, kQNRequestGet, kQNRequestGetWithArgument, kQNRequestRelease}) {
    SCOPED_TRACE(code);
    QNNamedRequest request(nullptr, "SCRIPTER");
    request.SetCode(code);
    EXPECT_TRUE(request.Send().IsFailure());
    EXPECT_EQ(request.GetObject(), nullptr);
  }
}

TEST_F(ServiceTest, RegistrationRefusesDuplicatesAndEmptyNames) {
  TestService first;
  TestService second;
  ASSERT_TRUE(first.Register());
  // Both services register under the same name, SBSVC. The refusal must leave the first handler in
  // place, which the get below proves: first counts 1, second 0.
  EXPECT_EQ(second.Register().Code(), kQNBusDuplicate);
  EXPECT_EQ(Bus().RegisterService("", [](QNSuccess&, QNMessage&) {}).Code(), kQNBusBadArgument);
  EXPECT_EQ(Bus().RegisterService("SBEMPTY", QNServiceHandler()).Code(), kQNBusBadArgument);
  // The first registration still answers.
  QNNamedRequest request(nullptr, "SBSVC");
  request.SetGet();
  ASSERT_TRUE(request.Send().IsSuccess());
  EXPECT_EQ(first.handedOut, 1);
  EXPECT_EQ(second.handedOut, 0);
  Bus().UnregisterService("SBSVC");
  EXPECT_FALSE(Bus().HasService("SBSVC"));
  // The name stays interned after the registration goes, yet the bus no longer knows anyone behind
  // it.
  EXPECT_EQ(request.Send().Code(), kQNBusUnknownAtom);
}

TEST_F(ServiceTest, ServiceMayUnregisterItselfWhileAnswering) {
  // The handler is kept alive for the call even when its registration goes.
  int calls = 0;
  ASSERT_TRUE(Bus().RegisterService("SBSELF", [&calls](QNSuccess& result, QNMessage&) {
    ++calls;
    QNSwitchboard::Instance().UnregisterService("SBSELF");
    result = QNSuccess::Ok();
  }));
  EXPECT_TRUE(SendTo("SBSELF", kQNRequestGet).IsSuccess());
  // The registration went during the first call, so this one finds no handler and calls stays at
  // 1.
  EXPECT_TRUE(SendTo("SBSELF", kQNRequestGet).IsFailure());
  EXPECT_EQ(calls, 1);
}

TEST_F(ServiceTest, IssuingServiceDeletesOnlyWhatItHandedOut) {
  // A code of the test's own, so that a refusal by the issuing service cannot be mistaken for one
  // of the bus's failures.
  constexpr uint16_t kNotOurs = 4711;
  int made = 0;
  // The service gets a factory, run once for each get, and the answer it gives when asked to
  // release something it did not issue.
  QNIssuingService issuing(
      [&made](QNMessage&) {
        ++made;
        return new QNObject;
      },
      QNSuccess::Fail(kNotOurs));
  ASSERT_TRUE(Bus().RegisterService("SBISSUE", [&issuing](QNSuccess& result, QNMessage& message) {
    issuing.Handle(result, message);
  }));
  QNNamedRequest request(nullptr, "SBISSUE");
  request.SetIsPresent();
  EXPECT_TRUE(request.Send().IsSuccess());
  request.SetGet();
  ASSERT_TRUE(request.Send().IsSuccess());
  QNObject* first = request.GetObject();
  ASSERT_NE(first, nullptr);
  request.SetCode(kQNRequestGetWithArgument);
  ASSERT_TRUE(request.Send().IsSuccess());
  // Unlike TestService above, each get makes a new object, so two are out at the same time.
  EXPECT_NE(request.GetObject(), first);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(issuing.HandedOut(), 2);

  request.SetRelease(first);
  EXPECT_TRUE(request.Send().IsSuccess());
  EXPECT_EQ(request.GetObject(), nullptr);
  EXPECT_EQ(issuing.HandedOut(), 1);
  // A second release, a stranger and no object at all are refused and only compared.
  QNObject stranger;
  // After its release, first points to a deleted object and may only be compared, not followed.
  // The stranger lives on the stack, so deleting it would be an error as well. All three refusals
  // leave the count at 1.
  for (QNObject* object : {first, &stranger, static_cast<QNObject*>(nullptr)}) {
    request.SetRelease(object);
    EXPECT_EQ(request.Send().Code(), kNotOurs);
  }
  EXPECT_EQ(issuing.HandedOut(), 1);
  request.SetCode(kQNRequestRelease + 100);
  EXPECT_TRUE(request.Send().IsFailure());

  // Going away deletes what is still out (the leak checker sees it otherwise).
  issuing.DeleteHandedOut();
  EXPECT_EQ(issuing.HandedOut(), 0);
  // The registered handler refers to issuing, which ends with this test body, before TearDown
  // shuts the bus down. Unregistering here keeps that reference from outliving it.
  Bus().UnregisterService("SBISSUE");
}
