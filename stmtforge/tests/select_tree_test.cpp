// Select nodes: assembly, combination with the set-operator texts,
// the "SQL_Tree" form and the generation trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "groundlib/bytestream.h"
#include "query_helpers.h"

using namespace stmtforge_test;

namespace {

// Sets up one table A and the parameters that steer combination: UNION has a keyword in each
// universe built here, INTERSECT only on request, and MINUS none. Context 5 holds the self-join of
// A; tests attach it to a leaf and find it again by its id.
std::unique_ptr<QNFileUniverse> CombiningUniverse(bool intersect, int withoutParenthesis) {
  QNUniverseBuilder b("shop");
  b.Table(1, "A").Class(100, "Things");
  b.Object({.id = 200, .name = "Name", .classId = 100, .select = "@T(A).name"});
  b.Object({.id = 201, .name = "City", .classId = 100, .select = "@T(A).city"});
  b.Join(10, 1, 1, "@T(A).x = @T(A).y");
  b.Context(5, "Sales", {10});
  b.Parameter("UNION", "UNION");
  if (intersect) b.Parameter("INTERSECT", "INTERSECT");
  b.Parameter("COMBINE_WITHOUT_PARENTHESIS", withoutParenthesis);
  return BuildOrFail(b);
}

// Makes a select node from ready texts, without running a generation. Each part carries its own
// closing line break, since the assembled SQL is the parts set end to end: "SELECT 1\r\n" becomes
// "SELECT 1\r\nFROM\r\n  A\r\n", with any ORDER BY directly after it.
std::unique_ptr<_QNGenSelect> Leaf(QNUniverse* u, const char* select, const char* orderBy) {
  auto leaf = std::make_unique<_QNGenSelect>(0, u, 0);
  leaf->Select() = select;
  leaf->From() = "FROM\r\n  A\r\n";
  leaf->OrderBy() = orderBy;
  leaf->SetWritten(1);
  return leaf;
}

TEST(SelectNode, TheTwoAssembledFormsAreIndependent) {
  auto u = CombiningUniverse(false, 0);
  std::unique_ptr<_QNGenSelect> leaf = Leaf(u.get(), "SELECT\r\n  A.name\r\n", "ORDER BY\r\n  1\r\n");
  // The short form is asked for first, so a text kept from this call and handed out by the next
  // one would show as a missing ORDER BY.
  EXPECT_EQ(leaf->GetSQLWithoutOrderBy(), "SELECT\r\n  A.name\r\nFROM\r\n  A\r\n");
  EXPECT_EQ(leaf->GetSQL(), "SELECT\r\n  A.name\r\nFROM\r\n  A\r\nORDER BY\r\n  1\r\n");
  // A leaf accepts a whole statement, which then replaces the assembled parts in GetSQL. A node
  // with a member refuses the same call with 0, so callers must look at the result.
  EXPECT_EQ(leaf->SetSQL("SELECT 1"), 1);
  EXPECT_EQ(leaf->GetSQL(), "SELECT 1");
  _QNGenSelect node(kQNSelectUnion, u.get(), 1);
  node.AddChild(Leaf(u.get(), "x", ""));
  EXPECT_EQ(node.SetSQL("SELECT 2"), 0);
}

// Without an INTERSECT keyword the union is written bare even though the no-parenthesis parameter
// is 0; with the keyword and 0 it is wrapped; with the keyword and 1 it is bare again. The ORDER
// BY stands after the closing parenthesis, so it sorts the whole union and not just its last
// select.
TEST(Combination, UnionOnlyHasNoParenthesesAndKeepsTheFirstOrderBy) {
  struct {
    bool intersect;
    int withoutParenthesis;
    const char* expected;
  } cases[] = {
      {false, 0,
       "SELECT 1\r\nFROM\r\n  A\r\nUNION  \r\nSELECT 2\r\nFROM\r\n  A\r\nORDER BY\r\n  1\r\n"},
      {true, 0,
       "(\r\nSELECT 1\r\nFROM\r\n  A\r\nUNION  \r\nSELECT 2\r\nFROM\r\n  A\r\n)\r\nORDER BY\r\n  1\r\n"},
      {true, 1,
       "SELECT 1\r\nFROM\r\n  A\r\nUNION  \r\nSELECT 2\r\nFROM\r\n  A\r\nORDER BY\r\n  1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto u = CombiningUniverse(c.intersect, c.withoutParenthesis);
    _QNSqlGenerator g(u.get());
    _QNGenSelect root(kQNSelectUnion, u.get(), 1);
    root.AddChild(Leaf(u.get(), "SELECT 1\r\n", "ORDER BY\r\n  1\r\n"));
    // This leaf sorts by 2 and the first by 1, so the expected text proves which clause survives;
    // the other one is dropped, not appended.
    root.AddChild(Leaf(u.get(), "SELECT 2\r\n", "ORDER BY\r\n  2\r\n"));
    ASSERT_EQ(g.CombineSelects(root), 1);
    // Merging happens in place: the root gives up its members, turns into a leaf and holds the
    // joined statement as its own SQL.
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetCombineKind(), kQNSelectLeaf);
    EXPECT_EQ(root.GetSQL(), c.expected);
  }
}

// The universe asks for no parentheses, yet the inner INTERSECT gets them because it is a member
// of another node; the root UNION goes without. Members are merged before their parent, so the
// UNION joins two finished statements.
TEST(Combination, IntersectIsMergedFirstInsideAUnionAndJoinStays) {
  auto u = CombiningUniverse(true, 1);
  _QNSqlGenerator g(u.get());
  _QNGenSelect root(kQNSelectUnion, u.get(), 1);
  auto inner = std::make_unique<_QNGenSelect>(kQNSelectIntersect, u.get(), 0);
  inner->AddChild(Leaf(u.get(), "SELECT 1\r\n", ""));
  inner->AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  root.AddChild(std::move(inner));
  root.AddChild(Leaf(u.get(), "SELECT 3\r\n", ""));
  ASSERT_EQ(g.CombineSelects(root), 1);
  EXPECT_EQ(root.GetSQL(),
            "(\r\nSELECT 1\r\nFROM\r\n  A\r\nINTERSECT  \r\nSELECT 2\r\nFROM\r\n  A\r\n)\r\n"
            "UNION  \r\nSELECT 3\r\nFROM\r\n  A\r\n");

  _QNGenSelect join(kQNSelectJoin, u.get(), 0);
  join.AddChild(Leaf(u.get(), "SELECT 1\r\n", ""));
  join.AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  // A JOIN keeps both members and the call still returns 1, so a success code does not say that
  // anything was merged; the member count does.
  ASSERT_EQ(g.CombineSelects(join), 1);
  EXPECT_EQ(join.GetChildCount(), 2);
}

// Mixed trees: a node merges once all its members are selects or merged,
// nested merged nodes keep their parentheses, JOIN and nodes of a kind
// without a keyword stay, and the merged statement takes the context and
// ORDER BY of its first select.
TEST(Combination, NestedRunsMergeWithTheirParenthesesAndTheFirstSelectsContext) {
  // Takes the operator texts so that a case can leave one set operator without a keyword. The
  // no-parenthesis parameter stays 1, so the parentheses in the expected texts come from nesting
  // alone.
  auto universe = [](const char* unionText, const char* intersectText, const char* minusText) {
    QNUniverseBuilder b("shop");
    b.Table(1, "A").Class(100, "Things");
    b.Object({.id = 200, .name = "Name", .classId = 100, .select = "@T(A).name"});
    b.Join(10, 1, 1, "@T(A).x = @T(A).y");
    b.Context(5, "Sales", {10});
    b.Parameter("UNION", unionText).Parameter("INTERSECT", intersectText).Parameter("MINUS", minusText);
    b.Parameter("COMBINE_WITHOUT_PARENTHESIS", 1);
    return BuildOrFail(b);
  };
  const QNString l1 = "SELECT 1\r\nFROM\r\n  A\r\n", l2 = "SELECT 2\r\nFROM\r\n  A\r\n",
                 l3 = "SELECT 3\r\nFROM\r\n  A\r\n", l4 = "SELECT 4\r\nFROM\r\n  A\r\n";
  auto node = [](QNUniverse* u, int32_t kind, std::unique_ptr<_QNGenSelect> a, std::unique_ptr<_QNGenSelect> b) {
    auto n = std::make_unique<_QNGenSelect>(kind, u, 1);
    n->AddChild(std::move(a));
    n->AddChild(std::move(b));
    return n;
  };
  // Only leaf 1 has context 5 and ORDER BY 1; the others have no context and ORDER BY 9. A merge
  // that took either from a later select would be visible.
  auto leaf = [](QNUniverse* u, int n) {
    const std::string select = "SELECT " + std::to_string(n) + "\r\n";
    std::unique_ptr<_QNGenSelect> l = Leaf(u, select.c_str(), n == 1 ? "ORDER BY\r\n  1\r\n" : "ORDER BY\r\n  9\r\n");
    if (n == 1) l->SetContext(u->GetContexts()->GetContext(5), 1);
    return l;
  };
  struct Case {
    const char* name;
    const char* unionText;
    const char* intersectText;
    const char* minusText;
    // (L1 UNION (L2 INTERSECT L3)) MINUS L4, with the root's kind.
    int32_t rootKind;
    int rootMembers;             // after merging
    // Left empty when the root's first member is itself not merged; the loop then checks the
    // INTERSECT one level down instead.
    QNString sql;                // the root's, or its first member's
  };
  // First case step by step: L2 INTERSECT L3 merges and is wrapped as a member of the UNION; L1
  // UNION that text merges and is wrapped as a member of the root; the root joins it to L4 bare
  // and puts L1's ORDER BY last. The word EXCEPT comes from the universe's MINUS parameter, not
  // from the node kind.
  const Case cases[] = {
      {.name = "every kind merges; the root goes without parentheses",
       .unionText = "UNION",
       .intersectText = "INTERSECT",
       .minusText = "EXCEPT",
       .rootKind = kQNSelectMinus,
       .rootMembers = 0,
       .sql = "(\r\n" + l1 + "UNION  \r\n(\r\n" + l2 + "INTERSECT  \r\n" + l3 + ")\r\n)\r\nEXCEPT  \r\n" + l4 +
              "ORDER BY\r\n  1\r\n"},
      {.name = "no MINUS keyword: the root stays, its first member merges in parentheses",
       .unionText = "UNION",
       .intersectText = "INTERSECT",
       .minusText = "",
       .rootKind = kQNSelectMinus,
       .rootMembers = 2,
       .sql = "(\r\n" + l1 + "UNION  \r\n(\r\n" + l2 + "INTERSECT  \r\n" + l3 + ")\r\n)\r\n"},
      {.name = "no UNION keyword: only the INTERSECT merges",
       .unionText = "",
       .intersectText = "INTERSECT",
       .minusText = "EXCEPT",
       .rootKind = kQNSelectMinus,
       .rootMembers = 2,
       .sql = ""},
      {.name = "a JOIN root stays over its merged member",
       .unionText = "UNION",
       .intersectText = "INTERSECT",
       .minusText = "EXCEPT",
       .rootKind = kQNSelectJoin,
       .rootMembers = 2,
       .sql = "(\r\n" + l1 + "UNION  \r\n(\r\n" + l2 + "INTERSECT  \r\n" + l3 + ")\r\n)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto u = universe(c.unionText, c.intersectText, c.minusText);
    _QNSqlGenerator g(u.get());
    auto root = node(u.get(), c.rootKind,
                     node(u.get(), kQNSelectUnion, leaf(u.get(), 1),
                          node(u.get(), kQNSelectIntersect, leaf(u.get(), 2), leaf(u.get(), 3))),
                     leaf(u.get(), 4));
    ASSERT_EQ(g.CombineSelects(*root), 1);
    ASSERT_EQ(root->GetChildCount(), c.rootMembers);
    // No members left means that the root itself became the merged statement; otherwise its first
    // member, the UNION, is the node to look at.
    _QNGenSelect* merged = c.rootMembers == 0 ? root.get() : root->GetChild(0);
    if (c.sql.IsEmpty()) {
      // The UNION stays, with the merged INTERSECT as its second member.
      ASSERT_EQ(merged->GetChildCount(), 2);
      EXPECT_EQ(merged->GetChild(1)->GetSQL(), "(\r\n" + l2 + "INTERSECT  \r\n" + l3 + ")\r\n");
      // The merged INTERSECT takes the context of its own first select, L2, which has none.
      // Context 5 sits on L1, outside this run.
      EXPECT_EQ(merged->GetChild(1)->GetContext(), nullptr);
      continue;
    }
    EXPECT_EQ(merged->GetChildCount(), 0);
    EXPECT_EQ(merged->IsMerged(), 1);
    EXPECT_EQ(merged->GetSQL(), c.sql);
    // Where the root stays, the SQL of the merged member ends without an ORDER BY, but the node
    // still holds L1's clause separately. In the first case that clause closes the root's text.
    EXPECT_EQ(merged->OrderBy(), "ORDER BY\r\n  1\r\n");
    ASSERT_NE(merged->GetContext(), nullptr);
    EXPECT_EQ(merged->GetContext()->GetId(), 5);
    EXPECT_EQ(merged->IsDeduced(), 1);
  }
}

// Returns whatever was written, even after a failed save: ASSERT macros need a function that
// returns void, so EXPECT records the failure and the test goes on.
std::vector<uint8_t> SaveTree(_QNSqlGenerator& g) {
  QNMemoryStream stream;
  QNArchive ar(stream, QNArchive::Direction::Store);
  EXPECT_TRUE(g.Save(ar));
  return stream.Bytes();
}

TEST(SqlTree, RoundTripKeepsShapeColumnsSortsContextsAndSql) {
  auto u = CombiningUniverse(false, 0);
  _QNSqlGenerator g(u.get());
  auto root = std::make_unique<_QNGenSelect>(kQNSelectJoin, u.get(), 1);
  root->AxisObjects().Append(200);
  std::unique_ptr<_QNGenSelect> first = Leaf(u.get(), "SELECT 1\r\n", "");
  first->AddColumn(200, 1);
  first->AddColumn(201, 0);
  first->AddSort(201, 2);
  first->SetContext(u->GetContexts()->GetContext(5), 1);
  root->AddChild(std::move(first));
  root->AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  g.SetTree(std::move(root));
  const std::vector<uint8_t> bytes = SaveTree(g);

  _QNSqlGenerator h(u.get());
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  ASSERT_TRUE(h.Load(ar));
  _QNGenSelect* tree = h.GetSelectTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetCombineKind(), kQNSelectJoin);
  EXPECT_EQ(tree->IsUserCombined(), 1);
  ASSERT_EQ(tree->GetChildCount(), 2);
  EXPECT_EQ(tree->GetAxisObject(0), 200);
  // Only object 200 in the first member has a column, at index 0. The second member has no columns
  // and there is no second axis object, so the other two pairs give -1.
  EXPECT_EQ(tree->GetAxisColumnInChild(0, 0), 0);
  EXPECT_EQ(tree->GetAxisColumnInChild(0, 1), -1);
  EXPECT_EQ(tree->GetAxisColumnInChild(1, 0), -1);
  _QNGenSelect* leaf = tree->GetChild(0);
  EXPECT_EQ(leaf->GetColumnCount(), 2);
  EXPECT_EQ(leaf->IsColumnVisible(1), 0);
  EXPECT_EQ(leaf->GetSortOrder(0), 2);
  ASSERT_NE(leaf->GetContext(), nullptr);
  EXPECT_EQ(leaf->IsDeduced(), 1);
  // A leaf never asked for its SQL before the save still stores its text.
  EXPECT_EQ(leaf->GetSQL(), "SELECT 1\r\nFROM\r\n  A\r\n");
  EXPECT_EQ(tree->GetChild(1)->GetContext(), nullptr);
  // Saving the loaded tree again must give the same bytes, which also covers fields that the
  // getters above do not look at.
  EXPECT_EQ(SaveTree(h), bytes);
}

// Every write of the tree failing in turn: the save fails and the stream
// keeps exactly what it held before (no half tree); once no write fails the
// tree follows the old bytes.
TEST(SqlTree, FailedWriteAtAnyStepLeavesThePreviousStream) {
  auto u = CombiningUniverse(false, 0);
  _QNSqlGenerator g(u.get());
  auto root = std::make_unique<_QNGenSelect>(kQNSelectJoin, u.get(), 1);
  root->AxisObjects().Append(200);
  std::unique_ptr<_QNGenSelect> first = Leaf(u.get(), "SELECT 1\r\n", "");
  first->AddColumn(200, 1);
  first->AddSort(201, 2);
  first->SetContext(u->GetContexts()->GetContext(5), 1);
  root->AddChild(std::move(first));
  root->AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  g.SetTree(std::move(root));
  const std::vector<uint8_t> tree = SaveTree(g);
  const std::vector<uint8_t> before = {'o', 'l', 'd'};
  // Each round lets the fault come one write later, until n lies beyond the last write of the tree
  // and the save succeeds. The limit only keeps the loop finite if that never happens.
  for (size_t n = 1; n < 1000; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    QNMemoryStream stream(before);
    stream.FailWritesAfter(n);
    QNArchive ar(stream, QNArchive::Direction::Store);
    const QNSuccess saved = g.Save(ar);
    if (saved) {
      std::vector<uint8_t> expected = before;
      expected.insert(expected.end(), tree.begin(), tree.end());
      EXPECT_EQ(stream.Bytes(), expected);
      return;
    }
    EXPECT_EQ(saved.Code(), kQNArchiveWriteFailed);
    EXPECT_EQ(stream.Bytes(), before) << "the previous stream must stay intact";
  }
  ADD_FAILURE() << "the save never ran without a fault";
}

TEST(SqlTree, UnknownContextLoadsAsNoneAndSaveWithoutTreeFails) {
  auto u = CombiningUniverse(false, 0);
  QNMemoryStream out;
  QNArchive w(out, QNArchive::Direction::Store);
  // A hand-written stream in the stored order: mark, date as a day number, time, the counts of
  // columns, sorts and members, context id, deduced byte and SQL. With the three counts at 0 this
  // is a lone leaf.
  w.WriteLong(1);
  w.WriteLong(40000);
  w.WriteLong(3600);
  w.WriteLong(0);
  w.WriteLong(0);
  w.WriteLong(0);
  w.WriteLong(77);  // a context the universe does not have
  // The byte belongs here because the id is not 0. The loader has to consume it even for an id it
  // cannot resolve, or the SQL after it would be read from the wrong place.
  w.WriteByte(1);
  w.WriteString("SELECT 9");
  _QNSqlGenerator g(u.get());
  QNMemoryStream in(out.Bytes());
  QNArchive r(in, QNArchive::Direction::Load);
  ASSERT_TRUE(g.Load(r));
  ASSERT_NE(g.GetSelectTree(), nullptr);
  EXPECT_EQ(g.GetSelectTree()->GetContext(), nullptr);
  EXPECT_EQ(g.GetSelectTree()->GetSQL(), "SELECT 9");
  EXPECT_EQ(g.GetGenerationDate()->Date().Days(), 40000);

  _QNSqlGenerator empty(u.get());
  QNMemoryStream sink;
  QNArchive s(sink, QNArchive::Direction::Store);
  // Mark, date and time, three longs of four bytes, are already written when this save fails, so
  // an empty stream is not the sign of a failed save.
  EXPECT_FALSE(empty.Save(s));
  EXPECT_EQ(sink.Bytes().size(), 12u);
}

TEST(SqlTree, TruncatedAndOversizedStreamsFailCleanly) {
  auto u = CombiningUniverse(false, 0);
  _QNSqlGenerator g(u.get());
  auto root = std::make_unique<_QNGenSelect>(kQNSelectUnion, u.get(), 1);
  root->AddChild(Leaf(u.get(), "SELECT 1\r\n", ""));
  root->AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  g.SetTree(std::move(root));
  const std::vector<uint8_t> bytes = SaveTree(g);
  // Tries each proper prefix of a valid stream, from no bytes to one short of the end, with a new
  // generator each time so that no earlier tree can hide a partial one.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    _QNSqlGenerator h(u.get());
    QNMemoryStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    QNArchive ar(in, QNArchive::Direction::Load);
    EXPECT_FALSE(h.Load(ar));
    EXPECT_EQ(h.GetSelectTree(), nullptr);
  }
  // A member count far beyond the bytes left is refused before allocating.
  std::vector<uint8_t> huge = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
  _QNSqlGenerator h(u.get());
  QNMemoryStream in(huge);
  QNArchive ar(in, QNArchive::Direction::Load);
  EXPECT_FALSE(h.Load(ar));
}

TEST(Trace, LeafUnionAndJoinBanners) {
  auto u = CombiningUniverse(false, 0);
  _QNSqlGenerator g(u.get());
  auto root = std::make_unique<_QNGenSelect>(kQNSelectUnion, u.get(), 0);
  std::unique_ptr<_QNGenSelect> a = Leaf(u.get(), "SELECT 1\r\n", "");
  a->SetContext(u->GetContexts()->GetContext(5), 0);
  auto join = std::make_unique<_QNGenSelect>(kQNSelectJoin, u.get(), 0);
  // Object 999 is not in the universe, and the trace leaves it out of the axis names: 200, 999,
  // 201 becomes "Name,City" without a gap.
  join->AxisObjects() = QNIntList{200, 999, 201};
  join->AddChild(Leaf(u.get(), "SELECT 2\r\n", ""));
  root->AddChild(std::move(a));
  root->AddChild(std::move(join));
  g.SetTree(std::move(root));
  QNMemoryStream out;
  ASSERT_TRUE(g.DumpTrace(out));
  const std::vector<uint8_t> bytes = out.Bytes();
  // Each level indents its banner by five more spaces, while the SQL is copied unindented with its
  // own line breaks. The select number starts again at 1 under the JOIN.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "** UNION\n"
            "     *******************   Select1   *******************( Choosen Context -> Sales)\n"
            "SELECT 1\r\nFROM\r\n  A\r\n"
            "     ** JOIN WITH AXIS:Name,City\n"
            "          *******************   Select1   *******************\n"
            "SELECT 2\r\nFROM\r\n  A\r\n");
}

TEST(Trace, FileNameStaysInsideTheTraceFolder) {
  // The last name has no separator, yet it is refused too: two dots in a row are enough, even in
  // the middle of a name.
  const char* refused[] = {"", "..", "../x", "a/b", "a\\b", "x..y"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(_QNSqlGenerator::TraceFilePath(name).IsEmpty());
  }
  const std::string dir = ::testing::TempDir();
  // The variable is process-wide and decides the folder for both the write and the later
  // TraceFilePath call, so it is set before either of them.
  setenv("QN_TRACE_DIR", dir.c_str(), 1);
  auto u = CombiningUniverse(false, 0);
  _QNSqlGenerator g(u.get());
  g.SetTree(Leaf(u.get(), "SELECT 1\r\n", ""));
  g.SetQueryName("Sales by city");
  ASSERT_TRUE(g.WriteTraceFile());
  // Binary mode keeps the line breaks unchanged for the comparison. The tree was set by hand and
  // no generation ran, which is why the expected date is the starting value 30/12/1899.
  std::ifstream file(_QNSqlGenerator::TraceFilePath("Sales by city").str(), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A root leaf without context: its (empty) context line, then its SQL.
  EXPECT_EQ(text.str(), "Date Last Generation: 30/12/1899/0h0mn0s\n\nSELECT 1\r\nFROM\r\n  A\r\n");
  g.SetQueryName("../escape");
  EXPECT_FALSE(g.WriteTraceFile());
  unsetenv("QN_TRACE_DIR");
}

}  // namespace

namespace {

// The node record of one leaf after the 12 bytes of mark, date and time.
std::vector<uint8_t> LeafRecord(int32_t contextId, int deduced, const char* sql) {
  // The record is written field by field instead of through Save, so the test below pins the
  // stored layout itself: a change of field order in Save fails there even if Load was changed
  // along with it.
  QNMemoryStream stream;
  QNArchive ar(stream, QNArchive::Direction::Store);
  ar.WriteLong(1);  // one column: object 200, visible
  ar.WriteLong(200);
  ar.WriteByte(1);
  ar.WriteLong(0);  // no sort
  ar.WriteLong(0);  // no member
  ar.WriteLong(contextId);
  // A context id of 0 has no deduced byte after it; a reader must apply the same rule to find
  // where the SQL starts.
  if (contextId != 0) ar.WriteByte(static_cast<uint8_t>(deduced));
  ar.WriteString(sql);
  return stream.Bytes();
}

TEST(SqlTree, LeafRecordWritesTheDeducedByteOnlyWithAContext) {
  struct {
    int32_t contextId;
    int deduced;
  } cases[] = {{0, 0}, {5, 1}, {5, 0}};
  auto u = CombiningUniverse(false, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contextId * 10 + c.deduced);
    _QNSqlGenerator g(u.get());
    std::unique_ptr<_QNGenSelect> leaf = Leaf(u.get(), "SELECT 1\r\n", "");
    leaf->AddColumn(200, 1);
    if (c.contextId != 0) leaf->SetContext(u->GetContexts()->GetContext(c.contextId), c.deduced);
    g.SetTree(std::move(leaf));
    const std::vector<uint8_t> bytes = SaveTree(g);
    // Keeps the iterator at offset 12 below from running past the end of a short stream.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()),
              LeafRecord(c.contextId, c.deduced, "SELECT 1\r\nFROM\r\n  A\r\n"));
  }
}

TEST(SqlTree, TreeSavedAfterUserSqlHoldsTheConvertedTextAndTheFirstRequestsColumns) {
  auto u = CombiningUniverse(false, 0);
  _QNQuery query("Q", u.get());
  QNRequest* r = query.AddRequest();
  r->GetResultPart()->AddObject(200, 0);
  r->GetResultPart()->AddObject(201, 0);
  // The generator is built on the query and not just on a universe, because the columns of the
  // stored leaf come from the objects of the query's first request.
  _QNSqlGenerator g(&query);
  ASSERT_TRUE(g.SetUserSQL("SELECT name, city FROM A WHERE city = [Which city?]"));
  const std::vector<uint8_t> bytes = SaveTree(g);

  // This generator knows only the universe, so the columns 200 and 201 found below must have come
  // from the stream.
  _QNSqlGenerator h(u.get());
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  ASSERT_TRUE(h.Load(ar));
  _QNGenSelect* tree = h.GetSelectTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetChildCount(), 0);
  EXPECT_EQ(tree->GetContext(), nullptr);
  EXPECT_EQ(tree->GetSQL(), "SELECT name, city FROM A WHERE city = @variable('Which city?')");
  ASSERT_EQ(tree->GetColumnCount(), 2);
  EXPECT_EQ(tree->GetColumnObject(0), 200);
  EXPECT_EQ(tree->GetColumnObject(1), 201);
}

}  // namespace
