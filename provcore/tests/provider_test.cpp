// The base data provider's properties and defaults: resource operations
// without resource, the row-limit comparison, the pending retrieve-data value,
// the next column id and ForwardIfColumns, the creation defaults.
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "fake_services.h"
#include "fieldset/dpcolumn.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "universe/universe_repository.h"
#include "valuekit/variables.h"
#include "vaultlib/vault.h"

namespace {

// Records the value handed to it.
class RecordingTarget : public QNDPColumnForwardTarget {
 public:
  QNSuccess ForwardColumnValue(int32_t value) override {
    ++calls;
    last = value;
    // A failing answer with the unusual code 7 lets a test tell the target's own status from a
    // success that ForwardIfColumns makes up when it skips the call.
    return QNSuccess::Fail(7);
  }
  int calls = 0;
  int32_t last = 0;
};

// A provider with a resource it does not hand to the bus: the test detaches
// it before the provider goes.
struct ProviderWithResource {
  ProviderWithResource() { provider.SetResource(resource.get()); }
  // The destructor body runs before the members are destroyed, so the provider is already without
  // a resource when it goes. Left attached, the resource would be deleted by the provider's
  // destruction and again by the unique_ptr.
  ~ProviderWithResource() { provider.SetResource(nullptr); }
  // Declared before the provider, so it is built first and destroyed last: the provider never
  // holds a pointer to a resource that is already gone.
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

// The outputs start with recognisable values, 42 and "kept". Several getters share them, so the
// checks at the end show that none of the failed calls wrote to its output.
TEST(ProviderWithoutResource, ResourceOperationsFailAndLeaveOutputs) {
  QNDataProviderImpl provider;
  int32_t value = 42;
  QNString text("kept");
  EXPECT_TRUE(provider.GetMaxRows(value).IsFailure());
  EXPECT_TRUE(provider.SetMaxRows(5).IsFailure());
  EXPECT_TRUE(provider.GetMaxDuration(value).IsFailure());
  EXPECT_TRUE(provider.IsRefreshable(value).IsFailure());
  EXPECT_TRUE(provider.SetEditable(0).IsFailure());
  EXPECT_TRUE(provider.GetName(text).IsFailure());
  EXPECT_TRUE(provider.GetConnectString(text).IsFailure());
  EXPECT_TRUE(provider.GetFirstColumnName(text).IsFailure());
  QNDPColumnList* columns = nullptr;
  EXPECT_TRUE(provider.GetColumns(columns).IsFailure());
  EXPECT_EQ(columns, nullptr);
  EXPECT_TRUE(provider.SaveResource().IsFailure());
  EXPECT_EQ(value, 42);
  EXPECT_EQ(text, "kept");
}

TEST(ProviderWithoutResource, RetrieveDataIsKeptPending) {
  QNDataProviderImpl provider;
  provider.SetRetrieveData(0);
  EXPECT_EQ(provider.GetPendingRetrieveData(), 0);
  // The getter leaves 9 in place although 0 is pending: the pending value is kept apart and is not
  // given out as the resource's setting.
  int32_t out = 9;
  provider.GetRetrieveData(out);
  EXPECT_EQ(out, 9);
  provider.SetRetrieveData(3);
  EXPECT_EQ(provider.GetPendingRetrieveData(), 3);
}

TEST(ProviderWithoutResource, NoColumnIdSoForwardingSucceedsWithoutCall) {
  QNDataProviderImpl provider;
  EXPECT_EQ(provider.GetNextColumnId(), -1);
  // Conversion to uint16_t works modulo 65536, so -1 becomes 65535, the same "no id" mark in 16
  // bits.
  EXPECT_EQ(static_cast<uint16_t>(provider.GetNextColumnId()), 0xFFFF);
  RecordingTarget target;
  // Success here also proves the target was skipped, since its answer would have been Fail(7).
  EXPECT_TRUE(provider.ForwardIfColumns(&target, 11).IsSuccess());
  EXPECT_EQ(target.calls, 0);
}

// The base class answers failure to all of these operations, whether it gets null arguments, empty
// lists or a real wizard record.
TEST(PlainProvider, CreationAndTypeOperationsFail) {
  QNDataProviderImpl provider;
  QNDPWizardInfo record("DOZUV");
  EXPECT_TRUE(provider.Create(nullptr, nullptr, 1, &record).IsFailure());
  EXPECT_TRUE(provider.CreateInWizard(nullptr, nullptr, {}).IsFailure());
  EXPECT_TRUE(provider.CreateFromObjects(nullptr, nullptr, {}).IsFailure());
  EXPECT_TRUE(provider.PrepareCreate(nullptr, nullptr, record).IsFailure());
  EXPECT_TRUE(provider.EditAndRun().IsFailure());
  EXPECT_TRUE(provider.SetUpDataAccess(nullptr).IsFailure());
  EXPECT_TRUE(provider.AttachResource(nullptr, 0, 0).IsFailure());
  EXPECT_TRUE(provider.ShowListOfValues(nullptr, nullptr, nullptr, nullptr).IsFailure());
  int32_t limit = 0;
  EXPECT_TRUE(provider.GetLimit(0, limit).IsFailure());
}

TEST(PlainProvider, Defaults) {
  QNDataProviderImpl provider;
  EXPECT_EQ(provider.GetStateFlag(), 1);
  EXPECT_EQ(provider.GetBaseFlag(), 1);
  EXPECT_EQ(provider.IsNewDA(), 0);
  EXPECT_EQ(provider.IsHierarchyDetection(), 0);
  EXPECT_EQ(provider.GetSkipExecution(), 0);
  EXPECT_EQ(provider.GetQuery(), nullptr);
  // The stamp comes back as a pointer to an optional: the pointer is there even when no universe
  // has given a time, and the optional inside is empty.
  EXPECT_FALSE(provider.GetUniverseStamp()->has_value());
  // Both getters lead to one container, so a change made through one of them shows through the
  // other.
  EXPECT_EQ(provider.GetUserDimensions(), provider.GetColumnContainer());
  EXPECT_EQ(provider.GetUserDimensions()->GetDimensionCount(), 0u);
  EXPECT_NE(provider.GetStatusFactory(), nullptr);
}

// The effective limit is the smaller of the user's and the universe's, both read as unsigned
// 32-bit numbers. A negative limit thus ranks above INT_MAX and gives way to any limit that is
// zero or positive.
TEST(ProviderMaxRows, SmallerLimitComparedUnsigned) {
  struct Case {
    int32_t user;
    int32_t universe;
    int32_t expected;
  };
  // For {-5, 1000}, -5 reads as 4294967291, so 1000 wins. For {-1, -2}, the values read as
  // 4294967295 and 4294967294, so -2 wins and comes back still signed.
  const Case cases[] = {
      {100, INT_MAX, 100},
      {INT_MAX, 500, 500},
      {-1, 0, 0},          // -1 is the largest unsigned value
      {-5, 1000, 1000},
      {-1, -2, -2},        // both negative: the smaller unsigned one
      {0, INT_MAX, 0},
  };
  for (const Case& c : cases) {
    // A fresh provider and resource for each case keep the limits of one row from reaching the
    // next.
    ProviderWithResource p;
    ASSERT_TRUE(p.provider.SetMaxRows(c.user).IsSuccess());
    ASSERT_TRUE(p.provider.SetUniverseMaxRows(c.universe).IsSuccess());
    int32_t out = 0;
    ASSERT_TRUE(p.provider.GetMaxRows(out).IsSuccess());
    EXPECT_EQ(out, c.expected) << "user " << c.user << " universe " << c.universe;
  }
}

TEST(ProviderWithResourceTest, RetrieveDataGoesToTheResource) {
  ProviderWithResource p;
  p.provider.SetRetrieveData(0);
  EXPECT_EQ(p.resource->GetRetrieveData(), 0);
  // With a resource the value goes to both places: the resource takes it and the provider's
  // pending copy is set as well.
  EXPECT_EQ(p.provider.GetPendingRetrieveData(), 0);
  // Starts at 7 so that the 0 read back must have been written by the getter, unlike the case
  // without resource, where the output stays as it was.
  int32_t out = 7;
  p.provider.GetRetrieveData(out);
  EXPECT_EQ(out, 0);
}

TEST(ProviderWithResourceTest, ForwardIfColumnsCallsTheTargetOnceColumnsAreNumbered) {
  ProviderWithResource p;
  RecordingTarget target;
  // A new resource has no id computed yet (-1): nothing is forwarded.
  EXPECT_TRUE(p.provider.ForwardIfColumns(&target, 3).IsSuccess());
  EXPECT_EQ(target.calls, 0);
  // Moves the next id from -1 to 1. That alone opens the way for forwarding; the resource still
  // has no columns.
  p.resource->RecomputeNextColumnId();  // no column: 1
  const QNSuccess status = p.provider.ForwardIfColumns(&target, 3);
  EXPECT_EQ(target.calls, 1);
  EXPECT_EQ(target.last, 3);
  EXPECT_EQ(status.Code(), 7);  // the target's answer
}

// The column gets different table and column names, "Q1" and "Country", so the result shows which
// one is used. Without a column the call fails.
TEST(ProviderWithResourceTest, FirstColumnNameIsItsTableName) {
  ProviderWithResource p;
  QNString name;
  EXPECT_TRUE(p.provider.GetFirstColumnName(name).IsFailure());
  auto column = std::make_unique<QNDPColumn>();
  (void)column->SetTableName("Q1");
  (void)column->SetName("Country");
  // The list takes ownership; the local pointer is null from here on.
  p.resource->Columns().push_back(std::move(column));
  ASSERT_TRUE(p.provider.GetFirstColumnName(name).IsSuccess());
  EXPECT_EQ(name, "Q1");
}

// The first reads show the defaults of a new resource through the provider. The values then set, 0
// and "Sales", are read back to show that the setters reach the same place as the getters.
TEST(ProviderWithResourceTest, PropertiesReachTheResourceAndSchedule) {
  ProviderWithResource p;
  int32_t value = 0;
  ASSERT_TRUE(p.provider.IsRefreshable(value).IsSuccess());
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(p.provider.IsEditable(value).IsSuccess());
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(p.provider.GetAutoRefreshUnit(value).IsSuccess());
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(p.provider.GetAutoRefreshMode(value).IsSuccess());
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(p.provider.SetRefreshable(0).IsSuccess());
  ASSERT_TRUE(p.provider.IsRefreshable(value).IsSuccess());
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(p.provider.SetName("Sales").IsSuccess());
  QNString name;
  ASSERT_TRUE(p.provider.GetName(name).IsSuccess());
  EXPECT_EQ(name, "Sales");
  // No run has taken place here, so 1 is the starting value and not the result of a row limit.
  ASSERT_TRUE(p.provider.IsPartialResult(value).IsSuccess());
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(p.provider.GetDuplicateRows(value).IsSuccess());
  EXPECT_EQ(value, 1);
}

TEST(UniverseStamp, FromTheDescriptorsChangeTime) {
  QNUniverseDescriptor descriptor;
  // A descriptor whose stamp was never set gives an empty optional, not the date of second 0.
  EXPECT_FALSE(QNDataProviderImpl::UniverseStampOf(descriptor).has_value());
  // 86400 seconds are one full day, which leads to 2 January; the remaining 3661 are 3600 + 60 +
  // 1.
  descriptor.stamp = 86400 + 3661;  // 1970-01-02 01:01:01 UTC
  const QNDPUniverseStamp stamp = QNDataProviderImpl::UniverseStampOf(descriptor);
  // Must stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(*stamp, QNDateTime::FromParts(1970, 1, 2, 1, 1, 1));
}

}  // namespace

namespace {

// A resource that tells when it is deleted.
class WatchedResource : public QNDPResourceImpl {
 public:
  // The flag is written from the destructor, so it has to outlive the resource; the tests declare
  // it outside the block that holds the provider.
  explicit WatchedResource(bool* deleted) : deleted_(deleted) {}
  ~WatchedResource() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

TEST(ProviderDestruction, TheBusDeletesTheResource) {
  QNTestDPService service;
  bool deleted = false;
  {
    QNDataProviderImpl provider;
    // The provider takes over the raw pointer. Leaving the block destroys the provider, which
    // sends the delete message that the service records.
    provider.SetResource(new WatchedResource(&deleted));
  }
  EXPECT_TRUE(deleted);
  ASSERT_EQ(service.codes.size(), 1u);
  EXPECT_EQ(service.codes[0], kQNMsgDelete);
}

// The service records the message and refuses it, yet the resource is gone afterwards. The single
// recorded code shows that the delete is not sent a second time.
TEST(ProviderDestruction, ARefusedDeleteStillDeletesTheResource) {
  QNTestDPService service;
  service.refuseDelete = true;
  bool deleted = false;
  {
    QNDataProviderImpl provider;
    provider.SetResource(new WatchedResource(&deleted));
  }
  EXPECT_TRUE(deleted);
  EXPECT_EQ(service.codes, std::vector<int32_t>{kQNMsgDelete});
}

// "DP" answered by plugprov, the built-in component the bus loads by name;
// the bus is ended after, unloading it.
class ResourceComponentBus {
 public:
  // Ending the bus beforehand too lets the test start without handlers that an earlier one left
  // registered.
  ResourceComponentBus() { QNSwitchboard::Instance().Shutdown(); }
  ~ResourceComponentBus() { QNSwitchboard::Instance().Shutdown(); }
  ResourceComponentBus(const ResourceComponentBus&) = delete;
  ResourceComponentBus& operator=(const ResourceComponentBus&) = delete;
};

TEST(ProviderSaveResource, SavesIntoTheResourcesStorage) {
  std::unique_ptr<QNVaultDocument> document;
  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  std::shared_ptr<QNStorage> storage;
  ASSERT_TRUE(document->Root()->CreateStorage("#DP#1", storage).IsSuccess());
  // Declared before the provider and so destroyed after it: the bus is still up when the
  // provider's destructor sends the delete message for its resource. The document and storage
  // stand above both, because the resource keeps a bare pointer to the storage.
  ResourceComponentBus bus;
  QNDataProviderImpl provider;
  auto* resource = new QNDPResourceImpl(&provider, storage.get());
  (void)resource->SetName("#DP#1");
  provider.SetResource(resource);

  // There is no explicit save in this test: SetModified sets the flag in provider and resource and
  // then saves the resource itself.
  ASSERT_TRUE(provider.SetModified().IsSuccess());
  EXPECT_EQ(provider.GetModifiedMember(), 1);
  EXPECT_EQ(resource->GetModified(), 1);
  // A second resource read from the same storage shows what was written there, not what the first
  // one holds in memory. Its modified flag of 1 means the flag was set before the save.
  QNDPResourceImpl loaded;
  ASSERT_TRUE(loaded.Load(storage.get()).IsSuccess());
  EXPECT_EQ(loaded.Name(), "#DP#1");
  EXPECT_EQ(loaded.GetModified(), 1);
}

TEST(ProviderSaveResource, AFailedSaveIsAnswered) {
  ResourceComponentBus bus;
  QNDataProviderImpl provider;
  provider.SetResource(new QNDPResourceImpl());  // no storage: its Save fails
  // SaveResource passes the failure on to its caller, whereas SetModified below does not report
  // it.
  EXPECT_TRUE(provider.SaveResource().IsFailure());
  // SetModified succeeds all the same: the flag is set.
  EXPECT_TRUE(provider.SetModified().IsSuccess());
  EXPECT_EQ(provider.GetModifiedMember(), 1);
}

TEST(ProviderVariableContext, AttachesAndDetachesTheResourcesVariables) {
  ProviderWithResource p;
  QNVKCalculationContext context;
  QNVKVariables* variables = p.resource->GetVariables();
  // The prompt name inside @variable, "Year?", is the key under which the answer is later set in
  // the context and read through the variables.
  ASSERT_TRUE(variables->ListPrompts("SELECT @variable('Year?')").IsSuccess());
  ASSERT_TRUE(p.provider.SetVariableContext(&context).IsSuccess());
  EXPECT_EQ(p.provider.GetVariableContext(), &context);
  EXPECT_EQ(variables->Context(), &context);
  EXPECT_EQ(context.AttachedCount(), 1u);
  // The answer given in the document is the provider's.
  ASSERT_TRUE(context.Prompts().SetAnswer("Year?", {"2024"}).IsSuccess());
  QNString answer;
  ASSERT_TRUE(variables->GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer, "2024");

  // The context is declared after the provider and is destroyed first, so detaching here leaves
  // the variables without a pointer to it by then.
  ASSERT_TRUE(p.provider.SetVariableContext(nullptr).IsSuccess());
  EXPECT_EQ(variables->Context(), nullptr);
  EXPECT_EQ(context.AttachedCount(), 0u);
}

// Without a resource there are no variables to attach: the provider remembers the context, but the
// context counts nothing as attached.
TEST(ProviderVariableContext, KeptWithoutResource) {
  QNDataProviderImpl provider;
  QNVKCalculationContext context;
  EXPECT_TRUE(provider.SetVariableContext(&context).IsSuccess());
  EXPECT_EQ(provider.GetVariableContext(), &context);
  EXPECT_EQ(context.AttachedCount(), 0u);
}

}  // namespace
