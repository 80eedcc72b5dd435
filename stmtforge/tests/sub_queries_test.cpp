// Sub-requests and aggregate sub-queries in whole generations: their text,
// the context questions of nested generations, and the codes of the
// sub-queries that cannot be written.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "query_helpers.h"
#include "utilkit/batchmode.h"

using namespace stmtforge_test;

namespace {

// A chain CUSTOMERS - ORDERS - PRODUCTS without loops.
enum : int32_t { kCustomer = 200, kProduct = 201, kOrderId = 202, kAmount = 203 };

// Any two of the three tables are joined by exactly one path, so no context has to be chosen and
// the tests on this universe generate without a callback. A request for Customer and Amount, for
// example, needs join 10 alone, and adding Product brings in join 11.
std::unique_ptr<QNFileUniverse> Sales() {
  QNUniverseBuilder b("sales");
  b.Table(1, "CUSTOMERS").Table(2, "ORDERS").Table(3, "PRODUCTS").Class(100, "Sales").StandardOperators();
  b.Join(10, 1, 2, "@T(CUSTOMERS).CUSTOMER_ID = @T(ORDERS).CUSTOMER_ID");
  b.Join(11, 2, 3, "@T(ORDERS).PRODUCT_ID = @T(PRODUCTS).PRODUCT_ID");
  b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
  b.Object({.id = kProduct, .name = "Product", .classId = 100, .select = "@T(PRODUCTS).NAME"});
  b.Object({.id = kOrderId, .name = "Order", .classId = 100, .select = "@T(ORDERS).ORDER_ID", .dataType = 1});
  b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(ORDERS).AMOUNT", .dataType = 1});
  return BuildOrFail(b);
}

// A loop A-B-C-A resolved by the contexts "Through B" and "Direct"; A2, an
// alias of A, hangs off C; E joins nothing.
enum : int32_t { kA = 300, kC = 301, kA2 = 302, kE = 303, kFixedC = 304 };

// A generation that needs A and C finds two candidates: context 1 goes through B with joins 10 and
// 11, context 2 uses join 12 directly. One that needs only C has nothing to choose. Join 13, from
// A2 to C, belongs to neither context.
std::unique_ptr<QNFileUniverse> Loop() {
  QNUniverseBuilder b("loop");
  b.Table(1, "A").Table(2, "B").Table(3, "C").Alias(4, "A2", 1).Table(5, "E").Class(100, "T").StandardOperators();
  b.Join(10, 1, 2, "@T(A).b = @T(B).id").Join(11, 2, 3, "@T(B).c = @T(C).id").Join(12, 1, 3, "@T(A).c = @T(C).id");
  b.Join(13, 4, 3, "@T(A2).c = @T(C).id");
  b.Context(1, "Through B", {10, 11}).Context(2, "Direct", {12});
  b.Object({.id = kA, .name = "a", .classId = 100, .select = "@T(A).x", .dataType = 1});
  b.Object({.id = kC, .name = "c", .classId = 100, .select = "@T(C).x", .dataType = 1});
  b.Object({.id = kA2, .name = "a2", .classId = 100, .select = "@T(A2).x", .dataType = 1});
  b.Object({.id = kE, .name = "e", .classId = 100, .select = "@T(E).x", .dataType = 1});
  b.Object({.id = kFixedC, .name = "fixed c", .classId = 100, .select = "@T(C).y", .dataType = 1,
            .correlatable = false});
  return BuildOrFail(b);
}

// The context callback: answers the contexts named in g_pick (by id, in that
// order) and counts the questions; an empty g_pick answers none.
std::vector<int32_t> g_pick;
int g_asked = 0;
// The result follows the order of g_pick, not that of the candidates, and an id that is not among
// the candidates is skipped without a word. The counter goes up before the empty check, so an
// unanswered question counts too. Both globals outlive a test, so each test sets them before it
// generates.
QNPtrList<QNUniverseContext>* Pick(int32_t, int32_t, QNPtrList<QNUniverseContext>* candidates, const QNString*) {
  ++g_asked;
  if (g_pick.empty()) return nullptr;
  auto* chosen = new QNPtrList<QNUniverseContext>();
  for (int32_t id : g_pick)
    for (QNUniverseContext* c : *candidates)
      if (c->GetId() == id) chosen->Append(c);
  return chosen;
}

// An aggregate sub-query operand of `type` on `aggregated` for the condition.
_QNReqConditionOperand* AggregateOperand(QNReqCondition* c, int32_t type, int32_t aggregated,
                                         std::initializer_list<int32_t> groupBy,
                                         std::initializer_list<int32_t> correlated, int32_t quantifier = 0) {
  c->SetOperandType(type, 0);
  auto* operand = dynamic_cast<_QNReqConditionOperand*>(c->GetOperand(0));
  EXPECT_NE(operand, nullptr);
  // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
  // above and null is handed back; a caller that goes on to use the operand has to check it.
  if (operand == nullptr) return nullptr;
  // The aggregated object is stored as the text of its id, such as "203" for Amount, in the
  // operand's value list.
  operand->AddValue(QNString::FromLong(aggregated));
  for (int32_t id : groupBy) operand->AddGroupByObject(id);
  for (int32_t id : correlated) operand->AddCorrelationObject(id);
  operand->SetQuantifier(quantifier);
  return operand;
}

// A condition `object op <sub-request>` whose sub-request selects
// `subResult` under one condition `subCondition > 5`.
void AddSubRequestCondition(QNRequest& r, int32_t object, int32_t operandType, int32_t subResult,
                            int32_t subCondition) {
  QNReqCondition* c = AddCondition(r, object, kQNOpEqual, {});
  c->SetOperandType(operandType, 0);
  Seal(r);  // the sub-request is keyed by the condition's element id
  // Looks the condition up again after sealing instead of using the earlier pointer. It is taken
  // as the last saved condition, so nothing may be added to the request between AddCondition and
  // this line.
  c = r.GetConditionPart()->GetCondition(r.GetConditionPart()->GetConditionCount(kQNConditionsSaved) - 1,
                                         kQNConditionsSaved);
  c->CreateSubRequest();
  QNRequest* sub = c->GetSubRequest();
  // This leaves only the helper, not the test that called it; the test goes on with a condition
  // that has no filled sub-request.
  ASSERT_NE(sub, nullptr);
  sub->GetResultPart()->AddObject(subResult, 0);
  AddCondition(*sub, subCondition, kQNOpStrictSup, {"5"});
  Seal(*sub);
}

// The operand type picks the function: 8 to 13 give sum, min, max, avg, count and count distinct,
// and 14 writes the object bare. The quantifier is a separate setting, 0 for none, 1 for ALL and 2
// for ANY, and its word stands before the line break that precedes the parenthesis.
TEST(AggregateSubQueries, FunctionsAndQuantifiers) {
  struct {
    int32_t type, quantifier;
    const char* head;        // after the operator text, up to the line break
    const char* selectLine;  // the sub-query's SELECT item
  } cases[] = {
      {8, 0, "", "sum( ORDERS.AMOUNT )"},
      {9, 1, "ALL ", "min( ORDERS.AMOUNT )"},
      {10, 2, "ANY ", "max( ORDERS.AMOUNT )"},
      {11, 0, "", "avg( ORDERS.AMOUNT )"},
      {12, 0, "", "count( ORDERS.AMOUNT )"},
      {13, 0, "", "count( distinct ORDERS.AMOUNT )"},
      {14, 1, "ALL ", "ORDERS.AMOUNT"},
  };
  auto u = Sales();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kCustomer, 0);
    // Without grouping or correlation the sub-query reads ORDERS alone, although the outer select
    // joins CUSTOMERS as well.
    AggregateOperand(AddCondition(*r, kAmount, kQNOpStrictSup, {}), c.type, kAmount, {}, {}, c.quantifier);
    Seal(*r);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(Sql(g), std::string("SELECT\r\n  CUSTOMERS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  ORDERS\r\n"
                                  "WHERE\r\n  ( CUSTOMERS.CUSTOMER_ID = ORDERS.CUSTOMER_ID  )\r\n"
                                  "  AND  (\r\n  ORDERS.AMOUNT  >  ") +
                          c.head + "\r\n         ( \r\n         SELECT\r\n           " + c.selectLine +
                          "\r\n         FROM\r\n           ORDERS\r\n         )\r\n  )\r\n");
  }
}

// Grouping by Product brings PRODUCTS, its join and the GROUP BY into the sub-query. Correlating
// on Customer adds a second CUSTOMERS under the name SubAlias__1, where 1 is the table's id, and
// ties it to the outer row with SubAlias__1.NAME = CUSTOMERS.NAME. Without the new name both sides
// of that comparison would mean the inner table. ORDERS and PRODUCTS keep their names, so inside
// the parentheses they are the inner tables.
TEST(AggregateSubQueries, CountDistinctGroupedAndCorrelated) {
  auto u = Sales();
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kCustomer, 0);
  r->GetResultPart()->AddObject(kProduct, 0);
  AggregateOperand(AddCondition(*r, kAmount, kQNOpStrictSup, {}), 13, kOrderId, {kProduct}, {kCustomer});
  Seal(*r);
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  CUSTOMERS.NAME,\r\n  PRODUCTS.NAME\r\nFROM\r\n  CUSTOMERS,\r\n  PRODUCTS,\r\n  ORDERS\r\n"
            "WHERE\r\n  ( CUSTOMERS.CUSTOMER_ID = ORDERS.CUSTOMER_ID  )\r\n"
            "  AND  ( ORDERS.PRODUCT_ID = PRODUCTS.PRODUCT_ID  )\r\n"
            "  AND  (\r\n  ORDERS.AMOUNT  >  \r\n"
            "         ( \r\n         SELECT\r\n           count( distinct ORDERS.ORDER_ID )\r\n"
            "         FROM\r\n           ORDERS, \r\n           PRODUCTS, \r\n           CUSTOMERS  SubAlias__1\r\n"
            "         WHERE\r\n           SubAlias__1.CUSTOMER_ID = ORDERS.CUSTOMER_ID\r\n"
            "           AND  ORDERS.PRODUCT_ID = PRODUCTS.PRODUCT_ID\r\n"
            "           AND  SubAlias__1.NAME = CUSTOMERS.NAME\r\n"
            "         GROUP BY\r\n           PRODUCTS.NAME\r\n"
            "         )\r\n  )\r\n");
}

TEST(AggregateSubQueries, TakesTheContextOfTheOuterSelect) {
  // The outer select needs A and C: the user picks "Direct", and the
  // sub-query over the same loop takes that context without a question.
  auto u = Loop();
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kA, 0);
  r->GetResultPart()->AddObject(kC, 0);
  AggregateOperand(AddCondition(*r, kC, kQNOpStrictSup, {}), 10, kA, {}, {kC});
  Seal(*r);
  g_pick = {2};
  g_asked = 0;
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(Pick, nullptr), 1) << g.GetLastError();
  // The one question comes from the outer select. The sub-query's join A.c = SubAlias__3.id shows
  // that it follows "Direct" as well: "Through B" would have put B into its FROM list.
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  A.x,\r\n  C.x\r\nFROM\r\n  A,\r\n  C\r\n"
            "WHERE\r\n  ( A.c = C.id  )\r\n"
            "  AND  (\r\n  C.x  >  \r\n"
            "         ( \r\n         SELECT\r\n           max( A.x )\r\n"
            "         FROM\r\n           A, \r\n           C  SubAlias__3\r\n"
            "         WHERE\r\n           A.c = SubAlias__3.id\r\n"
            "           AND  SubAlias__3.x = C.x\r\n"
            "         )\r\n  )\r\n");
}

// One sub-query that cannot be written fails the whole generation, and no tree is left behind. In
// the first case both contexts join A and C, and the outer select has chosen neither; in the
// second, E has no join that could reach C.
TEST(AggregateSubQueries, SubQueriesThatCannotBeWritten) {
  struct {
    const char* name;
    std::vector<int32_t> results;  // of the outer request
    int32_t conditionObject, aggregated;
    std::vector<int32_t> correlated;
    int16_t error;
  } cases[] = {
      // The outer select needs C only, so it has no context to lend.
      {"several contexts fit the sub-query", {kC}, kC, kA, {kC}, kQNGenAmbiguousSubQuery},
      {"the sub-query's tables cannot all be joined", {kC}, kC, kE, {kC}, kQNGenCartesianSubQuery},
      {"a correlated table is an alias table", {kC, kA2}, kC, kC, {kA2}, kQNGenCorrelatedAlias},
      {"a correlated object that cannot correlate", {kC}, kC, kC, {kFixedC}, kQNGenMissingObject},
      {"a correlated object the universe does not have", {kC}, kC, kC, {999}, kQNGenMissingObject},
  };
  auto u = Loop();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    for (int32_t id : c.results) r->GetResultPart()->AddObject(id, 0);
    QNReqCondition* condition = AddCondition(*r, c.conditionObject, kQNOpStrictSup, {});
    // The helper takes initializer lists, which cannot be made from the vector in the case, so the
    // correlated ids are added one by one afterwards, still before the request is sealed.
    auto* operand = AggregateOperand(condition, 10, c.aggregated, {}, {});
    ASSERT_NE(operand, nullptr);
    for (int32_t id : c.correlated) operand->AddCorrelationObject(id);
    Seal(*r);
    // An answer is kept ready on purpose: if the sub-query did ask, the question would be answered
    // and counted, and the checks below would fail.
    g_pick = {1};
    g_asked = 0;
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.Generate(Pick, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), c.error);
    EXPECT_EQ(g.GetStatus(), kQNGenFailed);
    EXPECT_EQ(g.GetSelectTree(), nullptr);
    EXPECT_EQ(g_asked, 0);  // a sub-query never asks
  }
}

// Here the operand type itself carries the quantifier, unlike the aggregate operands with their
// separate setting. The nested statement follows the parenthesis directly and keeps its own line
// breaks without indentation. Both levels use ORDERS under the same name, since nothing ties the
// inner select to the outer row.
TEST(SubRequests, QuantifierWordsBeforeTheParenthesis) {
  struct {
    int32_t type;
    const char* opening;
  } cases[] = {{kQNOperandSubQueryAll, "ALL ("}, {kQNOperandSubQueryAny, "ANY ("}, {kQNOperandSubQuery, "("}};
  auto u = Sales();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opening);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kAmount, 0);
    AddSubRequestCondition(*r, kAmount, c.type, kAmount, kAmount);
    _QNSqlGenerator g(&query);
    ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError();
    EXPECT_EQ(Sql(g), std::string("SELECT\r\n  ORDERS.AMOUNT\r\nFROM\r\n  ORDERS\r\n"
                                  "WHERE\r\n  ( \r\n  ORDERS.AMOUNT  =  ") +
                          c.opening +
                          "SELECT\r\n  ORDERS.AMOUNT\r\nFROM\r\n  ORDERS\r\n"
                          "WHERE\r\n  ( \r\n  ORDERS.AMOUNT  >  5\r\n  )\r\n)\r\n  )\r\n");
  }
}

TEST(SubRequests, TheNestedGenerationAsksForItsOwnContext) {
  // The outer select needs C only; the sub-request needs C and A, which the
  // loop joins two ways, so the nested generation asks the same callback.
  auto u = Loop();
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kC, 0);
  AddSubRequestCondition(*r, kC, kQNOperandSubQueryAny, kC, kA);
  g_pick = {2};
  g_asked = 0;
  _QNSqlGenerator g(&query);
  ASSERT_EQ(g.Generate(Pick, nullptr), 1) << g.GetLastError();
  // Only the nested generation has a choice to make. With context 2 picked, its WHERE holds the
  // direct join A.c = C.id, and B does not appear.
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(Sql(g),
            "SELECT\r\n  C.x\r\nFROM\r\n  C\r\n"
            "WHERE\r\n  ( \r\n  C.x  =  ANY (SELECT\r\n  C.x\r\nFROM\r\n  C,\r\n  A\r\n"
            "WHERE\r\n  ( A.c = C.id  )\r\n  AND  (\r\n  A.x  >  5\r\n  )\r\n)\r\n  )\r\n");
}

// The first three cases end in the same code whatever stopped the nested generation; the question
// count separates batch mode, which asks nothing even with an answer ready, from the two where the
// callback was asked once. A condition without a sub-request has its own code.
TEST(SubRequests, SubRequestsThatCannotBeWritten) {
  struct {
    const char* name;
    std::vector<int32_t> pick;
    bool batch;
    bool withSubRequest;
    int asked;
    int16_t error;
  } cases[] = {
      // Two chosen contexts make the sub-request a UNION: not one statement
      // that the condition can hold, even when the RDBMS merges it.
      {"two chosen contexts", {1, 2}, false, true, 1, kQNGenSubRequestFailed},
      {"no context chosen", {}, false, true, 1, kQNGenSubRequestFailed},
      {"several contexts in batch mode", {1}, true, true, 0, kQNGenSubRequestFailed},
      {"no sub-request", {1}, false, false, 0, kQNGenMissingPart},
  };
  auto u = Loop();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _QNQuery query("Q", u.get());
    QNRequest* r = query.AddRequest();
    r->GetResultPart()->AddObject(kC, 0);
    if (c.withSubRequest) {
      AddSubRequestCondition(*r, kC, kQNOperandSubQueryAny, kC, kA);
    } else {
      // Gives the condition the operand type of a sub-request but never calls CreateSubRequest, so
      // the generator finds nothing to nest.
      AddCondition(*r, kC, kQNOpEqual, {})->SetOperandType(kQNOperandSubQueryAny, 0);
      Seal(*r);
    }
    // A named local lives to the end of the loop body, so the mode set for this case covers the
    // Generate call below.
    QNBatchModeScope batch(c.batch);
    g_pick = c.pick;
    g_asked = 0;
    _QNSqlGenerator g(&query);
    EXPECT_EQ(g.Generate(Pick, nullptr), 0);
    EXPECT_EQ(g.GetLastError(), c.error);
    EXPECT_EQ(g.GetSelectTree(), nullptr);
    EXPECT_EQ(g_asked, c.asked);
  }
}

}  // namespace
