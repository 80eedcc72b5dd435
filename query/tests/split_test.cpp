// The incompatible-object split of a request into copies joined or
// synchronised by the SQL generator.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "query/subreq_part.h"
#include "tree_text.h"

namespace {

// Checks how a request whose objects cannot all be queried together is divided into copies. A test
// declares incompatible pairs on the universe, fills the result, sort or condition part, and then
// calls GetSubReqPart, which answers the part holding the copies and the objects common to them.
// The pairs and objects must be in place before that call, since the part is kept once made.
// Results and Sorts list the object ids of one copy in order, so a test can compare whole lists.
class SplitTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNQuery query_{"Q", universe_.get()};
  _QNRequest& request_ = *static_cast<_QNRequest*>(query_.AddRequest());

  static std::vector<int32_t> Results(QNRequest* r) {
    std::vector<int32_t> ids;
    for (int i = 0; i < r->GetResultPart()->GetObjectCount(); ++i) ids.push_back(r->GetResultPart()->GetObjectId(i));
    return ids;
  }
  static std::vector<int32_t> Sorts(QNRequest* r) {
    std::vector<int32_t> ids;
    for (int i = 0; i < r->GetSortPart()->GetSortCount(); ++i) ids.push_back(r->GetSortPart()->GetObjectId(i));
    return ids;
  }
};

TEST_F(SplitTest, CompatibleObjectsGiveNoCopy) {
  for (int32_t id : {1, 2, 7}) request_.ResultPart()->AddObject(id, 0);
  auto* part = static_cast<_QNReqSubReqPart*>(request_.GetSubReqPart());
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetSubRequestCount(), 0);
  // Without a split all three objects count as common, and the part exists but holds no copy.
  EXPECT_EQ(part->GetObjectCount(), 3);
  EXPECT_EQ(request_.GetSubReqPart(), part);  // kept
}

TEST_F(SplitTest, TwoIncompatibleMeasuresShareTheCommonObject) {
  // Measures 7 and 8 incompatible, dimension 1 compatible with both.
  universe_->Incompatible(7, 8);
  for (int32_t id : {7, 8}) request_.ResultPart()->AddObject(id, 0);
  request_.ResultPart()->AddObject(1, 0);
  auto* part = static_cast<_QNReqSubReqPart*>(request_.GetSubReqPart());
  ASSERT_EQ(part->GetSubRequestCount(), 2);
  ASSERT_EQ(part->GetObjectCount(), 1);
  EXPECT_EQ(part->GetObjectId(0), 1);
  // The common object leads in both copies although it was added to the request last.
  EXPECT_EQ(Results(part->GetSubRequest(0)), (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(Results(part->GetSubRequest(1)), (std::vector<int32_t>{1, 8}));
  EXPECT_EQ(part->GetSubRequest(0)->GetCombineOperator(), kQNCombineJoin);
  EXPECT_EQ(part->GetSubRequest(1)->GetCombineOperator(), kQNCombineJoin);
}

// Objects 1 and 2 exclude each other and nothing else is requested, so the copies share no object
// to join on and are combined by synchronising instead.
TEST_F(SplitTest, NoCommonObjectsOrDimensionsSynchronise) {
  universe_->Incompatible(1, 2);
  request_.ResultPart()->AddObject(1, 0);
  request_.ResultPart()->AddObject(2, 0);
  request_.SortPart()->AddSort(1, 0);  // the same object as result and sort is placed once
  auto* part = static_cast<_QNReqSubReqPart*>(request_.GetSubReqPart());
  ASSERT_EQ(part->GetSubRequestCount(), 2);
  EXPECT_EQ(part->GetObjectCount(), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(part->GetSubRequest(i)->GetCombineOperator(), kQNCombineSynchro);
  EXPECT_EQ(Sorts(part->GetSubRequest(0)), (std::vector<int32_t>{1}));
  // The sort on 1 goes only to the copy that has 1 as a result; the copy for 2 gets no sort.
  EXPECT_TRUE(Sorts(part->GetSubRequest(1)).empty());
}

// Object 2 clashes with 8 but not with 7, so its condition can only go into the copy for 7. The
// copy for 8 is left with no condition, which FlatText shows as an empty text.
TEST_F(SplitTest, ConditionsFollowTheirGroup) {
  universe_->Incompatible(7, 8).Incompatible(8, 2);
  request_.ResultPart()->AddObject(7, 0);
  request_.ResultPart()->AddObject(8, 0);
  _QNReqConditionPart& conditions = *request_.ConditionPart();
  AddLeaf(conditions, conditions.RootElement()->GetId(), 2);
  conditions.BuildWorkingTree();  // as after reading: the split reads the working tree
  auto* part = static_cast<_QNReqSubReqPart*>(request_.GetSubReqPart());
  ASSERT_EQ(part->GetSubRequestCount(), 2);
  auto* first = static_cast<_QNRequest*>(part->GetSubRequest(0));
  auto* second = static_cast<_QNRequest*>(part->GetSubRequest(1));
  EXPECT_EQ(Results(first), (std::vector<int32_t>{7}));
  EXPECT_EQ(FlatText(*first->ConditionPart()), "B");
  EXPECT_EQ(Results(second), (std::vector<int32_t>{8}));
  EXPECT_EQ(FlatText(*second->ConditionPart()), "");
}

TEST_F(SplitTest, ASortOnASharedObjectStaysInEveryCopyThatKeepsIt) {
  // 1 is incompatible with 2 and with 3, 2 and 3 with each other; 4 is
  // incompatible with 1 only, so it joins the groups of 2 and of 3.
  universe_->Incompatible(1, 2).Incompatible(1, 3).Incompatible(2, 3).Incompatible(1, 4);
  for (int32_t id : {1, 2, 3, 4}) request_.ResultPart()->AddObject(id, 0);
  request_.SortPart()->AddSort(4, 0);
  auto* part = static_cast<_QNReqSubReqPart*>(request_.GetSubReqPart());
  // Only a lower bound is checked here, because 1, 2 and 3 exclude one another and so need at
  // least three copies. The exact figure tested is how many of them hold 4.
  ASSERT_GE(part->GetSubRequestCount(), 3);
  int withFour = 0;
  for (int i = 0; i < part->GetSubRequestCount(); ++i) {
    QNRequest* copy = part->GetSubRequest(i);
    std::vector<int32_t> results = Results(copy);
    bool keeps = std::find(results.begin(), results.end(), 4) != results.end();
    SCOPED_TRACE(i);
    // A copy must have a sort exactly when 4 is among its results: a missing sort fails in the
    // copies with 2 and 3, a stray one in the copy with 1.
    EXPECT_EQ(!Sorts(copy).empty(), keeps);
    withFour += keeps;
  }
  // The groups are 1 alone, 2 with 4, and 3 with 4, so the loop counts two copies.
  EXPECT_EQ(withFour, 2);
}

}  // namespace
