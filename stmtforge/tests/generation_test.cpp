// Whole generations: a query over a small universe gives the SQL text of
// each request, the combinations, the splits and the error codes.
#include <gtest/gtest.h>

#include "fixture.h"
#include "query_helpers.h"
#include "utilkit/batchmode.h"

using namespace stmtforge_test;

namespace {

enum : int32_t { kCustomer = 200, kCity = 201, kRevenue = 202, kOrderCount = 203, kAmount = 204, kParis = 300 };

QNUniverseBuilder& Shop(QNUniverseBuilder& b) {
  b.Table(1, "CUSTOMERS", 5).Table(2, "ORDERS", 8).Table(3, "CITIES", 3).Class(100, "Shop").StandardOperators();
  b.Join(10, 1, 3, "@T(CUSTOMERS).CITY_ID = @T(CITIES).CITY_ID");
  b.Join(11, 1, 2, "@T(CUSTOMERS).CUSTOMER_ID = @T(ORDERS).CUSTOMER_ID", 2);
  b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
  b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
  b.Object({.id = kRevenue, .name = "Revenue", .classId = 100, .select = "sum(@T(ORDERS).AMOUNT)", .dataType = 1,
            .qualification = 2});
  b.Object({.id = kOrderCount, .name = "Order count", .classId = 100, .select = "count(@T(ORDERS).ORDER_ID)",
            .dataType = 1, .qualification = 2});
  b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(ORDERS).AMOUNT", .dataType = 1});
  b.Condition(kParis, "In Paris", 100, "@T(CITIES).CITY_NAME = 'Paris'");
  b.Parameter("OUTERJOINS_GENERATION", "INGRES");
  return b;
}

TEST(Generation, OneRequestWithConditionAndSort) {
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kCustomer, 0);
  r->GetResultPart()->AddObject(kCity, 0);
  AddCondition(*r, kCity, kQNOpEqual, {"O'Hara"});
  r->GetSortPart()->AddSort(kCity, 0)->SetOrder(2);
  r->SetDuplicatesAllowed(0);
  Seal(*r);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT DISTINCT\r\n  CUSTOMERS.NAME,\r\n  CITIES.CITY_NAME\r\n"
            "FROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
            "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n"
            "  AND  (\r\n  CITIES.CITY_NAME  =  'O''Hara'\r\n  )\r\n"
            "ORDER BY\r\n  2   DESC\r\n");
}

TEST(Generation, AggregatesWithHavingAndOuterJoin) {
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kCity, 0);
  r->GetResultPart()->AddObject(kRevenue, 0);
  AddCondition(*r, kRevenue, kQNOpStrictSup, {"100"});
  Seal(*r);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  CITIES.CITY_NAME,\r\n  sum(ORDERS.AMOUNT)\r\n"
            "FROM\r\n  CITIES,\r\n  CUSTOMERS LEFT JOIN ORDERS ON CUSTOMERS.CUSTOMER_ID = ORDERS.CUSTOMER_ID\r\n"
            "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n"
            "GROUP BY\r\n  CITIES.CITY_NAME\r\n"
            "HAVING\r\n  ( \r\n  sum(ORDERS.AMOUNT)  >  100\r\n  )\r\n");
}

TEST(Generation, UnionOfTwoRequestsWithoutParenthesesWhenOnlyUnionIsOffered) {
  QNUniverseBuilder b("shop");
  Shop(b).Parameter("INTERSECT", "").Parameter("MINUS", "");
  auto u = BuildOrFail(b);
  _QNQuery query("Q", u.get());
  QNRequest* r1 = query.AddRequest();
  r1->GetResultPart()->AddObject(kCustomer, 0);
  r1->GetSortPart()->AddSort(kCustomer, 0);
  QNRequest* r2 = query.AddRequest();
  r2->SetCombineOperator(kQNCombineUnion);
  r2->GetResultPart()->AddObject(kCustomer, 0);
  AddCondition(*r2, kCity, kQNOpEqual, {"Lyon"});
  Seal(*r2);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS\r\n"
            "UNION  \r\n"
            "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
            "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n  AND  (\r\n  CITIES.CITY_NAME  =  'Lyon'\r\n  )\r\n"
            "ORDER BY\r\n  1\r\n");
  ASSERT_NE(g.GetSelectTree(), nullptr);
  EXPECT_EQ(g.GetSelectTree()->GetColumnCount(), 1);
}

TEST(Generation, EachValueBecomesAnIntersectAndNoValueIsAnError) {
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    AddCondition(*r, kCity, kQNOpEachValue, {"Lyon", "Paris"});
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    const std::string member =
        "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
        "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n  AND  (\r\n  CITIES.CITY_NAME  =  '";
    EXPECT_EQ(Sql(g), "(\r\n" + member + "Lyon'\r\n  )\r\nINTERSECT  \r\n" + member + "Paris'\r\n  )\r\n)\r\n");
  }
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    AddCondition(*r, kCity, kQNOpEachValue, {});
    Seal(*r);
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), kQNGenMissingPart);
    EXPECT_EQ(g.GetSelectTree(), nullptr);
  }
}

TEST(Generation, ExceptBecomesAMinusOfTheRequestWithoutAndWithTheCondition) {
  QNUniverseBuilder b("shop");
  Shop(b).Parameter("COMBINE_WITHOUT_PARENTHESIS", 1);
  auto u = BuildOrFail(b);
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kCustomer, 0);
  AddCondition(*r, kCity, kQNOpExcept, {"Lyon"});
  Seal(*r);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS\r\n"
            "EXCEPT  \r\n"
            "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
            "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n  AND  (\r\n  CITIES.CITY_NAME  =  'Lyon'\r\n  )\r\n");
}

TEST(Generation, PredefinedConditionAndUnsafeNumberConstant) {
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    r->GetConditionPart()->AddCondition()->SetObjectId(kParis, 1);
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(Sql(g),
              "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
              "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n"
              "  AND  (\r\n  ( CITIES.CITY_NAME = 'Paris'  )\r\n  )\r\n");
  }
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    AddCondition(*r, kAmount, kQNOpEqual, {"1 OR 1=1"});
    Seal(*r);
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), kQNGenMissingPart);
  }
}

TEST(Generation, NoParametersAndUserSql) {
  QNUniverseBuilder b("bare");
  b.Table(1, "A").Class(100, "Things").Object({.id = 200, .name = "X", .classId = 100, .select = "@T(A).x"});
  auto u = BuildOrFail(b);
  _QNQuery query("Q", u.get());
  {
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.SetUserSQL("SELECT 1").IsSuccess(), false);  // no request yet
  }
  query.AddRequest()->GetResultPart()->AddObject(200, 0);
  _QNSqlGenerator g(&query);
  EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
  EXPECT_EQ(g.GetLastError(), kQNGenNoParameters);
  EXPECT_EQ(g.GetSelectTree(), nullptr);
  ASSERT_TRUE(g.SetUserSQL("SELECT x FROM A WHERE x = [Which x?]"));
  ASSERT_NE(g.GetSelectTree(), nullptr);
  EXPECT_EQ(g.GetSelectTree()->GetSQL(), "SELECT x FROM A WHERE x = @variable('Which x?')");
  EXPECT_EQ(g.GetSelectTree()->GetColumnCount(), 1);
  EXPECT_EQ(g.GetSelectTree()->GetColumnObject(0), 200);
}

// A loop A-B-C-A resolved by two contexts.
QNUniverseBuilder& Loop(QNUniverseBuilder& b) {
  b.Table(1, "A").Table(2, "B").Table(3, "C").Class(100, "T").StandardOperators();
  b.Join(10, 1, 2, "@T(A).b = @T(B).id").Join(11, 2, 3, "@T(B).c = @T(C).id").Join(12, 1, 3, "@T(A).c = @T(C).id");
  b.Context(1, "Through B", {10, 11}).Context(2, "Direct", {12});
  b.Object({.id = 200, .name = "a", .classId = 100, .select = "@T(A).x"});
  b.Object({.id = 201, .name = "c", .classId = 100, .select = "@T(C).x"});
  return b;
}

QNPtrList<QNUniverseContext>* g_answer = nullptr;
int g_asked = 0;
QNPtrList<QNUniverseContext>* Choose(int32_t, int32_t, QNPtrList<QNUniverseContext>* candidates, const QNString*) {
  ++g_asked;
  auto* chosen = new QNPtrList<QNUniverseContext>();
  if (g_answer == nullptr) {
    for (QNUniverseContext* c : *candidates) chosen->Append(c);
  } else {
    for (QNUniverseContext* c : *g_answer) chosen->Append(c);
  }
  return chosen;
}

TEST(Generation, ContextsAskedInteractivelyOrRefusedInBatchMode) {
  QNUniverseBuilder b("loop");
  auto u = BuildOrFail(Loop(b));
  auto query = [&] {
    auto q = std::make_unique<_QNQuery>("Q", u.get());
    QNRequest* r = q->AddRequest();
    r->GetResultPart()->AddObject(200, 0);
    r->GetResultPart()->AddObject(201, 0);
    return q;
  };
  {
    QNBatchModeScope batch(true);
    auto q = query();
    _QNSqlGenerator g(q.get());
    g_asked = 0;
    EXPECT_EQ(g.Generate(Choose, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), kQNGenAmbiguousInBatch);
    EXPECT_EQ(g_asked, 0);
  }
  {
    auto q = query();
    _QNSqlGenerator g(q.get());
    EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), kQNGenNoContextChosen);
  }
  {
    // Both contexts chosen: a UNION of one select per context.
    auto q = query();
    _QNSqlGenerator g(q.get());
    g_answer = nullptr;
    g_asked = 0;
    ASSERT_EQ(g.Generate(Choose, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(Sql(g),
              "(\r\nSELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C,\r\n  B\r\n"
              "WHERE\r\n  ( A.b = B.id  )\r\n  AND  ( B.c = C.id  )\r\n"
              "UNION  \r\n"
              "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C\r\nWHERE\r\n  ( A.c = C.id  )\r\n)\r\n");
  }
}

TEST(Generation, SubRequestAndAggregateSubQuery) {
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    QNReqCondition* c = AddCondition(*r, kCity, kQNOpEqual, {});
    c->SetOperandType(kQNOperandSubQueryAny, 0);
    Seal(*r);  // the sub-request is keyed by the condition's element id
    c = r->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
    c->CreateSubRequest();
    QNRequest* sub = c->GetSubRequest();
    ASSERT_NE(sub, nullptr);
    sub->GetResultPart()->AddObject(kCity, 0);
    AddCondition(*sub, kCity, kQNOpMatch, {"P%"});
    Seal(*sub);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(Sql(g),
              "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
              "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n"
              "  AND  (\r\n  CITIES.CITY_NAME  =  ANY (SELECT\r\n  CITIES.CITY_NAME\r\nFROM\r\n  CITIES\r\n"
              "WHERE\r\n  ( \r\n  CITIES.CITY_NAME  LIKE  'P%'\r\n  )\r\n)\r\n  )\r\n");
  }
  {
    // Customers whose order amount exceeds their own average.
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    QNReqCondition* c = AddCondition(*r, kAmount, kQNOpStrictSup, {});
    c->SetOperandType(11, 0);  // avg
    auto* operand = dynamic_cast<_QNReqConditionOperand*>(c->GetOperand(0));
    ASSERT_NE(operand, nullptr);
    operand->AddValue(QNString::FromLong(kAmount));
    operand->AddCorrelationObject(kCustomer);
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(Sql(g),
              "SELECT\r\n  CUSTOMERS.NAME\r\n"
              "FROM\r\n  CUSTOMERS LEFT JOIN ORDERS ON CUSTOMERS.CUSTOMER_ID = ORDERS.CUSTOMER_ID\r\n"
              "WHERE\r\n  ( \r\n  ORDERS.AMOUNT  >  \r\n"
              "         ( \r\n         SELECT\r\n           avg( ORDERS.AMOUNT )\r\n"
              "         FROM\r\n           ORDERS, \r\n           CUSTOMERS  SubAlias__1\r\n"
              "         WHERE\r\n           SubAlias__1.CUSTOMER_ID = ORDERS.CUSTOMER_ID\r\n"
              "           AND  SubAlias__1.NAME = CUSTOMERS.NAME\r\n         )\r\n  )\r\n");
  }
}

}  // namespace

namespace {

int32_t g_cartesianAnswer = 0;
int g_cartesianAsked = 0;
int32_t Cartesian(int32_t) {
  ++g_cartesianAsked;
  return g_cartesianAnswer;
}

// Two tables without a join: every select over both is a cartesian product.
std::unique_ptr<QNFileUniverse> Apart(bool forbidden) {
  QNUniverseBuilder b("apart");
  b.Table(1, "A").Table(2, "B").Class(100, "T").StandardOperators();
  b.Object({.id = 200, .name = "a", .classId = 100, .select = "@T(A).x"});
  b.Object({.id = 201, .name = "b", .classId = 100, .select = "@T(B).y"});
  b.Option("cartesian_forbidden", forbidden);
  return BuildOrFail(b);
}

TEST(Generation, CartesianProductsFollowThePolicyTheCallbackAndBatchMode) {
  struct {
    const char* name;
    bool forbidden, batch;
    int32_t policy, answer;
    int expected;
    int16_t error;
    int asked;
  } cases[] = {
      {"callback refuses", false, false, 0, 0, 0, kQNGenCartesianDeclined, 1},
      {"callback accepts", false, false, 0, 1, 1, 0, 1},
      {"policy accepts", false, false, 1, 0, 1, 0, 0},
      {"policy refuses", false, false, 2, 1, 0, kQNGenCartesianRefused, 0},
      {"universe forbids", true, false, 0, 1, 0, kQNGenCartesianRefused, 0},
      {"batch mode accepts", false, true, 0, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto u = Apart(c.forbidden);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(200, 0);
    r->GetResultPart()->AddObject(201, 0);
    QNBatchModeScope batch(c.batch);
    _QNSqlGenerator g(&query);
    g.SetCartesianPolicy(c.policy);
    g_cartesianAnswer = c.answer;
    g_cartesianAsked = 0;
    EXPECT_EQ(g.Generate(nullptr, Cartesian), c.expected);
    EXPECT_EQ(g.GetLastError(), c.error);
    EXPECT_EQ(g_cartesianAsked, c.asked);
    if (c.expected == 1) {
      EXPECT_EQ(Sql(g), "SELECT\r\n  A.x,\r\n  B.y\r\nFROM\r\n  A,\r\n  B\r\n");
      if (c.answer == 1 && c.policy == 0 && !c.batch) {
        EXPECT_EQ(g.GetCartesianPolicy(), 1);
      }
    } else {
      EXPECT_EQ(g.GetSelectTree(), nullptr);
    }
  }
}

TEST(Generation, ColumnAliasesGroupByAndDistinctWithAnUnselectedSort) {
  QNUniverseBuilder b("shop");
  Shop(b).Parameter("COLUMN_ALIASING", 1).Parameter("EXTERN_SORT_EXCLUDE_DISTINCT", 1);
  auto u = BuildOrFail(b);
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    for (int32_t id : {kCustomer, kRevenue, kCity}) r->GetResultPart()->AddObject(id, 0);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    const QNString sql = Sql(g);
    EXPECT_EQ(sql.Left(sql.Find("FROM")),
              "SELECT\r\n  CUSTOMERS.NAME AS Column__1,\r\n  sum(ORDERS.AMOUNT),\r\n  CITIES.CITY_NAME AS Column__3\r\n");
    EXPECT_NE(sql.Find("GROUP BY\r\n  Column__1, \r\n  Column__3\r\n"), QNString::npos) << sql.str();
  }
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->SetDuplicatesAllowed(0);
    r->GetResultPart()->AddObject(kCustomer, 0);
    r->GetSortPart()->AddSort(kCity, 0);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_TRUE(Sql(g).StartsWith("SELECT\r\n")) << Sql(g).str();
    EXPECT_NE(Sql(g).Find("ORDER BY\r\n  CITIES.CITY_NAME\r\n"), QNString::npos);
  }
}

TEST(Generation, GroupByPositionListsAndPromptsAndThreeOperands) {
  QNUniverseBuilder b("shop");
  Shop(b).Parameter("GROUPBY_POSITION", 1);
  auto u = BuildOrFail(b);
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  for (int32_t id : {kCustomer, kRevenue, kCity}) r->GetResultPart()->AddObject(id, 0);
  AddCondition(*r, kAmount, kQNOpInList, {"1", "2", "3"});
  QNReqCondition* prompt = AddCondition(*r, kCity, kQNOpInList, {"Which cities?"});
  prompt->SetOperandType(kQNOperandPrompt, 0);
  prompt->SetOperandValues(QNStringList{"Which cities?"}, 0);
  Seal(*r);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  const QNString sql = Sql(g);
  EXPECT_NE(sql.Find("  ORDERS.AMOUNT  IN  (1, 2, 3)\r\n  AND  CITIES.CITY_NAME  IN  @variable('Which cities?')\r\n"),
            QNString::npos)
      << sql.str();
  EXPECT_NE(sql.Find("GROUP BY\r\n  1, \r\n  3\r\n"), QNString::npos) << sql.str();
}

TEST(Generation, IncompatibleObjectsSplitIntoAJoinUnlessRead31) {
  QNUniverseBuilder b("shop");
  Shop(b).Incompatible(kCustomer, kRevenue);
  auto u = BuildOrFail(b);
  auto build = [&](_QNQuery& query) {
    QNRequest* r = query.AddRequest();
    for (int32_t id : {kCity, kCustomer, kRevenue}) r->GetResultPart()->AddObject(id, 0);
  };
  {
    _QNQuery query("Q", u.get());
    build(query);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    _QNGenSelect* tree = g.GetSelectTree();
    ASSERT_NE(tree, nullptr);
    // JOIN or SYNCHRO as the request's split decides; never merged into one
    // statement, one SELECT per group of compatible objects.
    EXPECT_TRUE(tree->GetCombineKind() == kQNSelectJoin || tree->GetCombineKind() == kQNSelectSynchro);
    ASSERT_EQ(tree->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const QNString member = tree->GetChild(i)->GetSQL();
      EXPECT_FALSE(member.Find("CUSTOMERS.NAME") != QNString::npos && member.Find("sum(") != QNString::npos)
          << member.str();
    }
  }
  {
    _QNQuery query("Q", u.get());
    build(query);
    _QNSqlGenerator g(&query);
    g.SetRead31Mode(1);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(g.GetSelectTree()->GetChildCount(), 0);
  }
  {
    // A split request inside a UNION: refused unless "COMBINED_WITH_SYNCHRO"
    // is 1 when the split is a SYNCHRO.
    _QNQuery query("Q", u.get());
    build(query);
    QNRequest* second = query.AddRequest();
    second->SetCombineOperator(kQNCombineUnion);
    for (int32_t id : {kCity, kCustomer, kRevenue}) second->GetResultPart()->AddObject(id, 0);
    _QNSqlGenerator g(&query);
    const int ok = g.Generate(nullptr, nullptr);
    _QNQuery probe("P", u.get());
    build(probe);
    _QNSqlGenerator single(&probe);
    ASSERT_EQ(single.Generate(nullptr, nullptr), 1);
    if (single.GetSelectTree()->GetCombineKind() == kQNSelectSynchro) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(g.GetLastError(), kQNGenSynchroInCombination);
    } else {
      EXPECT_EQ(ok, 1);
    }
  }
}

}  // namespace

namespace {

TEST(Generation, ObjectAndTableRestrictionsAndQueryFilters) {
  QNUniverseBuilder b("shop");
  Shop(b).Restriction(3, "@T(CITIES).ACTIVE = 1");
  b.Object({.id = 210, .name = "Live customer", .classId = 100, .select = "@T(CUSTOMERS).NAME",
            .where = "@T(CUSTOMERS).DELETED = 0"});
  auto u = BuildOrFail(b);
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(210, 0);
  r->GetResultPart()->AddObject(kCity, 0);
  query.AddFilterObject(kCity);
  query.AddFilterValue("Lyon");
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  CUSTOMERS.NAME,\r\n  CITIES.CITY_NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
            "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n"
            "  AND  ( CUSTOMERS.DELETED = 0  )\r\n"
            "  AND  CITIES.CITY_NAME  =  'Lyon'\r\n"
            "  AND  CITIES.ACTIVE = 1\r\n");
}

}  // namespace
