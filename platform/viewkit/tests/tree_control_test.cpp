// Tests of the tree control model: numbering in pre-order through any mix of
// inserts and removals (checked against a plain reference tree), the data
// index, handles, expansion, the first visible node, selection, and an
// observer that rebuilds the tree from the events alone.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

namespace {

// ---- a reference tree: nested vectors, numbered by walking them ----

struct RefNode {
  std::string text;
  // Nodes are held by pointer so that their addresses stay the same when a sibling is inserted or
  // erased. The parent links and the raw pointers handed out by Order and At depend on that.
  std::vector<std::unique_ptr<RefNode>> children;
  // Null only for the root that holds the top-level nodes; ExpectSameTree uses this to recognise a
  // top-level node.
  RefNode* parent = nullptr;
};

// No numbers are stored: each question is answered by walking the whole tree again. That is slow,
// but it leaves no cached numbering that could go stale, which makes it a fair judge of the tree
// control.
class RefTree {
 public:
  // The root itself is not listed, so the first top-level node has number 0.
  std::vector<RefNode*> Order() const {
    std::vector<RefNode*> out;
    Walk(root_, out);
    return out;
  }
  int Count() const { return static_cast<int>(Order().size()); }
  // Gives -1 for a node not in the tree and also for the root, matching the tree control's use of
  // -1 for the top level.
  int IndexOf(const RefNode* n) const {
    const auto order = Order();
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == n) return static_cast<int>(i);
    return -1;
  }
  // A negative number gives the root, so callers can pass -1 as a parent. Other numbers must be
  // below Count(), since the index is not checked.
  RefNode* At(int i) const { return i < 0 ? const_cast<RefNode*>(&root_) : Order()[static_cast<size_t>(i)]; }
  // The row may run from 0 to the number of children, where the latter appends. The plain pointer
  // is taken before ownership moves into the vector, so that the new node's number can be looked
  // up afterwards.
  int Insert(RefNode* parent, size_t row, std::string text) {
    auto n = std::make_unique<RefNode>();
    n->text = std::move(text);
    n->parent = parent;
    RefNode* raw = n.get();
    parent->children.insert(parent->children.begin() + static_cast<long>(row), std::move(n));
    return IndexOf(raw);
  }
  // The node must have a parent, so the root may not be passed.
  static size_t RowOf(const RefNode* n) {
    for (size_t r = 0; r < n->parent->children.size(); ++r)
      if (n->parent->children[r].get() == n) return r;
    return 0;
  }
  // Erasing the owning pointer destroys the node with its whole subtree, so pointers to any of
  // them are invalid afterwards.
  void Remove(RefNode* n) { n->parent->children.erase(n->parent->children.begin() + static_cast<long>(RowOf(n))); }
  RefNode* Root() { return &root_; }

 private:
  // Adding a node before descending into its children is what makes the order pre-order.
  static void Walk(const RefNode& n, std::vector<RefNode*>& out) {
    for (const auto& c : n.children) {
      out.push_back(c.get());
      Walk(*c, out);
    }
  }
  RefNode root_;
};

// Compares every node's text, parent, row and child count.
void ExpectSameTree(const QNTreeControl& tree, const RefTree& ref) {
  const auto order = ref.Order();
  // With unequal counts the loop would ask for nodes that one side lacks, so the comparison stops
  // here.
  ASSERT_EQ(tree.Count(), static_cast<int>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) {
    const int node = static_cast<int>(i);
    SCOPED_TRACE("node " + std::to_string(i));
    EXPECT_EQ(tree.Text(node).view(), order[i]->text);
    const int expectedParent = order[i]->parent->parent ? ref.IndexOf(order[i]->parent) : -1;
    EXPECT_EQ(tree.Parent(node), expectedParent);
    EXPECT_EQ(tree.Row(node), static_cast<int>(RefTree::RowOf(order[i])));
    EXPECT_EQ(tree.ChildCount(node), static_cast<int>(order[i]->children.size()));
  }
}

TEST(TreeControl, InsertModesNumberNodesInPreOrder) {
  QNTreeControl tree;
  const int a = tree.InsertLast(-1, "A");       // A
  // The value 1 in b holds only until the next insert: A1 takes number 1 and B becomes 2. Node
  // numbers are positions, not lasting names.
  const int b = tree.InsertAfter(a, "B");       // A B
  const int a1 = tree.InsertLast(a, "A1");      // A A1 B
  EXPECT_EQ(a1, 1);
  EXPECT_EQ(tree.Text(2).view(), "B");
  const int a0 = tree.InsertBefore(a1, "A0");  // A A0 A1 B
  EXPECT_EQ(a0, 1);
  // With -1 the two calls address the ends of the top level: InsertAfter puts the node first and
  // InsertBefore puts it last.
  const int first = tree.InsertAfter(-1, "first");  // first A A0 A1 B
  EXPECT_EQ(first, 0);
  const int last = tree.InsertBefore(-1, "last");  // first A A0 A1 B last
  EXPECT_EQ(last, 5);
  (void)b;

  const char* expected[] = {"first", "A", "A0", "A1", "B", "last"};
  ASSERT_EQ(tree.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tree.Text(i).view(), expected[i]) << i;
  EXPECT_EQ(tree.FirstChild(-1), 0);
  EXPECT_EQ(tree.FirstChild(1), 2);
  EXPECT_EQ(tree.NextSibling(2), 3);
  EXPECT_EQ(tree.NextSibling(3), -1);
  // The next sibling of "A" is 4 because its children A0 and A1 take numbers 2 and 3. Likewise the
  // top-level rows 0 to 3 are nodes 0, 1, 4 and 5.
  EXPECT_EQ(tree.NextSibling(1), 4);
  EXPECT_EQ(tree.PreviousSibling(4), 1);
  EXPECT_EQ(tree.Parent(3), 1);
  EXPECT_EQ(tree.Parent(1), -1);
  EXPECT_EQ(tree.ChildAt(-1, 3), 5);
  EXPECT_EQ(tree.ChildCount(-1), 4);
}

TEST(TreeControl, MissingNodesAnswerNothingAndChangeNothing) {
  QNTreeControl tree;
  tree.InsertLast(-1, "only");
  // The tree has only node 0, so 1 is just past the end, 7 is far outside, and -2 is a negative
  // number other than the top level's -1.
  for (int bad : {1, 7, -2}) {
    SCOPED_TRACE(bad);
    if (bad != -2) {
      EXPECT_EQ(tree.InsertLast(bad, "x"), -1);
      EXPECT_EQ(tree.InsertAfter(bad, "x"), -1);
      EXPECT_EQ(tree.InsertBefore(bad, "x"), -1);
    }
    EXPECT_FALSE(tree.DeleteNode(bad));
    EXPECT_FALSE(tree.SetText(bad, "x"));
    EXPECT_FALSE(tree.SetData(bad, 5));
    EXPECT_FALSE(tree.SetImage(bad, 1, 3));
    EXPECT_FALSE(tree.Expand(bad));
    EXPECT_FALSE(tree.Select(bad));
    EXPECT_FALSE(tree.SetFirstVisible(bad));
    EXPECT_EQ(tree.Parent(bad), -1);
    EXPECT_EQ(tree.NextSibling(bad), -1);
    EXPECT_EQ(tree.Data(bad), 0u);
    EXPECT_TRUE(tree.Text(bad).IsEmpty());
    EXPECT_EQ(tree.Handle(bad), 0u);
  }
  // Node 0 exists, so these two fail because of the image kind: 0 and 4 lie outside the accepted 1
  // to 3.
  EXPECT_FALSE(tree.SetImage(0, 0, 3));
  EXPECT_FALSE(tree.SetImage(0, 4, 3));
  EXPECT_EQ(tree.Count(), 1);
}

// Random inserts (all three modes) and removals against the reference tree,
// with reads in between so the lazy renumbering is exercised at every point.
TEST(TreeControl, NumberingMatchesAReferenceThroughRandomEdits) {
  // The fixed seed and plain remainders give the same edits with every standard library, whereas
  // the library's distributions may differ, so a failure can be repeated.
  std::mt19937 random(20261227);
  QNTreeControl tree;
  RefTree ref;
  int serial = 0;
  for (int step = 0; step < 1500; ++step) {
    const int count = tree.Count();
    const int choice = static_cast<int>(random() % 10);
    const int node = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : -1;
    const std::string text = "n" + std::to_string(serial++);
    // Choices 0 to 3 insert as last child, 4 and 5 after a node, 6 and 7 before one. Choice 8
    // deletes, and 9 deletes only below 20 nodes and otherwise does nothing. An empty tree always
    // gets an insert, as there is no node to work on.
    if (choice < 4 || count == 0) {
      const int parent = count > 0 && random() % 4 != 0 ? node : -1;
      RefNode* p = ref.At(parent);
      // Both sides make their own insert and return the new node's number, so each insert is
      // checked at once, between the full comparisons.
      EXPECT_EQ(tree.InsertLast(parent, text), ref.Insert(p, p->children.size(), text));
    } else if (choice < 6) {
      RefNode* n = ref.At(node);
      EXPECT_EQ(tree.InsertAfter(node, text), ref.Insert(n->parent, RefTree::RowOf(n) + 1, text));
    } else if (choice < 8) {
      RefNode* n = ref.At(node);
      EXPECT_EQ(tree.InsertBefore(node, text), ref.Insert(n->parent, RefTree::RowOf(n), text));
    } else if (choice < 9 || count < 20) {
      ASSERT_TRUE(tree.DeleteNode(node));
      // The reference still has the old numbering at this point, so the same number finds the same
      // node.
      ref.Remove(ref.At(node));
    }
    if (step % 97 == 0) {
      SCOPED_TRACE("step " + std::to_string(step));
      ExpectSameTree(tree, ref);
    }
  }
  ExpectSameTree(tree, ref);
}

TEST(TreeControl, DataFindsTheFirstNodeInNumberingOrder) {
  QNTreeControl tree;
  const QNTreeData item = 0x1000;
  const int cls = tree.InsertLast(-1, "class");
  const int obj = tree.InsertLast(cls, "object");
  tree.SetData(obj, item);
  const int derived = tree.InsertLast(obj, "derived");  // carries the same item
  tree.SetData(derived, item);
  EXPECT_EQ(tree.FindData(item), obj);
  // An earlier node taking the item becomes the answer; removing it hands
  // the answer back.
  const int before = tree.InsertBefore(cls, "before");
  tree.SetData(before, item);
  EXPECT_EQ(tree.FindData(item), 0);
  // While "before" existed, the object and the derived node were 2 and 3. Its removal makes obj
  // and derived correct numbers again.
  ASSERT_TRUE(tree.DeleteNode(0));
  EXPECT_EQ(tree.FindData(item), obj);
  tree.SetData(obj, kQNTreeNoData);
  EXPECT_EQ(tree.FindData(item), derived);
  // The no-data value can be searched for like any other, and it differs from the 0 that new nodes
  // start with.
  EXPECT_EQ(tree.FindData(kQNTreeNoData), obj);
  EXPECT_EQ(tree.FindData(0), cls);  // data 0 is every new node's
  tree.DeleteAll();
  EXPECT_EQ(tree.FindData(item), -1);
  EXPECT_EQ(tree.FindData(0), -1);
}

TEST(TreeControl, HandlesFollowNodesAndDieWithThem) {
  QNTreeControl tree;
  const int a = tree.InsertLast(-1, "a");
  const int b = tree.InsertLast(-1, "b");
  const QNTreeHandle hb = tree.Handle(b);
  tree.InsertBefore(a, "new first");
  // The handle still names "b", whose number went from 1 to 2; "a" is now 1, the node deleted
  // below.
  EXPECT_EQ(tree.NodeOfHandle(hb), 2);
  const QNTreeHandle ha = tree.Handle(1);
  ASSERT_TRUE(tree.DeleteNode(1));
  EXPECT_EQ(tree.NodeOfHandle(ha), -1);
  // The freed slot is reused, but the old handle must not name the new node.
  const int reused = tree.InsertLast(-1, "reused");
  EXPECT_EQ(tree.NodeOfHandle(ha), -1);
  EXPECT_NE(tree.Handle(reused), ha);
  tree.DeleteAll();
  EXPECT_EQ(tree.NodeOfHandle(hb), -1);
  tree.InsertLast(-1, "after reset");
  // The reset must not make old handles valid again, even though a new node now exists. Handle 0
  // never names a node, which is why Handle can return it for a missing one.
  EXPECT_EQ(tree.NodeOfHandle(hb), -1);
  EXPECT_EQ(tree.NodeOfHandle(0), -1);
}

TEST(TreeControl, ImagesFallBackToTheDefaults) {
  QNTreeControl tree;
  const int n = tree.InsertLast(-1, "n");
  EXPECT_EQ(tree.Image(n, kQNTreeImageNormal), -1);
  ASSERT_TRUE(tree.SetDefaultImage(kQNTreeImageNormal, 13));
  EXPECT_EQ(tree.Image(n, kQNTreeImageNormal), 13);
  ASSERT_TRUE(tree.SetImage(n, kQNTreeImageNormal, 2));
  ASSERT_TRUE(tree.SetImage(n, kQNTreeImageSelected, 2));
  ASSERT_TRUE(tree.SetImage(n, kQNTreeImageExpanded, 3));
  // The plain numbers 1, 2 and 3 read back the normal, selected and expanded images set just
  // above.
  EXPECT_EQ(tree.Image(n, 1), 2);
  EXPECT_EQ(tree.Image(n, 2), 2);
  EXPECT_EQ(tree.Image(n, 3), 3);
  // Setting -1 takes away the node's own image, so the default 13 shows again.
  ASSERT_TRUE(tree.SetImage(n, kQNTreeImageNormal, -1));
  EXPECT_EQ(tree.Image(n, 1), 13);
  EXPECT_FALSE(tree.SetDefaultImage(0, 1));

  const QNImageList images(7002, 16);
  const QNImageList invalid(0, 16);
  EXPECT_TRUE(tree.SetImageList(&images));
  // A refused list leaves the earlier one in place. The tree returns the caller's own address, so
  // a list must outlive its use by the tree.
  EXPECT_FALSE(tree.SetImageList(&invalid));
  EXPECT_EQ(tree.ImageList(), &images);
  EXPECT_TRUE(tree.SetImageList(nullptr));
}

TEST(TreeControl, ExpansionNeedsChildrenAndEnsureVisibleOpensThePath) {
  QNTreeControl tree;
  const int top = tree.InsertLast(-1, "top");
  EXPECT_FALSE(tree.Expand(top));  // nothing to show
  EXPECT_EQ(tree.State(top), 0);
  const int mid = tree.InsertLast(top, "mid");
  const int leaf = tree.InsertLast(mid, "leaf");
  EXPECT_FALSE(tree.IsShown(leaf));
  // Only the ancestors are opened: "top" and "mid" expand so that "leaf" can be seen.
  ASSERT_TRUE(tree.EnsureVisible(leaf));
  EXPECT_EQ(tree.State(top), kQNTreeStateExpanded);
  EXPECT_EQ(tree.State(mid), kQNTreeStateExpanded);
  EXPECT_TRUE(tree.IsShown(leaf));
  // Losing the last child collapses the node.
  ASSERT_TRUE(tree.DeleteNode(leaf));
  EXPECT_EQ(tree.State(mid), 0);
  EXPECT_TRUE(tree.IsExpanded(top));

  // The mark says that a node has no children, so the insert below has to clear it.
  ASSERT_TRUE(tree.SetNoChildren(mid));
  EXPECT_TRUE(tree.HasNoChildrenMark(mid));
  tree.InsertLast(mid, "late child");
  EXPECT_FALSE(tree.HasNoChildrenMark(mid));
}

TEST(TreeControl, FirstVisibleNodeFollowsItsNode) {
  QNTreeControl tree;
  EXPECT_EQ(tree.FirstVisible(), -1);
  for (const char* t : {"a", "b", "c", "d"}) tree.InsertLast(-1, t);
  EXPECT_EQ(tree.FirstVisible(), 0);
  ASSERT_TRUE(tree.SetFirstVisible(2));
  tree.InsertBefore(0, "front");
  EXPECT_EQ(tree.FirstVisible(), 3);  // still "c"
  EXPECT_EQ(tree.Text(tree.FirstVisible()).view(), "c");
  // Making a node above it visible scrolls up to it; one below leaves it.
  tree.EnsureVisible(4);
  // Node 4 is "d", below the first visible "c", so nothing scrolls. Node 1 is "a", above it, and
  // becomes the first visible node.
  EXPECT_EQ(tree.FirstVisible(), 3);
  tree.EnsureVisible(1);
  EXPECT_EQ(tree.FirstVisible(), 1);
  // When the first visible node itself is deleted, the answer goes to the node before it, "front",
  // not to "b", which takes over number 1.
  ASSERT_TRUE(tree.DeleteNode(1));
  EXPECT_EQ(tree.FirstVisible(), 0);
  tree.DeleteAll();
  EXPECT_EQ(tree.FirstVisible(), -1);
}

TEST(TreeControl, SingleAndMultipleSelection) {
  QNTreeControl tree;
  for (const char* t : {"a", "b", "c", "d"}) tree.InsertLast(-1, t);
  EXPECT_EQ(tree.SelectedNode(), -1);
  EXPECT_TRUE(tree.SelectedNodes().IsEmpty());

  // Single selection: a new selection replaces the old, keepOthers or not.
  tree.Select(1);
  tree.Select(3, true, true);
  EXPECT_EQ(tree.SelectedNode(), 3);
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({3}));

  // Node 3 stays selected across the switch, so two more selections make three. They are listed by
  // node number, not in the order they were selected.
  tree.SetMultipleSelection(true);
  EXPECT_TRUE(tree.IsMultipleSelection());
  tree.Select(0, true, true);
  tree.Select(2, true, true);
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({0, 2, 3}));
  EXPECT_EQ(tree.SelectedNode(), 2);  // the caret
  tree.Select(2, false);
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({0, 3}));
  tree.Select(1);  // without keepOthers: the only one
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({1}));
  tree.Select(3, true, true);
  tree.Select(0, true, true);
  // Selected nodes keep their selection through renumbering and removal.
  tree.InsertBefore(0, "new");
  // Nodes 0, 1 and 3 were selected, and the insert in front moved each up by one. Deleting node 2
  // drops "b" from the selection and moves "d" from 4 to 3.
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({1, 2, 4}));
  tree.DeleteNode(2);
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({1, 3}));
  EXPECT_EQ(tree.SelectedCount(), 2);
  // Back to single selection: the caret stays.
  tree.SetMultipleSelection(false);
  // The caret is on "a", the last node selected, which the insert moved to number 1. It survives
  // the switch and "d" is dropped.
  EXPECT_EQ(tree.SelectedNodes(), QNIntArray({1}));
  tree.ClearSelection();
  EXPECT_EQ(tree.SelectedNode(), -1);
  EXPECT_EQ(tree.SelectedCount(), 0);
}

// A view that keeps its own copy of the tree from the events alone.
class MirrorView : public QNTreeObserver {
 public:
  explicit MirrorView(const QNTreeControl& tree) : tree_(tree) {}

  // The parent's number is still in the old numbering, which the mirror shares until the insert,
  // so it is turned into a pointer here and kept for DidInsert.
  void WillInsert(int parent, int row) override {
    pendingParent_ = ref_.At(parent);
    pendingRow_ = static_cast<size_t>(row);
  }
  // The new text can already be read from the tree. The mirror makes its own insert and must
  // arrive at the number the tree announced.
  void DidInsert(int node) override {
    EXPECT_EQ(ref_.Insert(pendingParent_, pendingRow_, tree_.Text(node).str()), node);
    ++inserts_;
  }
  // The event comes before the removal, so node and parent can still be looked up by number. The
  // count covers the node and all its descendants, which the mirror checks by comparing its size
  // before and after.
  void WillRemove(int node, int parent, int row, int count) override {
    RefNode* n = ref_.At(node);
    EXPECT_EQ(n->parent, ref_.At(parent));
    EXPECT_EQ(RefTree::RowOf(n), static_cast<size_t>(row));
    const int before = ref_.Count();
    ref_.Remove(n);
    EXPECT_EQ(before - ref_.Count(), count);
  }
  void WillReset() override { resetting_ = true; }
  void DidReset() override {
    EXPECT_TRUE(resetting_);
    // Only an empty tree may be assigned here. Top-level nodes point at the root of the tree they
    // were built in, so moving a filled tree would leave those links on the old root.
    ref_ = RefTree();
    resetting_ = false;
  }
  void Changed(int node, uint32_t what) override {
    // What happened arrives as a set of bits; the mirror copies texts only and ignores other
    // changes.
    if (what & kQNTreeChangedText) ref_.At(node)->text = tree_.Text(node).str();
  }
  void RedrawSuspended(bool suspended) override { suspensions_.push_back(suspended); }

  const RefTree& Tree() const { return ref_; }
  int Inserts() const { return inserts_; }
  const std::vector<bool>& Suspensions() const { return suspensions_; }

 private:
  const QNTreeControl& tree_;
  RefTree ref_;
  RefNode* pendingParent_ = nullptr;
  size_t pendingRow_ = 0;
  bool resetting_ = false;
  int inserts_ = 0;
  std::vector<bool> suspensions_;
};

TEST(TreeControl, AnObserverFollowsEveryChangeWithoutARebuild) {
  QNTreeControl tree;
  MirrorView view(tree);
  tree.AddObserver(&view);
  std::mt19937 random(7);
  for (int step = 0; step < 600; ++step) {
    const int count = tree.Count();
    const int node = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : -1;
    const std::string text = "t" + std::to_string(step);
    // An empty tree always takes case 0, because the other cases would work on node -1. Deletes
    // wait until there are more than 30 nodes, so the tree stays large enough for varied edits.
    switch (count == 0 ? 0 : random() % 6) {
      case 0: tree.InsertLast(count > 0 ? node : -1, text); break;
      case 1: tree.InsertAfter(node, text); break;
      case 2: tree.InsertBefore(node, text); break;
      case 3: tree.SetText(node, text + "'"); break;
      case 4: if (count > 30) tree.DeleteNode(node); break;
      default: tree.InsertLast(-1, text); break;
    }
    // The reset comes halfway, so the mirror must also follow the inserts made after it.
    if (step == 300) tree.DeleteAll();
  }
  ExpectSameTree(tree, view.Tree());
  // About four in six steps insert, roughly 400 of the 600, so 300 shows that the insert events
  // really arrived.
  EXPECT_GT(view.Inserts(), 300);

  // Suspensions nest; the view hears only the outermost.
  tree.SuspendRedraw();
  tree.SuspendRedraw();
  EXPECT_TRUE(tree.IsRedrawSuspended());
  tree.ResumeRedraw();
  EXPECT_TRUE(tree.IsRedrawSuspended());
  tree.ResumeRedraw();
  tree.ResumeRedraw();  // unbalanced: ignored
  EXPECT_FALSE(tree.IsRedrawSuspended());
  // Two suspends and three resumes reach the view as one true and one false.
  EXPECT_EQ(view.Suspensions(), std::vector<bool>({true, false}));
  tree.RemoveObserver(&view);
  tree.InsertLast(-1, "unseen");
  // The mirror is one node behind, because the last insert came after it was removed as an
  // observer.
  EXPECT_EQ(view.Tree().Count() + 1, tree.Count());
}

// A fill in display order with details placed under earlier dimensions, as
// the class-and-object lists do, numbered like the reference.
TEST(TreeControl, AFillWithChildrenAddedUnderEarlierNodes) {
  QNTreeControl tree;
  RefTree ref;
  int previous = -1;
  for (int c = 0; c < 30; ++c) {
    const std::string name = "class" + std::to_string(c);
    const int cls = previous < 0 ? tree.InsertAfter(-1, name) : tree.InsertAfter(previous, name);
    ref.Insert(ref.Root(), ref.Root()->children.size(), name);
    RefNode* rc = ref.Root()->children.back().get();
    // The stored numbers serve only to tell whether a dimension exists. They go stale once a
    // detail is added under the first dimension, since later dimensions then move up.
    std::vector<int> dims;
    for (int o = 0; o < 12; ++o) {
      const std::string obj = name + "." + std::to_string(o);
      // Of each class's twelve objects, numbers 2, 5, 8 and 11 become details and the other eight
      // dimensions.
      if (o % 3 == 2 && !dims.empty()) {
        // A detail goes under the first dimension of its class.
        const int dim = tree.ChildAt(cls, 0);
        tree.InsertLast(dim, obj);
        RefNode* rd = rc->children.front().get();
        ref.Insert(rd, rd->children.size(), obj);
      } else {
        dims.push_back(tree.InsertLast(cls, obj));
        ref.Insert(rc, rc->children.size(), obj);
      }
    }
    // The class's number is still right here, because everything added since lies below it and is
    // numbered after it.
    previous = cls;
  }
  ExpectSameTree(tree, ref);
}

}  // namespace

namespace {

// Observers that come and go from inside a call must not make another
// observer miss the event.
class LeavingView : public QNTreeObserver {
 public:
  // The reference is not const because the view removes itself from the tree during a call.
  explicit LeavingView(QNTreeControl& tree) : tree_(tree) {}
  void DidInsert(int /*node*/) override {
    ++inserts_;
    // This changes the observer list while the tree is still telling its observers about the
    // insert.
    tree_.RemoveObserver(this);
  }
  int inserts_ = 0;

 private:
  QNTreeControl& tree_;
};

class CountingView : public QNTreeObserver {
 public:
  void DidInsert(int /*node*/) override { ++inserts_; }
  int inserts_ = 0;
};

TEST(TreeControl, AnObserverLeavingDuringACallCostsNoOtherOneTheEvent) {
  QNTreeControl tree;
  LeavingView leaving(tree);
  CountingView counting;
  // The leaving view is added first, so it goes before the counting view's turn. In the other
  // order a skipped observer would go unnoticed.
  tree.AddObserver(&leaving);
  tree.AddObserver(&counting);
  tree.InsertLast(-1, "a");
  tree.InsertLast(-1, "b");
  EXPECT_EQ(leaving.inserts_, 1);
  EXPECT_EQ(counting.inserts_, 2);
  // Adding one twice tells it once.
  tree.AddObserver(&counting);
  tree.InsertLast(-1, "c");
  // The third insert adds one to the two counted before; a view registered twice would have
  // reached 4.
  EXPECT_EQ(counting.inserts_, 3);
}

}  // namespace
