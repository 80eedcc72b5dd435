// Join graph, shortest paths, loops, contexts and shortcut joins.
#include <gtest/gtest.h>

#include "../src/join_graph.h"
#include "fixture.h"

using namespace stmtforge_test;

namespace {

// The join graph of a universe, as a generator builds it.
_QNJoinGraph GraphOf(QNUniverse& universe) {
  // Ids come from the table list and not from the joins, so a table that no join names is in the
  // graph as well.
  std::vector<int32_t> ids;
  QNUniverseTables* tables = universe.GetTables();
  QNPtrList<QNUniverseTable>* list = tables->GetTableList(kQNTablesAll);
  for (const QNUniverseTable* table : *list) ids.push_back(table->GetId());
  // The list goes back to the object that handed it out; the ids were copied first because the
  // graph is built after the release.
  tables->ReleaseList(list);
  _QNJoinGraph graph;
  graph.SetTables(ids);
  graph.Build(universe.GetJoins());
  return graph;
}

TEST(JoinGraph, JoinsBetweenOnePairShareOneRecordAndMakeNoLoop) {
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 1, "@T(B).y = @T(A).y")
      .Join(12, 2, 2, "@T(B).p = @T(B).q");
  auto u = BuildOrFail(b);
  _QNJoinGraph graph = GraphOf(*u);
  // Joins 10 and 11 name the pair in opposite order and still share record 0; the self-join 12 is
  // record 1. Index 2 is past the end and gives null.
  ASSERT_EQ(graph.RecordCount(), 2);
  EXPECT_TRUE(graph.Record(1)->IsSelfJoin());
  EXPECT_EQ(graph.Record(2), nullptr);
  graph.ExcludeOutside(nullptr, u->GetJoins());
  bool disconnected = false;
  // A loop needs a second route over other records, and the two joins of record 0 count as one
  // edge.
  EXPECT_FALSE(graph.HasLoop(QNIntList{1, 2}, disconnected));
  EXPECT_FALSE(disconnected);
  _QNSqlGenerator g(u.get());
  // Both joins of the pair are written; the self-join is never on a path
  // but, as a join between tables of the select, still restricts it.
  LeafResult r = RunLeaf(g, {1, 2});
  // These are join ids, not record indices, so both joins of the shared record are listed.
  EXPECT_EQ(r.chosenJoins, (QNIntList{10, 11, 12}));
  EXPECT_EQ(r.where, "WHERE\r\n  ( A.x = B.x  )\r\n  AND  ( B.y = A.y  )\r\n  AND  ( B.p = B.q  )\r\n");
}

TEST(JoinGraph, TriangleIsALoopAndAMissingJoinIsDisconnected) {
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(12, 1, 3, "@T(A).z = @T(C).z");
  auto u = BuildOrFail(b);
  _QNJoinGraph graph = GraphOf(*u);
  graph.ExcludeOutside(nullptr, u->GetJoins());
  bool disconnected = false;
  // A reaches C directly over join 12 and also through B over 10 and 11.
  EXPECT_TRUE(graph.HasLoop(QNIntList{1, 3}, disconnected));
  EXPECT_FALSE(disconnected);
  // D has no join at all: the answer is still "no loop", and the missing path is reported only
  // through the flag.
  EXPECT_FALSE(graph.HasLoop(QNIntList{1, 4}, disconnected));
  EXPECT_TRUE(disconnected);
  // The generator's step answers the same through its leaf select.
  _QNSqlGenerator g(u.get());
  g.BuildJoinGraph();
  _QNGenSelect select(0, u.get(), 0);
  select.NeededTables() = QNIntList{1, 4};
  g.ResolveLeafContext(select);
  // Without a loop there is no choice of route for a context to settle, even though the two tables
  // are not connected.
  EXPECT_EQ(select.GetContextState(), kQNContextNotNeeded);
  EXPECT_EQ(g.IsDisconnectedFlag(), 1);
}

TEST(JoinGraph, ShortestPathWalksBackFromTheTarget) {
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(12, 3, 4, "@T(C).z = @T(D).z");
  auto u = BuildOrFail(b);
  _QNJoinGraph graph = GraphOf(*u);
  graph.ExcludeOutside(nullptr, u->GetJoins());
  auto path = graph.ShortestPath(1, 4);
  ASSERT_TRUE(path);
  // The path holds record indices, last step first: C-D is record 2, B-C record 1, A-B record 0.
  EXPECT_EQ(*path, (QNIntList{2, 1, 0}));
  auto same = graph.ShortestPath(3, 3);
  ASSERT_TRUE(same);
  // An empty path means start and target are the same table. A null result means there is no path,
  // whether the table has no join (5) or is unknown (999).
  EXPECT_EQ(same->Count(), 0);
  EXPECT_FALSE(graph.ShortestPath(1, 5));
  EXPECT_FALSE(graph.ShortestPath(1, 999));
  EXPECT_TRUE(graph.IsReachable(4, 1));
  EXPECT_FALSE(graph.IsReachable(1, 5));
  EXPECT_FALSE(graph.IsReachable(1, 999));
}

TEST(JoinGraph, ExclusionsFollowTheContextOrTheChosenJoins) {
  // A-B-C-D with a shortcut A-C; context X holds A-B and B-C only.
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(12, 3, 4, "@T(C).z = @T(D).z")
      .Join(13, 1, 3, "@T(A).s = @T(C).s", 0, true)
      .Context(1, "X", {10, 11, 13});
  auto u = BuildOrFail(b);
  _QNJoinGraph graph = GraphOf(*u);
  QNUniverseJoins* joins = u->GetJoins();
  // Records follow the order of the joins here, so flags 0 to 3 stand for joins 10, 11, 12 and 13.
  auto excluded = [&graph] {
    QNIntList flags;
    for (int i = 0; i < graph.RecordCount(); ++i) flags.Append(graph.Record(i)->IsExcluded());
    return flags;
  };
  graph.ExcludeOutside(nullptr, joins);
  EXPECT_EQ(excluded(), (QNIntList{0, 0, 0, 1})) << "a shortcut is never on a path";
  graph.ExcludeOutside(u->GetContexts()->GetContext(1), joins);
  // X lists shortcut 13 as well, yet its flag stays 1; join 12 is outside X, which cuts D off.
  EXPECT_EQ(excluded(), (QNIntList{0, 0, 1, 1})) << "only the context's ordinary joins";
  EXPECT_FALSE(graph.IsReachable(1, 4));
  // Each call sets the flags afresh: records 0 and 1 were open under the context and are now
  // closed. The last argument decides whether a listed shortcut may be used, so 13 opens only in
  // the next call.
  graph.RestrictToJoins(QNIntList{12, 13}, joins, false);
  EXPECT_EQ(excluded(), (QNIntList{1, 1, 0, 1}));
  graph.RestrictToJoins(QNIntList{12, 13}, joins, true);
  EXPECT_EQ(excluded(), (QNIntList{1, 1, 0, 0}));
  // The route is now A-C over the shortcut and C-D over join 12, without B.
  EXPECT_TRUE(graph.IsReachable(1, 4));
  graph.RestrictToJoins(QNIntList{12, 13}, nullptr, true);
  EXPECT_EQ(excluded(), (QNIntList{1, 1, 1, 1})) << "without joins nothing is chosen";
}

TEST(JoinGraph, EveryPathAddsItsTablesOnce) {
  // Two ways from A to D (through B, through C), E hanging off D, F apart.
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Table(6, "F")
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 4, "@T(B).y = @T(D).y")
      .Join(12, 1, 3, "@T(A).z = @T(C).z")
      .Join(13, 3, 4, "@T(C).w = @T(D).w")
      .Join(14, 4, 5, "@T(D).v = @T(E).v");
  auto u = BuildOrFail(b);
  _QNJoinGraph graph = GraphOf(*u);
  graph.ExcludeOutside(nullptr, u->GetJoins());
  QNIntList tables{1};
  EXPECT_TRUE(graph.AddAllPathTables(1, 4, tables));
  // The route through B adds 2 and 4, then the one through C adds only 3, as 4 is already there. E
  // lies beyond D, on no route between the two, and stays out.
  EXPECT_EQ(tables, (QNIntList{1, 2, 4, 3}));
  // A second walk starts clean: the marks of the first are gone.
  EXPECT_TRUE(graph.AddAllPathTables(4, 1, tables));
  EXPECT_EQ(tables, (QNIntList{1, 2, 4, 3}));
  QNIntList self;
  EXPECT_TRUE(graph.AddAllPathTables(5, 5, self));
  // Start and target being equal counts as success but adds nothing, not even the table itself.
  EXPECT_EQ(self.Count(), 0);
  QNIntList none;
  EXPECT_FALSE(graph.AddAllPathTables(1, 6, none));
  // A failed walk leaves the caller's list as it was.
  EXPECT_EQ(none.Count(), 0);
}

TEST(JoinSelection, PathTablesJoinTheSelectInWeightOrder) {
  QNUniverseBuilder b("u");
  b.Table(1, "A", 5).Table(2, "B", 9).Table(3, "C", 9).Class(100, "Things").StandardOperators();
  b.Join(10, 1, 2, "@T(A).x = @T(B).x").Join(11, 2, 3, "@T(B).y = @T(C).y");
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  LeafResult r = RunLeaf(g, {1, 3});
  EXPECT_EQ(r.resolved, kQNGenDone);
  // Higher weights come first: C and B with 9, then A with 5. Between the equal ones, the needed
  // table C precedes B, which the path added.
  EXPECT_EQ(r.text(),
            "FROM\r\n  C,\r\n  B,\r\n  A\r\n"
            "WHERE\r\n  ( A.x = B.x  )\r\n  AND  ( B.y = C.y  )\r\n");
}

TEST(JoinSelection, UnjoinedTableIsACartesianProductOrRefusedByPolicy) {
  QNUniverseBuilder b("u");
  BaseTables(b).Join(10, 1, 2, "@T(A).x = @T(B).x");
  auto u = BuildOrFail(b);
  {
    _QNSqlGenerator g(u.get());
    LeafResult r = RunLeaf(g, {1, 2, 5});
    EXPECT_EQ(r.resolved, kQNGenDone);
    // The missing join is still reported when the product is let through; E stands in FROM with no
    // condition to tie it to A and B.
    EXPECT_EQ(r.disconnected, 1);
    EXPECT_EQ(r.from, "FROM\r\n  A,\r\n  B,\r\n  E\r\n");
  }
  {
    _QNSqlGenerator g(u.get());
    // The policy has to be set before the leaf runs, because ResolveJoins is the step that
    // declines.
    g.SetCartesianPolicy(2);
    LeafResult r = RunLeaf(g, {1, 2, 5});
    EXPECT_EQ(r.resolved, kQNGenFailed);
    EXPECT_EQ(r.error, kQNGenCartesianDeclined);
  }
}

TEST(Shortcuts, TwoTableShortcutAloneAndNoFalseCartesianProduct) {
  // A and C are joined only by a shortcut: the loop test finds no path for
  // them, but the shortcut joins them, so no cartesian product arises.
  QNUniverseBuilder b("u");
  BaseTables(b).Join(10, 1, 2, "@T(A).x = @T(B).x").Join(13, 1, 3, "@T(A).s = @T(C).s", 0, true);
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  LeafResult r = RunLeaf(g, {1, 3});
  EXPECT_EQ(r.resolved, kQNGenDone);
  EXPECT_EQ(r.disconnected, 0);
  EXPECT_EQ(r.chosenJoins, (QNIntList{13}));
  EXPECT_EQ(r.text(), "FROM\r\n  A,\r\n  C\r\nWHERE\r\n  ( A.s = C.s  )\r\n");
}

TEST(Shortcuts, TwoNeededTablesTakeTheirShortcutWhateverTheOtherPaths) {
  // A and C, joined through B and by the shortcut A-C: B is not needed.
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(13, 1, 3, "@T(A).s = @T(C).s", 0, true);
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  LeafResult r = RunLeaf(g, {1, 3});
  // The ordinary path would have chosen 10 and 11 and brought B into FROM.
  EXPECT_EQ(r.chosenJoins, (QNIntList{13}));
  EXPECT_EQ(r.tableSet, (QNIntList{1, 3}));
  EXPECT_EQ(r.text(), "FROM\r\n  A,\r\n  C\r\nWHERE\r\n  ( A.s = C.s  )\r\n");
}

TEST(Shortcuts, ShortcutReplacesABypassedPathOnlyWhenNoNeededTableIsOnIt) {
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(12, 3, 4, "@T(C).z = @T(D).z")
      .Join(13, 1, 3, "@T(A).s = @T(C).s", 0, true);
  auto u = BuildOrFail(b);
  {
    _QNSqlGenerator g(u.get());
    LeafResult r = RunLeaf(g, {1, 3, 4});
    // The ordinary path is A-B-C-D. Shortcut 13 replaces 10 and 11 because B is not needed, and 12
    // stays as the only way to D.
    EXPECT_EQ(r.chosenJoins, (QNIntList{12, 13}));
    // The order matches the kept joins: 12 brings 3 and 4, then 13 adds 1.
    EXPECT_EQ(r.tableSet, (QNIntList{3, 4, 1}));
  }
  {
    _QNSqlGenerator g(u.get());
    LeafResult r = RunLeaf(g, {1, 2, 3});
    // B is needed this time and lies on the path the shortcut would bypass, so the ordinary joins
    // stay.
    EXPECT_EQ(r.chosenJoins, (QNIntList{10, 11}));
  }
}

TEST(Shortcuts, GlobalShortcutsDropSharedJoinsOnceAtTheEnd) {
  // Paths A-B-C and A-B-D share A-B; shortcuts A-C and A-D.
  auto build = [](int global) {
    QNUniverseBuilder b("u");
    BaseTables(b)
        .Parameter("GLOBAL_SHORTCUTS", global)
        .Join(10, 1, 2, "@T(A).x = @T(B).x")
        .Join(11, 2, 3, "@T(B).y = @T(C).y")
        .Join(12, 2, 4, "@T(B).w = @T(D).w")
        .Join(13, 1, 3, "@T(A).s = @T(C).s", 0, true)
        .Join(14, 1, 4, "@T(A).t = @T(D).t", 0, true);
    return BuildOrFail(b);
  };
  {
    auto u = build(1);
    _QNSqlGenerator g(u.get());
    LeafResult r = RunLeaf(g, {1, 3, 4});
    // Shortcut 13 bypasses 10 and 11, and 14 bypasses 10 and 12. Join 10 belongs to both paths, so
    // it may go only after both shortcuts have been tried; B then drops out of the table set.
    EXPECT_EQ(r.chosenJoins, (QNIntList{13, 14}));
    EXPECT_EQ(r.tableSet, (QNIntList{1, 3, 4}));
  }
  {
    // With 0 the first shortcut drops A-B and B-C at once; A-D then has no
    // path, and B-D alone would leave D apart from A and C: the step is
    // undone and the ordinary joins stay.
    auto u = build(0);
    _QNSqlGenerator g(u.get());
    LeafResult r = RunLeaf(g, {1, 3, 4});
    EXPECT_EQ(r.chosenJoins, (QNIntList{10, 11, 12}));
    EXPECT_EQ(r.disconnected, 0);
  }
}

TEST(Shortcuts, ShortcutListedFirstDoesNotHideTheOrdinaryJoinOfThePair) {
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(13, 1, 2, "@T(A).s = @T(B).s", 0, true)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y");
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  LeafResult r = RunLeaf(g, {1, 3});
  EXPECT_EQ(r.disconnected, 0);
  // Shortcut 13 joins the same pair as 10 but is not written with it, unlike two ordinary joins of
  // one pair, which are both chosen.
  EXPECT_EQ(r.chosenJoins, (QNIntList{10, 11}));
}

TEST(Contexts, OneCandidateIsDeducedTwoAreAmbiguousAllPathsInsideTheContext) {
  // Loop A-B-C-A; context X = {A-B, B-C, A-C second join}, Y = {A-C}.
  QNUniverseBuilder b("u");
  BaseTables(b)
      .Join(10, 1, 2, "@T(A).x = @T(B).x")
      .Join(11, 2, 3, "@T(B).y = @T(C).y")
      .Join(12, 1, 3, "@T(A).z = @T(C).z")
      .Join(15, 3, 4, "@T(C).d = @T(D).d")
      .Context(1, "X", {10, 11, 15})
      .Context(2, "Y", {12, 15});
  auto u = BuildOrFail(b);
  {
    _QNSqlGenerator g(u.get());
    g.BuildJoinGraph();
    _QNGenSelect select(0, u.get(), 0);
    select.NeededTables() = QNIntList{1, 3};
    g.ResolveLeafContext(select);
    EXPECT_EQ(select.GetContextState(), kQNContextNeeded);
    EXPECT_EQ(g.GetStatus(), kQNGenAmbiguousContext);
    // X connects A and C over 10 and 11, Y over 12. Both cover the needed tables, so no context is
    // picked and the state stays at needed.
    EXPECT_EQ(select.Candidates().Count(), 2);
  }
  {
    _QNSqlGenerator g(u.get());
    g.BuildJoinGraph();
    _QNGenSelect select(0, u.get(), 0);
    select.NeededTables() = QNIntList{1, 2, 3};
    select.TableSet() = select.NeededTables();
    g.ResolveLeafContext(select);
    ASSERT_NE(select.GetContext(), nullptr);
    // Adding B decides it: no join of Y touches table 2, so X is the one candidate left.
    EXPECT_EQ(select.GetContext()->GetId(), 1);
    EXPECT_EQ(select.IsDeduced(), 1);
    EXPECT_EQ(g.ResolveJoins(select), kQNGenDone);
    // Join 12 also links two needed tables but is outside X, so it is not written.
    EXPECT_EQ(g.GetChosenJoins(), (QNIntList{10, 11}));
  }
  {
    // Inside context Y, A to D: every path of the context, only its joins.
    _QNSqlGenerator g(u.get());
    // Passing a context makes RunLeaf set it on the select and skip ResolveLeafContext, so nothing
    // is deduced here.
    LeafResult r = RunLeaf(g, {1, 4}, u->GetContexts()->GetContext(2));
    EXPECT_EQ(r.chosenJoins, (QNIntList{12, 15}));
    EXPECT_EQ(r.tableSet, (QNIntList{1, 4, 3}));
  }
}

TEST(Contexts, WithoutContextsParameterProducesNoJoinCondition) {
  QNUniverseBuilder b("u");
  BaseTables(b).Parameter("WITHOUT_CONTEXTS", 1).Join(10, 1, 2, "@T(A).x = @T(B).x");
  auto u = BuildOrFail(b);
  _QNSqlGenerator g(u.get());
  LeafResult r = RunLeaf(g, {1, 2});
  // Join 10 links the two needed tables and is still not chosen; WHERE stays empty, without even
  // its keyword.
  EXPECT_EQ(r.chosenJoins.Count(), 0);
  EXPECT_EQ(r.where, "");
}

}  // namespace

namespace {

// The loop test answers what one search per record of each shortest path
// answers, on graphs with chains, loops, parallel joins and self-joins.
TEST(JoinGraph, LoopTestAgreesWithASearchPerRecord) {
  // A fixed seed gives the same 40 graphs on each run, so a failing round can be repeated. The
  // unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat after
  // short periods in this kind of generator. The argument n must not be 0.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    QNUniverseBuilder b("random");
    const int tables = 6 + static_cast<int>(next(20));
    for (int t = 1; t <= tables; ++t) b.Table(t, "T" + std::to_string(t));
    b.Class(100, "C");
    // Between 0 and tables + 5 joins, for example 0 to 11 with 6 tables, so both sparse,
    // disconnected graphs and graphs with loops can arise.
    const int joins = static_cast<int>(next(static_cast<uint32_t>(tables + 6)));
    for (int j = 0; j < joins; ++j) {
      // Both ends are drawn independently, so self-joins and several joins between one pair can
      // occur.
      const int a = 1 + static_cast<int>(next(static_cast<uint32_t>(tables)));
      const int c = 1 + static_cast<int>(next(static_cast<uint32_t>(tables)));
      b.Join(10 + j, a, c, "@T(T" + std::to_string(a) + ").x = @T(T" + std::to_string(c) + ").y");
    }
    auto u = BuildOrFail(b);
    ASSERT_TRUE(u);
    _QNJoinGraph graph = GraphOf(*u);
    QNIntList needed;
    for (int k = 0; k < 4; ++k) {
      const int32_t t = 1 + static_cast<int32_t>(next(static_cast<uint32_t>(tables)));
      // Repeated draws are skipped, which leaves one to four different tables.
      if (needed.IndexOf(t) < 0) needed.Append(t);
    }
    graph.ExcludeOutside(nullptr, u->GetJoins());
    bool expected = false;
    bool expectedDisconnected = false;
    // Stops at the first pair with a loop. The disconnected flag then covers just the pairs tried
    // so far, so HasLoop has to take the pairs in this order and stop at the same point for the
    // flags to agree.
    for (int i = 0; i < needed.Count() && !expected; ++i) {
      for (int j = i + 1; j < needed.Count(); ++j) {
        // The quick test agrees with the search as well.
        EXPECT_EQ(graph.IsReachable(needed[i], needed[j]), graph.ShortestPath(needed[i], needed[j]) != nullptr);
        if (graph.HasAlternativePath(needed[i], needed[j], expectedDisconnected)) {
          expected = true;
          break;
        }
      }
    }
    bool disconnected = false;
    // Runs on the graph that the searches above have already used, so marks left behind by them
    // would show up here.
    EXPECT_EQ(graph.HasLoop(needed, disconnected), expected);
    EXPECT_EQ(disconnected, expectedDisconnected);
  }
}

}  // namespace
