// The universe's object filters: each object list keeps its own filter until
// it is given back, however lists nest, and every filter and list a fill
// takes goes back exactly once (a counting universe shows it).
#include <gtest/gtest.h>

#include "counting_universe.h"
#include "tree_fixture.h"

namespace {

void ExpectAllGivenBack(const CountingUniverse& counting) {
  EXPECT_EQ(counting.FiltersOutstanding(), 0);
  EXPECT_EQ(counting.filtersTaken, counting.filtersReleased);
  EXPECT_EQ(counting.ListsOutstanding(), 0);
  EXPECT_TRUE(counting.problems.empty()) << counting.problems.front();
}

TEST(ClsObjTreeListFilters, NestedObjectListsEachGiveBackTheirOwnFilter) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  CountingUniverse counting(*retail);
  QNDialogState state;
  QNClsObjTreeList list(&state, &counting);
  // Taken one inside the other and given back in either order.
  for (bool innerFirst : {true, false}) {
    SCOPED_TRACE(innerFirst ? "inner list first" : "outer list first");
    QNIntList* outer = list.GetClassObjects(1);
    QNIntList* inner = list.GetClassObjects(2);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(counting.FiltersOutstanding(), 2);
    if (innerFirst) {
      list.ReleaseList(inner);
      list.ReleaseList(outer);
    } else {
      list.ReleaseList(outer);
      EXPECT_EQ(counting.FiltersOutstanding(), 1);
      list.ReleaseList(inner);
    }
    ExpectAllGivenBack(counting);
  }
  // Lists without a filter give none back.
  list.ReleaseList(list.GetChildClasses(0));
  list.ReleaseList(list.GetClassConditions(1));
  list.ReleaseList(nullptr);
  ExpectAllGivenBack(counting);
  EXPECT_EQ(counting.filtersTaken, 4);
}

TEST(ClsObjTreeListFilters, EveryFillGivesBackWhatItTook) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  CountingUniverse counting(*retail);
  struct Case {
    const char* name;
    bool filtering;
    int32_t mode;
    int both;
  } cases[] = {
      {.name = "show everything, objects", .filtering = false, .mode = 0, .both = 0},
      {.name = "show everything, conditions and objects", .filtering = false, .mode = 1, .both = 1},
      // Filtering takes object lists inside the class lists, at every depth.
      {.name = "filtering, objects", .filtering = true, .mode = 0, .both = 0},
      {.name = "filtering, conditions", .filtering = true, .mode = 1, .both = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNDialogState state;
    std::unique_ptr<QNClsObjTreeList> list =
        c.filtering ? std::make_unique<FilteringList>(&state, &counting, std::set<int32_t>{101, 301, 302, 303})
                    : std::make_unique<QNClsObjTreeList>(&state, &counting);
    ASSERT_EQ(list->CreateControl(kTestTreeControlId, 0, 0), 1);
    list->SetShowBoth(c.both);
    list->DisplayMode() = c.mode;
    const int takenBefore = counting.filtersTaken;
    list->Refill(-1);
    list->SetMode(1 - c.mode, 1);
    list->AddDetails(NodeByText(*list->Tree(), "Customer"));
    EXPECT_GT(list->Tree()->Count(), 0);
    EXPECT_GT(counting.filtersTaken, takenBefore);
    ExpectAllGivenBack(counting);
  }
}

TEST(ClsObjTreeListFilters, TheFilterIndexReachesTheUniverse) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  QNDialogState state;
  FilteringList list(&state, retail.get(), {});
  // Index 2 keeps measures only: Sales Measures and Return Measures remain.
  list.filterIndex = kQNMeasure;
  ASSERT_EQ(list.CreateControl(kTestTreeControlId, 0, 0), 1);
  list.Refill(-1);
  EXPECT_EQ(Outline(*list.Tree()),
            "Sales Measures\n  Revenue\n  Quantity Sold\n  Order Count\n  Margin\n  Web Revenue\n"
            "Return Measures\n  Refunded\n  Quantity Returned\n  Return Count\n");
}

// A derived list that keeps an object list past its use.
class HoldingList : public QNClsObjTreeList {
 public:
  using QNClsObjTreeList::QNClsObjTreeList;
  void Hold(int32_t classId) { held_ = GetClassObjects(classId); }

 private:
  QNIntList* held_ = nullptr;
};

TEST(ClsObjTreeListFilters, AListStillHeldIsGivenBackWhenTheTreeListGoes) {
  auto retail = LoadRetail();
  ASSERT_TRUE(retail);
  CountingUniverse counting(*retail);
  {
    QNDialogState state;
    HoldingList list(&state, &counting);
    list.Hold(1);
    list.Hold(2);
    EXPECT_EQ(counting.FiltersOutstanding(), 2);
  }
  ExpectAllGivenBack(counting);
}

}  // namespace
