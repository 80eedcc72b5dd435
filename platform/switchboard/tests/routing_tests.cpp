// Routing of messages to component libraries loaded by module name, nested
// sends, notices, and the failures of the bus.
#include <gtest/gtest.h>

#include "bus_fixture.h"

class RoutingTest : public BusTest {};

TEST_F(RoutingTest, MessageReachesComponentWhichReaddressesAndSendsItOn) {
  RegisterTestComponent();
  QNBusClient sender;
  QNMessage message(&sender);
  message.Readdress("SBTEST", 0);
  message.SetCode(kQNMsgCreate);

  QNSuccess answer = message.Send();

  // The inner handler's answer comes back through the outer one.
  EXPECT_TRUE(answer.IsSuccess());
  EXPECT_EQ(answer.Code(), 7);
  EXPECT_EQ(probe_->outerCalls, 1);
  EXPECT_EQ(probe_->innerCalls, 1);
  // Delivered in place: both handlers got the sender's own object.
  EXPECT_EQ(probe_->outerMessage, &message);
  EXPECT_EQ(probe_->innerMessage, &message);
  EXPECT_EQ(message.GetAtom(), QNAtomOf("SBINNER"));
  EXPECT_EQ(message.GetAddress(), (QNAddress{QNAtomOf("SBINNER"), 1}));
  EXPECT_EQ(message.GetSender(), &sender);
  ASSERT_NE(message.GetResult(), nullptr);

  // The same library answers the delete; ordinal 2 ran once for both kinds.
  message.Readdress("SBTEST", 0);
  message.SetCode(kQNMsgDelete);
  EXPECT_TRUE(message.Send().IsSuccess());
  EXPECT_EQ(message.GetResult(), nullptr);
  EXPECT_EQ(probe_->initCalls, 1);
}

TEST_F(RoutingTest, FailuresOfTheBusCarryTheirCodes) {
  RegisterTestComponent();
  ASSERT_TRUE(Bus().RegisterComponent("SBMISSING", "no_such_component_library"));
  ASSERT_TRUE(Bus().RegisterComponent("SBNOKIND", "switchboard_testcomponent", 9));
  struct Case {
    const char* name;
    QNAtom atom;
    uint16_t code;
  } cases[] = {
      {"unknown atom", QNAtomOf("SBNOSUCH"), kQNBusUnknownAtom},
      {"no atom", kQNNoAtom, kQNBusNoAddress},
      {"library that does not load", QNAtomOf("SBMISSING"), kQNBusComponentFailed},
      {"kind without handler", QNAtomOf("SBNOKIND"), kQNBusNoHandler},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNMessage message;
    message.SetAtom(c.atom);
    message.SetCode(kQNMsgCreate);
    QNSuccess answer = message.Send();
    EXPECT_TRUE(answer.IsFailure());
    EXPECT_EQ(answer.Code(), c.code);
    EXPECT_EQ(message.GetResult(), nullptr);
  }
  EXPECT_EQ(probe_->outerCalls, 0);
}

TEST_F(RoutingTest, OpenAndCloseNoticesAreAnsweredByTheBus) {
  RegisterTestComponent();
  for (int32_t code : {kQNMsgOpenNotice, kQNMsgCloseNotice}) {
    for (const char* name : {"SBTEST", "SBNOSUCH"}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(SendTo(name, code).IsSuccess());
    }
  }
  // The components never see them.
  EXPECT_EQ(probe_->outerCalls, 0);
  EXPECT_EQ(probe_->initCalls, 0);
}

TEST_F(RoutingTest, ComponentThatRefusesInitialisationStaysRefused) {
  RegisterTestComponent();
  probe_->initAnswer = 0;
  for (int i = 0; i < 2; ++i) {
    QNSuccess answer = SendTo("SBTEST", kQNMsgSave);
    EXPECT_TRUE(answer.IsFailure());
    EXPECT_EQ(answer.Code(), kQNBusComponentFailed);
  }
  EXPECT_EQ(probe_->initCalls, 1);
  EXPECT_EQ(probe_->outerCalls, 0);
  Bus().Shutdown();
  EXPECT_EQ(probe_->termCalls, 0);  // a refused component is not ended
}

TEST_F(RoutingTest, ShutdownEndsLoadedComponents) {
  RegisterTestComponent();
  ASSERT_TRUE(SendTo("SBTEST", kQNMsgDelete).IsSuccess());
  Bus().Shutdown();
  EXPECT_EQ(probe_->termCalls, 1);
  // The test component is gone from the table with the rest.
  EXPECT_EQ(SendTo("SBTEST", kQNMsgDelete).Code(), kQNBusUnknownAtom);
}

TEST_F(RoutingTest, HandlerThatAnswersNothingIsAFailure) {
  // The result starts as failure, so a handler that forgets it cannot pass.
  ASSERT_TRUE(Bus().RegisterService("SBSILENT", [](QNSuccess&, QNMessage&) {}));
  EXPECT_TRUE(SendTo("SBSILENT", kQNRequestGet).IsFailure());
}

TEST_F(RoutingTest, NestingBeyondTheLimitFailsInsteadOfOverflowing) {
  int calls = 0;
  ASSERT_TRUE(Bus().RegisterService("SBLOOP", [&calls](QNSuccess& result, QNMessage& message) {
    ++calls;
    result = message.Send();  // to itself, again and again
  }));
  QNSuccess answer = SendTo("SBLOOP", kQNRequestGet);
  EXPECT_TRUE(answer.IsFailure());
  EXPECT_EQ(answer.Code(), kQNBusTooDeep);
  EXPECT_EQ(calls, QNSwitchboard::kMaxDepth);
  // The depth is given back: a plain send works afterwards.
  ASSERT_TRUE(Bus().RegisterService("SBONCE", [](QNSuccess& r, QNMessage&) { r = QNSuccess::Ok(); }));
  EXPECT_TRUE(SendTo("SBONCE", kQNRequestGet).IsSuccess());
}
