// Conditions whose operands do not fit their operator, as a stored query or
// a caller of the query model can still make them: the generator refuses
// them, naming the object and the operator, instead of writing a condition
// that tests something else or nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "query_helpers.h"

using namespace stmtforge_test;

namespace {

enum : int32_t { kCity = 200, kAmount = 201 };

std::unique_ptr<QNFileUniverse> Shop() {
  QNUniverseBuilder b("shop");
  b.Table(1, "ORDERS").Class(100, "Shop").StandardOperators();
  b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(ORDERS).CITY"});
  b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(ORDERS).AMOUNT", .dataType = 1});
  return BuildOrFail(b);
}

uint16_t ArityOf(QNReqCondition& condition, int32_t op) {
  uint16_t count = 0;
  int isList = 0;
  condition.GetOperatorArity(op, count, isList);
  return count;
}

// Gives `condition` (on Amount, operator `op` set) exactly `operands`
// constant operands, operand i holding values[i] (the last entry for the
// operands past the table).
void ShapeOperands(QNReqCondition& condition, int operands, const std::vector<QNStringList>& values) {
  if (condition.GetOperandCount() > operands) condition.DeleteOperandsFrom(operands);
  while (condition.GetOperandCount() < operands) condition.AddOperand(kQNOperandConstant);
  for (int i = 0; i < operands; ++i)
    condition.SetOperandValues(values[std::min<size_t>(i, values.size() - 1)], i);
}

// A query selecting City under one condition on Amount, shaped by `shape`.
template <typename Shape>
std::unique_ptr<_QNQuery> QueryWith(QNFileUniverse& universe, int32_t op, Shape shape) {
  auto query = std::make_unique<_QNQuery>("Q", &universe);
  QNRequest* request = query->AddRequest();
  request->GetResultPart()->AddObject(kCity, 0);
  QNReqCondition* c = request->GetConditionPart()->AddCondition();
  c->SetObjectId(kAmount, 0);
  c->SetOperator(op);
  c->SetLink(kQNLinkNone);
  shape(*c);
  Seal(*request);
  return query;
}

void ExpectRefused(_QNSqlGenerator& g, std::string_view operatorName) {
  EXPECT_EQ(g.Generate(nullptr, nullptr), 0) << Sql(g).str();
  EXPECT_EQ(g.GetLastError(), kQNGenMissingPart);
  EXPECT_EQ(g.GetSelectTree(), nullptr);
  const std::string text(g.GetLastErrorText().view());
  EXPECT_NE(text.find("\"Shop\\Amount\""), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(operatorName) + " takes"), std::string::npos) << text;
}

TEST(OperandArity, EveryOperatorWithTooFewTheRightAndTooManyOperands) {
  auto universe = Shop();
  ASSERT_NE(universe, nullptr);
  const QNStringList single{"7"};
  const QNStringList list{"7", "8"};
  const struct {
    const char* name;
    int32_t op;
    std::vector<QNStringList> values;  // per operand
    std::vector<const char*> written;  // what the right count's SQL holds
  } cases[] = {
      {"EQUAL", kQNOpEqual, {single}, {"ORDERS.AMOUNT  =  7\r\n"}},
      {"DIFF", kQNOpDiff, {single}, {"ORDERS.AMOUNT  <>  7\r\n"}},
      {"STRICT_SUP", kQNOpStrictSup, {single}, {"ORDERS.AMOUNT  >  7\r\n"}},
      {"SUP", kQNOpSup, {single}, {"ORDERS.AMOUNT  >=  7\r\n"}},
      {"STRICT_INF", kQNOpStrictInf, {single}, {"ORDERS.AMOUNT  <  7\r\n"}},
      {"INF", kQNOpInf, {single}, {"ORDERS.AMOUNT  <=  7\r\n"}},
      {"MATCH", kQNOpMatch, {single}, {"ORDERS.AMOUNT  LIKE  7\r\n"}},
      {"NOT_MATCH", kQNOpNotMatch, {single}, {"ORDERS.AMOUNT  NOT LIKE  7\r\n"}},
      {"BETWEEN", kQNOpBetween, {single, {"9"}, {"11"}}, {"ORDERS.AMOUNT  BETWEEN  7 AND 9\r\n"}},
      {"NOT_BETWEEN", kQNOpNotBetween, {single, {"9"}, {"11"}}, {"ORDERS.AMOUNT  NOT BETWEEN  7 AND 9\r\n"}},
      {"IN_LIST", kQNOpInList, {list}, {"ORDERS.AMOUNT  IN  (7, 8)\r\n"}},
      {"NOT_IN_LIST", kQNOpNotInList, {list}, {"ORDERS.AMOUNT  NOT IN  (7, 8)\r\n"}},
      {"NULL", kQNOpNull, {single}, {"ORDERS.AMOUNT  IS NULL  \r\n"}},
      {"NOT_NULL", kQNOpNotNull, {single}, {"ORDERS.AMOUNT  IS NOT NULL  \r\n"}},
      // One select per value, intersected; a select without the condition
      // minus one with it.
      {"EACH_VALUE", kQNOpEachValue, {list}, {"ORDERS.AMOUNT  =  7\r\n", "INTERSECT", "ORDERS.AMOUNT  =  8\r\n"}},
      {"EXCEPT", kQNOpExcept, {single}, {"EXCEPT", "ORDERS.AMOUNT  =  7\r\n"}},
  };
  for (const auto& c : cases) {
    // The count the query model states for the operator, and one either side.
    _QNQuery probeQuery("P", universe.get());
    const int arity = ArityOf(*probeQuery.AddRequest()->GetConditionPart()->AddCondition(), c.op);
    for (int count = std::max(0, arity - 1); count <= arity + 1; ++count) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(count) + " operand(s)");
      auto query = QueryWith(*universe, c.op, [&](QNReqCondition& cond) { ShapeOperands(cond, count, c.values); });
      _QNSqlGenerator g(query.get());
      if (count != arity) {
        ExpectRefused(g, c.name);
        continue;
      }
      ASSERT_EQ(g.Generate(nullptr, nullptr), 1) << g.GetLastError() << " " << g.GetLastErrorText().str();
      EXPECT_TRUE(g.GetLastErrorText().IsEmpty());
      const std::string sql(Sql(g).view());
      for (const char* fragment : c.written) EXPECT_NE(sql.find(fragment), std::string::npos) << sql;
    }
  }
}

TEST(OperandArity, TheRefusalNamesTheObjectTheOperatorAndTheCounts) {
  // The shape that once lost its condition: a BETWEEN with a third bound
  // wrote `WHERE ( ORDERS.AMOUNT )`, which keeps every row.
  auto universe = Shop();
  ASSERT_NE(universe, nullptr);
  auto query = QueryWith(*universe, kQNOpBetween,
                         [](QNReqCondition& c) { ShapeOperands(c, 3, {{"7"}, {"9"}, {"11"}}); });
  _QNSqlGenerator g(query.get());
  EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
  EXPECT_EQ(g.GetLastErrorText(), "the condition on \"Shop\\Amount\": BETWEEN takes 2 operands, not 3");
  // Mended, the same query generates, and no text is left.
  QNReqCondition* c = query->GetRequest(0)->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  c->DeleteOperandsFrom(2);
  _QNSqlGenerator again(query.get());
  ASSERT_EQ(again.Generate(nullptr, nullptr), 1) << again.GetLastErrorText().str();
  EXPECT_TRUE(again.GetLastErrorText().IsEmpty());
}

TEST(OperandArity, ValuesThatDoNotFitTheOperator) {
  auto universe = Shop();
  ASSERT_NE(universe, nullptr);
  const struct {
    const char* name;
    int32_t op;
    std::vector<QNStringList> values;
    const char* operatorName;
    const char* problem;
  } cases[] = {
      // Written, an empty comparison compares with nothing the user gave.
      {"EQUAL without a value", kQNOpEqual, {{}}, "EQUAL", "takes one value per operand, not 0"},
      // Only the first value would reach the SQL.
      {"EQUAL with two values", kQNOpEqual, {{"7", "8"}}, "EQUAL", "takes one value per operand, not 2"},
      {"an upper bound with two values", kQNOpBetween, {{"7"}, {"9", "10"}}, "BETWEEN",
       "takes one value per operand, not 2"},
      // `IN ()` is no SQL; an empty NOT IN would keep every row.
      {"IN_LIST without a value", kQNOpInList, {{}}, "IN_LIST", "takes one value or more, not none"},
      {"NOT_IN_LIST without a value", kQNOpNotInList, {{}}, "NOT_IN_LIST", "takes one value or more, not none"},
      {"EXCEPT with two values", kQNOpExcept, {{"7", "8"}}, "EXCEPT", "takes one value per operand, not 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto query = QueryWith(*universe, c.op, [&](QNReqCondition& cond) {
      ShapeOperands(cond, static_cast<int>(c.values.size()), c.values);
    });
    _QNSqlGenerator g(query.get());
    ExpectRefused(g, c.operatorName);
    EXPECT_NE(std::string(g.GetLastErrorText().view()).find(c.problem), std::string::npos)
        << g.GetLastErrorText().str();
  }
}

TEST(OperandArity, ABadConditionAnywhereInTheQueryFailsItWhole) {
  auto universe = Shop();
  ASSERT_NE(universe, nullptr);
  // A second request of a combination, behind a good condition ORed to it.
  _QNQuery query("Q", universe.get());
  QNRequest* first = query.AddRequest();
  first->GetResultPart()->AddObject(kCity, 0);
  AddCondition(*first, kAmount, kQNOpEqual, {"1"}, kQNLinkNone);
  Seal(*first);
  QNRequest* second = query.AddRequest();
  second->GetResultPart()->AddObject(kCity, 0);
  AddCondition(*second, kAmount, kQNOpEqual, {"2"}, kQNLinkNone);
  QNReqCondition* bad = AddCondition(*second, kAmount, kQNOpNull, {}, kQNLinkOr);
  bad->AddOperand(kQNOperandConstant);
  bad->SetOperandValues(QNStringList{"3"}, 0);
  Seal(*second);
  _QNSqlGenerator g(&query);
  ExpectRefused(g, "NULL");
  EXPECT_EQ(g.GetLastErrorText(), "the condition on \"Shop\\Amount\": NULL takes 0 operands, not 1");
}

TEST(OperandArity, ABadConditionOfASubRequestIsNamedThroughIt) {
  auto universe = Shop();
  ASSERT_NE(universe, nullptr);
  _QNQuery query("Q", universe.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(kAmount, 0);
  AddCondition(*r, kAmount, kQNOpEqual, {}, kQNLinkNone)->SetOperandType(kQNOperandSubQueryAny, 0);
  Seal(*r);  // the sub-request is keyed by the condition's element id
  QNReqCondition* c = r->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  c->CreateSubRequest();
  QNRequest* sub = c->GetSubRequest();
  ASSERT_NE(sub, nullptr);
  sub->GetResultPart()->AddObject(kAmount, 0);
  QNReqCondition* inner = AddCondition(*sub, kAmount, kQNOpBetween, {"1"}, kQNLinkNone);
  inner->DeleteOperandsFrom(1);
  Seal(*sub);
  _QNSqlGenerator g(&query);
  EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
  EXPECT_EQ(g.GetLastError(), kQNGenSubRequestFailed);
  EXPECT_EQ(g.GetLastErrorText(),
            "in a sub-query, the condition on \"Shop\\Amount\": BETWEEN takes 2 operands, not 1");
}

}  // namespace
