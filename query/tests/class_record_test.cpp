// Class records of the query model: every class is created by name with
// its default construction, and a query written by class reads back.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "groundlib/object.h"
#include "query/condition.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "stream_helpers.h"

namespace {

// Checks class records in three ways: creation by name through QNClassRegistry, a stream round
// trip in which the load archive creates the object itself, and a copied query that outlives its
// source. The tests share no fixture, so those that need a universe make one and keep it alive as
// long as the queries built on it.
TEST(ClassRecords, EveryClassIsCreatedByName) {
  const char* names[] = {"_QNQuery", "_QNRequest", "_QNReqResultPart", "_QNReqObject", "_QNReqSortPart",
                         "_QNReqSort", "_QNReqSubReqPart", "_QNSubReqObject", "_QNReqTreeItem",
                         "_QNReqConditionPart", "_QNReqCondition", "_QNReqConditionOperand",
                         "_QNReqConditionItem", "_QNReqConditionElement"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::unique_ptr<QNObject> object = QNClassRegistry::Create(name);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->ClassName(), name);
    // Compares addresses, so each listed class must have QNObject's own record as its direct base.
    EXPECT_EQ(object->GetClassRecord()->base, &QNObject::classQNObject);
  }
  std::unique_ptr<QNObject> query = QNClassRegistry::Create("_QNQuery");
  EXPECT_EQ(static_cast<_QNQuery*>(query.get())->GetVersion(), 5u);
  EXPECT_EQ(static_cast<_QNQuery*>(query.get())->GetDrillOption(), 1);
  std::unique_ptr<QNObject> condition = QNClassRegistry::Create("_QNReqCondition");
  EXPECT_EQ(static_cast<_QNReqCondition*>(condition.get())->GetLink(), kQNLinkAnd);
}

TEST(ClassRecords, QueryWrittenByClassReadsBack) {
  auto universe = MakeSalesUniverse();
  _QNQuery query("Q", universe.get());
  query.AddScopeObject(3);
  QNMemoryStream stream;
  QNArchive store(stream, QNArchive::Direction::Store);
  ASSERT_TRUE(QNWriteObject(store, query).IsSuccess());
  QNArchive load(stream, QNArchive::Direction::Load);
  _QNQuery* read = nullptr;
  load >> read;
  // The archive hands back a raw pointer, so it is owned before an assertion can leave the test.
  std::unique_ptr<_QNQuery> owned(read);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(load.Status().IsSuccess());
  EXPECT_EQ(*read->GetName(), "Q");
  EXPECT_EQ(read->GetScopeObjects()->values(), (std::vector<int32_t>{3}));
}

TEST(ClassRecords, ACopiedQueryOwnsTheNestedSubRequests) {
  auto universe = MakeSalesUniverse();
  auto source = std::make_unique<_QNQuery>("Q", universe.get());
  source->AddRequest()->AddSubRequest(4)->AddSubRequest(5);
  _QNQuery copy(*source);
  // The source goes first, so the checks below run on what the copy holds by itself.
  source.reset();
  QNRequest* sub = copy.GetRequest(0)->GetSubRequest(0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetQuery(), &copy);
  // The second level is checked too: repointing just the direct sub-requests would leave this one
  // with the old query.
  EXPECT_EQ(sub->GetSubRequest(0)->GetQuery(), &copy);
}

}  // namespace
