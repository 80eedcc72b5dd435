// The problems found in a universe, and its description.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixture.h"
#include "universe_json/builder.h"
#include "universe_json/describe.h"

namespace {

// Turns each QNString into a std::string, so a test can compare the whole problem list with a
// vector in one check. That check covers the number of problems and their order as well as their
// text.
std::vector<std::string> Problems(const QNUniverse& u) {
  std::vector<std::string> out;
  for (const QNString& p : QNFindUniverseProblems(u)) out.push_back(p.str());
  return out;
}

// Each case builds a small universe in memory and states the full list of problems it must give.
// An empty list means that nothing may be reported.
TEST(UniverseProblems, FoundInBuiltUniverses) {
  struct Case {
    const char* what;
    std::function<void(QNUniverseBuilder&)> build;
    std::vector<std::string> problems;
  } cases[] = {
      {.what = "clean chain",
       .build = [](QNUniverseBuilder& b) {
         // The object uses both A and B, and join 1 links them, so its tables can be joined and
         // nothing is left over.
         b.Table(1, "A").Table(2, "B").Join(1, 1, 2, "1=1").Class(10, "C").Object(
             {.id = 100, .name = "O", .classId = 10, .select = "@T(A).X + @T(B).Y"});
       },
       .problems = {}},
      {.what = "loop without context",
       .build = [](QNUniverseBuilder& b) {
         // Joins 1 (A-B) and 2 (B-C) already connect the three tables, so join 3 (A-C) is the one
         // reported as closing the loop.
         b.Table(1, "A").Table(2, "B").Table(3, "C").Join(1, 1, 2, "1=1").Join(2, 2, 3, "1=1").Join(3, 1, 3, "1=1")
             .Class(10, "K").Object({.id = 100, .name = "O", .classId = 10, .select = "@T(A).X"});
       },
       .problems = {"join 3 (A - C) closes a loop and no context resolves it"}},
      {.what = "two joins on one pair, a shortcut and a self-join are no loop",
       .build = [](QNUniverseBuilder& b) {
         // Joins 1 and 2 both link A and B, and join 5 links A to itself. Join 4 (A-C) would close
         // a loop over B, but its last argument marks it as a shortcut.
         b.Table(1, "A").Table(2, "B").Table(3, "C").Join(1, 1, 2, "1=1").Join(2, 1, 2, "2=2").Join(3, 2, 3, "1=1")
             .Join(4, 1, 3, "1=1", 0, true).Join(5, 1, 1, "1=1").Class(10, "K")
             .Object({.id = 100, .name = "O", .classId = 10, .select = "@T(A).X"});
       },
       .problems = {}},
      {.what = "isolated table, empty class, unjoinable object, context in pieces",
       .build = [](QNUniverseBuilder& b) {
         // Join 1 covers A-B and join 2 covers C-D, with nothing between the pairs. Context Split
         // therefore falls into 2 groups, and object O, which needs A and C, cannot be joined.
         b.Table(1, "A").Table(2, "B").Table(3, "C").Table(4, "D").Join(1, 1, 2, "1=1").Join(2, 3, 4, "1=1")
             .Context(1, "Split", {1, 2}).Class(10, "K").Class(11, "Empty")
             .Object({.id = 100, .name = "O", .classId = 10, .select = "@T(A).X + @T(C).Y"});
       },
       .problems = {"context Split: its joins form 2 separate groups", "class Empty: no objects or conditions",
                    "object K\\O: its tables cannot be joined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNUniverseBuilder b("p");
    c.build(b);
    std::unique_ptr<QNFileUniverse> u;
    QNString error;
    // Build has to succeed even for the faulty universes: such problems are found afterwards and
    // do not stop a build. The assertion also guards the dereference of u below.
    ASSERT_TRUE(b.Build(u, error).IsSuccess()) << error.str();
    EXPECT_EQ(Problems(*u), c.problems);
  }
}

TEST(UniverseProblems, FixtureHasOneUnjoinedTable) {
  auto u = LoadSales();
  ASSERT_TRUE(u);
  EXPECT_EQ(Problems(*u), std::vector<std::string>{"table MONTHLY_SALES: no join reaches it"});
  // The description is checked by fragments, not as a whole. Most end in a newline, which pins the
  // end of the line too, so text added after it would fail.
  QNString text = QNDescribeUniverse(*u);
  for (const char* line : {"universe sales (Sales analysis)\n", "  class 11 Sales rep\n",
                           "    object 111 Rep manager [dimension]: @T(MANAGER).NAME\n",
                           "join 9 CUSTOMER - REGION, shortcut: @T(CUSTOMER).REGION_ID = @T(REGION).ID\n",
                           "context 2 Returns: joins 2, 4, 6, 5\n", "problem: table MONTHLY_SALES: no join reaches it\n"})
    EXPECT_NE(text.Find(line), QNString::npos) << line << "\nin:\n" << text.str();
}

}  // namespace
