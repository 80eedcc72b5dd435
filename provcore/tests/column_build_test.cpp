// Column building on a real local database: new columns from result
// tables, matching with the previous columns by universe object identity
// and by name, what each flag keeps, a build that fails keeping the old
// list, the two type maps, and retyping the local database's columns.
#include "column_build.h"

#include <gtest/gtest.h>

#include "fetchcore/dataaccessbase.h"
#include "ldb_tables.h"

using namespace provcore_test;

namespace {

// A data access that only names its result sets and carries identities.
class ListedAccess : public QNDataAccessBase {
 public:
  // The owner may be null, which the failing builds below rely on, so the status of SetOwner is
  // ignored. The result count is kept equal to the number of names.
  ListedAccess(QNLDBOwner* owner, std::initializer_list<const char*> results) {
    (void)SetOwner(owner);
    for (const char* r : results) GetResultNames()->Append(r);
    SetResultCount(static_cast<uint32_t>(results.size()));
  }
};

struct Expected {
  const char* local;
  const char* table;
  const char* name;
  int32_t kind;
  int32_t qualification;
  int32_t typeCode;
  int32_t position;
  int32_t number;
};

// Order matters: column i is compared with row i. The size is asserted first so that the indexing
// stays in range. The second name has no field of its own in Expected because it must equal the
// name.
void ExpectColumns(const QNDPColumnList& columns, const std::vector<Expected>& expected) {
  ASSERT_EQ(columns.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].local);
    const QNDPColumn& c = *columns[i];
    QNString local, table, name, second;
    // No expected row uses -9, so a getter that fails without writing shows up as a mismatch.
    int32_t kind = -9, qualification = -9, typeCode = -9, position = -9, number = -9;
    (void)c.GetLocalName(local);
    (void)c.GetTableName(table);
    (void)c.GetName(name);
    (void)c.GetSecondName(second);
    (void)c.GetKindCode(kind);
    (void)c.GetQualification(qualification);
    (void)c.GetTypeCode(typeCode);
    (void)c.GetPosition(position);
    (void)c.GetNumber(number);
    EXPECT_EQ(local, expected[i].local);
    EXPECT_EQ(table, expected[i].table);
    EXPECT_EQ(name, expected[i].name);
    EXPECT_EQ(second, expected[i].name);
    EXPECT_EQ(kind, expected[i].kind);
    EXPECT_EQ(qualification, expected[i].qualification);
    EXPECT_EQ(typeCode, expected[i].typeCode);
    EXPECT_EQ(position, expected[i].position);
    EXPECT_EQ(number, expected[i].number);
  }
}

// Number 5 and qualification 1 differ from what a new text column gets (-1 and 0), so a test can
// tell a kept setting from a reset one.
std::unique_ptr<QNDPColumn> OldColumn(const char* table, const char* local, int32_t objectId, const char* name,
                                      int32_t number = 5) {
  auto c = std::make_unique<QNDPColumn>();
  (void)c->SetTableName(table);
  (void)c->SetLocalName(local);
  c->SetObjectId(objectId);
  (void)c->SetName(name);
  (void)c->SetNumber(number);
  (void)c->SetQualification(1);
  return c;
}

// The member "columns" is both input and output: what one Build leaves there is the previous list
// that the next Build matches against.
class BuildColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    DefineResult(doc, "Q1#1", {{"CITY", kText}, {"SALES", kNumber}, {"DAY", kDate}});
    DefineResult(doc, "Q1#2", {{"COUNTRY", kText}});
  }
  // Null identities leave only the match by name. With keepOrigin 0 a matched column takes the new
  // table and local name and number -1; with 1 it keeps its old ones.
  QNSuccess Build(const QNStringList* identities, int32_t keepOrigin) {
    QNDPColumnSource source{&access, identities, "#DP#1"};
    return QNDPBuildColumns(source, keepOrigin, columns, used);
  }
  QNLDBDocument doc;
  // Declared after doc because it takes its address; members are built in this order and destroyed
  // in reverse.
  ListedAccess access{&doc, {"Q1#1", "Q1#2"}};
  QNDPColumnList columns;
  QNDPUsedColumns used;
};

}  // namespace

TEST(ColumnTypeMaps, LocalTypeToKind) {
  // -1 and 10 are no local type: the kind stays as given (7 here).
  const int32_t expected[] = {7, 2, 2, 2, 1, 1, 1, 0, 0, 0, 2, 7};
  for (int32_t local = -1; local <= 10; ++local) {
    SCOPED_TRACE(local);
    int32_t kind = 7;
    EXPECT_TRUE(QNDPColumnTypeOfLocalType(local, kind).IsSuccess());
    // The table starts at local type -1, hence the + 1: local type 4 reads expected[5], which is
    // kind 1.
    EXPECT_EQ(kind, expected[local + 1]);
  }
}

TEST(ColumnTypeMaps, KindToLocalType) {
  // The local type goes in and comes out through one variable. Kind 0 turns it into 6 and kind 1
  // into 4. Kind 2 keeps 0, 1 and 2, turns 3, 4, 5 and 9 into 0 and 6 into 2, and fails on 7 and 8
  // without changing them. Other kinds, and the unknown local types -1 and 10, succeed and change
  // nothing.
  struct Case {
    int32_t kind;
    int32_t local;
    int32_t after;
    bool ok;
  } cases[] = {
      {0, 2, 6, true},   {0, 8, 6, true},   {1, 6, 4, true},   {1, 0, 4, true},
      {2, 0, 0, true},   {2, 1, 1, true},   {2, 2, 2, true},   {2, 3, 0, true},
      {2, 4, 0, true},   {2, 5, 0, true},   {2, 9, 0, true},   {2, 6, 2, true},
      {2, 7, 7, false},  {2, 8, 8, false},  {2, 10, 10, true}, {2, -1, -1, true},
      {3, 6, 6, true},   {-1, 4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " local " << c.local);
    int32_t local = c.local;
    EXPECT_EQ(QNDPConvertColumnType(c.kind, local).IsSuccess(), c.ok);
    EXPECT_EQ(local, c.after);
  }
}

// The first two columns share id and local name on purpose: only the used list can tell which of
// them a search returns.
TEST(FindColumn, ByIdAndByNameSkipUsedColumns) {
  QNDPColumnList list;
  list.push_back(OldColumn("Q1", "Q1.Country", 12, "Country"));
  list.push_back(OldColumn("Q1", "Q1.Country", 12, "Country again"));
  list.push_back(OldColumn("LONGTABLE", "LONGTABLE.x", 15, "x"));
  QNDPUsedColumns used;
  EXPECT_EQ(QNDPFindColumnById(list, used, "12"), list[0].get());
  EXPECT_EQ(QNDPFindColumnById(list, used, "012"), nullptr);  // compared as decimal texts
  // An empty identity matches no column, so a result column without one cannot pick up an old
  // column here.
  EXPECT_EQ(QNDPFindColumnById(list, used, ""), nullptr);
  // Both names are cut by the old column's table name length (2).
  EXPECT_EQ(QNDPFindColumnByName(list, used, "Q2.Country"), list[0].get());
  // Cutting 2 characters leaves ".Country" on both sides, so "Q1.Country" and "Q2.Country" find
  // the same column.
  EXPECT_EQ(QNDPFindColumnByName(list, used, "Q1.Country"), list[0].get());
  EXPECT_EQ(QNDPFindColumnByName(list, used, "Q2.Region"), nullptr);
  // A name shorter than the table name is compared whole.
  EXPECT_EQ(QNDPFindColumnByName(list, used, "x"), nullptr);
  EXPECT_EQ(QNDPFindColumnByName(list, used, "LONGTABLE.x"), list[2].get());
  // Used columns are tracked by pointer, not by id or name: marking the first "12" moves both
  // searches on to its twin, and marking the twin as well leaves nothing to find.
  used.push_back(list[0].get());
  EXPECT_EQ(QNDPFindColumnById(list, used, "12"), list[1].get());
  EXPECT_EQ(QNDPFindColumnByName(list, used, "Q2.Country"), list[1].get());
  used.push_back(list[1].get());
  EXPECT_EQ(QNDPFindColumnById(list, used, "12"), nullptr);
  EXPECT_EQ(QNDPFindColumnByName(list, used, "Q2.Country"), nullptr);
}

TEST_F(BuildColumns, NewColumnsFromTheResultTables) {
  // An excluded table column gives no data-provider column.
  QNLDBTable* t = nullptr;
  DefineResult(doc, "Q1#2", {{"COUNTRY", kText}, {"HIDDEN", kText}});
  ASSERT_TRUE(doc.GetTable("Q1#2", t).IsSuccess());
  t->GetColumn(1)->SetExcluded(1);
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());
  // Positions restart with each table: SALES is 1 in "Q1#1", while COUNTRY is 0 in "Q1#2". Number
  // -1 is what a column gets when no origin is kept.
  ExpectColumns(columns, {
                             {"Q1#1.CITY", "Q1#1", "CITY", 0, 0, 5, 0, -1},
                             {"Q1#1.SALES", "Q1#1", "SALES", 2, 2, 8, 1, -1},  // numbers are measures
                             {"Q1#1.DAY", "Q1#1", "DAY", 1, 0, 5, 2, -1},
                             {"Q1#2.COUNTRY", "Q1#2", "COUNTRY", 0, 0, 5, 0, -1},
                         });
  QNString provider;
  (void)columns[0]->GetDataProviderName(provider);
  EXPECT_EQ(provider, "#DP#1");
  // The used list serves one build only; if entries stayed in it, the next build would pass over
  // those columns.
  EXPECT_TRUE(used.empty());
}

TEST_F(BuildColumns, IdentitiesMatchOldColumnsOnceEach) {
  columns.push_back(OldColumn("Old", "Old.A", 12, "first twelve", 3));
  columns.push_back(OldColumn("Old", "Old.B", 15, "fifteen", 4));
  columns.push_back(OldColumn("Old", "Old.C", 12, "second twelve", 6));
  DefineResult(doc, "Q1#1", {{"CITY", kText}, {"SALES", kNumber}});
  // Each statement's identities end with an empty text. CITY takes the first 12 and SALES takes
  // 15; COUNTRY asks for 12 again and gets the second old column, as the first is already used.
  const QNStringList identities{"12", "15", "", "12", ""};
  ASSERT_TRUE(Build(&identities, 0).IsSuccess());
  ASSERT_EQ(columns.size(), 3u);
  const char* names[] = {"first twelve", "fifteen", "second twelve"};
  const char* locals[] = {"Q1#1.CITY", "Q1#1.SALES", "Q1#2.COUNTRY"};
  for (size_t i = 0; i < 3; ++i) {
    QNString name, local;
    int32_t qualification = 0, number = 0;
    (void)columns[i]->GetName(name);
    (void)columns[i]->GetLocalName(local);
    (void)columns[i]->GetQualification(qualification);
    (void)columns[i]->GetNumber(number);
    EXPECT_EQ(name, names[i]);
    EXPECT_EQ(local, locals[i]);
    EXPECT_EQ(qualification, 1);  // the user's setting survives
    // The old numbers 3, 4 and 6 are gone because keepOrigin is 0, although name and qualification
    // stay.
    EXPECT_EQ(number, -1);
  }
}

TEST_F(BuildColumns, IdentitiesStayWithTheirStatement) {
  // The first table has a column more than its statement selected (one the
  // document added): it takes no identity of the second statement.
  DefineResult(doc, "Q1#1", {{"CITY", kText}, {"ADDED", kText}});
  columns.push_back(OldColumn("Old", "Old.X", 12, "twelve", 3));
  columns.push_back(OldColumn("Old", "Old.Y", 20, "twenty", 4));
  // CITY takes 12, then ADDED meets the empty text that closes the first statement and stays
  // without an identity. Reading on past it would give ADDED the 20 that belongs to COUNTRY.
  const QNStringList identities{"12", "", "20", ""};
  ASSERT_TRUE(Build(&identities, 0).IsSuccess());
  ASSERT_EQ(columns.size(), 3u);
  QNString name;
  (void)columns[1]->GetName(name);
  EXPECT_EQ(name, "ADDED");
  (void)columns[2]->GetName(name);
  EXPECT_EQ(name, "twenty");
}

TEST_F(BuildColumns, NameMatchAcrossResultNames) {
  DefineResult(doc, "Q2", {{"Country", kText}});
  ListedAccess q2(&doc, {"Q2"});
  // Object id -1 and null identities leave the name as the only link: without the 2 characters of
  // "Q1", both local names end in ".Country". The display name "Land" shows that the old column
  // was reused.
  columns.push_back(OldColumn("Q1", "Q1.Country", -1, "Land", 9));
  QNDPColumnSource source{&q2, nullptr, "#DP#1"};
  ASSERT_TRUE(QNDPBuildColumns(source, 0, columns, used).IsSuccess());
  ASSERT_EQ(columns.size(), 1u);
  QNString name, local, table;
  (void)columns[0]->GetName(name);
  (void)columns[0]->GetLocalName(local);
  (void)columns[0]->GetTableName(table);
  EXPECT_EQ(name, "Land");
  EXPECT_EQ(local, "Q2.Country");
  EXPECT_EQ(table, "Q2");
}

TEST_F(BuildColumns, FlagOneKeepsTheOriginOfMatchedColumns) {
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());
  // Distinct numbers 0 to 3 replace the -1 of the first build, so the second build shows for each
  // column whether its own number was kept.
  for (int32_t n = 0; n < 4; ++n) (void)columns[static_cast<size_t>(n)]->SetNumber(n);
  ASSERT_TRUE(Build(nullptr, 1).IsSuccess());
  ASSERT_EQ(columns.size(), 4u);
  for (int32_t n = 0; n < 4; ++n) {
    int32_t number = -9;
    (void)columns[static_cast<size_t>(n)]->GetNumber(number);
    EXPECT_EQ(number, n);
  }
  // The same list built with flag 0 loses the numbers again: SALES goes from 1 back to -1.
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());
  int32_t number = 0;
  (void)columns[1]->GetNumber(number);
  EXPECT_EQ(number, -1);
}

TEST_F(BuildColumns, AKeptOriginThatIsGoneDropsTheColumn) {
  columns.push_back(OldColumn("Old", "Old.A", 12, "kept", 3));
  // Only CITY has an identity; both statements are closed by an empty text, so SALES, DAY and
  // COUNTRY come in as new columns. Four table columns less the dropped one give the three
  // expected below.
  const QNStringList identities{"12", "", ""};
  ASSERT_TRUE(Build(&identities, 1).IsSuccess());
  // CITY matched the old column, which still points at the table "Old":
  // the database has no such column, so it is not listed.
  ASSERT_EQ(columns.size(), 3u);
  QNString local;
  (void)columns[0]->GetLocalName(local);
  EXPECT_EQ(local, "Q1#1.SALES");
}

// The cube's name is built from table name and number, so a cached cube id holds only while both
// stay the same. A build that resets the number must not carry the cached id along.
TEST_F(BuildColumns, ACopyInAnotherCubeForgetsItsCubeId) {
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());
  (void)columns[0]->SetNumber(41);
  int32_t before = 0;
  ASSERT_TRUE(columns[0]->GetCubeId(before).IsSuccess());  // cached for "Q1#1#Cube#41"
  ASSERT_TRUE(Build(nullptr, 1).IsSuccess());
  int32_t kept = 0;
  ASSERT_TRUE(columns[0]->GetCubeId(kept).IsSuccess());
  EXPECT_EQ(kept, before);  // same table and number: same cube
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());  // number -1: another cube
  int32_t after = 0;
  ASSERT_TRUE(columns[0]->GetCubeId(after).IsSuccess());
  QNString cube;
  // Turns the id back into its cube name, which proves that the new id belongs to number -1 and is
  // not merely different.
  ASSERT_TRUE(QNDPColumn::IsKnownCubeId(after, cube).IsSuccess());
  EXPECT_EQ(cube, "Q1#1#Cube#-1");
  EXPECT_NE(after, before);
}

// The new list may replace the old one only after the whole build has succeeded.
TEST_F(BuildColumns, AFailedBuildKeepsTheOldList) {
  ASSERT_TRUE(Build(nullptr, 0).IsSuccess());
  (void)columns[0]->SetName("renamed by the user");
  const size_t before = columns.size();
  const QNDPColumn* first = columns[0].get();
  struct Case {
    const char* what;
    QNLDBOwner* owner;
    std::initializer_list<const char*> results;
  } cases[] = {
      {"no owner", nullptr, {"Q1#1"}},
      {"a missing table", &doc, {"Q1#1", "Absent"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListedAccess failing(c.owner, c.results);
    QNDPColumnSource source{&failing, nullptr, "#DP#1"};
    EXPECT_TRUE(QNDPBuildColumns(source, 0, columns, used).IsFailure());
    ASSERT_EQ(columns.size(), before);
    // Compares the object itself: a rebuilt column could carry over the user's name and pass the
    // name check alone.
    EXPECT_EQ(columns[0].get(), first);
    QNString name;
    (void)columns[0]->GetName(name);
    EXPECT_EQ(name, "renamed by the user");
    EXPECT_TRUE(used.empty());
  }
  // A source with no data access at all must fail in the same way and leave the list alone.
  QNDPColumnSource none{nullptr, nullptr, "#DP#1"};
  EXPECT_TRUE(QNDPBuildColumns(none, 0, columns, used).IsFailure());
  EXPECT_EQ(columns.size(), before);
}

// The reverse direction of a build: the kind set on each provider column is written back as the
// value type of its local database column.
TEST(RetypeResultColumns, KindsGoBackIntoTheDatabase) {
  QNLDBDocument doc;
  StoreTexts(*DefineResult(doc, "R", {{"code", kText}, {"note", kText}, {"memo", kText}}), {{"12", "x", "y"}});
  DefineResult(doc, "L", {{"long", kLongText}});
  ListedAccess access(&doc, {"R", "L"});
  QNDPColumnList columns;
  auto add = [&](const char* table, const char* local, int32_t kind, int32_t position) {
    auto c = std::make_unique<QNDPColumn>();
    (void)c->SetTableName(table);
    (void)c->SetLocalName(local);
    (void)c->SetKindCode(kind);
    (void)c->SetPosition(position);
    columns.push_back(std::move(c));
  };
  add("R", "R.code", 2, 0);   // text to number
  add("R", "R.memo", 1, 1);   // its position is stale (R.note stands there): found by name
  add("Other", "Other.x", 2, 0);  // no data access has that result: skipped
  add("L", "L.long", 2, 0);   // long text has no number form: fails, unchanged
  // Both results belong to one data access. Null for any other name makes the column be skipped
  // rather than fail.
  auto find = [&](const QNString& name) -> QNDataAccess* { return name == "R" || name == "L" ? &access : nullptr; };
  // The failure comes from L.long, the last column; the checks below show that the columns before
  // it were converted all the same.
  EXPECT_TRUE(QNDPRetypeResultColumns(columns, find).IsFailure());
  QNLDBTable* r = nullptr;
  QNLDBTable* l = nullptr;
  ASSERT_TRUE(doc.GetTable("R", r).IsSuccess());
  ASSERT_TRUE(doc.GetTable("L", l).IsSuccess());
  EXPECT_EQ(r->GetColumn(0)->GetValueType(), kNumber);
  // R.note stands at position 1, which R.memo claims; were the position trusted over the name,
  // this column would have become a date.
  EXPECT_EQ(r->GetColumn(1)->GetValueType(), kText);  // not touched
  EXPECT_EQ(r->GetColumn(2)->GetValueType(), kDate);
  EXPECT_EQ(l->GetColumn(0)->GetValueType(), kLongText);
  QNString text;
  // The stored cell must survive the change of type: the text "12" became a number and still reads
  // as "12".
  ASSERT_TRUE(r->GetColumn(0)->GetCellText(0, text).IsSuccess());
  EXPECT_EQ(text, "12");
  // The last conversion decides the status.
  columns.pop_back();
  // With L.long removed, R.memo is the last column converted, since Other.x is skipped. R.code and
  // R.memo already have their target types, so a repeated run succeeds too.
  EXPECT_TRUE(QNDPRetypeResultColumns(columns, find).IsSuccess());
}
