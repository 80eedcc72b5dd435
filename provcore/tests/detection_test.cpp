// Hierarchy detection: the parent rule, the order of candidates, the path
// search over given counts (including its bound), and whole detections on
// a real local database that counts through temporary variables.
#include "detection.h"

#include <gtest/gtest.h>

#include "ldb_tables.h"
#include "provcore/dataprovider_impl.h"
#include "valuekit/names.h"

using namespace provcore_test;

namespace {

// Entry (i, i) holds how many different values candidate i has, and entry (i, j) how many
// different pairs the two candidates have together. A pair that a case leaves out keeps the
// table's initial value, and the "pairs not counted" case relies on that.
QNDPCountTable Counts(const std::vector<uint32_t>& distinct,
                      const std::vector<std::tuple<size_t, size_t, uint32_t>>& pairs) {
  QNDPCountTable t(distinct.size());
  for (size_t i = 0; i < distinct.size(); ++i) t.Set(i, i, distinct[i]);
  for (const auto& [i, j, count] : pairs) t.Set(i, j, count);
  return t;
}

using Paths = std::vector<std::vector<size_t>>;

}  // namespace

TEST(ParentRule, TenPercentAndSingleValues) {
  // The rule compares the child's own count with the pair count: d = |pairs - child| * 100 / pairs
  // in whole numbers, and the parent is accepted only while d is below 10 and the parent has more
  // than one value. The {50, 1000, 5} row gives 950 * 100 / 1000 = 95, so it is refused. The row
  // with 4100000000 pairs gives 10^10 / 4100000000 = 2 and is accepted.
  struct Case {
    uint32_t child, pairs, parent;
    bool marked;
  } cases[] = {
      {900, 1000, 50, false},   // d = 100 * 100 / 1000 = 10
      {1000, 1100, 50, true},   // d = 10000 / 1100 = 9
      {1000, 1000, 50, true},
      {1000, 1000, 1, false},   // a column of one value is nobody's parent
      {0, 0, 0, false},         // nothing counted: d = 100
      {50, 1000, 5, false},
      // 64-bit: |p - c| * 100 does not fit in 32 bits here.
      {4000000000u, 4100000000u, 7, true},
      {4294967295u, 0, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.child << " " << c.pairs << " " << c.parent);
    EXPECT_EQ(QNDPIsParent(c.child, c.pairs, c.parent), c.marked);
  }
}

TEST(CountEntries, LargerCountThenLaterPositionFirst) {
  struct Case {
    QNDPCountEntry a, b;
    // -1 puts a before b. The last row catches a comparison made by 32-bit subtraction: 1 -
    // 4000000000 wraps to a positive number and would turn the order round.
    int order;
  } cases[] = {
      {{10, 0}, {5, 1}, -1},
      {{5, 0}, {10, 1}, 1},
      {{7, 1}, {7, 0}, -1},  // equal counts: the later position first
      {{7, 0}, {7, 1}, 1},
      {{7, 3}, {7, 3}, 0},
      {{4000000000u, 0}, {1, 1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.count << "/" << c.a.position << " " << c.b.count << "/" << c.b.position);
    EXPECT_EQ(QNCompareCountEntries(c.a, c.b), c.order);
  }
}

TEST(HierarchyPaths, FromCounts) {
  // The pairs are given as (i, j, count) with i < j, where i and j are positions in distinct. The
  // paths use the same positions, whatever order the search visits them in.
  struct Case {
    const char* what;
    std::vector<uint32_t> distinct;
    std::vector<std::tuple<size_t, size_t, uint32_t>> pairs;
    // A path runs through direct parents only: in the first case country is also a parent of city,
    // yet {0, 2} is not listed, because {0, 1, 2} already goes through region. With two parents of
    // one column, 10 and 9 values make 90 pairs, so d = 80 * 100 / 90 = 88; neither is above the
    // other and each gets its own path.
    Paths paths;  // finest first
  } cases[] = {
      {"city, region, country",
       {1000, 50, 5},
       {{0, 1, 1000}, {0, 2, 1000}, {1, 2, 50}},
       {{0, 1, 2}}},
      {"listed coarsest first", {5, 50, 1000}, {{0, 1, 50}, {0, 2, 1000}, {1, 2, 1000}}, {{2, 1, 0}}},
      {"equal counts: the later candidate first", {10, 10}, {{0, 1, 10}}, {{1, 0}}},
      {"a one-valued candidate is no parent", {10, 1}, {{0, 1, 10}}, {}},
      {"counts 900 and 1000 are too far apart", {900, 50}, {{0, 1, 1000}}, {}},
      {"counts 1000 and 1100 are close enough", {1000, 50}, {{0, 1, 1100}}, {{0, 1}}},
      {"pairs not counted (two tables) are never parents", {1000, 50}, {}, {}},
      {"two hierarchies",
       {100, 10, 80, 8},
       {{0, 1, 100}, {0, 2, 800}, {0, 3, 800}, {1, 2, 800}, {1, 3, 80}, {2, 3, 80}},
       {{0, 1}, {2, 3}}},
      {"two parents of one column", {100, 10, 9}, {{0, 1, 100}, {0, 2, 100}, {1, 2, 90}}, {{0, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as true, so the false expected below must have been written by the search.
    bool bounded = true;
    EXPECT_EQ(QNDPFindHierarchyPaths(Counts(c.distinct, c.pairs), bounded), c.paths);
    EXPECT_FALSE(bounded);
  }
}

TEST(HierarchyPaths, TheSearchIsBounded) {
  // Layers of two candidates, each a parent of both of the layer below and
  // of nothing further: 2^40 paths, which the bound stops.
  constexpr size_t kLayers = 40;
  std::vector<uint32_t> distinct;
  // Both candidates of a layer get the same count, and each layer has 100 fewer than the one
  // before, from 100000 down to 96100. The falling counts keep the layers in order from fine to
  // coarse.
  for (size_t l = 0; l < kLayers; ++l) distinct.insert(distinct.end(), 2, static_cast<uint32_t>(100000 - 100 * l));
  QNDPCountTable t(distinct.size());
  for (size_t i = 0; i < distinct.size(); ++i) t.Set(i, i, distinct[i]);
  // Positions 2l and 2l + 1 form layer l, so j / 2 == i / 2 + 1 picks the next layer. There the
  // pair count equals the child's count and d = 0. For any other pair it is twice the child's
  // count, which gives d = 50 and no parent.
  for (size_t i = 0; i < distinct.size(); ++i)
    for (size_t j = i + 1; j < distinct.size(); ++j)
      t.Set(i, j, j / 2 == i / 2 + 1 ? distinct[i] : 2 * distinct[i]);
  bool bounded = false;
  const Paths paths = QNDPFindHierarchyPaths(t, bounded);
  // Reaching the bound is reported through the flag, and the paths found up to then are still
  // returned.
  EXPECT_TRUE(bounded);
  EXPECT_FALSE(paths.empty());
  EXPECT_LE(paths.size(), kQNDPMaxPathSteps);
}

namespace {

// In these tests kind 0 with qualification 0 makes a column a candidate. A negative objectId
// stands for a column without an id of its own, which detection replaces.
struct ColumnSpecDP {
  const char* table;
  const char* local;
  const char* name;
  int32_t kind;
  int32_t qualification;
  int32_t objectId;
};

// Twelve cities in four regions in two countries, one currency.
class Detect : public ::testing::Test {
 protected:
  // Each city is stored twice, 24 rows in all, so a count of rows would not pass for a count of
  // different values. City 7, for example, is in region 7 / 3 = 2 and country 7 / 6 = 1.
  void SetUp() override {
    std::vector<std::vector<std::string>> rows;
    for (int city = 0; city < 12; ++city)
      for (int repeat = 0; repeat < 2; ++repeat)
        rows.push_back({"c" + std::to_string(city), "r" + std::to_string(city / 3),
                        "k" + std::to_string(city / 6), "EUR", "1"});
    StoreTexts(*DefineResult(doc, "G", {{"CITY", kText}, {"REGION", kText}, {"COUNTRY", kText}, {"CUR", kText},
                                        {"SALES", kText}}),
               rows);
  }
  void Add(const ColumnSpecDP& spec) {
    auto c = std::make_unique<QNDPColumn>();
    (void)c->SetTableName(spec.table);
    (void)c->SetLocalName(spec.local);
    (void)c->SetName(spec.name);
    (void)c->SetKindCode(spec.kind);
    (void)c->SetQualification(spec.qualification);
    c->SetObjectId(spec.objectId);
    columns.push_back(std::move(c));
  }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const auto& c : columns) ids.push_back(c->GetObjectId());
    return ids;
  }
  std::vector<int32_t> Hidden() const {
    std::vector<int32_t> flags;
    for (const auto& c : columns) {
      int32_t h = 0;
      (void)c->GetHiddenFlag(h);
      flags.push_back(h);
    }
    return flags;
  }
  // The column ids of a dimension in stored order, which is coarsest first.
  static std::vector<int32_t> Levels(const _QNUserDimension& d) {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < d.GetColumnIdCount(); ++i) ids.push_back(d.GetColumnIdAt(i));
    return ids;
  }
  // The document and both lists last for the whole test, so a second detection sees the ids, flags
  // and dimensions left by the first.
  QNLDBDocument doc;
  QNDPColumnList columns;
  _QNUserDimensionAccessor dimensions;
};

}  // namespace

TEST_F(Detect, CityRegionCountryGiveOneDimension) {
  Add({"G", "G.SALES", "Sales", 2, 2, -1});     // a measure: no candidate
  Add({"G", "G.CITY", "City", 0, 0, -1});
  Add({"G", "G.REGION", "Region", 0, 0, 42});   // from a universe object: keeps its id
  Add({"G", "G.COUNTRY", "Country", 0, 0, -1});
  Add({"G", "G.CITY", "Day", 1, 0, -1});        // a date: no candidate
  Add({"G", "G.CUR", "Currency", 0, 0, -7});    // one value: never a parent
  const size_t objects = doc.LiveObjectCount();
  ASSERT_TRUE(QNDPDetectHierarchies(doc, columns, dimensions).IsSuccess());
  // A negative id becomes -(position + 1), for columns that are no candidates too: Currency, at
  // position 5, goes from -7 to -6. The positive 42 is kept.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{-1, -2, 42, -4, -5, -6}));
  ASSERT_EQ(dimensions.GetCount(), 1u);
  const _QNUserDimension& d = *dimensions.GetAt(0);
  // The search gives its path finest first, while the dimension stores it the other way round and
  // takes the name of its coarsest level.
  EXPECT_EQ(Levels(d), (std::vector<int32_t>{-4, 42, -2}));
  EXPECT_EQ(d.GetName(), "Country");
  EXPECT_EQ(d.GetSourceId(), 1);
  // Only the levels below the top are hidden: City and Region, but not Country.
  EXPECT_EQ(Hidden(), (std::vector<int32_t>{0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(doc.LiveObjectCount(), objects);  // every "__countDistinct" was freed

  // Run again (after the next refresh): the same path adds nothing.
  (void)columns[1]->SetHiddenFlag(0);
  // City was shown again by hand and stays visible, because a path that already has its dimension
  // does not set the hidden flags again.
  ASSERT_TRUE(QNDPDetectHierarchies(doc, columns, dimensions).IsSuccess());
  EXPECT_EQ(dimensions.GetCount(), 1u);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{-1, -2, 42, -4, -5, -6}));
  EXPECT_EQ(Hidden(), (std::vector<int32_t>{0, 0, 1, 0, 0, 0}));
}

TEST_F(Detect, EachCandidateIsCountedInItsOwnTable) {
  // H has countries of its own; they are counted there and never paired
  // with the columns of G.
  StoreTexts(*DefineResult(doc, "H", {{"LAND", kText}}), {{"a"}, {"b"}, {"c"}});
  Add({"G", "G.CITY", "City", 0, 0, -1});
  Add({"H", "H.LAND", "Land", 0, 0, -1});
  Add({"G", "G.REGION", "Region", 0, 0, -1});
  ASSERT_TRUE(QNDPDetectHierarchies(doc, columns, dimensions).IsSuccess());
  ASSERT_EQ(dimensions.GetCount(), 1u);
  // Land stands between City and Region in the list, so Region gets -3 from its place among all
  // columns, not among those of its table.
  EXPECT_EQ(Levels(*dimensions.GetAt(0)), (std::vector<int32_t>{-3, -1}));
}

// City and Region come first in each case and would make a dimension by themselves. The bad third
// column must therefore stop the whole detection before any id, flag or dimension is changed.
TEST_F(Detect, NothingChangesWhenANameIsRefusedOrACountFails) {
  struct Case {
    const char* what;
    ColumnSpecDP spec;
    uint16_t code;
  } cases[] = {
      {"a refused column name", {"G", "G.CITY,G/G.REGION", "x", 0, 0, -1}, kQNVKBadName},
      {"a refused table name", {"G)", "G.CITY", "x", 0, 0, -1}, kQNVKBadName},
      {"a missing table", {"Absent", "Absent.X", "x", 0, 0, -1}, kQNLDBNotFound},
      {"a missing column", {"G", "G.NOPE", "x", 0, 0, -1}, kQNLDBBadFormula},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the columns are renewed; the dimensions carry over, so a dimension added by an earlier
    // case would show up here as well.
    columns.clear();
    Add({"G", "G.CITY", "City", 0, 0, -1});
    Add({"G", "G.REGION", "Region", 0, 0, -1});
    Add(c.spec);
    const size_t objects = doc.LiveObjectCount();
    EXPECT_EQ(QNDPDetectHierarchies(doc, columns, dimensions).Code(), c.code);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(dimensions.GetCount(), 0u);
    EXPECT_EQ(Hidden(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(doc.LiveObjectCount(), objects);
  }
}

TEST_F(Detect, DistinctCounts) {
  struct Case {
    const char* first;
    const char* second;
    uint32_t count;
  } cases[] = {
      {"G.CITY", nullptr, 12}, {"G.REGION", nullptr, 4},    {"G.CUR", nullptr, 1},
      {"G.CITY", "G.REGION", 12}, {"G.REGION", "G.COUNTRY", 4}, {"G.COUNTRY", "G.CUR", 2},
  };
  const size_t objects = doc.LiveObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << (c.second ? c.second : ""));
    // The function takes the second column by pointer, null meaning a single column, so the text
    // needs an object that lives through the call.
    const QNString second = c.second ? c.second : "";
    uint32_t count = 0;
    // A pair counts the combinations that occur: each city lies in one region, so the two together
    // still give 12, not 12 * 4.
    ASSERT_TRUE(QNDPCountDistinct(doc, "G", c.first, c.second ? &second : nullptr, count).IsSuccess());
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(doc.LiveObjectCount(), objects);
  }
  // The temporary variable is freed whether or not its formula evaluates.
  uint32_t count = 99;
  EXPECT_EQ(QNDPCountDistinct(doc, "G", "G.NOPE", nullptr, count).Code(), kQNLDBBadFormula);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(doc.LiveObjectCount(), objects);
  QNLDBTable* t = nullptr;
  // The temporary variable's name must be free again, or the next count could meet the leftover.
  EXPECT_TRUE(doc.GetTable(kQNDPCountDistinctName, t).IsFailure());
}
