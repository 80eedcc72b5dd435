// The in-memory builder: what it builds reads like a file, and items removed
// between two builds are gone from the second universe.
#include <gtest/gtest.h>

#include "universe_json/builder.h"

namespace {

// Describes one small shop universe through chained builder calls and checks what comes out of a
// build. Shop fills the caller's builder; the tests then build, read the result through the
// universe's getters, and in one case pass the builder's JSON text back through the file reader. A
// build does not use the builder up: the removal test builds, removes items from the same builder
// and builds again, with the first universe still readable beside the second. The ids and counts
// expected in the first two tests come from the calls here, so a change to Shop has to be carried
// into them.
QNUniverseBuilder& Shop(QNUniverseBuilder& b) {
  b.StandardOperators()
      .Table(1, "CUSTOMER", 5)
      .Table(2, "ORDERS", 9)
      .Alias(3, "REFERRER", 1)
      .Derived(4, "BIG_ORDERS", "SELECT * FROM @T(ORDERS) WHERE @T(ORDERS).AMOUNT > 100")
      .Restriction(2, "@T(ORDERS).DELETED = 0")
      .Join(1, 1, 2, "@T(CUSTOMER).ID = @T(ORDERS).CUSTOMER_ID")
      .Join(2, 1, 3, "@T(CUSTOMER).REFERRER_ID = @T(REFERRER).ID", 2)
      .Join(3, 1, 2, "@T(CUSTOMER).ID = @T(ORDERS).PAYER_ID", 0, true)
      .Context(1, "Buying", {1, 2})
      .Class(10, "Customer")
      .Class(11, "Hidden", 10, false)
      .Object({.id = 100, .name = "Name", .classId = 10, .select = "@T(CUSTOMER).NAME"})
      .Object({.id = 101, .name = "Revenue", .classId = 10, .select = "SUM(@T(ORDERS).AMOUNT)", .dataType = 1,
               .qualification = 2})
      .Object({.id = 102, .name = "City", .classId = 10, .select = "@T(CUSTOMER).CITY", .qualification = 1,
               .dimension = 100})
      .Version(101, "big", "SUM(@T(BIG_ORDERS).AMOUNT)", {102})
      .Condition(200, "Recent", 10, "@T(ORDERS).DAY > 10")
      .Hierarchy(1, "Geo", {100, 102})
      .Incompatible(101, 102, 1);
  return b;
}

TEST(UniverseBuilder, BuildsWhatTheFileReaderReads) {
  QNUniverseBuilder b("shop");
  Shop(b);
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  ASSERT_TRUE(b.Build(u, error).IsSuccess()) << error.str();
  EXPECT_EQ(u->GetOptions()->GetUniverseName(), "shop");
  // Shop lists no operator by name; these lookups rely on its StandardOperators call.
  EXPECT_EQ(u->GetParameters()->GetOperator("NOT_MATCH")->sql, "NOT LIKE");
  ASSERT_NE(u->GetParameters()->GetOperator("NOT_BETWEEN"), nullptr);
  EXPECT_EQ(u->GetParameters()->GetOperator("NOT_BETWEEN")->sql, "NOT BETWEEN");
  EXPECT_TRUE(u->GetTables()->GetTable(3)->IsAlias());
  EXPECT_TRUE(u->GetTables()->GetTable(4)->IsDerived());
  EXPECT_TRUE(u->GetTables()->HasRestrictions(2));
  // Join 3 passes 0 as its outer side so that it can give the shortcut flag after it; join 2 stops
  // at the outer side, 2.
  EXPECT_TRUE(u->GetJoins()->GetJoinById(3)->IsShortcut());
  EXPECT_EQ(u->GetJoins()->GetJoinById(2)->GetOuterSide(), 2);
  EXPECT_EQ(u->GetContexts()->GetContext(1)->GetJoinCount(), 2);
  EXPECT_FALSE(u->GetDictionary()->GetClass(11)->IsShown());
  EXPECT_TRUE(u->GetDictionary()->GetObject(101)->IsAggregate());
  EXPECT_EQ(u->GetDictionary()->GetObject(102)->GetDimensionId(), 100);
  EXPECT_EQ(u->GetDictionary()->GetObject(101)->GetVersionCount(), 1);
  EXPECT_EQ(u->GetHierarchyProvider()->GetHierarchy(0, 0)->GetLevelCount(), 2);
  // The 0 comes from Incompatible(101, 102, 1) in Shop.
  EXPECT_EQ(u->AreCompatible(101, 102), 0);

  // The text form reads back the same universe.
  std::unique_ptr<QNFileUniverse> again;
  ASSERT_TRUE(QNFileUniverse::FromText(b.ToJson(), {}, again, error).IsSuccess()) << error.str();
  EXPECT_EQ(again->GetDictionary()->GetObjectCount(), 3);
}

TEST(UniverseBuilder, RemovedItemsDisappearAndWhatNamedThemGoes) {
  QNUniverseBuilder b("shop");
  Shop(b);
  // Kept alive through the second build, so that both universes can be compared below.
  auto before = b.Build();
  ASSERT_TRUE(before);
  ASSERT_TRUE(b.RemoveItem(100));
  // A second removal of the same id finds nothing and answers false.
  EXPECT_FALSE(b.RemoveItem(100));
  std::unique_ptr<QNFileUniverse> after;
  QNString error;
  ASSERT_TRUE(b.Build(after, error).IsSuccess()) << error.str();
  EXPECT_NE(before->GetDictionary()->GetObject(100), nullptr);
  EXPECT_EQ(after->GetDictionary()->GetObject(100), nullptr);
  EXPECT_EQ(after->GetDictionary()->GetObject(102)->GetDimensionId(), 0);  // its dimension went
  // The hierarchy was given levels 100 and 102; with 100 removed one level is left.
  EXPECT_EQ(after->GetHierarchyProvider()->GetHierarchy(0, 0)->GetLevelCount(), 1);
  // A name that is not found gives id 0.
  EXPECT_EQ(after->GetDictionary()->FindObjectId("Customer", "Name"), 0);

  ASSERT_TRUE(b.RemoveItem(102));  // named by a version and a rule
  ASSERT_TRUE(b.RemoveItem(200));
  // A version still names 102: the builder leaves versions alone, so the
  // reader names the problem rather than silently dropping the rule.
  EXPECT_TRUE(b.Build(after, error).IsFailure());
  EXPECT_NE(error.Find("versions[0].incompatible"), QNString::npos) << error.str();
}

TEST(UniverseBuilder, InvalidBuildNamesTheProblem) {
  QNUniverseBuilder b("bad");
  // Join 1 ties table 1 to table 7, which was never added. The chain accepts this, and the unknown
  // id is reported at Build; tables[1] in the message is the second table, counted from 0.
  b.Table(1, "T").Join(1, 1, 7, "1 = 1");
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  EXPECT_EQ(b.Build(u, error).Code(), kQNUniverseInvalid);
  EXPECT_NE(error.Find("joins[0].tables[1]: unknown table 7"), QNString::npos) << error.str();
  // The form without arguments reports the same failure as a null pointer, with no error text.
  EXPECT_EQ(b.Build(), nullptr);
}

}  // namespace
