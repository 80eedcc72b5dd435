// Component messages: addressing, request forms, the argument storage and
// the save sequence (open notice, save, close notice) through the bus.
#include <gtest/gtest.h>

#include <vector>

#include "signalkit/componentmessage.h"
#include "switchboard/switchboard.h"

// vaultlib's storage is only named by signalkit; the tests need addresses.
class QNStorage {};

namespace {
// Builds messages on the stack, applies a request form and reads the fields back, or sends them to
// a lambda registered as a service. The bus singleton and the document table outlive a test, so
// the fixture shuts the bus down on both sides and clears the one id the tests register. Storages
// and objects are compared by address alone.
class ComponentMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { QNSwitchboard::Instance().Shutdown(); }
  void TearDown() override {
    QNSwitchboard::Instance().Shutdown();
    QNSignalDocuments::Unregister(42);
  }
};
}  // namespace

TEST_F(ComponentMessageTest, IsAddressedToItsNamePartZero) {
  QNBusClient sender;
  QNComponentMessage message(&sender, "DP", 1);
  EXPECT_EQ(message.GetName(), "DP");
  EXPECT_EQ(message.GetValue(), 1);
  EXPECT_EQ(message.GetAtom(), QNAtomOf("DP"));
  EXPECT_EQ(message.GetAddress(), (QNAddress{QNAtomOf("DP"), 0}));
  EXPECT_EQ(message.GetSender(), &sender);
  EXPECT_EQ(message.GetCode(), 0);
  EXPECT_EQ(message.GetStorage(), nullptr);
}

TEST_F(ComponentMessageTest, RequestFormsSetCodeStorageAndObject) {
  QNStorage storage;
  QNObject object;
  QNComponentMessage message(nullptr, "DA");
  struct Case {
    const char* name;
    // A plain function pointer, which works because the lambdas capture nothing: message, storage
    // and object all come in as parameters.
    void (*apply)(QNComponentMessage&, QNStorage*, QNObject*);
    int32_t code;
    bool storageSet;
    bool objectSet;
  } cases[] = {
      {"create", [](QNComponentMessage& m, QNStorage* s, QNObject*) { m.SetCreate(s); }, kQNMsgCreate, true, false},
      {"load", [](QNComponentMessage& m, QNStorage* s, QNObject*) { m.SetLoad(s); }, kQNMsgLoad, true, false},
      {"save", [](QNComponentMessage& m, QNStorage* s, QNObject* o) { m.SetSave(s, o); }, kQNMsgSave, true, true},
      {"delete", [](QNComponentMessage& m, QNStorage*, QNObject* o) { m.SetDelete(o); }, kQNMsgDelete, false, true},
      {"open", [](QNComponentMessage& m, QNStorage*, QNObject* o) { m.SetOpenNotice(o); }, kQNMsgOpenNotice, false, true},
      {"close", [](QNComponentMessage& m, QNStorage*, QNObject* o) { m.SetCloseNotice(o); }, kQNMsgCloseNotice, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One message serves all the cases, and a form sets only the fields it needs. Without this
    // reset the storage left by the save case would still be there in the delete case, which
    // expects null.
    message.SetStorage(nullptr);
    message.SetObject(nullptr);
    c.apply(message, &storage, &object);
    EXPECT_EQ(message.GetCode(), c.code);
    EXPECT_EQ(message.GetStorage(), c.storageSet ? &storage : nullptr);
    EXPECT_EQ(message.GetObject(), c.objectSet ? &object : nullptr);
  }
}

TEST_F(ComponentMessageTest, ArgumentStorageComesFromTheMessageOrTheDocumentTable) {
  QNStorage document;
  QNStorage own;
  QNBusClient sender;
  QNComponentMessage message(&sender, "DM");
  message.SetArgument(42);
  EXPECT_EQ(message.GetArgumentStorage(), nullptr);  // no document 42 yet

  QNSignalDocuments::Register(42, &document);
  EXPECT_EQ(message.GetArgumentStorage(), &document);
  // Pairs the sender with whatever GetArgumentStorage finds, here the registered document.
  QNSignalArgument argument = message.GetSignalArgument();
  EXPECT_EQ(argument.busContext, &sender);
  EXPECT_EQ(argument.storage, &document);

  message.SetStorage(&own);  // a storage set on the message wins
  EXPECT_EQ(message.GetArgumentStorage(), &own);

  // With its own storage cleared the message falls back to the table, so the null below shows that
  // the id is gone.
  message.SetStorage(nullptr);
  QNSignalDocuments::Unregister(42);
  EXPECT_EQ(message.GetArgumentStorage(), nullptr);
}

TEST_F(ComponentMessageTest, SaveSequenceReachesAReceiverThatAnswersOnlySave) {
  // The receiver answers create, delete, load and save; the notices around
  // the save are the bus's, so the whole sequence succeeds.
  std::vector<int32_t> seen;
  // The lambda holds seen by reference, so nothing may be sent to SKSAVE once the test body has
  // returned.
  ASSERT_TRUE(QNSwitchboard::Instance().RegisterService("SKSAVE", [&seen](QNSuccess& r, QNMessage& m) {
    seen.push_back(m.GetCode());
    const int32_t code = m.GetCode();
    r = code == kQNMsgCreate || code == kQNMsgDelete || code == kQNMsgLoad || code == kQNMsgSave
            ? QNSuccess::Ok()
            : QNSuccess::Fail();
  }));
  QNStorage storage;
  QNObject resource;
  QNComponentMessage message(nullptr, "SKSAVE");
  message.SetOpenNotice(&resource);
  QNSuccess status = message.Send();
  // Each step runs only if the one before it succeeded; a failed open notice would leave seen
  // empty.
  if (status) {
    message.SetSave(&storage, &resource);
    status = message.Send();
  }
  if (status) {
    message.SetCloseNotice(&resource);
    status = message.Send();
  }
  EXPECT_TRUE(status.IsSuccess());
  // Had a notice reached the receiver, it would have been recorded here and answered with a
  // failure.
  EXPECT_EQ(seen, std::vector<int32_t>{kQNMsgSave});
}
