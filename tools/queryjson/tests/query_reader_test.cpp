// The query description reader: what each key becomes in the query model,
// and the failures, each a status with the path of the value at fault and
// nothing built.
#include "queryjson/query_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "query/condition.h"
#include "query/request.h"
#include "querymodel/codes.h"
#include "universe_json/builder.h"

namespace {

enum : int32_t { kCustomer = 200, kCity = 201, kAmount = 202, kParis = 300 };

class QueryReader : public testing::Test {
 protected:
  void SetUp() override {
    QNUniverseBuilder b("shop");
    b.Table(1, "CUSTOMERS").Table(2, "CITIES").Class(100, "Shop").StandardOperators();
    b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
    b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
    b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(CUSTOMERS).AMOUNT", .dataType = 1});
    b.Condition(kParis, "In Paris", 100, "@T(CITIES).CITY_NAME = 'Paris'");
    QNString error;
    ASSERT_TRUE(b.Build(universe_, error)) << error.str();
  }

  QNSuccess Read(const std::string& text) { return QNReadQueryJson(text, *universe_, query_, error_); }

  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNQuery> query_;
  std::string error_;
};

TEST_F(QueryReader, RequestsResultsSortsAndCombinations) {
  ASSERT_TRUE(Read(R"({"name": "Q1", "requests": [
      {"distinct": true, "results": [{"class": "Shop", "object": "Customer"}, {"class": "shop", "object": "city"}],
       "sorts": [{"class": "Shop", "object": "City", "order": "desc"}]},
      {"combine": "minus", "results": [{"class": "Shop", "object": "Customer"}]},
      {"combine": "intersect", "results": [{"class": "Shop", "object": "Customer"}]}]})"))
      << error_;
  ASSERT_EQ(query_->GetRequestCount(), 3);
  EXPECT_EQ(query_->GetName()->str(), "Q1");
  QNRequest* first = query_->GetRequest(0);
  EXPECT_EQ(first->GetDuplicatesAllowed(), 0);
  ASSERT_EQ(first->GetResultPart()->GetObjectCount(), 2);
  EXPECT_EQ(first->GetResultPart()->GetObjectId(1), kCity);  // names compare without case
  ASSERT_EQ(first->GetSortPart()->GetSortCount(), 1);
  EXPECT_EQ(first->GetSortPart()->GetObjectId(0), kCity);
  EXPECT_EQ(query_->GetRequest(1)->GetDuplicatesAllowed(), 1);
  EXPECT_EQ(query_->GetRequest(1)->GetCombineOperator(), kQNCombineMinus);
  EXPECT_EQ(query_->GetRequest(2)->GetCombineOperator(), kQNCombineIntersection);
}

TEST_F(QueryReader, ConditionsOperandsAndFilters) {
  ASSERT_TRUE(Read(R"({"requests": [{"results": [{"class": "Shop", "object": "Customer"}], "conditions": [
      {"condition": {"class": "Shop", "name": "In Paris"}},
      {"class": "Shop", "object": "Amount", "operator": "BETWEEN", "link": "or", "level": 1,
       "operands": [{"values": [1]}, {"values": ["5"]}, {"values": ["9"]}]},
      {"class": "Shop", "object": "City", "operator": "IN_LIST", "operand": "prompt", "values": ["Which?"]}]}],
      "filters": [{"class": "Shop", "object": "City", "value": "Lyon"}]})"))
      << error_;
  QNReqConditionPart* part = query_->GetRequest(0)->GetConditionPart();
  QNReqCondition* predefined = part->GetCondition(0, kQNConditionsSaved);
  ASSERT_NE(predefined, nullptr);
  EXPECT_EQ(predefined->GetObjectId(), kParis);
  QNReqCondition* between = part->GetCondition(1, kQNConditionsSaved);
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->GetOperator(), kQNOpBetween);
  EXPECT_EQ(between->GetLink(), kQNLinkOr);
  EXPECT_EQ(between->GetLevel(), 1);
  // Operands listed beyond the operator's own two are kept.
  ASSERT_EQ(between->GetOperandCount(), 3);
  QNString value;
  between->GetOperand(0)->GetValue(value, 0);
  EXPECT_EQ(value.str(), "1");  // a number is written as its text
  between->GetOperand(2)->GetValue(value, 0);
  EXPECT_EQ(value.str(), "9");
  QNReqCondition* prompt = part->GetCondition(2, kQNConditionsSaved);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetOperandType(0), kQNOperandPrompt);
  ASSERT_EQ(prompt->GetOperand(0)->GetValueCount(), 1);
  ASSERT_EQ(query_->GetFilterValueCount(), 1);
  EXPECT_EQ(query_->GetFilterObject(0), kCity);
  ASSERT_NE(query_->GetFilterValue(0, value), nullptr);
  EXPECT_EQ(value.str(), "Lyon");
}

// The sub-query's description was kept by address in an operand copy that
// was gone by the time the sub-request was built.
TEST_F(QueryReader, NestedSubQueriesAreBuiltFromTheirOwnDescription) {
  ASSERT_TRUE(Read(R"({"requests": [{"results": [{"class": "Shop", "object": "Customer"}], "conditions": [
      {"class": "Shop", "object": "City", "operand": "any", "subquery": {
         "results": [{"class": "Shop", "object": "City"}],
         "conditions": [{"class": "Shop", "object": "City", "operator": "MATCH", "values": ["P%"],
                         "operand": "subquery", "subquery": {"results": [{"class": "Shop", "object": "City"}]}}]}}]}]})"))
      << error_;
  QNReqCondition* outer = query_->GetRequest(0)->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetOperandType(0), kQNOperandSubQueryAny);
  QNRequest* sub = outer->GetSubRequest();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetResultPart()->GetObjectCount(), 1);
  EXPECT_EQ(sub->GetResultPart()->GetObjectId(0), kCity);
  QNReqCondition* inner = sub->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetOperator(), kQNOpMatch);
  ASSERT_NE(inner->GetSubRequest(), nullptr);
  EXPECT_EQ(inner->GetSubRequest()->GetResultPart()->GetObjectId(0), kCity);
}

TEST_F(QueryReader, FailuresNameTheValueAndBuildNothing) {
  const std::string customer = R"({"class": "Shop", "object": "Customer"})";
  const struct {
    const char* name;
    std::string text;
    uint16_t code;
    const char* message;  // a part of the message
  } cases[] = {
      {"not JSON", "{", kQNQueryJsonSyntax, "not a query description"},
      {"no requests", R"({"name": "Q"})", kQNQueryJsonSyntax, "not a query description"},
      {"no request at all", R"({"requests": []})", kQNQueryJsonSyntax, "not a query description"},
      {"a request that is no object", R"({"requests": [7]})", kQNQueryJsonInvalid, "requests[0]: a request is an object"},
      {"an unknown object", R"({"requests": [{"results": [{"class": "Shop", "object": "Nobody"}]}]})",
       kQNQueryJsonInvalid, "requests[0].results[0]: no object \"Nobody\" in class \"Shop\""},
      {"a reference without its class", R"({"requests": [{"sorts": [{"object": "City"}]}]})", kQNQueryJsonInvalid,
       "requests[0].sorts[0]: needs \"class\" and \"object\""},
      {"an unknown operator",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "operator": "EQUALS"}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0]: unknown operator \"EQUALS\""},
      {"an unknown operand",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "operand": "table"}]}]})",
       kQNQueryJsonInvalid, "unknown operand \"table\""},
      {"a sub-query operand without its request",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "operand": "any"}]}]})",
       kQNQueryJsonInvalid, "needs \"subquery\""},
      {"an unknown predefined condition",
       R"({"requests": [{"conditions": [{"condition": {"class": "Shop", "name": "In Rome"}}]}]})",
       kQNQueryJsonInvalid, "no predefined condition \"In Rome\""},
      {"a fault inside a sub-query",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "operand": "any",
           "subquery": {"results": [{"class": "Shop", "object": "Nobody"}]}}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].subquery.results[0]: no object"},
      {"a value of the wrong type", R"({"requests": [{"distinct": "yes", "results": [)" + customer + "]}]}",
       kQNQueryJsonInvalid, "requests[0]: [json.exception.type_error"},
      {"a filter without its value", R"({"requests": [{}], "filters": [)" + customer + "]}", kQNQueryJsonInvalid,
       "filters[0]: a filter needs \"value\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    query_.reset();
    error_.clear();
    const QNSuccess s = Read(c.text);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
    EXPECT_EQ(query_, nullptr);
  }
}

TEST_F(QueryReader, AFileThatCannotBeRead) {
  const QNSuccess s = QNReadQueryJsonFile("/nonexistent/query.json", *universe_, query_, error_);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNQueryJsonUnreadable);
  EXPECT_NE(error_.find("/nonexistent/query.json"), std::string::npos) << error_;
  EXPECT_EQ(query_, nullptr);
}

}  // namespace
