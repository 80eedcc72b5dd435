// The "DPC" control message: built with its atom and default owner, its
// requests, and a round on the bus where handlers answer it, as the
// controller and as a data-provider type's library.
#include "provsignal/controlmessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bus/codes.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

// A stand-in for the kernel's data provider: these tests only need objects
// whose identity the message carries.
class QNDataProvider : public QNObject {
 public:
  explicit QNDataProvider(std::string_view kind) : kind(kind) {}
  QNString kind;
  QNStorage* loadedFrom = nullptr;
};

namespace {

// Runs control messages over the real switchboard with handlers that stand for the controller and
// for a type's library. The switchboard and the default owner are process-wide, so both are reset
// around the tests; the registered handlers also capture the fixture and must not outlive it. The
// fixture owns each data provider it creates, while messages carry plain pointers.
class ControlMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { QNSwitchboard::Instance().Shutdown(); }
  void TearDown() override {
    QNSwitchboard::Instance().Shutdown();
    QNDPControlMessage::SetDefaultOwner(nullptr);
  }

  // The controller: creates plain data providers for target "DPC", loads
  // them for code 5, deletes for code 2, and passes a type's key on.
  void RegisterController() {
    ASSERT_TRUE(QNSwitchboard::Instance().RegisterService(
        kQNDPControlName, [this](QNSuccess& result, QNMessage& m) {
          auto& message = static_cast<QNDPControlMessage&>(m);
          // Counted before the target is looked at, so forwarded messages are included.
          ++controllerCalls;
          if (!message.IsForController()) {
            QNString target;
            message.GetTarget(target);
            // The same message object is sent on under the target's name. Whatever the library
            // leaves in it is therefore visible to the first sender, and the inner send's result
            // becomes the outer one, including a failure when nobody answers.
            message.Readdress(target.view(), 1);
            result = message.Send();
            return;
          }
          result = Answer(message, "plain");
          // Reached only for messages the controller answers itself. A forwarded message has
          // already returned, which is why the "DOZUV" case expects an empty type name.
          message.SetTypeName(kQNDPControlTypeName);
        }));
  }
  void RegisterTypeLibrary(const char* key) {
    ASSERT_TRUE(QNSwitchboard::Instance().RegisterService(
        key, [this, key](QNSuccess& result, QNMessage& m) {
          result = Answer(static_cast<QNDPControlMessage&>(m), key);
        }));
  }

  QNSuccess Answer(QNDPControlMessage& message, std::string_view kind) {
    switch (message.GetCode()) {
      case kQNMsgCreate:
      case kQNMsgLoad: {
        auto dp = std::make_unique<QNDataProvider>(kind);
        dp->loadedFrom = message.GetCode() == kQNMsgLoad ? message.GetStorage() : nullptr;
        // The pointer must be taken before the move below empties dp; moving the unique_ptr does
        // not move the object, so the message's pointer stays valid while the fixture lives.
        message.SetDataProvider(dp.get());
        created.push_back(std::move(dp));
        return QNSuccess::Ok();
      }
      case kQNMsgDelete:
        if (message.GetDataProvider() == nullptr) return QNSuccess::Fail();
        // Only records the request. The object stays owned by the created list, so its address can
        // still be compared afterwards.
        deleted.push_back(message.GetDataProvider());
        return QNSuccess::Ok();
      default:
        return QNSuccess::Fail();
    }
  }

  int controllerCalls = 0;
  std::vector<std::unique_ptr<QNDataProvider>> created;
  std::vector<QNDataProvider*> deleted;
};

}  // namespace

TEST_F(ControlMessageTest, BuiltOnTheControllerAtomWithTheDefaultOwner) {
  QNDPControlMessage first(nullptr);
  EXPECT_EQ(first.GetAtom(), QNAtomOf("DPC"));
  EXPECT_NE(first.GetAtom(), kQNNoAtom);
  EXPECT_EQ(first.GetOwner(), nullptr);
  // Starts non-empty so that the check proves GetTarget overwrites the caller's string.
  QNString text = "x";
  first.GetTarget(text);
  EXPECT_TRUE(text.IsEmpty());
  first.GetTypeName(text);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(first.GetDataProvider(), nullptr);

  QNSwitchboard& bus = QNSwitchboard::Instance();
  QNDPControlMessage::SetDefaultOwner(&bus);
  EXPECT_EQ(QNDPControlMessage::GetDefaultOwner(), &bus);
  // The owner is read at construction, so only a message built after SetDefaultOwner gets it; the
  // first one was built with none.
  QNDPControlMessage second(&bus);
  EXPECT_EQ(second.GetOwner(), &bus);
  EXPECT_EQ(second.GetSender(), &bus);
}

TEST_F(ControlMessageTest, RequestsSetTheirCodesAndKeepWhatTheyShould) {
  QNDataProvider a("a");
  QNDataProvider b("b");
  QNDPControlMessage m(nullptr);
  int32_t argument = -1;

  m.SetCreate(7);
  EXPECT_EQ(m.GetCode(), kQNMsgCreate);
  m.GetArgument(argument);
  EXPECT_EQ(argument, 7);
  m.SetCreate(0);  // 0 keeps the earlier argument
  m.GetArgument(argument);
  EXPECT_EQ(argument, 7);

  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc));
  m.SetLoad(doc->Root().get());
  EXPECT_EQ(m.GetCode(), kQNMsgLoad);
  EXPECT_EQ(m.GetStorage(), doc->Root().get());

  // The setter returns the message itself, which allows chaining. It also plants a, so the next
  // step shows that SetDelete replaces an earlier data provider.
  EXPECT_EQ(&m.SetDataProvider(&a), &m);
  m.SetDelete(&b);
  EXPECT_EQ(m.GetCode(), kQNMsgDelete);
  EXPECT_EQ(m.GetDataProvider(), &b);
  m.SetDelete(nullptr);  // clears b: a delete names its data provider or none
  EXPECT_EQ(m.GetCode(), kQNMsgDelete);
  EXPECT_EQ(m.GetDataProvider(), nullptr);
}

TEST_F(ControlMessageTest, IsForControllerComparesTheTargetExactly) {
  struct Case {
    const char* target;
    int32_t forController;
  } cases[] = {{"DPC", 1}, {"DOZUV", 0}, {"", 0}, {"dpc", 0}, {"DPC ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    QNDPControlMessage m(nullptr);
    m.SetTarget(c.target);
    EXPECT_EQ(m.IsForController(), c.forController);
  }
}

TEST_F(ControlMessageTest, AnsweredOnTheBusByTheControllerAndByATypeLibrary) {
  RegisterController();
  RegisterTypeLibrary("DOZUV");
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc));
  std::shared_ptr<QNStorage> dpStorage;
  // The shared pointer keeps the storage alive for the whole loop, as the messages hold only its
  // raw address.
  ASSERT_TRUE(doc->Root()->CreateStorage("#DP#1", dpStorage));

  struct Case {
    const char* target;
    // Also decides the expected source: a load must hand this storage to the handler, while a
    // create must leave loadedFrom null.
    bool load;
    const char* kind;
    bool typeNameSet;
  } cases[] = {
      {"DPC", false, "plain", true},
      {"DPC", true, "plain", true},
      {"DOZUV", true, "DOZUV", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    QNDPControlMessage m(nullptr);
    m.SetTarget(c.target);
    if (c.load) {
      m.SetLoad(dpStorage.get());
    } else {
      m.SetCreate(3);
    }
    // The handlers run within Send, so the answer can be read from the message right after it.
    ASSERT_TRUE(m.Send());
    QNDataProvider* dp = m.GetDataProvider();
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->kind, c.kind);
    EXPECT_EQ(dp->loadedFrom, c.load ? dpStorage.get() : nullptr);
    QNString typeName;
    m.GetTypeName(typeName);
    EXPECT_EQ(typeName, c.typeNameSet ? kQNDPControlTypeName : "");
  }
  // Three messages give three calls: the forwarded one is counted once and does not come back to
  // the controller. This is checked before the deletes, which would raise the count.
  EXPECT_EQ(controllerCalls, 3) << "every control message passes the controller";

  // Deleting: the handler gets exactly the data provider named.
  QNDataProvider* victim = created.front().get();
  QNDPControlMessage del(nullptr);
  del.SetTarget("DPC");
  // Names the last data provider first, so the test fails if SetDelete keeps it instead of
  // switching to the victim.
  del.SetDataProvider(created.back().get());
  del.SetDelete(victim);
  ASSERT_TRUE(del.Send());
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], victim);

  // A delete of nothing after an earlier data provider deletes nothing.
  QNDPControlMessage none(nullptr);
  none.SetTarget("DPC");
  none.SetDataProvider(victim);
  none.SetDelete(nullptr);
  // The null clears the victim set just before, so the handler finds no data provider and answers
  // failure; the record still holds one entry.
  EXPECT_FALSE(none.Send());
  EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(ControlMessageTest, UnansweredMessageFails) {
  // Nothing answers a type key without a library behind it.
  RegisterController();
  QNDPControlMessage m(nullptr);
  m.SetTarget("NOSUCHTYPE");
  m.SetCreate(0);
  QNSuccess s = m.Send();
  EXPECT_FALSE(s);
  // The controller does answer to "DPC", so this code comes from its second send, to a name with
  // no service, and is passed back unchanged.
  EXPECT_EQ(s.Code(), kQNBusUnknownAtom);
  EXPECT_EQ(m.GetDataProvider(), nullptr);
}
