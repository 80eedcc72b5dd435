// The "LDB" bus service as the global document manager uses it: create or
// load with the "LDB" storage, save, and delete.
#include "fixture.h"
#include "ldb_store/service.h"
#include "signalkit/componentmessage.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"

namespace {
// Gives each test a registered service and an empty "LDB" storage in a new in-memory file. The
// helpers wrap one bus message each, so the tests reach the service only through the switchboard.
class LdbService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QNRegisterLDBService().IsSuccess());
    ASSERT_TRUE(QNVaultDocument::CreateNew(file).IsSuccess());
    ASSERT_TRUE(file->Root()->CreateStorage("LDB", storage).IsSuccess());
  }
  // Without this the next SetUp would fail, since a second registration is refused as a duplicate.
  void TearDown() override { QNUnregisterLDBService(); }

  // Returns null both when the message fails and when its result is no QNLDBDocument. The document
  // stays with the service, so callers end it with Delete and never free it.
  QNLDBDocument* Open(bool create, QNBusClient* sender = nullptr) {
    QNComponentMessage m(sender, "LDB");
    if (create) m.SetCreate(storage.get());
    else m.SetLoad(storage.get());
    if (QNSwitchboard::Instance().Send(m).IsFailure()) return nullptr;
    return dynamic_cast<QNLDBDocument*>(m.GetResult());
  }
  QNSuccess Save(QNLDBDocument* doc) {
    QNComponentMessage m(nullptr, "LDB");
    m.SetSave(storage.get(), doc);
    return QNSwitchboard::Instance().Send(m);
  }
  // Takes any QNObject, including null, which asks for the databases of the sender to be dropped.
  QNSuccess Delete(QNObject* doc, QNBusClient* sender = nullptr) {
    QNComponentMessage m(sender, "LDB");
    m.SetDelete(doc);
    return QNSwitchboard::Instance().Send(m);
  }

  // Declared before storage, so that the storage is released before the file it belongs to.
  std::unique_ptr<QNVaultDocument> file;
  std::shared_ptr<QNStorage> storage;
};
}  // namespace

TEST_F(LdbService, CreateSaveLoadAndDelete) {
  EXPECT_EQ(QNRegisterLDBService().Code(), kQNBusDuplicate);
  QNLDBDocument* doc = Open(true);
  ASSERT_NE(doc, nullptr);
  // Goes through QNObject to show that a caller holding only the base type can still find the
  // owner interface.
  QNLDBOwner* owner = dynamic_cast<QNLDBOwner*>(static_cast<QNObject*>(doc));
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->GetStorage(), storage.get());
  QNLDBResult* r = Define(*doc, "#DP#1DAC1#1", {{"city", 6}});
  StoreTexts(*r, {{"Lyon"}, {"Nice"}});
  ASSERT_TRUE(Save(doc).IsSuccess());
  // From here on doc must not be used; what is loaded next can come only from the storage.
  ASSERT_TRUE(Delete(doc).IsSuccess());
  EXPECT_EQ(QNLDBServiceDocumentCount(), 0u);

  QNLDBDocument* loaded = Open(false);
  ASSERT_NE(loaded, nullptr);
  QNLDBTable* t = nullptr;
  ASSERT_TRUE(loaded->GetTable("#DP#1DAC1#1", t).IsSuccess());
  EXPECT_EQ(RowsOf(*t), (std::vector<std::string>{"Lyon", "Nice"}));
  // Saving or deleting something the service never handed out fails.
  QNLDBDocument stranger;
  EXPECT_TRUE(Save(&stranger).IsFailure());
  // The stranger lives on the stack, so the service has to check its own list before it destroys
  // anything.
  EXPECT_TRUE(Delete(&stranger).IsFailure());
  EXPECT_EQ(QNLDBServiceDocumentCount(), 1u);
}

TEST_F(LdbService, ADeleteWithoutObjectDropsTheSendersDatabases) {
  QNBusClient a, b;
  ASSERT_NE(Open(true, &a), nullptr);
  ASSERT_NE(Open(true, &b), nullptr);
  ASSERT_TRUE(Delete(nullptr, &a).IsSuccess());
  // The database opened by b must survive.
  EXPECT_EQ(QNLDBServiceDocumentCount(), 1u);
  // Nothing of a's is left, and a delete that finds nothing reports failure.
  EXPECT_TRUE(Delete(nullptr, &a).IsFailure());
}

TEST_F(LdbService, ADamagedStreamFailsTheLoad) {
  std::shared_ptr<QNStream> s;
  ASSERT_TRUE(storage->CreateStream(kQNLDBStreamName, s).IsSuccess());
  const uint8_t junk[] = {9, 9, 9, 9, 9};
  ASSERT_TRUE(s->ReplaceContents(junk).IsSuccess());
  ASSERT_TRUE(s->Close().IsSuccess());
  EXPECT_EQ(Open(false), nullptr);
  // A failed load must not leave a half-loaded document counted by the service.
  EXPECT_EQ(QNLDBServiceDocumentCount(), 0u);
}
