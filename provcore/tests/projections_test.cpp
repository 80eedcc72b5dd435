// Projection, cube and selection formulas on a real local database: the
// texts, what the database computes from them, the undo of a failed
// projection at every step, and what is kept with the document.
#include "projections.h"

#include <gtest/gtest.h>

#include "groundlib/bytestream.h"
#include "ldb_tables.h"
#include "testkit/rows.h"
#include "valuekit/names.h"

using namespace provcore_test;

namespace {

// Six rows of which two are the same.
class Projection : public ::testing::Test {
 protected:
  void SetUp() override {
    QNLDBResult* r = DefineResult(doc, "N", {{"city", kText}, {"region", kText}});
    StoreTexts(*r, {{"Lyon", "RA"}, {"Nice", "PACA"}, {"Lyon", "RA"}, {"Turin", "PIE"}, {"Milan", "LOM"},
                    {"~", "LOM"}});
  }
  QNLDBDocument doc;
};

}  // namespace

TEST(ProjectionText, ArgumentsAndRefusedNames) {
  struct Case {
    const char* table;
    QNStringList columns;
    bool noAggregation;
    const char* text;  // null: refused
  } cases[] = {
      {.table = "__R", .columns = {"R.a", "R.b"}, .noAggregation = false, .text = "PROJECTION(__R,__R/R.a,__R/R.b)"},
      {.table = "T", .columns = {"T.a"}, .noAggregation = true, .text = "PROJECTION(T,T/T.a,\"NO_AGGREGATION\")"},
      {.table = "T", .columns = {}, .noAggregation = false, .text = "PROJECTION(T)"},
      {.table = "DAC1#1", .columns = {"DAC1#1.Country Name"}, .noAggregation = false,
       .text = "PROJECTION(DAC1#1,DAC1#1/DAC1#1.Country Name)"},
      // A name that would change the formula is refused, never spliced in.
      {.table = "T),SORT(T", .columns = {"T.a"}, .noAggregation = false, .text = nullptr},
      {.table = "T", .columns = {"T.a", "x)"}, .noAggregation = false, .text = nullptr},
      {.table = "T", .columns = {"T.a\"b"}, .noAggregation = true, .text = nullptr},
      {.table = "", .columns = {"T.a"}, .noAggregation = false, .text = nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    QNString text = "untouched";
    const QNSuccess s = QNDPProjectionText(c.table, c.columns, c.noAggregation, text);
    if (c.text) {
      ASSERT_TRUE(s.IsSuccess());
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_EQ(s.Code(), kQNVKBadName);
      EXPECT_EQ(text, "untouched");
    }
  }
}

TEST(ProjectionWanted, OnlyForDistinctRowsWithoutSource) {
  struct Case {
    QNSuccess read;
    int32_t duplicateRows;
    const char* source;
    bool wanted;
  } cases[] = {
      {QNSuccess::Ok(), 1, "", false},       // duplicates kept
      {QNSuccess::Ok(), 0, "", true},
      {QNSuccess::Ok(), 0, "orders.csv", false},  // a named source gives distinct rows itself
      {QNSuccess::Fail(), 0, "", false},     // the option could not be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duplicateRows << " '" << c.source << "'");
    EXPECT_EQ(QNDPWantsProjection(c.read, c.duplicateRows, c.source), c.wanted);
  }
}

TEST_F(Projection, ReplacesTheResultByItsDistinctRows) {
  ASSERT_TRUE(QNDPBuildProjection(doc, "N").IsSuccess());
  EXPECT_EQ(FormulaText(doc, "N", "__formula"), "PROJECTION(__N,__N/N.city,__N/N.region)");
  QNLDBTable* n = nullptr;
  ASSERT_TRUE(doc.GetTable("N", n).IsSuccess());
  EXPECT_EQ(RowsOf(*n), (std::vector<std::string>{"Lyon|RA", "Nice|PACA", "Turin|PIE", "Milan|LOM", "~|LOM"}));
  EXPECT_EQ(RowCount(doc, "__N"), 6u);
  EXPECT_TRUE(doc.IsRegistered("__N"));
}

TEST_F(Projection, ProjectedRowsSurviveSaveAndReload) {
  ASSERT_TRUE(QNDPBuildProjection(doc, "N").IsSuccess());
  QNMemoryStream stream;
  ASSERT_TRUE(doc.Save(stream).IsSuccess());
  stream.Rewind();
  QNLDBDocument reopened;
  ASSERT_TRUE(reopened.Load(stream).IsSuccess());
  EXPECT_EQ(RowCount(reopened, "N"), 5u);
  EXPECT_EQ(RowCount(reopened, "__N"), 6u);
  EXPECT_EQ(FormulaText(reopened, "N", "__formula"), "PROJECTION(__N,__N/N.city,__N/N.region)");
}

TEST_F(Projection, AResultAlreadyProjectedIsLeftAsItIs) {
  // A refresh of one data access projects the result names of all of them:
  // the results it did not run are projections already.
  QNLDBResult* other = DefineResult(doc, "M", {{"city", kText}});
  StoreTexts(*other, {{"Oslo"}, {"Oslo"}, {"Bergen"}});
  ASSERT_TRUE(QNDPBuildProjections(doc, {"N", "M"}).IsSuccess());
  QNLDBResult* rerun = DefineResult(doc, "N", {{"city", kText}, {"region", kText}});
  StoreTexts(*rerun, {{"Lyon", "RA"}, {"Lyon", "RA"}});
  const size_t objects = doc.LiveObjectCount();
  ASSERT_TRUE(QNDPBuildProjections(doc, {"N", "M"}).IsSuccess());
  EXPECT_EQ(RowCount(doc, "N"), 1u);
  EXPECT_EQ(RowCount(doc, "__N"), 2u);
  // M keeps its raw table and its projection.
  EXPECT_EQ(RowCount(doc, "__M"), 3u);
  EXPECT_EQ(RowCount(doc, "M"), 2u);
  EXPECT_EQ(FormulaText(doc, "M", "__formula"), "PROJECTION(__M,__M/M.city)");
  EXPECT_EQ(doc.LiveObjectCount(), objects);  // the replaced raw "__N" went; nothing else came
}

TEST(ProjectionFaults, AFailureAtAnyStepLeavesTheResultAsItWas) {
  // The calls in order: Find (1), Find (2), Release (3), Rename (4),
  // CreateVariable (5), CommitAttribute (6), then Release (7) and
  // RegisterName (8). The undo after a failure runs every step whatever the
  // one before answered: releasing the variable, renaming back, releasing.
  struct Case {
    std::set<int> failing;
    bool projected;  // the failure came after the projection was complete
  } cases[] = {
      {{1}, false}, {{2}, false}, {{3}, false}, {{4}, false}, {{5}, false}, {{6}, false},
      {{3, 4}, false},  // the release of the object in the undo fails too
      {{5, 7}, false},  // renamed back, then the release fails
      {{6, 7}, false},  // the variable's release fails: the table is renamed back all the same
      {{7}, true},      {{8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "failing call " << *c.failing.begin() << " of " << c.failing.size());
    QNLDBDocument doc;
    StoreTexts(*DefineResult(doc, "N", {{"city", kText}}), {{"a"}, {"a"}, {"b"}});
    const size_t objects = doc.LiveObjectCount();
    FaultyOwner faulty(doc);
    faulty.FailAt(c.failing);
    EXPECT_EQ(QNDPBuildProjection(faulty, "N").Code(), FaultyOwner::kInjected);
    QNLDBTable* n = nullptr;
    ASSERT_TRUE(doc.GetTable("N", n).IsSuccess());
    QNLDBTable* raw = nullptr;
    if (c.projected) {
      EXPECT_EQ(n->GetRowCount(), 2u);
      EXPECT_TRUE(doc.GetTable("__N", raw).IsSuccess());
      continue;
    }
    EXPECT_EQ(n->GetRowCount(), 3u);
    EXPECT_EQ(FormulaText(doc, "N", "__formula"), "");
    EXPECT_TRUE(doc.GetTable("__N", raw).IsFailure());
    EXPECT_EQ(doc.LiveObjectCount(), objects);
    EXPECT_FALSE(doc.IsRegistered("__N"));
  }
}

TEST_F(Projection, ARefusedOrMissingResultFailsWithoutChange) {
  EXPECT_EQ(QNDPBuildProjection(doc, "N,x").Code(), kQNVKBadName);
  EXPECT_EQ(QNDPBuildProjection(doc, "Absent").Code(), kQNLDBNotFound);
  EXPECT_EQ(RowCount(doc, "N"), 6u);
  // The loop stops at the first failure.
  EXPECT_TRUE(QNDPBuildProjections(doc, {"Absent", "N"}).IsFailure());
  EXPECT_EQ(FormulaText(doc, "N", "__formula"), "");
}

namespace {

// Columns of a data provider over the table T (text columns a, b, c) and U.
class Cube : public ::testing::Test {
 protected:
  void SetUp() override {
    StoreTexts(*DefineResult(doc, "T", {{"a", kText}, {"b", kText}, {"c", kText}}),
               {{"x", "1", "p"}, {"x", "1", "q"}, {"~", "2", "p"}, {"y", "~", "p"}});
    StoreTexts(*DefineResult(doc, "U", {{"a", kText}}), {{"u"}});
    Add("U", "U.a", 7);
    Add("T", "T.a", 3);
    Add("T", "T.b", 4);
    Add("T", "T.c", 3);
  }
  void Add(const char* table, const char* local, int32_t number) {
    auto c = std::make_unique<QNDPColumn>();
    (void)c->SetTableName(table);
    (void)c->SetLocalName(local);
    (void)c->SetNumber(number);
    columns.push_back(std::move(c));
  }
  QNDPCubeRequest Request(int16_t group) const {
    QNDPCubeRequest r;
    r.nextColumnId = 8;
    r.firstResultName = &first;
    r.columns = &columns;
    r.group = group;
    return r;
  }
  QNLDBDocument doc;
  QNDPColumnList columns;
  QNString first = "T";
};

}  // namespace

TEST_F(Cube, GroupOfColumnsAndItsNonEmptyRows) {
  ASSERT_TRUE(QNDPBuildCubeFormulas(doc, Request(3)).IsSuccess());
  // T comes from the group's first column, not from the list's first (U).
  EXPECT_EQ(FormulaText(doc, "__PT.Cube3", "__Formula"), "PROJECTION(T,T/T.a,T/T.c,\"NO_AGGREGATION\")");
  EXPECT_EQ(FormulaText(doc, "__ST.Cube3", "__Formula"), "SELECTION_NOT_EMPTY(__PT.Cube3,T.a)");
  QNLDBTable* cube = nullptr;
  QNLDBTable* selection = nullptr;
  ASSERT_TRUE(doc.GetTable("__PT.Cube3", cube).IsSuccess());
  ASSERT_TRUE(doc.GetTable("__ST.Cube3", selection).IsSuccess());
  EXPECT_EQ(RowsOf(*cube), (std::vector<std::string>{"x|p", "x|q", "~|p", "y|p"}));
  EXPECT_EQ(RowsOf(*selection), (std::vector<std::string>{"x|p", "x|q", "y|p"}));
  EXPECT_TRUE(doc.IsRegistered("__PT.Cube3"));
}

TEST_F(Cube, VariablesAreNotKeptWithTheDocument) {
  ASSERT_TRUE(QNDPBuildProjection(doc, "U").IsSuccess());
  ASSERT_TRUE(QNDPBuildCubeFormulas(doc, Request(3)).IsSuccess());
  QNMemoryStream stream;
  ASSERT_TRUE(doc.Save(stream).IsSuccess());
  stream.Rewind();
  QNLDBDocument reopened;
  ASSERT_TRUE(reopened.Load(stream).IsSuccess());
  QNLDBTable* t = nullptr;
  EXPECT_TRUE(reopened.GetTable("__PT.Cube3", t).IsFailure());
  EXPECT_TRUE(reopened.GetTable("__ST.Cube3", t).IsFailure());
  EXPECT_TRUE(reopened.GetTable("U", t).IsSuccess());  // the projection variable is the document's
}

TEST_F(Cube, WithoutNumberedColumnsTheFirstResultIsLookedUp) {
  struct Case {
    int16_t nextColumnId;
    const char* firstResult;  // null: no data access
    int32_t kind;
    bool ok;
  } cases[] = {
      {0, "T", kQNLDBKindTable, true},
      {-1, "T", kQNLDBKindAny, true},
      {0, "Absent", kQNLDBKindTable, false},
      {0, nullptr, kQNLDBKindTable, false},
      {0, "T", 9, false},  // a kind the database does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nextColumnId << " " << (c.firstResult ? c.firstResult : "(none)"));
    const QNString name = c.firstResult ? c.firstResult : "";
    QNDPCubeRequest r = Request(3);
    r.nextColumnId = c.nextColumnId;
    r.firstResultName = c.firstResult ? &name : nullptr;
    r.kind = c.kind;
    EXPECT_EQ(QNDPBuildCubeFormulas(doc, r).IsSuccess(), c.ok);
    QNLDBTable* t = nullptr;
    EXPECT_TRUE(doc.GetTable("__PT.Cube3", t).IsFailure());  // nothing built
  }
}

TEST_F(Cube, EveryFailureIsAnsweredAndLeavesNoVariable) {
  EXPECT_TRUE(QNDPBuildCubeFormulas(doc, Request(5)).IsFailure());  // no column of group 5
  QNDPCubeRequest none = Request(3);
  none.columns = nullptr;
  EXPECT_TRUE(QNDPBuildCubeFormulas(doc, none).IsFailure());
  // CreateVariable and Commit of the cube, the same of the selection, RegisterName.
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    const size_t objects = doc.LiveObjectCount();
    FaultyOwner faulty(doc);
    faulty.FailAt({step});
    EXPECT_EQ(QNDPBuildCubeFormulas(faulty, Request(3)).Code(), FaultyOwner::kInjected);
    EXPECT_EQ(doc.LiveObjectCount(), objects);
    EXPECT_FALSE(doc.IsRegistered("__PT.Cube3"));
  }
  // A column of the group that the table does not have: the cube does not evaluate.
  Add("T", "T.nope", 3);
  EXPECT_EQ(QNDPBuildCubeFormulas(doc, Request(3)).Code(), kQNLDBBadFormula);
  // A name that cannot enter a formula.
  Add("T", "T.a,T/T.b", 4);
  EXPECT_EQ(QNDPBuildCubeFormulas(doc, Request(4)).Code(), kQNVKBadName);
}

TEST(CubeNames, GroupInDecimal) {
  EXPECT_EQ(QNDPCubeVariableName("DAC1#1", 3), "__PDAC1#1.Cube3");
  EXPECT_EQ(QNDPSelectionVariableName("DAC1#1", 3), "__SDAC1#1.Cube3");
  EXPECT_EQ(QNDPCubeVariableName("T", -2), "__PT.Cube-2");
  EXPECT_EQ(QNDPCubeVariableName("T", 32767), "__PT.Cube32767");
}
