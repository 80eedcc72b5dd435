// Conditions a query file cannot describe (its reader refuses them) but a
// stored or edited query can still hold: the generator refuses to write
// them instead of writing SQL that means something else.
#include <gtest/gtest.h>

#include "fixture.h"
#include "query_helpers.h"

using namespace stmtforge_test;

namespace {

enum : int32_t { kCity = 200, kAmount = 201 };

TEST(StoredConditions, ValuesTheSqlCannotTakeFailTheGeneration) {
  QNUniverseBuilder b("shop");
  b.Table(1, "ORDERS").Class(100, "Shop").StandardOperators();
  b.Object({.id = kCity, .name = "City", .classId = 100, .select = "@T(ORDERS).CITY"});
  b.Object({.id = kAmount, .name = "Amount", .classId = 100, .select = "@T(ORDERS).AMOUNT", .dataType = 1});
  auto universe = BuildOrFail(b);
  ASSERT_NE(universe, nullptr);
  const struct {
    const char* name;
    int32_t object;
    int32_t op;
    std::initializer_list<const char*> values;
  } cases[] = {
      // One select per value: without a value there is no statement.
      {"EACH_VALUE without a value", kCity, kQNOpEachValue, {}},
      // A number constant reaches the SQL unquoted, so only a number may.
      {"a number constant that is no number", kAmount, kQNOpEqual, {"1 OR 1=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _QNQuery query("Q", universe.get());
    QNRequest* request = query.AddRequest();
    request->GetResultPart()->AddObject(kCity, 0);
    AddCondition(*request, c.object, c.op, c.values, kQNLinkNone);
    Seal(*request);
    _QNSqlGenerator generator(&query);
    EXPECT_EQ(generator.Generate(nullptr, nullptr), 0);
    EXPECT_EQ(generator.GetLastError(), kQNGenMissingPart);
    EXPECT_EQ(generator.GetSelectTree(), nullptr);
  }
}

}  // namespace
