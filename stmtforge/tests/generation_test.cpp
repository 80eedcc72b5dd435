// User SQL in place of a generation: the SQL a user typed becomes the select
// tree, its prompts in the system's syntax. Whole generations are the case
// files of cases/ (cases_test.cpp).
#include <gtest/gtest.h>

#include "fixture.h"
#include "query/query.h"

using namespace stmtforge_test;

namespace {

TEST(UserSql, NeedsARequestAndReplacesTheTree) {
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
  // The universe has no RDBMS parameters, so no generation is possible;
  // user SQL needs none.
  EXPECT_EQ(g.Generate(nullptr, nullptr), 0);
  EXPECT_EQ(g.GetLastError(), kQNGenNoParameters);
  ASSERT_TRUE(g.SetUserSQL("SELECT x FROM A WHERE x = [Which x?]"));
  ASSERT_NE(g.GetSelectTree(), nullptr);
  EXPECT_EQ(g.GetSelectTree()->GetSQL(), "SELECT x FROM A WHERE x = @variable('Which x?')");
  EXPECT_EQ(g.GetSelectTree()->GetColumnCount(), 1);
  EXPECT_EQ(g.GetSelectTree()->GetColumnObject(0), 200);
}

}  // namespace
