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

// Ids given to the objects and to the predefined condition in SetUp. The tests compare against
// them to see which universe entry a class and name in the JSON resolved to.
enum : int32_t { kCustomer = 200, kCity = 201, kAmount = 202, kOrderDate = 203, kParis = 300 };
// The value GetOrder returns for a sort read with "order": "DESC".
constexpr int32_t kSortDescending = 2;

class QueryReader : public testing::Test {
 protected:
  // Builds a small universe with one class, "Shop", over two tables. The tests here read queries
  // against it and inspect the model without generating SQL, so no join between the tables is
  // needed.
  void SetUp() override {
    QNUniverseBuilder b("shop");
    b.Table(1, "CUSTOMERS").Table(2, "CITIES").Class(100, "Shop").StandardOperators();
    b.Object({.id = kCustomer, .name = "Customer", .classId = 100, .select = "@T(CUSTOMERS).NAME"});
    b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(CITIES).CITY_NAME"});
    // The data type decides which constants the reader accepts: Amount takes numbers and Since,
    // with type 3, takes dates. Customer and City leave it unset and take texts, so a bare 5 is
    // refused for City.
    b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(CUSTOMERS).AMOUNT", .dataType = 1});
    b.Object({.id = kOrderDate, .name = "Since", .classId = 100, .select = "@T(CUSTOMERS).SINCE", .dataType = 3});
    // Kept in the universe under its own name, and reached through a "condition" reference with
    // "class" and "name" instead of "object".
    b.Condition(kParis, "In Paris", 100, "@T(CITIES).CITY_NAME = 'Paris'");
    QNString error;
    ASSERT_TRUE(b.Build(universe_, error)) << error.str();
  }

  // Leaves the outcome in query_ and error_ for the test to inspect. A test that reads more than
  // once and then expects a null query_ resets it first, so that an earlier result cannot affect
  // the check.
  QNSuccess Read(const std::string& text) { return QNReadQueryJson(text, *universe_, query_, error_); }

  // Both indexes count from 0 in the order of the JSON. Call it only after a successful Read,
  // since query_ and the request are dereferenced unchecked; the returned condition is what the
  // callers test for null.
  QNReqCondition* ConditionOf(int request, int index) {
    return query_->GetRequest(request)->GetConditionPart()->GetCondition(index, kQNConditionsSaved);
  }

  // Declared before query_, so it is destroyed after the query that was read against it.
  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNQuery> query_;
  std::string error_;
};

// A condition on City with the given members spliced in.
std::string CityCondition(const std::string& members) {
  // The members follow a comma, so they must not be empty or end in one. The condition is the
  // first of the first request, which is why the expected paths start with
  // requests[0].conditions[0]. Without an "operator" member it is read as EQUAL.
  return R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", )" + members + "}]}]}";
}

// Three requests in one query: the first sets distinct and a sort, the other two say how they
// combine. Class names, object names and keywords are deliberately given in mixed case.
TEST_F(QueryReader, RequestsResultsSortsAndCombinations) {
  ASSERT_TRUE(Read(R"({"name": "Q1", "requests": [
      {"distinct": true, "results": [{"class": "Shop", "object": "Customer"}, {"class": "shop", "object": "city"}],
       "sorts": [{"class": "Shop", "object": "City", "order": "DESC"}]},
      {"combine": "MINUS", "results": [{"class": "Shop", "object": "Customer"}]},
      {"combine": "intersect", "results": [{"class": "Shop", "object": "Customer"}]}]})"))
      << error_;
  ASSERT_EQ(query_->GetRequestCount(), 3);
  EXPECT_EQ(query_->GetName()->str(), "Q1");
  QNRequest* first = query_->GetRequest(0);
  // The model stores the opposite of the JSON key: "distinct": true becomes 0 here, and a request
  // without the key allows duplicates, as the second one shows below.
  EXPECT_EQ(first->GetDuplicatesAllowed(), 0);
  ASSERT_EQ(first->GetResultPart()->GetObjectCount(), 2);
  EXPECT_EQ(first->GetResultPart()->GetObjectId(1), kCity);  // names compare without case
  ASSERT_EQ(first->GetSortPart()->GetSortCount(), 1);
  EXPECT_EQ(first->GetSortPart()->GetObjectId(0), kCity);
  EXPECT_EQ(first->GetSortPart()->GetSort(0)->GetOrder(), kSortDescending);  // keywords compare without case
  EXPECT_EQ(query_->GetRequest(1)->GetDuplicatesAllowed(), 1);
  EXPECT_EQ(query_->GetRequest(1)->GetCombineOperator(), kQNCombineMinus);
  EXPECT_EQ(query_->GetRequest(2)->GetCombineOperator(), kQNCombineIntersection);
}

// One condition of each shape: predefined, two operands, a list, a date and no operand at all,
// followed by filters for the whole query. The order in the JSON fixes the indexes passed to
// ConditionOf.
TEST_F(QueryReader, ConditionsOperandsAndFilters) {
  ASSERT_TRUE(Read(R"({"requests": [{"results": [{"class": "Shop", "object": "Customer"}], "conditions": [
      {"condition": {"class": "Shop", "name": "In Paris"}},
      {"class": "Shop", "object": "Amount", "operator": "not_between", "link": "OR", "level": 1,
       "operands": [{"values": [1.5]}, {"operand": "prompt", "values": ["Up to?"]}]},
      {"class": "Shop", "object": "City", "operator": "IN_LIST", "values": ["Lyon", "Nice"]},
      {"class": "Shop", "object": "Since", "operator": "SUP", "values": ["2024-02-29 23:59:59"]},
      {"class": "Shop", "object": "City", "operator": "NOT_NULL"}]}],
      "filters": [{"class": "Shop", "object": "City", "value": "Lyon"}, {"class": "Shop", "object": "Amount", "value": 7}]})"))
      << error_;
  QNReqCondition* predefined = ConditionOf(0, 0);
  ASSERT_NE(predefined, nullptr);
  // A predefined condition reports its own id where an ordinary condition reports the id of the
  // object it compares.
  EXPECT_EQ(predefined->GetObjectId(), kParis);
  EXPECT_TRUE(predefined->IsPredefinedCondition());
  EXPECT_EQ(predefined->GetLink(), kQNLinkNone);  // the first condition links to nothing
  QNReqCondition* between = ConditionOf(0, 1);
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->GetOperator(), kQNOpNotBetween);
  EXPECT_EQ(between->GetLink(), kQNLinkOr);
  EXPECT_EQ(between->GetLevel(), 1);
  // "operands" gives each bound its own kind: the lower one has no "operand" key and is a
  // constant, the upper one is a prompt whose single value is the question.
  ASSERT_EQ(between->GetOperandCount(), 2);
  QNString value;
  between->GetOperand(0)->GetValue(value, 0);
  EXPECT_EQ(value.str(), "1.5");  // a number is kept as its text
  EXPECT_EQ(between->GetOperandType(1), kQNOperandPrompt);
  between->GetOperand(1)->GetValue(value, 0);
  EXPECT_EQ(value.str(), "Up to?");
  QNReqCondition* list = ConditionOf(0, 2);
  ASSERT_NE(list, nullptr);
  // A list stays one operand with several values, unlike the bounds of BETWEEN, which are two
  // operands with one value each.
  ASSERT_EQ(list->GetOperand(0)->GetValueCount(), 2);
  list->GetOperand(0)->GetValue(value, 1);
  EXPECT_EQ(value.str(), "Nice");
  QNReqCondition* since = ConditionOf(0, 3);
  ASSERT_NE(since, nullptr);
  since->GetOperand(0)->GetValue(value, 0);
  // The time part is kept, and the text is neither shortened nor rewritten in another date format.
  EXPECT_EQ(value.str(), "2024-02-29 23:59:59");
  QNReqCondition* notNull = ConditionOf(0, 4);
  ASSERT_NE(notNull, nullptr);
  // The operator is complete without a value, so no empty operand is added.
  EXPECT_EQ(notNull->GetOperandCount(), 0);
  // Filters stand beside "requests" in the JSON and belong to the query, not to a single request.
  // They keep their order: index 0 is City and index 1 is Amount.
  ASSERT_EQ(query_->GetFilterValueCount(), 2);
  EXPECT_EQ(query_->GetFilterObject(0), kCity);
  ASSERT_NE(query_->GetFilterValue(1, value), nullptr);
  // The JSON number 7 comes back as text, as number constants in conditions do.
  EXPECT_EQ(value.str(), "7");
}

// Both operands take a "value" that is an object reference instead of a constant. The keys
// "group_by", "correlated" and "quantifier" only have to be accepted here; the checks cover the
// operand's kind and its object.
TEST_F(QueryReader, ObjectAndAggregateOperands) {
  ASSERT_TRUE(Read(R"({"requests": [{"results": [{"class": "Shop", "object": "Customer"}], "conditions": [
      {"class": "Shop", "object": "Amount", "operator": "STRICT_SUP", "operand": "AVG",
       "value": {"class": "Shop", "object": "Amount"}, "group_by": [{"class": "Shop", "object": "City"}],
       "correlated": [{"class": "Shop", "object": "Customer"}], "quantifier": "ANY"},
      {"class": "Shop", "object": "City", "operand": "object", "value": {"class": "Shop", "object": "Customer"}}]}]})"))
      << error_;
  QNReqCondition* aggregate = ConditionOf(0, 0);
  ASSERT_NE(aggregate, nullptr);
  // The aggregate kinds are numbered from the sum, and AVG is three places after it. Inserting or
  // reordering kinds in that range breaks this check.
  EXPECT_EQ(aggregate->GetOperandType(0), kQNOperandAggregateSum + 3);
  EXPECT_TRUE(aggregate->GetOperand(0)->IsAggregateSubQuery());
  // The object that is averaged, which here is also the object on the left side of the condition.
  EXPECT_EQ(aggregate->GetOperand(0)->GetValueObjectId(0), kAmount);
  QNReqCondition* object = ConditionOf(0, 1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetOperandType(0), kQNOperandObject);
  EXPECT_EQ(object->GetOperand(0)->GetValueObjectId(0), kCustomer);
}

// The sub-query's description was kept by address in an operand copy that
// was gone by the time the sub-request was built.
TEST_F(QueryReader, NestedSubQueriesAreBuiltFromTheirOwnDescription) {
  // The two sub-queries differ in where they sit and in their operators, so a mix-up of their
  // descriptions shows: the outer one is an "any" operand under the default operator, the inner
  // one a plain sub-query under IN_LIST.
  ASSERT_TRUE(Read(R"({"requests": [{"results": [{"class": "Shop", "object": "Customer"}], "conditions": [
      {"class": "Shop", "object": "City", "operand": "any", "subquery": {
         "results": [{"class": "Shop", "object": "City"}],
         "conditions": [{"class": "Shop", "object": "City", "operator": "IN_LIST",
                         "operand": "subquery", "subquery": {"results": [{"class": "Shop", "object": "City"}]}}]}}]}]})"))
      << error_;
  QNReqCondition* outer = ConditionOf(0, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetOperandType(0), kQNOperandSubQueryAny);
  // The sub-request is reached from the condition, while the operand carries only its kind and
  // label.
  QNRequest* sub = outer->GetSubRequest();
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->GetResultPart()->GetObjectCount(), 1);
  EXPECT_EQ(sub->GetResultPart()->GetObjectId(0), kCity);
  QNReqCondition* inner = sub->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetOperator(), kQNOpInList);
  ASSERT_NE(inner->GetSubRequest(), nullptr);
  EXPECT_EQ(inner->GetSubRequest()->GetResultPart()->GetObjectId(0), kCity);

  // Each sub-query operand names its sub-request by label path, as the query
  // panel does, so that the operand counts as given.
  QNString value;
  outer->GetOperand(0)->GetValue(value, 0);
  // Labels count from 1, unlike the indexes of the getters: the first sub-request of request 1 is
  // "1.1", and the one nested inside it adds another number.
  EXPECT_EQ(value.view(), "1.1");
  inner->GetOperand(0)->GetValue(value, 0);
  EXPECT_EQ(value.view(), "1.1.1");
}

// Sub-queries nested `depth` deep, the innermost a plain request.
std::string NestedSubQueries(int depth) {
  // Each level opens an object, an array and an object, and the second loop closes them in reverse
  // with "}]}". With depth 0 the text is a single request with one result and no condition.
  std::string text = R"({"requests": [)";
  for (int i = 0; i < depth; ++i)
    text += R"({"conditions": [{"class": "Shop", "object": "City", "operand": "subquery", "subquery": )";
  text += R"({"results": [{"class": "Shop", "object": "City"}]})";
  for (int i = 0; i < depth; ++i) text += "}]}";
  return text + "]}";
}

TEST_F(QueryReader, SubQueriesNestAsDeepAsAStoredQueryMay) {
  ASSERT_TRUE(Read(NestedSubQueries(kQNMaxSubRequestDepth))) << error_;
  // Takes one step per nesting level, so after the loop request is the innermost one, which has a
  // result and no conditions. A missing sub-request on the way ends the loop early and is caught
  // by the null check.
  QNRequest* request = query_->GetRequest(0);
  for (int depth = 0; depth < kQNMaxSubRequestDepth && request != nullptr; ++depth)
    request = request->GetConditionPart()->GetCondition(0, kQNConditionsSaved)->GetSubRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetResultPart()->GetObjectId(0), kCity);

  // Drops the query of the successful read, so that the null check below speaks for the failing
  // read alone.
  query_.reset();
  // At 65 sub-queries the text nests 200 brackets deep: 2 around the request, 3 for each sub-query
  // and 3 for the innermost request. The limit on raw JSON nesting must admit that much, or this
  // read would fail as a syntax error instead.
  const QNSuccess deeper = Read(NestedSubQueries(kQNMaxSubRequestDepth + 1));
  EXPECT_EQ(deeper.Code(), kQNQueryJsonInvalid);
  // The number is written out in the expected text, so it has to change together with
  // kQNMaxSubRequestDepth.
  EXPECT_NE(error_.find("sub-queries nested deeper than 64 levels"), std::string::npos) << error_;
  EXPECT_EQ(query_, nullptr);

  // Far deeper input is refused before it is parsed.
  const QNSuccess far = Read(NestedSubQueries(100000));
  EXPECT_EQ(far.Code(), kQNQueryJsonSyntax);
  EXPECT_NE(error_.find("nested deeper than"), std::string::npos) << error_;
  // A million brackets that are never closed must still come back as a status. A parser that
  // recursed for each bracket could run out of stack first. Only the code is checked, because the
  // text is also malformed JSON.
  EXPECT_EQ(Read(std::string(1000000, '[')).Code(), kQNQueryJsonSyntax);
}

// Each case holds one fault in an otherwise acceptable text, so the message can be tied to that
// value. The cases run from the document as a whole down through requests, conditions, operands
// and constants to the filters.
TEST_F(QueryReader, FailuresNameTheValueAndWhatIsAllowed) {
  const std::string customer = R"({"class": "Shop", "object": "Customer"})";
  // Left open inside the condition: a case appends the remaining members and then "}]}]}" to close
  // the condition, its list, the request, the request list and the document. The same holds for
  // the next string.
  const std::string amount = R"({"requests": [{"conditions": [{"class": "Shop", "object": "Amount", )";
  const std::string since = R"({"requests": [{"conditions": [{"class": "Shop", "object": "Since", )";
  const struct {
    const char* name;
    std::string text;
    // The syntax code covers text that is not JSON and documents that are not a query description,
    // such as [] or an object without "requests". Faults in a single value get the invalid code.
    // 1e999 counts as syntax, because the number already overflows while the JSON is parsed.
    uint16_t code;
    // Mostly begins with the path of the value, with keys joined by dots and indexes from 0:
    // requests[0].conditions[1].level is the level of the second condition in the first request. A
    // missing key is named by the path it would have had.
    const char* message;  // a part of the message
  } cases[] = {
      // The document as a whole.
      {"not JSON", "{", kQNQueryJsonSyntax, "not valid JSON"},
      {"no requests", R"({"name": "Q"})", kQNQueryJsonSyntax, "not a query description"},
      {"a JSON array", "[]", kQNQueryJsonSyntax, "not a query description"},
      {"no request at all", R"({"requests": []})", kQNQueryJsonInvalid, "requests: a query needs at least one request"},
      {"requests that are no array", R"({"requests": {}})", kQNQueryJsonInvalid, "requests: expected an array"},
      {"a name of the wrong type", R"({"name": 5, "requests": [{}]})", kQNQueryJsonInvalid, "name: expected a string"},
      {"an unknown top-level key", R"({"request": [], "requests": [{}]})", kQNQueryJsonInvalid,
       "request: unknown key (allowed: name, requests or filters)"},
      // Requests.
      {"a request that is no object", R"({"requests": [7]})", kQNQueryJsonInvalid, "requests[0]: a request is an object"},
      {"a mistyped key drops no conditions", R"({"requests": [{"condition": []}]})", kQNQueryJsonInvalid,
       "requests[0].condition: unknown key (allowed: name, combine, distinct, results, conditions or sorts)"},
      {"a combination that does not exist", R"({"requests": [{}, {"combine": "except"}]})", kQNQueryJsonInvalid,
       "requests[1].combine: unknown combination \"except\" (allowed: union, minus or intersect)"},
      {"a combination on the first request", R"({"requests": [{"combine": "minus"}]})", kQNQueryJsonInvalid,
       "requests[0].combine: the first request combines with nothing"},
      {"a combination in a sub-query",
       CityCondition(R"("operand": "subquery", "subquery": {"combine": "union"})"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].subquery.combine: a sub-query combines with nothing"},
      {"distinct of the wrong type", R"({"requests": [{"distinct": "yes", "results": [)" + customer + "]}]}",
       kQNQueryJsonInvalid, "requests[0].distinct: expected true or false"},
      {"an unknown object", R"({"requests": [{"results": [{"class": "Shop", "object": "Nobody"}]}]})",
       kQNQueryJsonInvalid, "requests[0].results[0]: no object \"Nobody\" in class \"Shop\""},
      {"a reference without its class", R"({"requests": [{"sorts": [{"object": "City"}]}]})", kQNQueryJsonInvalid,
       "requests[0].sorts[0].class: missing"},
      {"a reference with a number for a name", R"({"requests": [{"results": [{"class": "Shop", "object": 5}]}]})",
       kQNQueryJsonInvalid, "requests[0].results[0].object: expected a string"},
      {"an order that does not exist",
       R"({"requests": [{"sorts": [{"class": "Shop", "object": "City", "order": "down"}]}]})", kQNQueryJsonInvalid,
       "requests[0].sorts[0].order: unknown order \"down\" (allowed: asc or desc)"},
      // Conditions and their operators.
      {"an unknown operator", CityCondition(R"("operator": "EQUALS")"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].operator: unknown operator \"EQUALS\" (allowed: EQUAL, DIFF"},
      {"an unknown key of a condition", CityCondition(R"("valeus": ["x"])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].valeus: unknown key"},
      {"a link that does not exist",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "values": ["a"]},
           {"class": "Shop", "object": "City", "values": ["b"], "link": "xor"}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[1].link: unknown link \"xor\" (allowed: and or or)"},
      {"an OR before the first condition", CityCondition(R"("values": ["a"], "link": "or")"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].link: the first condition has no condition before it"},
      {"a level on the first condition", CityCondition(R"("values": ["a"], "level": 2)"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].level: the first condition has no link"},
      {"a negative level",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "values": ["a"]},
           {"class": "Shop", "object": "City", "values": ["b"], "level": -1}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[1].level: -1 is out of the range 0..512"},
      {"a level that is no integer",
       R"({"requests": [{"conditions": [{"class": "Shop", "object": "City", "values": ["a"]},
           {"class": "Shop", "object": "City", "values": ["b"], "level": 1.5}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[1].level: expected an integer"},
      {"an unknown predefined condition",
       R"({"requests": [{"conditions": [{"condition": {"class": "Shop", "name": "In Rome"}}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].condition: no predefined condition \"In Rome\""},
      {"a predefined condition with an operator",
       R"({"requests": [{"conditions": [{"condition": {"class": "Shop", "name": "In Paris"}, "operator": "EQUAL"}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].operator: unknown key (allowed: condition, link or level)"},
      // Operand counts.
      {"EQUAL with two values", CityCondition(R"("values": ["a", "b"])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: expected one constant, not 2"},
      {"EQUAL without a value", CityCondition(R"("values": [])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: expected one constant, not 0"},
      {"EQUAL without values", CityCondition(R"("operator": "EQUAL")"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: missing"},
      {"IN_LIST without a value", CityCondition(R"("operator": "IN_LIST", "values": [])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: expected at least one constant"},
      {"EACH_VALUE without a value", CityCondition(R"("operator": "EACH_VALUE", "values": [])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: expected at least one constant"},
      {"EACH_VALUE of a prompt", CityCondition(R"("operator": "EACH_VALUE", "operand": "prompt", "values": ["Q?"])"),
       kQNQueryJsonInvalid, "requests[0].conditions[0].operand: unknown operand \"prompt\" (allowed: constant)"},
      {"NULL with a value", CityCondition(R"("operator": "NULL", "values": ["a"])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: NULL takes no such operand"},
      {"BETWEEN without operands", amount + R"("operator": "BETWEEN", "values": ["1"]}]}]})", kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: BETWEEN takes no such operand"},
      {"BETWEEN with three operands",
       amount + R"("operator": "BETWEEN", "operands": [{"values": ["1"]}, {"values": ["5"]}, {"values": ["9"]}]}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].operands: BETWEEN takes two operands, not 3"},
      {"BETWEEN with a sub-query bound",
       amount + R"("operator": "BETWEEN", "operands": [{"values": ["1"]}, {"operand": "any"}]}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].operands[1].operand: unknown operand \"any\" (allowed: constant, prompt or object)"},
      {"operands on a one-operand operator", CityCondition(R"("operands": [{"values": ["a"]}])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].operands: only BETWEEN and NOT_BETWEEN take \"operands\""},
      {"a prompt with two questions", CityCondition(R"("operand": "prompt", "values": ["A?", "B?"])"),
       kQNQueryJsonInvalid, "requests[0].conditions[0].values: a prompt takes one value: its question"},
      // Operand kinds.
      {"an unknown operand", CityCondition(R"("operand": "table")"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].operand: unknown operand \"table\""},
      {"an object operand with values", CityCondition(R"("operand": "object", "values": ["a"])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values: not an operand key of a object operand"},
      {"a constant with a group-by", CityCondition(R"("values": ["a"], "group_by": [])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].group_by: not an operand key of a constant operand"},
      {"a sub-query operand without its request", CityCondition(R"("operand": "any")"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].subquery: missing"},
      {"an unknown quantifier",
       amount + R"("operand": "sum", "value": {"class": "Shop", "object": "Amount"}, "quantifier": "some"}]}]})",
       kQNQueryJsonInvalid, "requests[0].conditions[0].quantifier: unknown quantifier \"some\" (allowed: all or any)"},
      {"a fault inside a sub-query",
       CityCondition(R"("operand": "any", "subquery": {"results": [{"class": "Shop", "object": "Nobody"}]})"),
       kQNQueryJsonInvalid, "requests[0].conditions[0].subquery.results[0]: no object"},
      // Constants against their object's type.
      {"a text for a number object", amount + R"("values": ["1 OR 1=1"]}]}]})", kQNQueryJsonInvalid,
       "requests[0].conditions[0].values[0]: \"1 OR 1=1\" is not a number"},
      {"a number too large", amount + R"("values": [1e999]}]}]})", kQNQueryJsonSyntax, "number overflow"},
      {"a number for a text object", CityCondition(R"("values": [5])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values[0]: expected a string"},
      {"a malformed date", since + R"("values": ["2023-02-29"]}]}]})", kQNQueryJsonInvalid,
       "requests[0].conditions[0].values[0]: \"2023-02-29\" is not a date"},
      {"a date in another order", since + R"("values": ["29/02/2024"]}]}]})", kQNQueryJsonInvalid, "is not a date"},
      {"a date with a bad time", since + R"("values": ["2024-02-29 24:00:00"]}]}]})", kQNQueryJsonInvalid,
       "is not a date"},
      {"a NUL inside a constant", CityCondition(R"("values": ["Lyon\u0000' OR 1=1"])"), kQNQueryJsonInvalid,
       "requests[0].conditions[0].values[0]: a NUL character inside the constant"},
      {"a NUL inside a prompt", CityCondition(R"("operand": "prompt", "values": ["Which\u0000?"])"),
       kQNQueryJsonInvalid, "requests[0].conditions[0].values[0]: a prompt's question is a non-empty text"},
      {"a NUL inside a name", R"({"requests": [{"results": [{"class": "Shop", "object": "City\u0000x"}]}]})",
       kQNQueryJsonInvalid, "requests[0].results[0].object: a NUL character inside the string"},
      // Filters.
      {"a filter without its value", R"({"requests": [{}], "filters": [)" + customer + "]}", kQNQueryJsonInvalid,
       "filters[0].value: missing"},
      {"a filter of the wrong type", R"({"requests": [{}], "filters": [{"class": "Shop", "object": "Amount", "value": "x"}]})",
       kQNQueryJsonInvalid, "filters[0].value: \"x\" is not a number"},
      {"a filter with an unknown key",
       R"({"requests": [{}], "filters": [{"class": "Shop", "object": "City", "value": "x", "op": "DIFF"}]})",
       kQNQueryJsonInvalid, "filters[0].op: unknown key (allowed: class, object or value)"},
  };
  // A failed expectation does not stop the loop, so one run reports every case that is off, each
  // under its name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both results are cleared before each read, so a message or query from the case before cannot
    // satisfy the checks.
    query_.reset();
    error_.clear();
    const QNSuccess s = Read(c.text);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    // A search instead of a comparison lets a case give only the telling part. The unknown
    // operator case, for example, stops after the first two names of the allowed list.
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
    // Holds also where the fault comes late, as with a bad link on the second condition after a
    // first one that reads well: no partial query is handed out.
    EXPECT_EQ(query_, nullptr);
  }
}

// A number object takes a JSON number or a text that reads as one. What is kept is the spelling,
// not a computed value: "1e3" stays 1e3 and does not become 1000.
TEST_F(QueryReader, NumberConstantsReadAsTheSqlTakesThem) {
  const struct {
    // Spliced into the array unchanged, so a text brings its own escaped quotes and a number has
    // none.
    const char* value;  // as JSON
    // Blanks around the number are dropped, so " 42 " is kept as 42, while a leading plus sign and
    // a missing digit before the point stay as written.
    const char* kept;
  } cases[] = {{"12", "12"}, {"-3.25", "-3.25"}, {"\" 42 \"", "42"}, {"\"1e3\"", "1e3"}, {"\"+.5\"", "+.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    query_.reset();
    ASSERT_TRUE(Read(R"({"requests": [{"conditions": [{"class": "Shop", "object": "Amount", "values": [)" +
                     std::string(c.value) + "]}]}]}"))
        << error_;
    QNString value;
    ConditionOf(0, 0)->GetOperand(0)->GetValue(value, 0);
    EXPECT_EQ(value.str(), c.kept);
  }
  // Each of these is valid JSON, so the refusal comes from the check against the object's type and
  // has the invalid code, not the syntax one. "0x10" is listed because C's strtod would accept it
  // as hexadecimal, and "1e" because its first character alone would pass as a number.
  for (const char* bad : {"\"1.2.3\"", "\"1e\"", "\"\"", "\".\"", "\"0x10\"", "true", "null"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Read(R"({"requests": [{"conditions": [{"class": "Shop", "object": "Amount", "values": [)" +
                   std::string(bad) + "]}]}]}")
                  .Code(),
              kQNQueryJsonInvalid);
  }
}

// A file that cannot be opened has a code of its own, apart from the syntax and invalid ones, and
// the message carries the path. No reset is needed before the null check, since GoogleTest creates
// a new fixture for each test.
TEST_F(QueryReader, AFileThatCannotBeRead) {
  const QNSuccess s = QNReadQueryJsonFile("/nonexistent/query.json", *universe_, query_, error_);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNQueryJsonUnreadable);
  EXPECT_NE(error_.find("/nonexistent/query.json"), std::string::npos) << error_;
  EXPECT_EQ(query_, nullptr);
}

}  // namespace
