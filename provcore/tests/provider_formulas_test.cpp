// The kernel's members over column building, formulas and detection: what
// they read of the provider and its resource (the switch, the duplicate-rows
// option and source name, the next column id, the data access's identities)
// and what they answer without an owner or a resource.
#include <memory>

#include <gtest/gtest.h>

#include "fetchcore/dataaccessbase.h"
#include "fieldset/dpcolumn.h"
#include "ldb_tables.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"

using namespace provcore_test;

namespace {

// A data access that names its result sets and carries the identities the
// query technique gives it (its stored column names).
class IdentifiedAccess : public QNDataAccessBase {
 public:
  // The owner may be null, which one test uses for a build that has to fail. Identities are
  // matched to result columns by position, so the first one belongs to the first column.
  IdentifiedAccess(QNLDBOwner* owner, std::initializer_list<const char*> results, QNStringList identities) {
    (void)SetOwner(owner);
    for (const char* r : results) GetResultNames()->Append(r);
    // The count is set apart from the names and has to agree with them.
    SetResultCount(static_cast<uint32_t>(results.size()));
    StoredColumnNames() = std::move(identities);
  }
};

// A provider with a resource it does not hand to the bus: detached before
// the provider goes.
struct ProviderWithResource {
  // The provider gets a plain pointer; the unique_ptr below stays the owner.
  ProviderWithResource() { provider.SetResource(resource.get()); }
  // The data accesses listed by a test are its own.
  ~ProviderWithResource() {
    (void)resource->ClearDAs();
    // Members go in reverse order, so the provider is destroyed while the resource still exists;
    // it must have let go of it by then.
    provider.SetResource(nullptr);
  }
  // A column added without a number gets -1 and belongs to no cube group that the tests ask for.
  void AddColumn(const char* table, const char* local, const char* name, int32_t number = -1) {
    auto c = std::make_unique<QNDPColumn>();
    (void)c->SetTableName(table);
    (void)c->SetLocalName(local);
    (void)c->SetName(name);
    (void)c->SetNumber(number);
    resource->Columns().push_back(std::move(c));
  }
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

// Table G holds eight rows in which each city has exactly one region, and both of its columns are
// in group 3. The tests' expected counts, formulas and detected dimension rest on these rows.
class ProviderFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::vector<std::string>> rows;
    // Integer division pairs the cities: c0 and c1 get r0, c6 and c7 get r3. That makes 8 distinct
    // cities, 4 distinct regions and 8 distinct pairs.
    for (int city = 0; city < 8; ++city) rows.push_back({"c" + std::to_string(city), "r" + std::to_string(city / 2)});
    StoreTexts(*DefineResult(doc, "G", {{"CITY", kText}, {"REGION", kText}}), rows);
    p.AddColumn("G", "G.CITY", "City", 3);
    p.AddColumn("G", "G.REGION", "Region", 3);
  }
  // Declared ahead of the provider so that the database outlives it.
  QNLDBDocument doc;
  ProviderWithResource p;
};

}  // namespace

TEST_F(ProviderFormulas, DetectionRunsOnlyWithItsSwitchOn) {
  const size_t objects = doc.LiveObjectCount();
  FaultyOwner counting(doc);
  // An empty set injects no failure and resets the count, so the wrapper serves only to count
  // calls.
  counting.FailAt({});
  EXPECT_TRUE(p.provider.DetectHierarchies(&counting).IsFailure());
  EXPECT_EQ(counting.Calls(), 0);  // nothing counted
  EXPECT_EQ(p.resource->Columns()[0]->GetObjectId(), -1);
  EXPECT_EQ(p.provider.GetUserDimensions()->GetCount(), 0u);

  p.provider.SetHierarchyDetection(1);
  EXPECT_TRUE(p.provider.DetectHierarchies(nullptr).IsFailure());
  ASSERT_TRUE(p.provider.DetectHierarchies(&doc).IsSuccess());
  // City keeps the -1 it had before, while Region, which is fixed by the city, receives the new id
  // -2 and becomes the one user dimension.
  EXPECT_EQ(p.resource->Columns()[0]->GetObjectId(), -1);
  EXPECT_EQ(p.resource->Columns()[1]->GetObjectId(), -2);
  ASSERT_EQ(p.provider.GetUserDimensions()->GetCount(), 1u);
  EXPECT_EQ(p.provider.GetUserDimensions()->GetAt(0)->GetName(), "Region");
  // Whatever detection creates in the database to count values has to be gone again.
  EXPECT_EQ(doc.LiveObjectCount(), objects);

  QNDataProviderImpl bare;
  bare.SetHierarchyDetection(1);
  EXPECT_TRUE(bare.DetectHierarchies(&doc).IsFailure());  // no column list
}

TEST_F(ProviderFormulas, CountDistinctMember) {
  // Starts at a value no call here should answer, so an untouched output would show.
  uint32_t count = 99;
  const QNString second = "G.REGION";
  ASSERT_TRUE(p.provider.CountDistinct(&doc, "G", "G.CITY", &second, count).IsSuccess());
  EXPECT_EQ(count, 8u);
  ASSERT_TRUE(p.provider.CountDistinct(&doc, "G", "G.REGION", nullptr, count).IsSuccess());
  EXPECT_EQ(count, 4u);
  EXPECT_TRUE(p.provider.CountDistinct(nullptr, "G", "G.REGION", nullptr, count).IsFailure());
  // A failed call clears the output: the 4 of the call before does not remain.
  EXPECT_EQ(count, 0u);
}

TEST_F(ProviderFormulas, ProjectionsFollowTheDuplicateRowsOption) {
  // Each case rules projections out by one condition alone: duplicates kept, or a named source.
  struct Case {
    int32_t duplicateRows;
    const char* source;
  } cases[] = {{1, ""}, {0, "orders.csv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duplicateRows << " '" << c.source << "'");
    p.resource->SetDuplicateRows(c.duplicateRows);
    p.resource->SetSourceName(c.source);
    FaultyOwner counting(doc);
    counting.FailAt({});
    EXPECT_TRUE(p.provider.BuildProjections(&counting).IsSuccess());
    // Skipping counts as success and happens before any counted call reaches the owner.
    EXPECT_EQ(counting.Calls(), 0);
    EXPECT_EQ(FormulaText(doc, "G", "__formula"), "");
  }
  QNDataProviderImpl bare;  // the option cannot be read
  EXPECT_TRUE(bare.BuildProjections(&doc).IsFailure());
  EXPECT_TRUE(p.provider.BuildProjection(nullptr, "G").IsFailure());
  // The last case left "orders.csv" as the source, which made BuildProjections do nothing; the
  // call for a single result projects all the same, as it does not follow the option.
  ASSERT_TRUE(p.provider.BuildProjection(&doc, "G").IsSuccess());
  EXPECT_EQ(FormulaText(doc, "G", "__formula"), "PROJECTION(__G,__G/G.CITY,__G/G.REGION)");
}

TEST_F(ProviderFormulas, CubeFormulasOfNumberedColumns) {
  // Without this the next column id is not positive, and the call would only look up the first
  // result instead of building the cube.
  p.resource->RecomputeNextColumnId();
  ASSERT_GT(p.provider.GetNextColumnId(), 0);
  EXPECT_TRUE(p.provider.BuildCubeFormulas(nullptr, 3, 0).IsFailure());
  ASSERT_TRUE(p.provider.BuildCubeFormulas(&doc, 3, 0).IsSuccess());
  EXPECT_EQ(FormulaText(doc, "__PG.Cube3", "__Formula"), "PROJECTION(G,G/G.CITY,G/G.REGION,\"NO_AGGREGATION\")");
  // No city is null, so the selection of non-empty rows keeps all 8.
  EXPECT_EQ(RowCount(doc, "__SG.Cube3"), 8u);
  EXPECT_TRUE(p.provider.BuildCubeFormulas(&doc, 2, 0).IsFailure());  // no column of group 2
}

TEST_F(ProviderFormulas, ResourceMembersUseTheDataAccessIdentities) {
  DefineResult(doc, "Q#1", {{"TOWN", kText}, {"AREA", kText}});
  // The ids run against the list order: City is 15 and Region 12, while the data access names 12
  // first. The rebuilt list must therefore come out reversed.
  p.resource->Columns()[0]->SetObjectId(15);
  p.resource->Columns()[1]->SetObjectId(12);
  (void)p.resource->Columns()[1]->SetQualification(1);
  IdentifiedAccess access(&doc, {"Q#1"}, {"12", "15", ""});
  ASSERT_TRUE(p.resource->BuildColumns(&access, 0).IsSuccess());
  QNDPColumnList& columns = p.resource->Columns();
  ASSERT_EQ(columns.size(), 2u);
  QNString name, local;
  int32_t qualification = 0;
  (void)columns[0]->GetName(name);
  (void)columns[0]->GetLocalName(local);
  (void)columns[0]->GetQualification(qualification);
  EXPECT_EQ(name, "Region");  // universe object 12
  // The name and qualification come from the old column with id 12, but the local name comes from
  // the new result's first column.
  EXPECT_EQ(local, "Q#1.TOWN");
  EXPECT_EQ(qualification, 1);
  (void)columns[1]->GetName(name);
  EXPECT_EQ(name, "City");
  EXPECT_TRUE(p.resource->UsedColumns().empty());

  // Lookups skip nothing between builds; the type maps are the free ones.
  QNDPColumn* found = nullptr;
  EXPECT_TRUE(p.resource->FindColumnById("15", found));
  EXPECT_EQ(found, columns[1].get());
  // The column was built from Q#1, yet a name with Q#2 in front finds it.
  EXPECT_TRUE(p.resource->FindColumnByName("Q#2.AREA", found).IsSuccess());
  EXPECT_EQ(found, columns[1].get());
  EXPECT_TRUE(p.resource->FindColumnByName("nothing", found).IsFailure());
  // A failed lookup sets the output to null, so the column found before is not left in it.
  EXPECT_EQ(found, nullptr);
  int32_t kind = -1;
  EXPECT_TRUE(QNDPResourceImpl::ColumnTypeOfLocalType(kDate, kind).IsSuccess());
  EXPECT_EQ(kind, 1);
  int32_t local7 = kLongText;
  EXPECT_TRUE(QNDPResourceImpl::ConvertColumnType(2, local7).IsFailure());

  // Without an owner the build fails and the columns stay.
  IdentifiedAccess orphan(nullptr, {"Q#1"}, {});
  EXPECT_TRUE(p.resource->BuildColumns(&orphan, 0).IsFailure());
  EXPECT_EQ(columns.size(), 2u);
}

// The source name is left empty and duplicates are switched off, the combination that lets
// projections run. G is defined anew with one column, replacing the fixture's rows.
TEST_F(ProviderFormulas, ProjectionsOfTheResultsOfEveryDataAccess) {
  StoreTexts(*DefineResult(doc, "M", {{"CITY", kText}}), {{"Oslo"}, {"Oslo"}});
  StoreTexts(*DefineResult(doc, "G", {{"CITY", kText}}), {{"a"}, {"a"}, {"b"}});
  IdentifiedAccess first(&doc, {"G"}, {});
  IdentifiedAccess second(&doc, {"M"}, {});
  p.resource->AppendDA(&first);
  p.resource->AppendDA(&second);
  p.resource->SetDuplicateRows(0);
  ASSERT_TRUE(p.provider.BuildProjections(&doc).IsSuccess());
  EXPECT_EQ(RowCount(doc, "G"), 2u);
  EXPECT_EQ(RowCount(doc, "M"), 1u);
  // The first data access runs again; the second's result stays projected
  // over its raw table.
  StoreTexts(*DefineResult(doc, "G", {{"CITY", kText}}), {{"c"}, {"c"}});
  ASSERT_TRUE(p.provider.BuildProjections(&doc).IsSuccess());
  EXPECT_EQ(RowCount(doc, "G"), 1u);
  // The raw table holds the 2 rows of the second run, not the 3 of the first, so the old one was
  // replaced.
  EXPECT_EQ(RowCount(doc, "__G"), 2u);
  EXPECT_EQ(RowCount(doc, "M"), 1u);
  EXPECT_EQ(RowCount(doc, "__M"), 2u);
}

TEST_F(ProviderFormulas, CubeFormulasWithoutNumbersLookUpTheFirstResult) {
  IdentifiedAccess access(&doc, {"G"}, {});
  EXPECT_TRUE(p.provider.BuildCubeFormulas(&doc, 3, kQNLDBKindTable).IsFailure());  // no data access
  p.resource->AppendDA(&access);
  ASSERT_LE(p.provider.GetNextColumnId(), 0);  // not computed yet
  EXPECT_TRUE(p.provider.BuildCubeFormulas(&doc, 3, kQNLDBKindTable).IsSuccess());
  QNLDBTable* t = nullptr;
  // Success here means only that the first result was found; no cube variable is made.
  EXPECT_TRUE(doc.GetTable("__PG.Cube3", t).IsFailure());
  // Changing the listed name makes the lookup miss, which shows that the name is read from the
  // data access at each call.
  access.GetResultNames()->At(0) = "Absent";
  EXPECT_TRUE(p.provider.BuildCubeFormulas(&doc, 3, kQNLDBKindTable).IsFailure());
}

// Both columns name table G, which the listed access has among its results; the position then
// picks the column inside the table.
TEST_F(ProviderFormulas, RetypeThroughTheDataAccessOfEachTable) {
  IdentifiedAccess access(&doc, {"G"}, {});
  p.resource->AppendDA(&access);
  (void)p.resource->Columns()[0]->SetKindCode(1);
  (void)p.resource->Columns()[0]->SetPosition(0);
  (void)p.resource->Columns()[1]->SetPosition(1);
  ASSERT_TRUE(p.resource->RetypeResultColumns().IsSuccess());
  QNLDBTable* g = nullptr;
  ASSERT_TRUE(doc.GetTable("G", g).IsSuccess());
  // Kind code 1 turns the text column into a date, the reverse of the type map checked above,
  // where a date gives kind 1. The other column, whose kind was not set, stays text.
  EXPECT_EQ(g->GetColumn(0)->GetValueType(), kDate);
  EXPECT_EQ(g->GetColumn(1)->GetValueType(), kText);
}
