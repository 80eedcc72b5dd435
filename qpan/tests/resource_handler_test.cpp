// The "QPAN" resource handler's code table: create, load, save, delete and
// the codes it does not serve, on "QPAN" type messages.
#include <gtest/gtest.h>

#include <memory>

#include "bus/codes.h"
#include "dataprovider/dptypemessage.h"
#include "qpan/resource.h"
#include "resource_fixture.h"
#include "streams.h"

namespace qpan_resource_test {
namespace {

// Each test fills one type message with a code and its arguments, passes it to the handler and
// checks both the returned success and the result left in the message. Create and load leave a new
// resource there, which the fixture owns from then on; a save or delete is given that same
// resource back. Tests that need stored data first write it with a separate resource, so a load
// can take nothing from memory.
class QpanResourceHandlerTest : public ResourceStorageTest {
 protected:
  // The cast gives null for an empty result or a foreign object, and deleting null does nothing.
  // This runs while the storage the resource points to is still open.
  void TearDown() override { delete dynamic_cast<QNQpanResource*>(message_.GetResult()); }

  QNSuccess Handle(QNMessage& message) {
    // Starts as success, so a failure seen by a test was written by the handler.
    QNSuccess result = QNSuccess::Ok();
    QNHandleQpanResourceMessage(result, message);
    return result;
  }
  QNSuccess Handle() { return Handle(message_); }
  QNQpanResource* Result() { return dynamic_cast<QNQpanResource*>(message_.GetResult()); }

  // A resource saved into the storage, as a first run leaves it.
  void StoreResource() {
    // This resource has no owning provider and dies at the end of the function; just its streams
    // remain.
    QNQpanResource resource(nullptr, storage_.get());
    // The name is also that of the resource's own stream, which the load tests remove or overwrite
    // under kStorageName.
    ASSERT_TRUE(resource.SetName(storage_->Name()).IsSuccess());
    resource.SetQpanSQLText(QNString("\r\nSELECT 1"));
    resource.UniverseRef() = QNUniverseRef(kUniverse);
    ASSERT_TRUE(resource.Save(storage_.get()).IsSuccess());
  }

  RepositoryClient sender_;
  QNDPTypeMessage message_{&sender_, kQNQpanResourceKey};
};

TEST_F(QpanResourceHandlerTest, CreateMakesAResourceNamedAfterItsStorageForTheSender) {
  message_.SetCreate(storage_.get());
  EXPECT_TRUE(Handle().IsSuccess());
  ASSERT_NE(Result(), nullptr);
  EXPECT_EQ(Result()->Name(), QNString(kStorageName));
  EXPECT_EQ(Result()->GetOwningProvider(), &sender_);
  EXPECT_EQ(Result()->GetStorage(), storage_.get());
}

TEST_F(QpanResourceHandlerTest, TwoProvidersOfADocumentGetResourcesOfDifferentNames) {
  std::shared_ptr<QNStorage> second;
  ASSERT_TRUE(document_->Root()->CreateStorage("#DP#2", second).IsSuccess());
  message_.SetCreate(storage_.get());
  ASSERT_TRUE(Handle().IsSuccess());
  QNDPTypeMessage other(&sender_, kQNQpanResourceKey);
  other.SetCreate(second.get());
  ASSERT_TRUE(Handle(other).IsSuccess());
  // TearDown frees the result of message_ alone, so this one needs its own owner. Declared last,
  // it goes before the storage it was made on.
  std::unique_ptr<QNQpanResource> secondResource(dynamic_cast<QNQpanResource*>(other.GetResult()));
  ASSERT_NE(secondResource, nullptr);
  EXPECT_EQ(secondResource->Name(), QNString("#DP#2"));
  EXPECT_NE(secondResource->Name(), Result()->Name());
}

TEST_F(QpanResourceHandlerTest, LoadReadsTheStoredResource) {
  StoreResource();
  message_.SetLoad(storage_.get());
  EXPECT_TRUE(Handle().IsSuccess());
  ASSERT_NE(Result(), nullptr);
  EXPECT_EQ(Result()->Name(), QNString(kStorageName));
  EXPECT_EQ(Result()->GetQpanSQLText(), QNString("\r\nSELECT 1"));
  EXPECT_EQ(Result()->UniverseRef(), QNUniverseRef(kUniverse));
  // The resource was stored without an owner, so this one can only come from the message's sender.
  EXPECT_EQ(Result()->GetOwningProvider(), &sender_);
}

TEST_F(QpanResourceHandlerTest, AFailedLoadLeavesNoResource) {
  // Nothing stored; then "DPG" without the own stream; then a foreign own stream.
  message_.SetLoad(storage_.get());
  // The message keeps its code and storage between calls, so the later steps change the storage
  // alone and call Handle again.
  EXPECT_TRUE(Handle().IsFailure());
  EXPECT_EQ(message_.GetResult(), nullptr);

  StoreResource();
  ASSERT_TRUE(storage_->DestroyStream(kStorageName).IsSuccess());
  EXPECT_TRUE(Handle().IsFailure());
  EXPECT_EQ(message_.GetResult(), nullptr);

  // Writes both streams anew, so that the 30 foreign bytes are the one thing wrong in the next
  // step.
  StoreResource();
  PutStream(kStorageName, std::vector<uint8_t>(30, 'x'));
  EXPECT_TRUE(Handle().IsFailure());
  EXPECT_EQ(message_.GetResult(), nullptr);

  message_.SetLoad(nullptr);
  EXPECT_TRUE(Handle().IsFailure());
}

TEST_F(QpanResourceHandlerTest, SaveWritesTheResourceAndFailsWithoutOne) {
  message_.SetSave(storage_.get(), nullptr);
  EXPECT_TRUE(Handle().IsFailure()) << "no resource";

  message_.SetCreate(storage_.get());
  ASSERT_TRUE(Handle().IsSuccess());
  Result()->UniverseRef() = QNUniverseRef(kUniverse);
  message_.SetSave(storage_.get(), Result());
  EXPECT_TRUE(Handle().IsSuccess());
  EXPECT_TRUE(HasStream("DPG"));
  EXPECT_TRUE(HasStream(kStorageName));

  ASSERT_TRUE(storage_->DestroyStream(kStorageName).IsSuccess());
  // Both streams of the first save are removed, which also frees the name "DPG" for the blocking
  // sub-storage; the message still holds the same save request.
  ASSERT_TRUE(storage_->DestroyStream("DPG").IsSuccess());
  Block("DPG");
  EXPECT_TRUE(Handle().IsFailure()) << "the save's failure is the answer";
}

TEST_F(QpanResourceHandlerTest, DeleteTakesOnlyItsOwnResources) {
  message_.SetDelete(nullptr);
  EXPECT_TRUE(Handle().IsSuccess()) << "nothing to delete";

  // Lives on the stack, so a handler that deleted whatever it was handed would break here; a
  // refused object stays in the message.
  QNObject foreign;
  message_.SetDelete(&foreign);
  EXPECT_TRUE(Handle().IsFailure());
  EXPECT_EQ(message_.GetResult(), &foreign);

  message_.SetCreate(storage_.get());
  ASSERT_TRUE(Handle().IsSuccess());
  message_.SetDelete(Result());
  EXPECT_TRUE(Handle().IsSuccess());
  // The pointer has to be cleared along with the delete, or TearDown would delete the resource a
  // second time.
  EXPECT_EQ(message_.GetResult(), nullptr);
}

TEST_F(QpanResourceHandlerTest, OtherCodesAndOtherMessagesGetNothing) {
  for (const int32_t code : {0, 3, 4, 6, 10, 12, 99}) {
    message_.SetCode(code);
    // With a usable storage in place, the code is what makes the handler refuse.
    message_.SetStorage(storage_.get());
    EXPECT_TRUE(Handle().IsFailure()) << code;
    EXPECT_EQ(message_.GetResult(), nullptr) << code;
  }
  // Carries a code the handler does serve, but is not a type message, so the kind of message is
  // checked as well as the code.
  QNMessage plain;
  plain.SetCode(kQNMsgCreate);
  EXPECT_TRUE(Handle(plain).IsFailure());
  EXPECT_EQ(plain.GetResult(), nullptr);
}

}  // namespace
}  // namespace qpan_resource_test
