// The scope of analysis: hierarchies, drill depth, compatibility and the
// hidden result objects it adds.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"

namespace {

// Checks how a query works out its scope of analysis from its result objects and a hierarchy, and
// how that scope enters a request as hidden result objects. SetUp gives each test object 1 as a
// visible result, over a universe whose hierarchy 10 runs 1, 2, 3, 4. RecomputeScope is used where
// the scope list alone matters, ApplyScope where the results must change too. Scope reads that
// list, and Results reads the request as pairs of id and visibility. The members keep their order
// because query_ is built from universe_ and request_ from query_.
class ScopeTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = [] {
    auto u = MakeSalesUniverse();
    u->Hierarchy(10, {1, 2, 3, 4});  // A > B > C > D
    return u;
  }();
  _QNQuery query_{"Q", universe_.get()};
  _QNRequest& request_ = *static_cast<_QNRequest*>(query_.AddRequest());

  void SetUp() override { request_.ResultPart()->AddObject(1, 0); }
  std::vector<int32_t> Scope() { return query_.GetScopeObjects()->values(); }
  std::vector<std::pair<int32_t, int32_t>> Results() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < request_.ResultPart()->GetObjectCount(); ++i) {
      QNReqObject* o = request_.ResultPart()->GetObject(i);
      out.emplace_back(o->GetObjectId(), o->IsVisible());
    }
    return out;
  }
};

// Depth counts the levels taken below result object 1: depth 1 gives 1 and 2, depth 2 adds 3, and
// depth 5 stops at 4, where the hierarchy ends. One query runs through the cases, so a recompute
// must replace the earlier scope, not extend it.
TEST_F(ScopeTest, DrillDepthDecidesTheScope) {
  struct Case {
    uint16_t depth;
    std::vector<int32_t> scope;
  } cases[] = {{1, {1, 2}}, {2, {1, 2, 3}}, {5, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    query_.SetDrillDepth(c.depth);
    query_.RecomputeScope();
    EXPECT_EQ(Scope(), c.scope);
    EXPECT_EQ(query_.GetHierarchyNumber(), 1);
    EXPECT_EQ(query_.GetHierarchy(0), 10);
  }
}

TEST_F(ScopeTest, ApplyAddsHiddenObjectsAndRemovesThemAgain) {
  query_.SetDrillDepth(2);
  ASSERT_EQ(query_.ApplyScope(), 1);
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}, {3, 0}}));
  // Depth 0 takes back what depth 2 added: 2 and 3 leave the results, while the visible object 1
  // stays.
  query_.SetDrillDepth(0);
  query_.ApplyScope();
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
}

// Object 2 is passed over without using up a level, so depth 2 still yields two objects below 1,
// namely 3 and 4.
TEST_F(ScopeTest, AnIncompatibleObjectIsSkippedAndTheDrillGoesOn) {
  universe_->Incompatible(1, 2);
  query_.SetDrillDepth(2);
  query_.RecomputeScope();
  EXPECT_EQ(Scope(), (std::vector<int32_t>{1, 3, 4}));
}

// A custom list is not filled from the hierarchy, nor does it gain result object 1. It only loses
// 6, which clashes with 1, and the remaining 5 joins the results hidden.
TEST_F(ScopeTest, CustomScopeIsOnlyPruned) {
  query_.SetCustomScope(1);
  query_.AddScopeObject(5);
  query_.AddScopeObject(6);
  universe_->Incompatible(1, 6);
  query_.ApplyScope();
  EXPECT_EQ(Scope(), (std::vector<int32_t>{5}));
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 0}}));
}

// Removing 5 moves 6 into its index, so a loop that stepped on after a removal would miss 6.
TEST_F(ScopeTest, TwoIncompatibleScopeObjectsInARowAreBothRemoved) {
  query_.SetCustomScope(1);
  for (int32_t id : {5, 6, 2}) query_.AddScopeObject(id);
  universe_->Incompatible(1, 5).Incompatible(1, 6);
  query_.ApplyScope();
  EXPECT_EQ(Scope(), (std::vector<int32_t>{2}));
}

TEST_F(ScopeTest, CompatibilityOfARequest) {
  _QNRequest empty("E", universe_.get());
  EXPECT_EQ(empty.IsCompatibleObject(3), 1);
  request_.CollectObjects(0);
  universe_->Incompatible(1, 3);
  EXPECT_EQ(request_.IsCompatibleObject(3), 0);
  // 999 is refused although no incompatible pair names it.
  EXPECT_EQ(request_.IsCompatibleObject(999), 0);
  EXPECT_EQ(query_.IsCompatibleObject(2), 1);
  EXPECT_EQ(query_.IsInSomeResult(1), 1);
  EXPECT_EQ(query_.IsInSomeResult(2), 0);
}

TEST_F(ScopeTest, HiddenObjectsAtTheFrontAreAllRemoved) {
  request_.ResultPart()->RemoveAll();
  // The two objects to be hidden stand side by side at index 0 and 1, so the second slides to the
  // front once the first is removed.
  for (int32_t id : {2, 3, 1}) request_.ResultPart()->AddObject(id, 0);
  request_.ResultPart()->ObjectAt(0)->SetVisible(0);
  request_.ResultPart()->ObjectAt(1)->SetVisible(0);
  request_.ResultPart()->RemoveHiddenObjects();
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
}

}  // namespace

namespace {

TEST_F(ScopeTest, ScopeObjectsForOneRequest) {
  // Without drill depth or custom scope nothing is added.
  EXPECT_EQ(request_.AddScopeObjects(0), 1);
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
  query_.SetDrillDepth(1);
  EXPECT_EQ(request_.AddScopeObjects(0), 1);
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}}));
  // Called again, the hidden object is replaced, not doubled.
  EXPECT_EQ(request_.AddScopeObjects(0), 1);
  EXPECT_EQ(Results(), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}}));
}

}  // namespace
