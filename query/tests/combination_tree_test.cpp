// The request-combination tree: node layout, precedence linking of UNION,
// MINUS and INTERSECTION by level, and the node editing that keeps the
// requests in step.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/query.h"
#include "query/request.h"
#include "query/tree_item.h"

namespace {

// Links named requests into a combination tree and compares the result as text such as
// U(R1,I(R2,R3)). Build sets operators and levels on the requests only; the nodes come from
// InitRequestTree, or from GetRootRequest where a test does not call it first. The editing tests
// then change a node or a request and check that the other side follows. Node ids are read after
// the tree is built, since they are the link between a request and its nodes.
class CombinationTreeTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNQuery query_{"Q", universe_.get()};

  // Requests R1.. with the given operators (after the first) and levels.
  void Build(std::vector<std::pair<int32_t, int16_t>> rest) { Build(query_, std::move(rest)); }
  // Static, so the table test can fill a query of its own. R1 keeps its default operator, and each
  // pair describes the next request: {{UNION, 0}, {MINUS, 1}} gives R2 with UNION at level 0 and
  // R3 with MINUS at level 1.
  static void Build(_QNQuery& query, std::vector<std::pair<int32_t, int16_t>> rest) {
    query.AddRequest()->SetName("R1");
    int n = 2;
    for (auto [op, level] : rest) {
      QNRequest* r = query.AddRequest();
      r->SetName(QNString::Format("R%d", n++));
      r->SetCombineOperator(op);
      r->SetLevel(level);
    }
  }
  // Recurses from the node down. A node with a request is a leaf and prints its name, any other
  // prints its operator letter and its children in order, and a null node prints "-" so a missing
  // child shows up in the comparison.
  std::string Text(const QNReqTreeItem* node) const {
    if (!node) return "-";
    if (QNRequest* r = node->GetRequest()) return std::string(r->GetName()->view());
    std::string text = node->GetOperator() == kQNCombineUnion ? "U" : node->GetOperator() == kQNCombineMinus ? "M"
                     : node->GetOperator() == kQNCombineIntersection ? "I" : "ROOT";
    text += "(";
    for (int i = 0; i < node->GetChildCount(); ++i) text += (i ? "," : "") + Text(node->GetChild(i));
    return text + ")";
  }
};

TEST_F(CombinationTreeTest, OneRequest) {
  Build({});
  ASSERT_EQ(query_.InitRequestTree(), 1);
  QNReqTreeItem* root = query_.GetTreeItem(1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetOperator(), kQNCombineFirst);
  EXPECT_EQ(root->GetPrecedence(), -1);
  ASSERT_EQ(root->GetChildCount(), 1);
  // The root has id 1 and the single leaf id 2; GetRootRequest steps past the root and returns its
  // child.
  EXPECT_EQ(root->GetChildId(0), 2);
  EXPECT_EQ(query_.GetRootRequest(), query_.GetTreeItem(2));
}

TEST_F(CombinationTreeTest, LinkingByPrecedence) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int16_t>> rest;
    const char* tree;
  } cases[] = {
      {"R1 U R2 I R3", {{kQNCombineUnion, 0}, {kQNCombineIntersection, 0}}, "U(R1,I(R2,R3))"},
      {"R1 U R2 U R3", {{kQNCombineUnion, 0}, {kQNCombineUnion, 0}}, "U(R1,U(R2,R3))"},
      {"R1 I R2 U R3", {{kQNCombineIntersection, 0}, {kQNCombineUnion, 0}}, "U(I(R1,R2),R3)"},
      {"R1 M (R2 U R3)", {{kQNCombineMinus, 0}, {kQNCombineUnion, 1}}, "M(R1,U(R2,R3))"},
      // Levels out of the bracket range read as the nearest depth in it.
      {"negative level", {{kQNCombineUnion, -2}, {kQNCombineUnion, 0}}, "U(R1,U(R2,R3))"},
      {"negative level last", {{kQNCombineMinus, 0}, {kQNCombineUnion, -1}}, "M(R1,U(R2,R3))"},
      {"deepest level", {{kQNCombineMinus, 0}, {kQNCombineIntersection, INT16_MAX}}, "M(R1,I(R2,R3))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _QNQuery query("Q", universe_.get());
    Build(query, c.rest);
    QNReqTreeItem* top = query.GetRootRequest();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Text(top), c.tree);
    // The root node stays above the whole tree with one child, whatever operators the requests
    // carry.
    EXPECT_EQ(query.GetTreeItem(1)->GetChildCount(), 1);
  }
}

TEST_F(CombinationTreeTest, RaiseAddsTwoAndALevel) {
  Build({{kQNCombineUnion, 0}, {kQNCombineUnion, 0}});
  query_.InitRequestTree();
  // Each request has two nodes of interest, its leaf and the one holding the operator that links
  // it to what comes before; this asks for the latter.
  QNNodeId r3 = query_.RequestAt(2)->GetOperatorNodeId();
  int16_t before = query_.GetTreeItem(r3)->GetPrecedence();
  query_.RaiseTreeItem(r3);
  // One level is worth two precedence steps, so the same raise takes the request from level 0 to
  // 1.
  EXPECT_EQ(query_.GetTreeItem(r3)->GetPrecedence(), before + 2);
  EXPECT_EQ(query_.RequestAt(2)->GetLevel(), 1);
}

TEST_F(CombinationTreeTest, SetOperatorKeepsTheRequestInStep) {
  Build({{kQNCombineUnion, 0}, {kQNCombineUnion, 0}});
  query_.InitRequestTree();
  QNNodeId r3 = query_.RequestAt(2)->GetOperatorNodeId();
  query_.GetTreeItem(r3)->SetOperator(kQNCombineMinus);
  EXPECT_EQ(query_.RequestAt(2)->GetCombineOperator(), kQNCombineMinus);
  EXPECT_EQ(query_.GetTreeItem(r3)->GetOperator(), kQNCombineMinus);
}

TEST_F(CombinationTreeTest, MergeDeletesTheRequestGivenTwice) {
  Build({{kQNCombineUnion, 0}, {kQNCombineMinus, 0}});
  // Both arguments are index 2, so R3 goes and R1 and R2 stay.
  query_.MergeRequestLink(2, 2);
  ASSERT_EQ(query_.GetRequestCount(), 2);
  EXPECT_EQ(*query_.GetRequest(1)->GetName(), "R2");
}

TEST_F(CombinationTreeTest, RemovingALeafHandsItsLinkOn) {
  // R1 U (R2 M R3): removing R2 leaves R1 U R3.
  Build({{kQNCombineUnion, 0}, {kQNCombineMinus, 0}});
  query_.InitRequestTree();
  EXPECT_EQ(Text(query_.GetRootRequest()), "U(R1,M(R2,R3))");
  query_.RemoveTreeItem(query_.RequestAt(1)->GetLeafNodeId());
  ASSERT_EQ(query_.GetRequestCount(), 2);
  EXPECT_EQ(*query_.GetRequest(1)->GetName(), "R3");
  // R3 came in with MINUS. That node loses its left side with R2 and disappears, so R3 now hangs
  // under the UNION that R2 had.
  EXPECT_EQ(query_.GetRequest(1)->GetCombineOperator(), kQNCombineUnion);
  // The id list must shrink together with the requests.
  EXPECT_EQ(query_.GetRequestIds().Count(), 2);
}

TEST_F(CombinationTreeTest, RebuiltWhenRequestsChange) {
  Build({{kQNCombineUnion, 0}});
  // Builds the tree for R1 and R2, so the later call starts from an existing tree that no longer
  // fits.
  ASSERT_NE(query_.GetRootRequest(), nullptr);
  // Same count, other requests: the tree follows.
  query_.DeleteRequest(1);
  QNRequest* r = query_.AddRequest();
  r->SetName("New");
  r->SetCombineOperator(kQNCombineIntersection);
  EXPECT_EQ(Text(query_.GetRootRequest()), "I(R1,New)");
}

TEST_F(CombinationTreeTest, InsertedCopyAtTheFrontDemotesTheOldFirst) {
  Build({{kQNCombineUnion, 0}});
  query_.InitRequestTree();
  // Taken before the insert, because the same node is looked up again afterwards and must have
  // changed its operator.
  QNNodeId oldFirstNode = query_.RequestAt(0)->GetOperatorNodeId();
  _QNRequest model("M", universe_.get());
  query_.InsertRequestCopy(0, model);
  // A request that is no longer first needs an operator to link it to the one before, and R1 gets
  // UNION.
  EXPECT_EQ(query_.RequestAt(1)->GetCombineOperator(), kQNCombineUnion);
  EXPECT_EQ(query_.GetTreeItem(oldFirstNode)->GetOperator(), kQNCombineUnion);
  EXPECT_EQ(Text(query_.GetRootRequest()), "U(M,U(R1,R2))");
}

}  // namespace
