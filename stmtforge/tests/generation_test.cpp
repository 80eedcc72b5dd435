// Whole generations: a query over a small universe gives the SQL text of
// each request, the combinations, the splits and the error codes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "groundlib/bytestream.h"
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
    AddCondition(*r, kCity, kQNOpEachValue, {"Lyon", "Paris", "Nice"});
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    const std::string member =
        "SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  CITIES\r\n"
        "WHERE\r\n  ( CUSTOMERS.CITY_ID = CITIES.CITY_ID  )\r\n  AND  (\r\n  CITIES.CITY_NAME  =  '";
    EXPECT_EQ(Sql(g), "(\r\n" + member + "Lyon'\r\n  )\r\nINTERSECT  \r\n" + member + "Paris'\r\n  )\r\n" +
                          "INTERSECT  \r\n" + member + "Nice'\r\n  )\r\n)\r\n");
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
  b.Object({.id = 202, .name = "b", .classId = 100, .select = "@T(B).x"});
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

namespace {

TEST(Generation, DistinctFollowsDuplicatesAndTheUnselectedSortParameter) {
  struct {
    int32_t excludeDistinct;
    int32_t duplicatesAllowed;
    int32_t sorted;  // the object sorted on
    const char* firstLine;
  } cases[] = {
      {1, 0, kCity, "SELECT\r\n"},
      {0, 0, kCity, "SELECT DISTINCT\r\n"},
      {1, 0, kCustomer, "SELECT DISTINCT\r\n"},  // the sorted object is selected
      {1, 1, kCity, "SELECT\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLine);
    QNUniverseBuilder b("shop");
    Shop(b).Parameter("EXTERN_SORT_EXCLUDE_DISTINCT", c.excludeDistinct);
    auto u = BuildOrFail(b);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->SetDuplicatesAllowed(c.duplicatesAllowed);
    r->GetResultPart()->AddObject(kCustomer, 0);
    r->GetSortPart()->AddSort(c.sorted, 0);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    const QNString sql = Sql(g);
    EXPECT_EQ(sql.Left(sql.Find("  CUSTOMERS.NAME")), c.firstLine);
  }
}

TEST(Generation, ConditionTextsByOperandCount) {
  struct {
    const char* name;
    int32_t object, op;
    std::vector<std::vector<const char*>> operands;  // values per operand, beyond the operator's own
    const char* expected;                            // the condition's line
  } cases[] = {
      {"between", kAmount, kQNOpBetween, {{"1"}, {"5"}}, "ORDERS.AMOUNT  BETWEEN  1 AND 5"},
      {"not between", kAmount, kQNOpNotBetween, {{"1"}, {"5"}}, "ORDERS.AMOUNT  NOT BETWEEN  1 AND 5"},
      {"no operand", kAmount, kQNOpNull, {}, "ORDERS.AMOUNT  IS NULL  "},
      {"not in a list", kAmount, kQNOpNotInList, {{"7", "8"}}, "ORDERS.AMOUNT  NOT IN  (7, 8)"},
      {"match", kCity, kQNOpMatch, {{"L%"}}, "CITIES.CITY_NAME  LIKE  'L%'"},
      {"three operands write the expression only", kAmount, kQNOpBetween, {{"1"}, {"5"}, {"9"}},
       "ORDERS.AMOUNT"},
  };
  QNUniverseBuilder b("shop");
  auto u = BuildOrFail(Shop(b));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(c.object, 0);
    QNReqCondition* condition = AddCondition(*r, c.object, c.op, {});
    for (size_t k = 0; k < c.operands.size(); ++k) {
      if (static_cast<int>(k) >= condition->GetOperandCount()) condition->AddOperand(kQNOperandConstant);
      QNStringList values;
      for (const char* v : c.operands[k]) values.Append(v);
      condition->SetOperandValues(values, static_cast<int>(k));
    }
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    const QNString sql = Sql(g);
    const std::string line = std::string("WHERE\r\n  ( \r\n  ") + c.expected + "\r\n  )\r\n";
    EXPECT_NE(sql.Find(line), QNString::npos) << sql.str();
  }
}

// What a request over the shop universe fails with.
TEST(Generation, ErrorCodesOfWholeGenerations) {
  enum : int32_t { kNoTable = 220 };
  struct Case {
    const char* name;
    std::function<void(QNUniverseBuilder&)> universe;
    std::function<void(_QNQuery&)> request;
    int16_t error;
    // Applied after the request is built, the universe then read again: an
    // item the request uses disappears from the universe.
    std::function<void(QNUniverseBuilder&)> afterRequest = nullptr;
  };
  auto select = [](std::initializer_list<int32_t> ids) {
    return [ids = std::vector<int32_t>(ids)](_QNQuery& q) {
      QNRequest* r = q.AddRequest();
      for (int32_t id : ids) r->GetResultPart()->AddObject(id, 0);
    };
  };
  auto none = [](QNUniverseBuilder&) {};
  const Case cases[] = {
      {"a result object the universe no longer has", none, select({kCustomer, kCity}), kQNGenMissingObject,
       [](QNUniverseBuilder& b) { b.RemoveItem(kCity); }},
      {"a sorted object the universe no longer has", none,
       [](_QNQuery& q) {
         QNRequest* r = q.AddRequest();
         r->GetResultPart()->AddObject(kCustomer, 0);
         r->GetSortPart()->AddSort(kCity, 0);
       },
       kQNGenMissingObject, [](QNUniverseBuilder& b) { b.RemoveItem(kCity); }},
      {"a predefined condition the universe no longer has", none,
       [](_QNQuery& q) {
         QNRequest* r = q.AddRequest();
         r->GetResultPart()->AddObject(kCustomer, 0);
         r->GetConditionPart()->AddCondition()->SetObjectId(kParis, 1);
         Seal(*r);
       },
       kQNGenMissingObject, [](QNUniverseBuilder& b) { b.RemoveItem(kParis); }},
      {"a select without any table",
       [](QNUniverseBuilder& b) {
         b.Object({.id = kNoTable, .name = "Constant", .classId = 100, .select = "1", .dataType = 1});
       },
       select({kNoTable}), kQNGenNoTable},
      {"an operator without text", [](QNUniverseBuilder& b) { b.Parameter("MATCH", ""); },
       [](_QNQuery& q) {
         QNRequest* r = q.AddRequest();
         r->GetResultPart()->AddObject(kCity, 0);
         AddCondition(*r, kCity, kQNOpMatch, {"L%"});
         Seal(*r);
       },
       kQNGenMissingOperator},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUniverseBuilder b("shop");
    Shop(b);
    c.universe(b);
    auto u = BuildOrFail(b);
    ASSERT_TRUE(u);
    _QNQuery query("Q", u.get());
    c.request(query);
    if (c.afterRequest) {
      c.afterRequest(b);
      QNString error;
      ASSERT_TRUE(u->Reload(b.ToJson().view(), {}, error)) << error.str();
    }
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), c.error);
    EXPECT_EQ(g.GetStatus(), kQNGenFailed);
    EXPECT_EQ(g.GetSelectTree(), nullptr);
  }
}

}  // namespace

namespace {

TEST(Generation, SplitKindsAndTheirPlaceInCombinedQueries) {
  struct {
    const char* name;
    int32_t incompatibleA, incompatibleB;
    bool splitAllowed;
    bool inUnion;
    int32_t combinedWithSynchro;
    int32_t kind;  // of the split node, when the generation succeeds
    int16_t error;
  } cases[] = {
      // Each group holds only a measure of its own besides the common City.
      {"measures apart: JOIN", kRevenue, kOrderCount, true, false, 0, kQNSelectJoin, 0},
      // A dimension of its own in a group needs synchronised results.
      {"a dimension apart: SYNCHRO", kCustomer, kRevenue, true, false, 0, kQNSelectSynchro, 0},
      {"JOIN under a UNION", kRevenue, kOrderCount, true, true, 0, kQNSelectJoin, 0},
      {"SYNCHRO under a UNION", kCustomer, kRevenue, true, true, 0, 0, kQNGenSynchroInCombination},
      {"SYNCHRO under a UNION when allowed", kCustomer, kRevenue, true, true, 1, kQNSelectSynchro, 0},
      {"split not allowed", kRevenue, kOrderCount, false, false, 0, 0, kQNGenIncompatible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QNUniverseBuilder b("shop");
    Shop(b).Incompatible(c.incompatibleA, c.incompatibleB).Parameter("COMBINED_WITH_SYNCHRO", c.combinedWithSynchro);
    nlohmann::json doc = nlohmann::json::parse(b.ToJson().str());
    doc["options"]["split_allowed"] = {c.splitAllowed, c.splitAllowed};
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    ASSERT_TRUE(QNFileUniverse::FromText(doc.dump(), {}, u, error)) << error.str();
    _QNQuery query("Q", u.get());
    for (int n = 0; n < (c.inUnion ? 2 : 1); ++n) {
      QNRequest* r = query.AddRequest();
      if (n > 0) r->SetCombineOperator(kQNCombineUnion);
      for (int32_t id : {int32_t{kCity}, c.incompatibleA, c.incompatibleB}) r->GetResultPart()->AddObject(id, 0);
    }
    _QNSqlGenerator g(&query);
    const int ok = g.Generate(nullptr, nullptr);
    EXPECT_EQ(g.GetLastError(), c.error);
    if (c.error != 0) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(g.GetSelectTree(), nullptr);
      continue;
    }
    ASSERT_EQ(ok, 1);
    _QNGenSelect* split = g.GetSelectTree();
    ASSERT_NE(split, nullptr);
    if (c.inUnion) {
      // JOIN and SYNCHRO members are never merged, so neither is the UNION.
      ASSERT_EQ(split->GetCombineKind(), kQNSelectUnion);
      split = split->GetChild(0);
      ASSERT_NE(split, nullptr);
    }
    EXPECT_EQ(split->GetCombineKind(), c.kind);
    EXPECT_EQ(split->IsUserCombined(), 0);
    ASSERT_EQ(split->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const QNString member = split->GetChild(i)->GetSQL();
      EXPECT_TRUE(member.StartsWith("SELECT\r\n  CITIES.CITY_NAME,\r\n")) << member.str();
    }
  }
}

}  // namespace

namespace {

// The context callback of the tests below: answers the contexts of
// g_pickIds (by id, in that order) and counts the questions.
std::vector<int32_t> g_pickIds;
int g_pickAsked = 0;
QNPtrList<QNUniverseContext>* PickById(int32_t, int32_t, QNPtrList<QNUniverseContext>* candidates, const QNString*) {
  ++g_pickAsked;
  auto* chosen = new QNPtrList<QNUniverseContext>();
  for (int32_t id : g_pickIds)
    for (QNUniverseContext* c : *candidates)
      if (c->GetId() == id) chosen->Append(c);
  return chosen;
}

TEST(Generation, ContextChoicesShapeTheSelects) {
  const char* throughB = "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C,\r\n  B\r\n"
                         "WHERE\r\n  ( A.b = B.id  )\r\n  AND  ( B.c = C.id  )\r\n";
  const char* direct = "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C\r\nWHERE\r\n  ( A.c = C.id  )\r\n";
  struct {
    const char* name;
    bool coveringContexts;  // false: neither context covers A and C
    int32_t withoutContexts;
    std::vector<int32_t> pick;
    int asked;
    std::string expected;
  } cases[] = {
      {"one chosen context", true, 0, {1}, 1, throughB},
      {"two contexts: a UNION in the order chosen", true, 0, {2, 1}, 1,
       std::string("(\r\n") + direct + "UNION  \r\n" + throughB + ")\r\n"},
      {"no context covers the tables: every path, no question", false, 0, {1}, 0,
       "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C,\r\n  B\r\n"
       "WHERE\r\n  ( A.b = B.id  )\r\n  AND  ( B.c = C.id  )\r\n  AND  ( A.c = C.id  )\r\n"},
      {"without contexts: no question and no join", true, 1, {1}, 0,
       "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QNUniverseBuilder b("loop");
    b.Table(1, "A").Table(2, "B").Table(3, "C").Class(100, "T").StandardOperators();
    b.Join(10, 1, 2, "@T(A).b = @T(B).id").Join(11, 2, 3, "@T(B).c = @T(C).id").Join(12, 1, 3, "@T(A).c = @T(C).id");
    if (c.coveringContexts)
      b.Context(1, "Through B", {10, 11}).Context(2, "Direct", {12});
    else
      b.Context(1, "A and B", {10}).Context(2, "B and C", {11});
    b.Parameter("WITHOUT_CONTEXTS", c.withoutContexts);
    b.Object({.id = 200, .name = "a", .classId = 100, .select = "@T(A).x"});
    b.Object({.id = 201, .name = "c", .classId = 100, .select = "@T(C).x"});
    auto u = BuildOrFail(b);
    ASSERT_TRUE(u);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(200, 0);
    r->GetResultPart()->AddObject(201, 0);
    g_pickIds = c.pick;
    g_pickAsked = 0;
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(PickById, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(g_pickAsked, c.asked);
    EXPECT_EQ(Sql(g), c.expected);
  }
}

TEST(Generation, TraceOfAUnionMadeForTwoChosenContextsAndOfADeducedContext) {
  QNUniverseBuilder b("loop");
  // Without set-operator texts the UNION stays a node of the tree.
  Loop(b).Parameter("UNION", "").Parameter("INTERSECT", "").Parameter("MINUS", "");
  auto u = BuildOrFail(b);
  auto trace = [](_QNSqlGenerator& g) {
    QNMemoryStream out;
    EXPECT_TRUE(g.DumpTrace(out));
    const std::vector<uint8_t> bytes = out.Bytes();
    return std::string(bytes.begin(), bytes.end());
  };
  {
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(200, 0);
    r->GetResultPart()->AddObject(201, 0);
    g_pickIds = {1, 2};
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(PickById, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(trace(g),
              "** UNION\n"
              "     *******************   Select1   *******************( Choosen Context -> Through B)\n"
              "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C,\r\n  B\r\n"
              "WHERE\r\n  ( A.b = B.id  )\r\n  AND  ( B.c = C.id  )\r\n"
              "     *******************   Select2   *******************( Choosen Context -> Direct)\n"
              "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C\r\nWHERE\r\n  ( A.c = C.id  )\r\n");
  }
  {
    // B is needed too: only "Through B" covers the select.
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    for (int32_t id : {200, 202, 201}) r->GetResultPart()->AddObject(id, 0);
    g_pickAsked = 0;
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(PickById, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(g_pickAsked, 0);
    EXPECT_EQ(trace(g),
              "( Deducted Context -> Through B)\n"
              "SELECT\r\n  A.x,\r\n  B.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  B,\r\n  C\r\n"
              "WHERE\r\n  ( A.b = B.id  )\r\n  AND  ( B.c = C.id  )\r\n");
  }
}

TEST(Generation, AnAcceptedCartesianProductIsNotAskedAgain) {
  auto u = Apart(false);
  _QNQuery query("Q", u.get());
  for (int n = 0; n < 2; ++n) {
    QNRequest* r = query.AddRequest();
    if (n > 0) r->SetCombineOperator(kQNCombineUnion);
    r->GetResultPart()->AddObject(200, 0);
    r->GetResultPart()->AddObject(201, 0);
  }
  g_cartesianAnswer = 1;
  g_cartesianAsked = 0;
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, Cartesian), 1) << g.GetLastError();
  EXPECT_EQ(g_cartesianAsked, 1);
  EXPECT_EQ(g.GetCartesianPolicy(), 1);
  const std::string member = "SELECT\r\n  A.x,\r\n  B.y\r\nFROM\r\n  A,\r\n  B\r\n";
  EXPECT_EQ(Sql(g), "(\r\n" + member + "UNION  \r\n" + member + ")\r\n");
}

}  // namespace
