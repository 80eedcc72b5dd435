// The query model over universes of the universe layer, built by its
// builder: a saved query read back after objects left the universe, the
// split and the scope over the universe's incompatibilities and hierarchies.
#include <gtest/gtest.h>

#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "query/subreq_part.h"
#include "stream_helpers.h"
#include "tree_text.h"
#include "universe_json/builder.h"

namespace {

// Checks loading, splitting and scoping of queries against small universes built on the spot. Shop
// fills the builder both tests start from: two joined tables, five objects, one condition and a
// hierarchy over 100, 101 and 102. Each test keeps its builder, so that it can add an
// incompatibility before building, or remove items and build again.
QNUniverseBuilder& Shop(QNUniverseBuilder& b) {
  b.StandardOperators()
      .Table(1, "CUSTOMER")
      .Table(2, "ORDERS")
      .Join(1, 1, 2, "@T(CUSTOMER).ID = @T(ORDERS).CUSTOMER_ID")
      .Class(10, "Customer")
      .Object({.id = 100, .name = "Country", .classId = 10, .select = "@T(CUSTOMER).COUNTRY"})
      .Object({.id = 101, .name = "City", .classId = 10, .select = "@T(CUSTOMER).CITY"})
      .Object({.id = 102, .name = "Name", .classId = 10, .select = "@T(CUSTOMER).NAME"})
      .Object({.id = 103, .name = "Revenue", .classId = 10, .select = "SUM(@T(ORDERS).AMOUNT)", .dataType = 1,
               .qualification = 2})
      .Object({.id = 104, .name = "Orders", .classId = 10, .select = "COUNT(@T(ORDERS).ID)", .dataType = 1,
               .qualification = 2})
      .Condition(200, "Recent", 10, "@T(ORDERS).DAY > 10")
      .Hierarchy(1, "Geo", {100, 101, 102});
  return b;
}

// The query is saved once, and the same bytes are then loaded over two later universes, each with
// one more item removed.
TEST(BuiltUniverse, ObjectsGoneBetweenSaveAndLoadAreDropped) {
  QNUniverseBuilder b("shop");
  Shop(b);
  auto before = b.Build();
  ASSERT_TRUE(before);
  _QNQuery query("Q", before.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  EXPECT_EQ(request->GetName()->view(), "Q");
  request->ResultPart()->AddObject(100, 0);
  request->ResultPart()->AddObject(102, 0);
  request->SortPart()->AddSort(102, 0);
  _QNReqConditionPart& part = *request->ConditionPart();
  AddLeaf(part, part.RootElement()->GetId(), 101);
  auto* recent = static_cast<_QNReqConditionElement*>(part.AddNewChild(part.RootElement()->GetId()));
  // The 1 marks 200 as a predefined condition rather than an object.
  recent->Condition()->SetObjectId(200, 1);
  std::vector<uint8_t> bytes = SaveBytes(query);

  ASSERT_TRUE(b.RemoveItem(102));
  auto after = b.Build();
  ASSERT_TRUE(after);
  _QNQuery read("Q", after.get());
  ASSERT_TRUE(LoadBytes(bytes, read).IsSuccess());
  EXPECT_EQ(read.GetCheckFlag(), 1);
  _QNRequest* back = read.RequestAt(0);
  // 102 was both a result and a sort, so its removal shortens both lists. City, on 101, is still
  // known and stays in the conditions.
  EXPECT_EQ(back->ResultPart()->GetObjectCount(), 1);
  EXPECT_EQ(back->SortPart()->GetSortCount(), 0);
  EXPECT_EQ(FlatText(*back->ConditionPart()), "City Recent&0");

  // With the object gone too, the predefined condition stays.
  ASSERT_TRUE(b.RemoveItem(101));
  auto later = b.Build();
  _QNQuery again("Q", later.get());
  ASSERT_TRUE(LoadBytes(bytes, again).IsSuccess());
  EXPECT_EQ(FlatText(*again.RequestAt(0)->ConditionPart()), "Recent");
}

TEST(BuiltUniverse, SplitAndScopeFollowTheUniverse) {
  QNUniverseBuilder b("shop");
  Shop(b).Incompatible(103, 104);
  auto universe = b.Build();
  ASSERT_TRUE(universe);
  _QNQuery query("Q", universe.get());
  auto* request = static_cast<_QNRequest*>(query.AddRequest());
  // 100 goes with both measures while 103 and 104 exclude each other, which gives one group for
  // each measure and leaves 100 in common.
  for (int32_t id : {100, 103, 104}) request->ResultPart()->AddObject(id, 0);
  auto* split = static_cast<_QNReqSubReqPart*>(request->GetSubReqPart());
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->GetSubRequestCount(), 2);
  EXPECT_EQ(split->GetObjectId(0), 100);
  // Each group holds a measure only, and the copies share the common object: joined.
  EXPECT_EQ(split->GetSubRequest(0)->GetCombineOperator(), kQNCombineJoin);
  EXPECT_EQ(split->GetSubRequest(1)->GetCombineOperator(), kQNCombineJoin);

  query.SetDrillDepth(1);
  ASSERT_EQ(query.ApplyScope(), 1);
  // At depth 1 the scope takes Country and the next level of the hierarchy, City; 102 lies one
  // level further and stays out.
  EXPECT_EQ(query.GetScopeObjects()->values(), (std::vector<int32_t>{100, 101}));
  // 101 was not among the three results, so the scope appends it as a fourth one, at index 3 and
  // hidden.
  EXPECT_EQ(request->ResultPart()->GetObjectCount(), 4);
  EXPECT_EQ(request->ResultPart()->GetObject(3)->IsVisible(), 0);
}

}  // namespace
