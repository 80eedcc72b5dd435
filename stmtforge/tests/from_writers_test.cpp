// FROM clauses of every outer-join style, golden text.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace stmtforge_test;

namespace {

// Runs join resolution and the FROM and WHERE writers for a table of small universes, one per row,
// and compares the text byte for byte. A FromCase row is turned into a universe by Build;
// GoldenText then takes one select through graph, context, joins and writers in that order, since
// the writers print the tables and joins that the earlier steps settled. The remaining tests check
// how the style parameter is decoded into a style and a variant, and which error codes come back
// for an empty table set and an unknown table id.
struct FromCase {
  const char* name;
  const char* style;  // "OUTERJOINS_GENERATION"
  // In the expected texts an outer value of 2 writes first LEFT OUTER JOIN second, 1 writes RIGHT
  // OUTER JOIN, and 0 is an inner join whose condition goes to WHERE.
  std::vector<std::tuple<int32_t, int32_t, int32_t, const char*, int32_t>> joins;  // id, first, second, sql, outer
  std::vector<int32_t> needed;
  // Not compared when error is set; such a row only has to make the writers return 0.
  const char* expected;  // FROM + WHERE
  int16_t error = 0;
};

std::unique_ptr<QNFileUniverse> Build(const FromCase& c) {
  QNUniverseBuilder b("u");
  BaseTables(b);
  // Table 6 appears in FROM as its bracketed SELECT followed by Table__6, the name its columns
  // then use. Table 7 is table A again under a second name, written "A  A2".
  b.Derived(6, "V", "SELECT @T(A).k FROM @T(A)").Alias(7, "A2", 1);
  // An empty style leaves the parameter out altogether instead of setting it to an empty text.
  if (*c.style != '\0') b.Parameter("OUTERJOINS_GENERATION", c.style);
  for (const auto& [id, first, second, sql, outer] : c.joins) b.Join(id, first, second, sql, outer);
  return BuildOrFail(b);
}

// Needed tables need not be the whole FROM list: the ODBC chain asks for 1 and 4, and B comes in
// because the path A-B-D runs through it. In the row with an inner join, C is listed on its own
// before the escape and A.c = C.c goes to WHERE. In the last row C is the outer table of both A
// and B, which the INFORMIX writer refuses.
const FromCase kCases[] = {
    {.name = "plain list with derived table and alias",
     .style = "",
     .joins = {{10, 6, 7, "@T(V).k = @T(A2).k", 0}},
     .needed = {6, 7},
     .expected = "FROM\r\n  (SELECT A.k FROM A)  Table__6,\r\n  A  A2\r\n"
                 "WHERE\r\n  ( Table__6.k = A2.k  )\r\n"},
    {.name = "unlisted style leaves the outer join's own SQL in WHERE",
     .style = "ORACLE",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x(+)", 2}},
     .needed = {1, 2},
     .expected = "FROM\r\n  A,\r\n  B\r\nWHERE\r\n  ( A.x = B.x(+)  )\r\n"},
    {.name = "ODBC escape does not list its tables twice",
     .style = "ODBC",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 2}},
     .needed = {1, 2},
     .expected = "FROM\r\n  { oj A LEFT OUTER JOIN B ON A.x = B.x }\r\n"},
    {.name = "ODBC with an inner join in WHERE and a right outer join",
     .style = "ODBC",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 1}, {11, 1, 3, "@T(A).c = @T(C).c", 0}},
     .needed = {1, 2, 3},
     .expected = "FROM\r\n  C,\r\n  { oj A RIGHT OUTER JOIN B ON A.x = B.x }\r\n"
                 "WHERE\r\n  ( A.c = C.c  )\r\n"},
    {.name = "ODBC chains outer joins that share a table",
     .style = "ODBC",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 2}, {12, 2, 4, "@T(B).d = @T(D).d", 2}},
     .needed = {1, 4},
     .expected = "FROM\r\n  { oj A LEFT OUTER JOIN B ON A.x = B.x LEFT OUTER JOIN D ON B.d = D.d }\r\n"},
    {.name = "ODBC escape renders a derived table with its definition",
     .style = "ODBC",
     .joins = {{10, 1, 6, "@T(A).k = @T(V).k", 2}},
     .needed = {1, 6},
     .expected = "FROM\r\n  { oj A LEFT OUTER JOIN (SELECT A.k FROM A)  Table__6 ON A.k = Table__6.k }\r\n"},
    {.name = "DB2 chain",
     .style = "DB2",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 2}, {13, 2, 3, "@T(B).y = @T(C).y", 2}},
     .needed = {1, 2, 3},
     .expected = "FROM\r\n  A LEFT OUTER JOIN B ON A.x = B.x\r\n     LEFT OUTER JOIN C ON B.y = C.y\r\n"},
    {.name = "INGRES words and a table without join as its own root",
     .style = "INGRES",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 2}},
     .needed = {1, 2, 5},
     .expected = "FROM\r\n  A LEFT JOIN B ON A.x = B.x,\r\n  E\r\n"},
    {.name = "RDB-II takes the ANSI writer; inner joins stay in WHERE",
     .style = "RDB-II",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 2}, {11, 1, 3, "@T(A).c = @T(C).c", 0}},
     .needed = {1, 2, 3},
     .expected = "FROM\r\n  A LEFT OUTER JOIN B ON A.x = B.x,\r\n  C\r\nWHERE\r\n  ( A.c = C.c  )\r\n"},
    {.name = "ANSI renders a derived table with its definition",
     .style = "DB2",
     .joins = {{10, 1, 6, "@T(A).k = @T(V).k", 2}},
     .needed = {1, 6},
     .expected = "FROM\r\n  A LEFT OUTER JOIN (SELECT A.k FROM A)  Table__6 ON A.k = Table__6.k\r\n"},
    {.name = "INFORMIX single outer table",
     .style = "INFORMIX",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 0}, {11, 1, 3, "@T(A).c = @T(C).c", 2}},
     .needed = {1, 2, 3},
     .expected = "FROM\r\n  A,\r\n  B,\r\n  OUTER C\r\n"
                 "WHERE\r\n  ( A.x = B.x  )\r\n  AND  ( A.c = C.c  )\r\n"},
    {.name = "INFORMIX outer group with an inner neighbour",
     .style = "INFORMIX",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 0},
               {11, 1, 3, "@T(A).c = @T(C).c", 2},
               {12, 3, 4, "@T(C).d = @T(D).d", 0}},
     .needed = {1, 2, 3, 4},
     .expected = "FROM\r\n  A,\r\n  B,\r\n  OUTER (\r\n    C,\r\n    D\r\n        )\r\n"
                 "WHERE\r\n  ( A.x = B.x  )\r\n  AND  ( A.c = C.c  )\r\n  AND  ( C.d = D.d  )\r\n"},
    {.name = "INFORMIX uses the table text map for aliases",
     .style = "INFORMIX",
     .joins = {{10, 1, 7, "@T(A).x = @T(A2).x", 2}},
     .needed = {1, 7},
     .expected = "FROM\r\n  A,\r\n  OUTER A  A2\r\nWHERE\r\n  ( A.x = A2.x  )\r\n"},
    {.name = "INFORMIX table reached from two roots",
     .style = "INFORMIX",
     .joins = {{10, 1, 2, "@T(A).x = @T(B).x", 0},
               {11, 1, 3, "@T(A).c = @T(C).c", 2},
               {12, 2, 3, "@T(B).c = @T(C).c", 2}},
     .needed = {1, 2, 3},
     .expected = "",
     .error = kQNGenBadOuterJoins},
};

TEST(FromWriters, GoldenText) {
  for (const FromCase& c : kCases) {
    SCOPED_TRACE(c.name);
    auto u = Build(c);
    // BuildOrFail only records a failure and can return null, so the test stops here before the
    // pointer is used.
    ASSERT_TRUE(u);
    _QNSqlGenerator g(u.get());
    _QNGenSelect probe(0, u.get(), 0);
    LeafResult r;
    {
      g.BuildJoinGraph();
      _QNGenSelect select(0, u.get(), 0);
      for (int32_t t : c.needed) select.NeededTables().Append(t);
      // The table set starts as the needed tables; ResolveJoins adds those that lie on the paths
      // between them.
      select.TableSet() = select.NeededTables();
      g.ResolveLeafContext(select);
      // Holds for the error row too: its joins resolve, and the refusal comes from the writers
      // below.
      ASSERT_EQ(g.ResolveJoins(select), kQNGenDone);
      // The join conditions are written only after FROM has succeeded.
      const int ok = g.GenerateFrom(select) && g.GenerateJoinConditions(select);
      EXPECT_EQ(g.GetLastError(), c.error);
      if (c.error == 0) {
        EXPECT_EQ(ok, 1);
        EXPECT_EQ((select.From() + select.Where()).str(), c.expected);
      } else {
        EXPECT_EQ(ok, 0);
      }
    }
  }
}

TEST(FromWriters, StyleAndVariantFromTheParameter) {
  struct {
    const char* value;
    // DB2 and RDB give the same pair, while INGRES and RDB-II share their style and differ in
    // variant. Matching is case-sensitive: "odbc" gives style 3, not the 0 of "ODBC".
    int32_t style, variant;
  } cases[] = {{"ODBC", 0, 1},  {"INFORMIX", 1, 1}, {"USUAL", 2, 1},  {"DB2", 0, 2},
               {"RDB", 0, 2},   {"INGRES", 0, 3},   {"RDB-II", 0, 4}, {"odbc", 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    QNUniverseBuilder b("u");
    BaseTables(b).Parameter("OUTERJOINS_GENERATION", c.value);
    auto u = BuildOrFail(b);
    _QNSqlGenerator g(u.get());
    EXPECT_EQ(g.GetOuterJoinStyle(), c.style);
    EXPECT_EQ(g.GetOuterJoinVariant(), c.variant);
  }
}

TEST(FromWriters, MissingTableAndEmptySelect) {
  QNUniverseBuilder b("u");
  BaseTables(b).Parameter("OUTERJOINS_GENERATION", "DB2");
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  _QNGenSelect select(0, u.get(), 0);
  // Nothing was put into the table set of this new select, so there is no table to write.
  EXPECT_EQ(g.GenerateOuterJoinFrom(select), 0);
  EXPECT_EQ(g.GetLastError(), kQNGenNoTable);
  // Table 1 exists and 999 does not; one unknown id is enough to refuse the list. The generator
  // still holds the previous error, so the new code has to replace it.
  select.TableSet() = QNIntList{1, 999};
  EXPECT_EQ(g.GenerateFromList(select), 0);
  EXPECT_EQ(g.GetLastError(), kQNGenMissingTable);
}

}  // namespace
