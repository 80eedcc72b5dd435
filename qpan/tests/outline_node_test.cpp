// Outline nodes: numbers, depths and positions; moves between parents; the
// refusal of any change that would make a node its own ancestor; and
// destruction of whole subtrees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qpan/outline_node.h"

namespace {

// A node that counts its destructions, to prove a subtree is deleted once.
struct CountedNode : QNOutlineNode {
  explicit CountedNode(int& deaths, QNOutlineNode* parent = nullptr) : QNOutlineNode(parent), deaths_(deaths) {}
  // The override compiles only because the base destructor is virtual, so a delete through a
  // QNOutlineNode pointer is counted as well.
  ~CountedNode() override { ++deaths_; }
  // Nodes of one tree share the caller's counter by reference, so the counter must outlive the
  // last node.
  int& deaths_;
};

// The pointer handed back is borrowed when a parent is given: the parent deletes the node with its
// own subtree. Whoever takes the node out of the tree must delete it.
QNOutlineNode* Make(QNOutlineNode* parent, int32_t value) {
  auto* node = new QNOutlineNode(parent);
  node->SetValue(value);
  return node;
}

// The tree below `node` as "value(child child ...)", checking on the way that
// every child names its parent.
std::string Shape(const QNOutlineNode& node) {
  std::string text = std::to_string(node.GetValue());
  if (node.GetChildCount() == 0) return text;
  text += '(';
  for (int i = 0; i < node.GetChildCount(); ++i) {
    const QNOutlineNode* child = node.GetChild(i);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, so they do not compile
    // in a function that returns a string.
    EXPECT_EQ(child->GetParent(), &node) << "child " << i << " of " << node.GetValue();
    // Calls itself once per level, so it suits only shallow trees such as the one below. The blank
    // goes before every child but the first: "3(31(311) 32)".
    text += (i ? " " : "") + Shape(*child);
  }
  return text + ')';
}

std::string Number(const QNOutlineNode& node) {
  // Filled beforehand so that a call that appends to the text, or leaves it alone, fails the
  // comparison. This matters most for a root, whose number is empty.
  QNString out = "stale";
  node.GetOutlineNumber(out);
  return std::string(out.view());
}

// root 0 with children 1, 2, 3; 3 has children 31, 32; 31 has child 311.
struct Tree {
  // Each node is appended to its parent, so the order of these calls fixes the positions: 1, 2 and
  // 3 get the indexes 0, 1 and 2 under the root.
  Tree() {
    one = Make(&root, 1);
    two = Make(&root, 2);
    three = Make(&root, 3);
    threeOne = Make(three, 31);
    threeTwo = Make(three, 32);
    leaf = Make(threeOne, 311);
  }
  // Held by value: when the Tree goes, the root deletes whatever still hangs below it. A test that
  // takes a node out must therefore own that node itself.
  QNOutlineNode root;
  // These pointers own nothing. They follow a node through its moves, but dangle once a test has
  // removed the node and deleted it.
  QNOutlineNode* one;
  QNOutlineNode* two;
  QNOutlineNode* three;
  QNOutlineNode* threeOne;
  QNOutlineNode* threeTwo;
  QNOutlineNode* leaf;
  static constexpr const char* kShape = "0(1 2 3(31(311) 32))";
};

TEST(OutlineNode, NumbersDepthsAndPositions) {
  Tree t;
  // ASSERT, because the table below means nothing if the tree was not built as drawn.
  ASSERT_EQ(Shape(t.root), Tree::kShape);
  struct Case {
    const QNOutlineNode* node;
    const char* number;
    int depth;
    int index;
  };
  // Numbers count from one and indexes from zero. The leaf is the first child of 31, which is the
  // first child of 3, the root's third child: number ".3.1.1", depth 3, index 0. The root has no
  // parent, hence index -1.
  const Case cases[] = {
      {.node = &t.root, .number = "", .depth = 0, .index = -1},
      {.node = t.one, .number = ".1", .depth = 1, .index = 0},
      {.node = t.three, .number = ".3", .depth = 1, .index = 2},
      {.node = t.threeOne, .number = ".3.1", .depth = 2, .index = 0},
      {.node = t.threeTwo, .number = ".3.2", .depth = 2, .index = 1},
      {.node = t.leaf, .number = ".3.1.1", .depth = 3, .index = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->GetValue());
    EXPECT_EQ(Number(*c.node), c.number);
    EXPECT_EQ(c.node->GetDepth(), c.depth);
    EXPECT_EQ(c.node->GetIndexInParent(), c.index);
  }
  EXPECT_EQ(t.root.GetLastChildIndex(), 2);
  EXPECT_EQ(t.leaf->GetLastChildIndex(), -1);
  EXPECT_EQ(t.root.GetChild(3), nullptr);
  EXPECT_EQ(t.root.GetChild(-1), nullptr);

  // A detached node is a root again: no number, depth 0, its subtree kept.
  QNOutlineNode* three = t.three;
  three->Detach();
  // The old parent no longer deletes the detached node, so the test has to own it from here on.
  std::unique_ptr<QNOutlineNode> owned(three);
  EXPECT_EQ(Number(*three), "");
  // The number follows the present chain of parents: with 3 now a root, the leaf's ".3.1.1" loses
  // its first part.
  EXPECT_EQ(Number(*t.leaf), ".1.1");
  EXPECT_EQ(Shape(t.root), "0(1 2)");
  EXPECT_EQ(Shape(*three), "3(31(311) 32)");
}

// Each change runs on a fresh tree and the whole shape is compared, so a node that is lost, listed
// twice or misplaced shows up. A node that leaves the tree is missing from that shape, so some
// changes check it themselves.
TEST(OutlineNode, MovesKeepEveryNodeInOneParentOnce) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    const char* shape;
  };
  const Case cases[] = {
      {"SetParent appends to the new parent and leaves the old",
       [](Tree& t) { EXPECT_EQ(t.one->SetParent(t.threeTwo), t.threeTwo); }, "0(2 3(31(311) 32(1)))"},
      {"SetParent to the same parent moves to the end",
       [](Tree& t) { EXPECT_EQ(t.threeOne->SetParent(t.three), t.three); }, "0(1 2 3(32 31(311)))"},
      {"AddChild takes a node from another parent",
       [](Tree& t) { EXPECT_TRUE(t.two->AddChild(t.leaf)); }, "0(1 2(311) 3(31 32))"},
      {"InsertChild at the front", [](Tree& t) { EXPECT_TRUE(t.root.InsertChild(0, t.threeTwo)); },
       "0(32 1 2 3(31(311)))"},
      {"InsertChild of its own child counts after it left",
       [](Tree& t) { EXPECT_TRUE(t.root.InsertChild(3, t.one)); }, "0(2 3(31(311) 32) 1)"},
      {"InsertChild clamps the position",
       [](Tree& t) {
         // 99 is past the end, so the leaf becomes the last child: 0(1 2 3(31 32) 311). The next
         // call clamps -5 to 0 and puts 32 at the front.
         EXPECT_TRUE(t.root.InsertChild(99, t.leaf));
         EXPECT_TRUE(t.root.InsertChild(-5, t.threeTwo));
       },
       "0(32 1 2 3(31) 311)"},
      {"ReplaceChildAt the last position keeps the count",
       [](Tree& t) {
         // The replaced node comes back without a parent and belongs to the caller. The leaf came
         // from below that node and has left it by then, so deleting 3 does not take the leaf
         // along.
         std::unique_ptr<QNOutlineNode> out(t.root.ReplaceChildAt(2, t.leaf));
         EXPECT_EQ(out.get(), t.three);
         EXPECT_EQ(out->GetParent(), nullptr);
         EXPECT_EQ(Shape(*out), "3(31 32)");
       },
       "0(1 2 311)"},
      {"ReplaceChildAt with a sibling that stood before",
       [](Tree& t) { std::unique_ptr<QNOutlineNode> out(t.root.ReplaceChildAt(2, t.one)); }, "0(2 1)"},
      {"ReplaceChildAt with a sibling that stood after",
       [](Tree& t) { std::unique_ptr<QNOutlineNode> out(t.root.ReplaceChildAt(0, t.three)); },
       "0(3(31(311) 32) 2)"},
      {"ReplaceChildAt with a descendant of the replaced node",
       [](Tree& t) {
         // 31 moves up into its own parent's place. It keeps its child 311, while 3 comes back
         // with 32 alone.
         std::unique_ptr<QNOutlineNode> out(t.root.ReplaceChildAt(2, t.threeOne));
         EXPECT_EQ(Shape(*out), "3(32)");
       },
       "0(1 2 31(311))"},
      {"RemoveChild and RemoveChildAt hand the node back",
       [](Tree& t) {
         QNOutlineNode* one = t.one;
         EXPECT_TRUE(t.root.RemoveChild(one));
         // A successful removal passes ownership to the caller, so the node dies at the end of
         // this change and t.one must not be used afterwards.
         std::unique_ptr<QNOutlineNode> owned(one);
         EXPECT_EQ(one->GetParent(), nullptr);
         // Fetched before the removal, because RemoveChildAt reports success and not the node.
         QNOutlineNode* leaf = t.threeOne->GetChild(0);
         EXPECT_TRUE(t.threeOne->RemoveChildAt(0));
         std::unique_ptr<QNOutlineNode> ownedLeaf(leaf);
         EXPECT_FALSE(t.root.RemoveChild(t.threeTwo));  // not its child
         EXPECT_FALSE(t.root.RemoveChildAt(5));
         EXPECT_FALSE(t.root.RemoveChild(nullptr));
       },
       "0(2 3(31 32))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    c.change(t);
    EXPECT_EQ(Shape(t.root), c.shape);
  }
}

// Covers changes that would close a loop, and also a null child, a position out of range and a
// node put where it already stands. Each must report failure and leave the tree as it was.
TEST(OutlineNode, RefusesToMakeANodeItsOwnAncestor) {
  struct Case {
    const char* name;
    std::function<bool(Tree&)> change;  // true when the call reports success
  };
  const Case cases[] = {
      {"SetParent to itself", [](Tree& t) { return t.three->SetParent(t.three) == t.three; }},
      {"SetParent to its child", [](Tree& t) { return t.three->SetParent(t.threeOne) == t.threeOne; }},
      {"SetParent to a deeper descendant", [](Tree& t) { return t.root.SetParent(t.leaf) == t.leaf; }},
      {"AddChild of itself", [](Tree& t) { return t.three->AddChild(t.three); }},
      {"AddChild of its parent", [](Tree& t) { return t.threeOne->AddChild(t.three); }},
      {"AddChild of the root", [](Tree& t) { return t.leaf->AddChild(&t.root); }},
      {"InsertChild of an ancestor", [](Tree& t) { return t.leaf->InsertChild(0, t.three); }},
      {"ReplaceChildAt with itself", [](Tree& t) { return t.three->ReplaceChildAt(0, t.three) != nullptr; }},
      {"ReplaceChildAt with an ancestor", [](Tree& t) { return t.threeOne->ReplaceChildAt(0, t.three) != nullptr; }},
      {"ReplaceChildAt with the node that is there", [](Tree& t) { return t.root.ReplaceChildAt(0, t.one) != nullptr; }},
      {"ReplaceChildAt out of range", [](Tree& t) { return t.root.ReplaceChildAt(3, t.leaf) != nullptr; }},
      {"AddChild of null", [](Tree& t) { return t.root.AddChild(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    EXPECT_FALSE(c.change(t));
    EXPECT_EQ(Shape(t.root), Tree::kShape);
    // Shape checks the parents of children only, so a parent wrongly given to the root needs its
    // own check.
    EXPECT_EQ(t.root.GetParent(), nullptr);
  }
  // A refused SetParent answers the parent the node keeps.
  Tree t;
  // The leaf lies below 3, so the move is refused and the result is the present parent, not null
  // and not the one asked for.
  EXPECT_EQ(t.three->SetParent(t.leaf), &t.root);
}

TEST(OutlineNode, DestroyingANodeDeletesItsSubtreeOnceAndLeavesItsParent) {
  int deaths = 0;
  {
    // Six nodes in all: the root holds a and lone, a holds b and an unnamed node, and b holds
    // another unnamed one. The root is a local, so the closing brace destroys it.
    CountedNode root(deaths);
    auto* a = new CountedNode(deaths, &root);
    auto* b = new CountedNode(deaths, a);
    new CountedNode(deaths, b);
    new CountedNode(deaths, a);
    auto* lone = new CountedNode(deaths, &root);
    delete lone;  // a child deleted directly leaves its parent first
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(root.GetChildCount(), 1);
    delete b;
    // lone made one; b and the node below it make three.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(a->GetChildCount(), 1);
  }
  // The root, a and a's remaining child bring the count to six. A node that was missed or
  // destroyed twice would give another number.
  EXPECT_EQ(deaths, 6);
}

TEST(OutlineNode, DeepChainsNeedNoRecursion) {
  // Deep enough that one nested call per level would exhaust a usual thread stack in any of the
  // operations below.
  constexpr int kDepth = 200000;
  auto root = std::make_unique<QNOutlineNode>();
  QNOutlineNode* tip = root.get();
  // Each new node hangs below the one before, giving a single chain with the root at depth 0 and
  // the last tip at depth 200000.
  for (int i = 0; i < kDepth; ++i) tip = new QNOutlineNode(tip);
  EXPECT_EQ(tip->GetDepth(), kDepth);
  QNString number;
  tip->GetOutlineNumber(number);
  EXPECT_EQ(number.size(), 2u * kDepth);  // ".1" per level
  // Moving the top of the chain below its own tip is refused.
  EXPECT_FALSE(tip->AddChild(root->GetChild(0)));
  // Destroys the whole chain here, as a step of the test; tip dangles afterwards.
  root.reset();
}

}  // namespace
