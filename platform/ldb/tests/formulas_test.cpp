// Formulas written into the local database: the projection of a result, the
// distinct counts of hierarchy detection, cube and selection variables, the
// steps of combined queries, and what happens after a purge.
#include "fixture.h"

namespace {
QNLDBTable* Variable(QNLDBDocument& doc, const char* name, const char* attribute, const QNString& text,
                     int32_t persistent = 1) {
  QNDPVariableSpec spec(name);
  spec.persistent = persistent;
  QNLDBTable* v = nullptr;
  EXPECT_TRUE(doc.CreateVariable(spec, v).IsSuccess());
  QNLDBAttribute* a = nullptr;
  EXPECT_TRUE(v->GetAttribute(attribute, a, 1).IsSuccess());
  EXPECT_TRUE(a->SetText(text).IsSuccess());
  return v;
}

class LdbFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    r = Define(doc, "N", {{"city", 6}, {"region", 6}, {"country", 6}});
    StoreTexts(*r, {{"Lyon", "RA", "FR"}, {"Nice", "PACA", "FR"}, {"Lyon", "RA", "FR"}, {"Turin", "PIE", "IT"},
                    {"Milan", "LOM", "IT"}, {"~", "LOM", "IT"}});
  }
  QNLDBDocument doc;
  QNLDBResult* r = nullptr;
};
}  // namespace

TEST_F(LdbFormulas, ProjectionOfAResultReplacesItsDuplicateRows) {
  // As the data-provider kernel does it: rename the raw table, then the
  // variable under the result's name projects it.
  QNLDBTable *table = nullptr, *object = nullptr;
  ASSERT_TRUE(doc.Find("N", kQNLDBKindTable, table).IsSuccess());
  ASSERT_TRUE(doc.Find("N", kQNLDBKindAny, object).IsSuccess());
  ASSERT_TRUE(doc.Release(table).IsSuccess());
  ASSERT_TRUE(doc.Rename(table, "__N").IsSuccess());
  QNLDBTable* v = Variable(doc, "N", "__formula", "PROJECTION(__N,__N/N.city,__N/N.region,__N/N.country)");
  ASSERT_TRUE(v->CommitAttribute("__formula").IsSuccess());
  ASSERT_TRUE(doc.Release(object).IsSuccess());
  ASSERT_TRUE(doc.RegisterName("__N").IsSuccess());
  QNLDBTable* n = nullptr;
  ASSERT_TRUE(doc.GetTable("N", n).IsSuccess());
  EXPECT_EQ(n, v);
  EXPECT_EQ(n->GetRowCount(), 5u);
  EXPECT_NE(n->GetColumnByName("N.city"), nullptr);  // columns keep their names
  QNLDBTable* raw = nullptr;
  ASSERT_TRUE(doc.GetTable("__N", raw).IsSuccess());
  EXPECT_EQ(raw->GetRowCount(), 6u);
  // The undo path: an empty name gives the table its former name back.
  ASSERT_TRUE(doc.Rename(raw, "").IsSuccess());
  ASSERT_TRUE(doc.GetTable("N", n).IsSuccess());
  EXPECT_EQ(n, raw);
}

TEST_F(LdbFormulas, DistinctCountsThroughTemporaryVariables) {
  struct Case { const char* text; uint32_t count; } cases[] = {
      {"PROJECTION(N,N/N.city)", 5},           // the null city counts once
      {"PROJECTION(N,N/N.region)", 4},
      {"PROJECTION(N,N/N.country)", 2},
      {"PROJECTION(N,N/N.city,N/N.region)", 5},
      {"PROJECTION(N,N/N.region,N/N.country)", 4},
  };
  const size_t before = doc.LiveObjectCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QNLDBTable* v = Variable(doc, "__countDistinct", "projection", c.text, 0);
    ASSERT_TRUE(v->CommitAttribute("projection").IsSuccess());
    EXPECT_EQ(v->GetRowCount(), c.count);
    ASSERT_TRUE(doc.Release(v).IsSuccess());
    EXPECT_EQ(doc.LiveObjectCount(), before);  // the temporary variable is gone
  }
}

TEST_F(LdbFormulas, CubeAndSelectionVariables) {
  QNLDBTable* cube = Variable(doc, "__PN.Cube3", "__Formula", "PROJECTION(N,N/N.city,N/N.country,\"NO_AGGREGATION\")", 0);
  ASSERT_TRUE(cube->Commit().IsSuccess());
  EXPECT_EQ(cube->GetRowCount(), 5u);
  QNLDBTable* sel = Variable(doc, "__SN.Cube3", "__Formula", "SELECTION_NOT_EMPTY(__PN.Cube3,N.city)", 0);
  ASSERT_TRUE(sel->Commit().IsSuccess());
  EXPECT_EQ(RowsOf(*sel), (std::vector<std::string>{"Lyon|FR", "Nice|FR", "Turin|IT", "Milan|IT"}));
  // A variable refers to another by name; a bad formula leaves the table as it was.
  QNLDBAttribute* a = nullptr;
  ASSERT_TRUE(sel->GetAttribute("__Formula", a, 0).IsSuccess());
  ASSERT_TRUE(a->SetText("SELECTION_NOT_EMPTY(__PN.Cube3,N.nope)").IsSuccess());
  EXPECT_EQ(sel->Commit().Code(), kQNLDBBadFormula);
  EXPECT_EQ(sel->GetRowCount(), 4u);
  EXPECT_EQ(sel->CommitAttribute("missing").Code(), kQNLDBNotFound);
}

TEST_F(LdbFormulas, ViewerChainOfProjectionSelectionAndSort) {
  QNLDBTable* p = Variable(doc, "__viewer2", "__formula", "PROJECTION(N,N/N.city,N/N.region,\"NO_AGGREGATION\")");
  ASSERT_TRUE(p->Commit().IsSuccess());
  QNLDBTable* s = Variable(doc, "__viewer1", "__formula",
                           "SELECTION(__viewer2,NOT(OR(IS_EMPTY(__viewer2/N.city[]),IS_EMPTY(__viewer2/N.region[]))))");
  ASSERT_TRUE(s->Commit().IsSuccess());
  QNLDBTable* o = Variable(doc, "__viewer0", "__formula", "SORT(__viewer1,'D',__viewer1/N.region,'A',__viewer1/N.city)");
  ASSERT_TRUE(o->Commit().IsSuccess());
  EXPECT_EQ(RowsOf(*o), (std::vector<std::string>{"Lyon|RA", "Turin|PIE", "Nice|PACA", "Milan|LOM"}));
  EXPECT_TRUE(doc.RemoveTable("__viewer0").IsSuccess());
  QNLDBTable* gone = nullptr;
  EXPECT_TRUE(doc.GetTable("__viewer0", gone).IsFailure());
}

TEST_F(LdbFormulas, CombinedQueryStepsAndPurge) {
  QNLDBResult* t2 = Define(doc, "R2", {{"city", 6}});
  QNLDBResult* t3 = Define(doc, "R3", {{"city", 6}});
  StoreTexts(*t2, {{"Paris"}, {"Lyon"}});
  StoreTexts(*t3, {{"Rome"}});
  QNLDBTable* f1 = Variable(doc, "__f1", "__formula", "UNION(N,R2,N/N.city,R2/R2.city)");
  ASSERT_TRUE(f1->Commit().IsSuccess());
  QNLDBTable* root = Variable(doc, "#DP#1DAC1#0", "__formula", "UNION(__f1,R3,__f1/N.city,R3/R3.city)");
  ASSERT_TRUE(root->Commit().IsSuccess());
  for (const char* n : {"N", "R2", "R3", "__f1"}) ASSERT_TRUE(doc.RegisterName(n).IsSuccess());
  ASSERT_TRUE(root->Mark(1).IsSuccess());
  EXPECT_EQ(RowsOf(*root), (std::vector<std::string>{"Lyon", "Nice", "Turin", "Milan", "~", "Paris", "Rome"}));

  QNLDBTable* m = Variable(doc, "__f2", "__formula", "MINUS(N,R2,N/N.city,R2/R2.city)");
  ASSERT_TRUE(m->Commit().IsSuccess());
  EXPECT_EQ(m->GetRowCount(), 4u);
  QNLDBTable* i = Variable(doc, "__f3", "__formula", "INTERSECTION(N,R2,N/N.city,R2/R2.city)");
  ASSERT_TRUE(i->Commit().IsSuccess());
  EXPECT_EQ(RowsOf(*i), (std::vector<std::string>{"Lyon"}));
  QNLDBTable* j = Variable(doc, "__f4", "__formula", "JOIN(N,R2,'+','+',N/N.city,R2/R2.city,\"=\")");
  ASSERT_TRUE(j->Commit().IsSuccess());
  EXPECT_EQ(j->GetRowCount(), 7u);  // 6 rows of N (two Lyon matched) and Paris alone

  // A purge empties the result; what is computed from it follows.
  ASSERT_TRUE(doc.Purge("N").IsSuccess());
  EXPECT_EQ(r->GetRowCount(), 0u);
  EXPECT_EQ(RowsOf(*root), (std::vector<std::string>{"Paris", "Lyon", "Rome"}));
  EXPECT_EQ(i->GetRowCount(), 0u);
  EXPECT_TRUE(doc.Purge("Nope").IsFailure());
}

TEST_F(LdbFormulas, FormulasCannotBeTurnedByNamesOrLoops) {
  // A formula naming itself is refused instead of recursing.
  QNLDBTable* loop = Variable(doc, "L", "__formula", "PROJECTION(L,L/x)");
  EXPECT_EQ(loop->Commit().Code(), kQNLDBBadFormula);
  QNLDBTable* a = Variable(doc, "A", "__formula", "PROJECTION(N,N/N.city)");
  ASSERT_TRUE(a->Commit().IsSuccess());
  QNLDBTable* b = Variable(doc, "B", "__formula", "PROJECTION(A,A/N.city)");
  ASSERT_TRUE(b->Commit().IsSuccess());
  QNLDBAttribute* at = nullptr;
  ASSERT_TRUE(a->GetAttribute("__formula", at, 0).IsSuccess());
  ASSERT_TRUE(at->SetText("PROJECTION(B,B/N.city)").IsSuccess());
  EXPECT_EQ(a->Commit().Code(), kQNLDBBadFormula);  // A -> B -> A
  // A text spliced from a hostile column name does not parse as one column.
  QNLDBTable* h = Variable(doc, "H", "__formula", "PROJECTION(N,N/N.city),SORT(N)");
  EXPECT_EQ(h->Commit().Code(), kQNLDBBadFormula);
  QNLDBTable* q = Variable(doc, "Q", "__formula", "PROJECTION(N,N/N.city')");
  EXPECT_EQ(q->Commit().Code(), kQNLDBBadFormula);
}
