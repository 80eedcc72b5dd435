// The three component handlers through the real bus: "DP" (plugprov),
// "DPC" (plugprovctl) and "DA" (plugaccess), each as a table of messages
// against the answer, the object and the atom afterwards, with the type
// messages that pass on to a type's library (the stand-in) and the classes
// of object a handler refuses to delete.
#include <memory>
#include <string>

#include "bus/codes.h"
#include "dataprovider/dpmessage.h"
#include "dataprovider/dptypemessage.h"
#include "foreign_provider.h"
#include "handler_fixture.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "provsignal/controlmessage.h"
#include "rdblink/sqldataaccessimpl.h"
#include "signalkit/componentmessage.h"
#include "sqlaccess/damessage.h"

namespace {

// An object that no handler made: a delete must leave it alone.
class ForeignObject : public QNObject {};

// Lets the checks compare an atom with the names written in the tables, so that a failed check
// speaks of names and not of atom values.
QNString NameOf(QNAtom atom) { return QNAtomName(atom); }

// A failure whose code is the storage's or the stream's own, not checked here.
constexpr uint16_t kAnyCode = 0xFFFF;

// ---- "DP" -----------------------------------------------------------------

enum class Carried { kNone, kResource, kForeign };

// One row of the "DP" table. The fields up to carried describe the message that is sent; those
// from succeeds on are what must hold once Send has returned.
struct ResourceCase {
  const char* label;
  const char* name;  // the message's name: "DP" or a type's resource key
  int32_t code;
  const char* storage;  // "" for none
  Carried carried;
  bool succeeds;
  // Compared exactly, for failures as well as successes, unless it is kAnyCode.
  uint16_t answerCode;
  // Here kResource stands for an object the handler made, which the test then owns; kForeign
  // stands for the very object that was sent.
  Carried resultAfter;
  // The name behind the message's atom after sending. It ends as "QPAN" for the type message and
  // stays "DP" in the other rows.
  const char* atomAfter;
  int32_t standInCalls;
};

class ResourceRouting : public HandlerBusTest {};

TEST_F(ResourceRouting, MessagesToDPAnswerByNameAndCode) {
  const ResourceCase cases[] = {
      {.label = "a type message reaches the type's resource handler, not the create branch",
       .name = "QPAN", .code = kQNMsgCreate, .storage = "#DP#1", .carried = Carried::kNone, .succeeds = true,
       .answerCode = kQNStandInResourceAnswer, .resultAfter = Carried::kNone, .atomAfter = "QPAN",
       .standInCalls = 1},
      {.label = "create", .name = "DP", .code = kQNMsgCreate, .storage = "#DP#1", .carried = Carried::kNone,
       .succeeds = true, .answerCode = 0, .resultAfter = Carried::kResource, .atomAfter = "DP", .standInCalls = 0},
      {.label = "load of a storage without DPG", .name = "DP", .code = kQNMsgLoad, .storage = "#DP#2",
       .carried = Carried::kNone, .succeeds = false, .answerCode = kAnyCode, .resultAfter = Carried::kNone,
       .atomAfter = "DP", .standInCalls = 0},
      {.label = "load without storage", .name = "DP", .code = kQNMsgLoad, .storage = "", .carried = Carried::kNone,
       .succeeds = false, .answerCode = 0, .resultAfter = Carried::kNone, .atomAfter = "DP", .standInCalls = 0},
      {.label = "delete of a resource", .name = "DP", .code = kQNMsgDelete, .storage = "",
       .carried = Carried::kResource, .succeeds = true, .answerCode = 0, .resultAfter = Carried::kNone,
       .atomAfter = "DP", .standInCalls = 0},
      {.label = "delete without object", .name = "DP", .code = kQNMsgDelete, .storage = "",
       .carried = Carried::kNone, .succeeds = true, .answerCode = 0, .resultAfter = Carried::kNone,
       .atomAfter = "DP", .standInCalls = 0},
      {.label = "delete of an object of another class deletes nothing", .name = "DP", .code = kQNMsgDelete,
       .storage = "", .carried = Carried::kForeign, .succeeds = false, .answerCode = 0,
       .resultAfter = Carried::kForeign, .atomAfter = "DP", .standInCalls = 0},
      {.label = "save of an object of another class", .name = "DP", .code = kQNMsgSave, .storage = "#DP#3",
       .carried = Carried::kForeign, .succeeds = false, .answerCode = 0, .resultAfter = Carried::kForeign,
       .atomAfter = "DP", .standInCalls = 0},
      {.label = "save without object", .name = "DP", .code = kQNMsgSave, .storage = "#DP#3",
       .carried = Carried::kNone, .succeeds = false, .answerCode = 0, .resultAfter = Carried::kNone,
       .atomAfter = "DP", .standInCalls = 0},
      {.label = "an unknown code", .name = "DP", .code = 7, .storage = "#DP#1", .carried = Carried::kNone,
       .succeeds = false, .answerCode = 0, .resultAfter = Carried::kNone, .atomAfter = "DP", .standInCalls = 0},
  };
  for (const ResourceCase& c : cases) {
    // Adds the row's label to any failure reported within this iteration, since all rows share the
    // same check lines.
    SCOPED_TRACE(c.label);
    *probe_ = QNStandInProbe{};
    // Declared before the message, so it is destroyed after it and the pointer the message carries
    // stays valid for the message's whole life.
    ForeignObject foreign;
    // Nothing in this test frees the carried resource. The one row that carries it is the delete
    // row, where the handler must do so, and a handler that only cleared the pointer would leave a
    // leak for the sanitizer build.
    auto* carriedResource = c.carried == Carried::kResource ? new QNDPResourceImpl() : nullptr;
    QNDPTypeMessage message(&sender_, c.name);
    // The code is set directly and not through SetCreate or SetLoad, so that a row can also send
    // one that no helper sets, such as 7.
    message.SetCode(c.code);
    // With an empty name no storage is set at all, which is what the rows "load without storage"
    // and "save without object" differ in: the second does have one.
    if (*c.storage != '\0') message.SetStorage(Storage(c.storage).get());
    if (c.carried == Carried::kResource) message.SetObject(carriedResource);
    if (c.carried == Carried::kForeign) message.SetObject(&foreign);

    const QNSuccess answer = message.Send();
    EXPECT_EQ(answer.IsSuccess(), c.succeeds);
    if (c.answerCode != kAnyCode) {
      EXPECT_EQ(answer.Code(), c.answerCode);
    }
    EXPECT_EQ(NameOf(message.GetAtom()), c.atomAfter);
    EXPECT_EQ(probe_->resource.count, c.standInCalls);

    switch (c.resultAfter) {
      case Carried::kNone:
        EXPECT_EQ(message.GetResult(), nullptr);
        break;
      case Carried::kForeign:
        EXPECT_EQ(message.GetResult(), &foreign);
        break;
      case Carried::kResource: {
        auto* made = dynamic_cast<QNDPResourceImpl*>(message.GetResult());
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, carriedResource);
        // The owner comes from the message: the client it was built with becomes the owner of the
        // resource made for it.
        EXPECT_EQ(made->GetOwningProvider(), &sender_);
        EXPECT_EQ(made->Name(), c.storage);  // named after its storage
        // A created resource belongs to whoever receives the message's result, so the test has to
        // delete it.
        delete made;
        break;
      }
    }
  }
}

TEST_F(ResourceRouting, TheTypeMessageArrivesReaddressedToItsKeyAsATypeOfDP) {
  QNDPTypeMessage message(&sender_, "QPAN");
  message.SetCreate(Storage("#DP#1").get());
  EXPECT_EQ(NameOf(message.GetAtom()), "DP");  // sent to the resource component
  ASSERT_TRUE(message.Send().IsSuccess());
  // The same object must arrive, not a copy, because the sender reads the result from its own
  // message after Send.
  EXPECT_EQ(probe_->resource.message, &message);
  EXPECT_EQ(NameOf(probe_->resource.atom), "QPAN");
  // Part 1 marks a message readdressed from a component to one of its types; a control message for
  // a client key arrives with part 0 instead.
  EXPECT_EQ(probe_->resource.part, 1);
  EXPECT_EQ(probe_->resource.code, kQNMsgCreate);
}

// Both messages are built before either is sent, so each must keep its own storage until its turn.
// The names come out as "#DP#1" and "#DP#2", although no name is set here.
TEST_F(ResourceRouting, TwoNewResourcesOfOneDocumentTakeTheirStoragesNames) {
  // Their data accesses name their result tables after them: they must differ.
  QNDPMessage first(&sender_);
  first.SetCreate(Storage("#DP#1").get());
  QNDPMessage second(&sender_);
  second.SetCreate(Storage("#DP#2").get());
  ASSERT_TRUE(first.Send().IsSuccess());
  ASSERT_TRUE(second.Send().IsSuccess());
  // The unique pointers take over the created resources, so they are freed even when a later check
  // ends the test. A result of another class would give null and stop at the assertion below.
  std::unique_ptr<QNDPResourceImpl> a(dynamic_cast<QNDPResourceImpl*>(first.GetResult()));
  std::unique_ptr<QNDPResourceImpl> b(dynamic_cast<QNDPResourceImpl*>(second.GetResult()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Name(), "#DP#1");
  EXPECT_EQ(b->Name(), "#DP#2");
}

// Saves a resource through one message and loads it through another, so what the second object
// holds can only have travelled through the storage.
TEST_F(ResourceRouting, ASavedResourceLoadsBackWithItsOwner) {
  std::shared_ptr<QNStorage> stored = Storage("#DP#4");
  QNDPResourceImpl original;
  (void)original.SetName(QNString("#DP#4"));  // always success
  original.SetUserMaxRows(321);
  original.SetDisplayName(QNString("Sales"));
  QNDPMessage save(&sender_);
  // The resource is on the stack: a save only borrows the object, and a handler that deleted it
  // would break this test.
  save.SetSave(stored.get(), &original);
  ASSERT_TRUE(save.Send().IsSuccess());
  ASSERT_TRUE(stored->Exists(kQNDPGStreamName, QNVaultKind::kStream));

  QNDPMessage load(&sender_);
  load.SetLoad(stored.get());
  ASSERT_TRUE(load.Send().IsSuccess());
  std::unique_ptr<QNDPResourceImpl> loaded(dynamic_cast<QNDPResourceImpl*>(load.GetResult()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Name(), "#DP#4");
  EXPECT_EQ(loaded->GetUserMaxRows(), 321);
  EXPECT_EQ(loaded->GetDisplayName(), "Sales");
  // The owner is the sender of the load message; no owner was set on the original here.
  EXPECT_EQ(loaded->GetOwningProvider(), &sender_);
}

// Sends a message with the right address and a valid operation but the wrong class, and expects a
// refusal with no object made.
TEST_F(ResourceRouting, AMessageOfAnotherClassIsRefused) {
  // Addressed to "DP" and named "DP", but not a data-provider message.
  QNComponentMessage message(&sender_, kQNComponentDataProviderResource);
  // SetCreate with this storage succeeds on a QNDPMessage in the tests above, which leaves the
  // message's class as the reason for the failure.
  message.SetCreate(Storage("#DP#1").get());
  EXPECT_TRUE(message.Send().IsFailure());
  EXPECT_EQ(message.GetResult(), nullptr);
}

// ---- "DPC" ----------------------------------------------------------------

enum class CarriedProvider { kNone, kPlain, kForeign };

// One row of the "DPC" table. The fields up to carried set up the message, and the rest is what
// must hold after sending.
struct ControlCase {
  const char* label;
  const char* target;
  int32_t code;
  // Used for load rows only; a name given with another code would be ignored by the loop.
  const char* storage;  // "" for none
  CarriedProvider carried;
  bool succeeds;
  uint16_t answerCode;
  CarriedProvider after;
  // Empty when the message was passed on to a type, and "Data Provider" for messages to "DPC"
  // itself, including those that fail.
  const char* typeNameAfter;
  int32_t standInCalls;
};

class ControlRouting : public HandlerBusTest {};

// Runs the rows on fresh messages. Unlike a "DP" type message, which ends with the type's atom, a
// control message must have the control atom both before and after sending, even when its target
// is a type.
TEST_F(ControlRouting, ControlMessagesAnswerByTargetAndCodeAndKeepTheirAtom) {
  const ControlCase cases[] = {
      {.label = "a type's code 5 creates no plain provider", .target = "DOZUV", .code = kQNMsgLoad,
       .storage = "#DP#1", .carried = CarriedProvider::kNone, .succeeds = true, .answerCode = kQNStandInProviderAnswer,
       .after = CarriedProvider::kNone, .typeNameAfter = "", .standInCalls = 1},
      {.label = "create", .target = "DPC", .code = kQNMsgCreate, .storage = "", .carried = CarriedProvider::kNone,
       .succeeds = true, .answerCode = 0, .after = CarriedProvider::kPlain, .typeNameAfter = "Data Provider",
       .standInCalls = 0},
      {.label = "delete without provider", .target = "DPC", .code = kQNMsgDelete, .storage = "",
       .carried = CarriedProvider::kNone, .succeeds = false, .answerCode = 0, .after = CarriedProvider::kNone,
       .typeNameAfter = "Data Provider", .standInCalls = 0},
      {.label = "delete of a plain provider", .target = "DPC", .code = kQNMsgDelete, .storage = "",
       .carried = CarriedProvider::kPlain, .succeeds = true, .answerCode = 0, .after = CarriedProvider::kNone,
       .typeNameAfter = "Data Provider", .standInCalls = 0},
      {.label = "a failed load leaves no provider", .target = "DPC", .code = kQNMsgLoad, .storage = "#DP#2",
       .carried = CarriedProvider::kNone, .succeeds = false, .answerCode = kAnyCode, .after = CarriedProvider::kNone,
       .typeNameAfter = "Data Provider", .standInCalls = 0},
      {.label = "a load without storage leaves no provider", .target = "DPC", .code = kQNMsgLoad, .storage = "",
       .carried = CarriedProvider::kNone, .succeeds = false, .answerCode = kAnyCode, .after = CarriedProvider::kNone,
       .typeNameAfter = "Data Provider", .standInCalls = 0},
      {.label = "an unknown code", .target = "DPC", .code = 11, .storage = "", .carried = CarriedProvider::kNone,
       .succeeds = false, .answerCode = 0, .after = CarriedProvider::kNone, .typeNameAfter = "Data Provider",
       .standInCalls = 0},
      {.label = "delete of a provider of another class deletes nothing", .target = "DPC", .code = kQNMsgDelete,
       .storage = "", .carried = CarriedProvider::kForeign, .succeeds = false, .answerCode = 0,
       .after = CarriedProvider::kForeign, .typeNameAfter = "Data Provider", .standInCalls = 0},
  };
  const QNAtom controlAtom = QNAtomOf(kQNDPControlName);
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.label);
    *probe_ = QNStandInProbe{};
    QNDPControlMessage message(&sender_);
    message.SetTarget(c.target);
    message.SetCode(c.code);
    // The load row without storage skips this call and relies on SetCode above for its code.
    if (c.code == kQNMsgLoad && *c.storage != '\0') message.SetLoad(Storage(c.storage).get());
    // On the heap, so that a handler deleting it shows as a failed check, not a crash.
    auto* foreign = c.carried == CarriedProvider::kForeign ? new QNForeignDataProvider(&sender_) : nullptr;
    // The message carries the plain provider by bare pointer. In the delete row the handler frees
    // it, and the message must then answer null.
    if (c.carried == CarriedProvider::kPlain) message.SetDataProvider(new QNDataProviderImpl(&sender_));
    if (foreign != nullptr) message.SetDataProvider(foreign);
    ASSERT_EQ(message.GetAtom(), controlAtom);

    const QNSuccess answer = message.Send();
    EXPECT_EQ(answer.IsSuccess(), c.succeeds);
    if (c.answerCode != kAnyCode) {
      EXPECT_EQ(answer.Code(), c.answerCode);
    }
    EXPECT_EQ(message.GetAtom(), controlAtom);
    EXPECT_EQ(probe_->provider.count, c.standInCalls);
    QNString typeName;
    message.GetTypeName(typeName);
    EXPECT_EQ(typeName, c.typeNameAfter);

    if (c.after == CarriedProvider::kForeign) {
      // The provider is freed here only while the message still holds it. If the pointer is gone,
      // the handler may have deleted it, and a second delete would turn a failed check into a
      // crash.
      const bool left = message.GetDataProvider() == foreign;
      EXPECT_TRUE(left) << "the handler took a provider it does not make";
      if (left) delete foreign;
      // Skips the unique pointer below, which would otherwise take the pointer just deleted and
      // free it a second time.
      continue;
    }
    // Takes whatever provider is left, expected or not, so that even a failing row does not leak
    // it into the next one.
    std::unique_ptr<QNDataProvider> after(message.GetDataProvider());
    EXPECT_EQ(after != nullptr, c.after == CarriedProvider::kPlain);
    if (after) {
      auto* plain = dynamic_cast<QNDataProviderImpl*>(after.get());
      ASSERT_NE(plain, nullptr);
      EXPECT_EQ(plain->GetOwner(), &sender_);
      // A create carries no storage, so the new provider has no resource yet; the load test below
      // shows the other case.
      EXPECT_EQ(plain->GetResource(), nullptr);
    }
  }
}

TEST_F(ControlRouting, ATypesMessageArrivesAtItsClientKey) {
  QNDPControlMessage message(&sender_);
  message.SetTarget("DOZUV");
  message.SetCreate(0);
  ASSERT_TRUE(message.Send().IsSuccess());
  EXPECT_EQ(probe_->provider.message, &message);
  EXPECT_EQ(NameOf(probe_->provider.atom), "DOZUV");
  EXPECT_EQ(probe_->provider.part, 0);
  // The resource side must stay unused, since a type's client key and its resource key lead to
  // different handlers.
  EXPECT_EQ(probe_->resource.count, 0);
}

TEST_F(ControlRouting, ALoadAttachesTheLoadedResource) {
  std::shared_ptr<QNStorage> stored = Storage("#DP#1");
  QNDPResourceImpl original;
  (void)original.SetName(QNString("#DP#1"));  // always success
  original.SetMaxDuration(42);
  // Saved by calling the resource directly, so the control message below is the first one this
  // test sends.
  ASSERT_TRUE(original.Save(stored.get()).IsSuccess());

  QNDPControlMessage message(&sender_);
  message.SetTarget(kQNDPControlName);
  message.SetLoad(stored.get());
  ASSERT_TRUE(message.Send().IsSuccess());
  // As a local, the provider is destroyed before TearDown shuts the bus down. That order matters
  // because its destructor still sends a message to "DP".
  std::unique_ptr<QNDataProvider> provider(message.GetDataProvider());
  auto* plain = dynamic_cast<QNDataProviderImpl*>(provider.get());
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(plain->GetResource(), nullptr);
  EXPECT_EQ(plain->GetResource()->Name(), "#DP#1");
  EXPECT_EQ(plain->GetResource()->GetMaxDuration(), 42);
  // The resource is owned by the new provider and not by sender_, unlike one loaded through "DP"
  // directly.
  EXPECT_EQ(plain->GetResource()->GetOwningProvider(), plain);
  // Deleted by its own destructor through "DP" code 2 (ASan sees any leak).
}

// The table shows that a create needs no storage, so address and code are valid here and only the
// class of the message is wrong.
TEST_F(ControlRouting, AMessageOfAnotherClassIsRefused) {
  QNMessage message(&sender_);
  message.Readdress(kQNDPControlName, 0);
  message.SetCode(kQNMsgCreate);
  EXPECT_TRUE(message.Send().IsFailure());
  EXPECT_EQ(message.GetObject(), nullptr);
}

// ---- "DA" -----------------------------------------------------------------

struct AccessCase {
  const char* label;
  // The row "no type set" uses the component's own name "DA" as the key; it must fail just as an
  // empty key does.
  const char* typeKey;
  int32_t code;
  bool succeeds;
  uint16_t answerCode;
  const char* atomAfter;
  // In this table 0 goes with a message still addressed to "DA" and 1 with one readdressed to its
  // type key, whether or not anything served it there.
  uint16_t partAfter;
  int32_t standInCalls;
};

class AccessRouting : public HandlerBusTest {};

// Each row must leave the address that shows how far the message came. "NOSUCHTYPE" is readdressed
// and then fails as an unknown atom, while "DP" does reach a component, whose refusal has code 0.
TEST_F(AccessRouting, DataAccessMessagesGoToTheirTypeKey) {
  const AccessCase cases[] = {
      {.label = "no type set", .typeKey = "DA", .code = kQNMsgCreate, .succeeds = false, .answerCode = 0,
       .atomAfter = "DA", .partAfter = 0, .standInCalls = 0},
      {.label = "an empty type key", .typeKey = "", .code = kQNMsgCreate, .succeeds = false, .answerCode = 0,
       .atomAfter = "DA", .partAfter = 0, .standInCalls = 0},
      {.label = "the personal-file type reaches its component", .typeKey = "PFLINK", .code = kQNMsgLoad,
       .succeeds = true, .answerCode = kQNStandInAccessAnswer, .atomAfter = "PFLINK", .partAfter = 1,
       .standInCalls = 1},
      {.label = "a type nothing serves", .typeKey = "NOSUCHTYPE", .code = kQNMsgCreate, .succeeds = false,
       .answerCode = kQNBusUnknownAtom, .atomAfter = "NOSUCHTYPE", .partAfter = 1, .standInCalls = 0},
      {.label = "a key naming another handler's component", .typeKey = "DP", .code = kQNMsgCreate,
       .succeeds = false, .answerCode = 0, .atomAfter = "DP", .partAfter = 1, .standInCalls = 0},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.label);
    *probe_ = QNStandInProbe{};
    QNDAMessage message(&sender_);
    message.SetTypeKey(c.typeKey);
    message.SetDataAccessName("#DP#1DAC1");
    message.SetCode(c.code);
    const QNSuccess answer = message.Send();
    EXPECT_EQ(answer.IsSuccess(), c.succeeds);
    EXPECT_EQ(answer.Code(), c.answerCode);
    EXPECT_EQ(NameOf(message.GetAtom()), c.atomAfter);
    EXPECT_EQ(message.GetAddress().part, c.partAfter);
    EXPECT_EQ(message.GetName(), "DA");  // the component name stays
    EXPECT_EQ(probe_->access.count, c.standInCalls);
    // The probe is cleared for each row, so its message pointer is compared only when a call was
    // expected.
    if (c.standInCalls > 0) {
      EXPECT_EQ(probe_->access.message, &message);
    }
    EXPECT_EQ(message.GetObject(), nullptr);
  }
}

// Takes one data access through create, save, delete and load on the same storage, with a new
// message for each step.
TEST_F(AccessRouting, AnRdbLinkDataAccessIsCreatedSavedAndLoadedBack) {
  std::shared_ptr<QNStorage> dac1 = Storage("DAC1");
  QNDAMessage create(&sender_);
  create.SetTypeKey("RDBLINK");
  create.SetDataAccessName("#DP#1DAC1");
  create.SetCreate(dac1.get());
  ASSERT_TRUE(create.Send().IsSuccess());
  std::unique_ptr<QNDataAccess> made(create.GetDataAccess());
  auto* sql = dynamic_cast<QNSQLDataAccessImpl*>(made.get());
  ASSERT_NE(sql, nullptr);
  // Set after the create, so the text reaches the storage only through the save that follows.
  ASSERT_TRUE(sql->SetSQL(QNString("SELECT 1")).IsSuccess());

  QNDAMessage save(&sender_);
  save.SetTypeKey("RDBLINK");
  // The save borrows the object through get(); made remains its owner until the delete message.
  save.SetSave(dac1.get(), made.get());
  ASSERT_TRUE(save.Send().IsSuccess());
  EXPECT_TRUE(dac1->Exists("RDBLINK", QNVaultKind::kStream));

  QNDAMessage release(&sender_);
  release.SetTypeKey("RDBLINK");
  // Ownership passes to the message here, because the handler deletes the object and made must not
  // do so again.
  release.SetDelete(made.release());
  ASSERT_TRUE(release.Send().IsSuccess());
  EXPECT_EQ(release.GetObject(), nullptr);

  QNDAMessage load(&sender_);
  load.SetTypeKey("RDBLINK");
  load.SetDataAccessName("#DP#1DAC1");
  load.SetLoad(dac1.get());
  ASSERT_TRUE(load.Send().IsSuccess());
  std::unique_ptr<QNDataAccess> loaded(load.GetDataAccess());
  // The first object is gone by now, so this one and its text "SELECT 1" must come from the stream
  // that was saved.
  ASSERT_NE(dynamic_cast<QNSQLDataAccessImpl*>(loaded.get()), nullptr);
  QNString text;
  loaded->GetSQL(text);
  EXPECT_EQ(text, "SELECT 1");
}

// The create would be valid for a QNDAMessage; this class has no type key to route by, and the
// handler must refuse it without making an object.
TEST_F(AccessRouting, AMessageOfAnotherClassIsRefused) {
  QNComponentMessage message(&sender_, kQNComponentDataAccess);
  message.SetCreate(Storage("DAC1").get());
  EXPECT_TRUE(message.Send().IsFailure());
  EXPECT_EQ(message.GetResult(), nullptr);
}

}  // namespace
