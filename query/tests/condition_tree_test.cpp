// Condition trees: the conversions between the saved tree, the working tree
// and the flat list, the editing of both trees, precedence linking and the
// aggregate split.
#include <gtest/gtest.h>

#include "fake_universe.h"
#include "query/condition_part.h"
#include "query/request.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

// Takes a request's condition part through its three forms: the saved tree of elements, the binary
// working tree of items, and the flat list of conditions with links and levels. Sync goes from the
// saved tree to the working tree to the flat list, in that order, since each step reads the one
// before; BuildItemsFromLinks and BuildElementsFromItems lead back. An edit to the saved tree
// shows in the other forms after the next Sync. The members initialize one from another, so their
// order matters. root_ is the root's id at set-up, and a test that replaces the root has to ask
// for it again.
class ConditionTreeTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
  _QNRequest request_{"R", universe_.get()};
  _QNReqConditionPart& part_ = *request_.ConditionPart();
  QNNodeId root_ = part_.RootElement()->GetId();

  void Sync() {
    ASSERT_TRUE(part_.BuildWorkingTree());
    part_.BuildConditionsFromItems();
  }
  std::string Saved() const { return ElementText(part_.RootElement()); }
  std::string Working() const { return ItemText(part_.RootItem()); }
};

TEST_F(ConditionTreeTest, RootOnlyGivesAnEmptyWorkingTree) {
  Sync();
  // The saved tree has a root from the start, but an operator without leaves produces no item.
  EXPECT_EQ(part_.RootItem(), nullptr);
  EXPECT_EQ(part_.GetConditionCount(kQNConditionsSaved), 0);
}

TEST_F(ConditionTreeTest, FourLeavesUnderAndChainToTheRight) {
  for (int32_t id : {1, 2, 3, 4}) AddLeaf(part_, root_, id);
  Sync();
  // A saved node may hold many children while a working node joins two, so AND(A,B,C,D) becomes a
  // chain to the right.
  EXPECT_EQ(Working(), "AND(A,AND(B,AND(C,D)))");
  std::vector<QNNodeId> ids(part_.GetItemOrder()->begin(), part_.GetItemOrder()->end());
  // Four leaves, three AND nodes and the top item above them make eight. Ids are given from the
  // top down, left before right, so id 4 is the second AND.
  EXPECT_EQ(ids, (std::vector<QNNodeId>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ItemText(part_.ItemAt(4)), "AND(B,AND(C,D))");
  // Each entry is the condition's name, its link to the one before (& or |) and its level; the
  // first has no link.
  EXPECT_EQ(FlatText(part_), "A B&0 C&0 D&0");
}

TEST_F(ConditionTreeTest, NestedOperatorsReadOffInOrder) {
  struct Case {
    const char* what;
    int32_t rootOp, innerOp;
    bool innerFirst;
    const char* flat;
  } cases[] = {
      {"OR(AND(a,b),c)", kQNLinkOr, kQNLinkAnd, true, "A B&0 C|0"},
      {"AND(a,OR(b,c))", kQNLinkAnd, kQNLinkOr, false, "A B&0 C|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _QNRequest request("R", universe_.get());
    _QNReqConditionPart& part = *request.ConditionPart();
    auto* root = part.RootElement();
    root->SetOperator(c.rootOp);
    // Children are read in the order they are added, so the lone leaf goes in either before the
    // inner node or after both of its leaves.
    if (!c.innerFirst) AddLeaf(part, root->GetId(), 1);
    auto* inner = part.StoreElement(std::make_unique<_QNReqConditionElement>(&part, c.innerOp));
    inner->SetParentId(root->GetId());
    root->AddChildId(inner->GetId());
    AddLeaf(part, inner->GetId(), c.innerFirst ? 1 : 2);
    AddLeaf(part, inner->GetId(), c.innerFirst ? 2 : 3);
    if (c.innerFirst) AddLeaf(part, root->GetId(), 3);
    ASSERT_TRUE(part.BuildWorkingTree());
    part.BuildConditionsFromItems();
    EXPECT_EQ(FlatText(part), c.flat);
    // The root has depth 0, so an operator directly below it has 1.
    EXPECT_EQ(inner->GetDepth(), 1);
  }
}

TEST_F(ConditionTreeTest, PrecedenceLinking) {
  struct Case {
    const char* what;
    int32_t link1, link2;
    int16_t level2;
    const char* tree;
  } cases[] = {
      {"a AND b OR c", kQNLinkAnd, kQNLinkOr, 0, "OR(AND(A,B),C)"},
      {"a OR b AND c", kQNLinkOr, kQNLinkAnd, 0, "OR(A,AND(B,C))"},
      {"a AND b OR(1) c", kQNLinkAnd, kQNLinkOr, 1, "AND(A,OR(B,C))"},
      {"a AND b AND c", kQNLinkAnd, kQNLinkAnd, 0, "AND(A,AND(B,C))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _QNRequest request("R", universe_.get());
    _QNReqConditionPart& part = *request.ConditionPart();
    for (int32_t id : {1, 2, 3}) part.AddCondition()->SetObjectId(id, 0);
    // A link joins a condition to the one before it, so index 1 holds the link between A and B and
    // index 0 needs none.
    part.GetCondition(1, kQNConditionsSaved)->SetLink(c.link1);
    part.GetCondition(2, kQNConditionsSaved)->SetLink(c.link2);
    part.GetCondition(2, kQNConditionsSaved)->SetLevel(c.level2);
    part.BuildItemsFromLinks();
    // Item 1 is the top item; the linked tree is its child.
    EXPECT_EQ(ItemText(part.ItemAt(1)), std::string("TOP(") + c.tree + ")");
    // The saved tree built from it reads off the same links and levels.
    ASSERT_TRUE(part.BuildElementsFromItems());
    ASSERT_TRUE(part.BuildWorkingTree());
    // Going through the saved tree and back has to give the same shape, or levels were lost on the
    // way.
    EXPECT_EQ(ItemText(part.RootItem()), c.tree);
  }
}

// Conditions added to the flat list with no tree built from it: copying the
// request leaves the source's list as it was, and the copy holds the same
// conditions in all three forms.
TEST_F(ConditionTreeTest, CopyingAFlatListOnlyKeepsTheSourceAndBuildsTheCopysTrees) {
  for (int32_t id : {1, 2, 3}) part_.AddCondition()->SetObjectId(id, 0);
  part_.GetCondition(1, kQNConditionsSaved)->SetLink(kQNLinkAnd);
  part_.GetCondition(2, kQNConditionsSaved)->SetLink(kQNLinkOr);
  // Keeps the pointers, not just the ids: the source must still hold the very same condition
  // objects after the copy.
  std::vector<QNReqCondition*> before;
  for (int i = 0; i < 3; ++i) before.push_back(part_.GetCondition(i, kQNConditionsSaved));

  _QNRequest copy(request_);

  ASSERT_EQ(part_.GetConditionCount(kQNConditionsSaved), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(part_.GetCondition(i, kQNConditionsSaved), before[static_cast<size_t>(i)]);
  EXPECT_EQ(part_.GetCondition(2, kQNConditionsSaved)->GetLink(), kQNLinkOr);

  _QNReqConditionPart& copied = *copy.ConditionPart();
  ASSERT_EQ(copied.GetConditionCount(kQNConditionsSaved), 3);
  for (int i = 0; i < 3; ++i) {
    // Different objects with equal ids show that the copy owns its conditions.
    EXPECT_NE(copied.GetCondition(i, kQNConditionsSaved), before[static_cast<size_t>(i)]);
    EXPECT_EQ(copied.GetCondition(i, kQNConditionsSaved)->GetObjectId(), i + 1);
  }
  // No Sync is called on the copy, so both of its trees must have been built during copying.
  EXPECT_EQ(ItemText(copied.RootItem()), "OR(AND(A,B),C)");
  EXPECT_EQ(ElementText(copied.RootElement()), "OR(AND(A,B),C)");
}

TEST_F(ConditionTreeTest, RemovingChildrenOfTheSavedTree) {
  // Root with two leaves: one stays.
  auto* a = AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 2);
  QNNodeIdList deleted;
  // Returns true on success and adds the ids of removed elements to the list, here just the leaf.
  // The root stays although only one child is left.
  EXPECT_TRUE(part_.RootElement()->RemoveChild(a->GetId(), &deleted));
  EXPECT_EQ(Saved(), "AND(B)");
  EXPECT_EQ(deleted.size(), 1u);
  Sync();
  EXPECT_EQ(FlatText(part_), "B");
  EXPECT_EQ(part_.GetConditionCount(kQNConditionsSaved), 1);
  // A child that is not there is refused.
  EXPECT_FALSE(part_.RootElement()->RemoveChild(999, nullptr));
}

TEST_F(ConditionTreeTest, RemovingBesideAnOperatorMakesItTheRoot) {
  auto* a = AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 2);
  AddLeaf(part_, root_, 3);
  // Groups the child at index 1 with its neighbour under a new node. With 1 as the last argument
  // the node gets OR under this AND root.
  auto* orNode = part_.AddSubLevel(root_, 1, 1);
  ASSERT_NE(orNode, nullptr);
  EXPECT_EQ(Saved(), "AND(A,OR(B,C))");
  // Saved now, since the node is looked up by id after the removal has changed the root.
  QNNodeId orId = orNode->GetId();
  // Without A the root would hold nothing but the OR node, so the old root is deleted and OR takes
  // its place under its own id. From here on root_ no longer names an element.
  EXPECT_TRUE(part_.RootElement()->RemoveChild(a->GetId(), nullptr));
  EXPECT_EQ(part_.GetElement(root_), nullptr);
  ASSERT_NE(part_.RootElement(), nullptr);
  EXPECT_EQ(part_.RootElement()->GetId(), orId);
  EXPECT_EQ(Saved(), "OR(B,C)");
}

TEST_F(ConditionTreeTest, GroupCollapseAndMove) {
  for (int32_t id : {1, 2, 3, 4}) AddLeaf(part_, root_, id);
  auto* group = static_cast<_QNReqConditionElement*>(part_.AddSubLevel(root_, 1, 1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Saved(), "AND(A,OR(B,C),D)");
  EXPECT_EQ(group->GetDepth(), 1);
  // Puts B and C back into the parent at the group's position, so the original order returns.
  EXPECT_TRUE(group->Collapse());
  EXPECT_EQ(Saved(), "AND(A,B,C,D)");

  // Moving into a group leaves the old parent collapsed when it keeps one child.
  group = static_cast<_QNReqConditionElement*>(part_.AddSubLevel(root_, 0, 1));  // AND(OR(A,B),C,D)
  // The OR group now stands at index 0, so index 1 is C.
  QNNodeId c = part_.RootElement()->GetChildId(1);
  QNNodeId a = group->GetChildId(0);
  QNNodeIdList deleted;
  auto* inner = static_cast<_QNReqConditionElement*>(part_.AddSubLevel(root_, 1, 0));  // AND(OR(A,B),AND(C,D))
  ASSERT_NE(inner, nullptr);
  // Taking A out leaves the OR group with B alone, so the group goes and B moves up into its
  // place.
  EXPECT_TRUE(part_.MoveElement(a, inner->GetId(), 0, &deleted));
  EXPECT_EQ(Saved(), "AND(B,AND(A,C,D))");
  EXPECT_NE(part_.GetElement(a), nullptr);
  // The list is for elements that were deleted; a moved one is still alive and must not be in it.
  EXPECT_EQ(std::count(deleted.begin(), deleted.end(), a), 0);
  // A move under its own descendant would close a cycle: refused.
  EXPECT_FALSE(part_.MoveElement(inner->GetId(), inner->GetId(), 0, nullptr));
  // Moving an id onto itself reports success and changes nothing, even though C now sits under the
  // inner node and not under the root.
  EXPECT_EQ(part_.RootElement()->MoveChildId(c, c), true);
  EXPECT_EQ(Saved(), "AND(B,AND(A,C,D))");
}

TEST_F(ConditionTreeTest, InsertAndRemoveItemsKeepLinks) {
  // On an empty tree 0 stands for no neighbour: the call creates the top item, id 1, and a first
  // leaf below it.
  QNNodeId top = part_.InsertItem(0);
  ASSERT_EQ(top, 1);
  part_.BuildConditionsFromItems();
  ASSERT_EQ(part_.GetConditionCount(kQNConditionsSaved), 1);
  // The condition exists only once the flat list is built, so the object is set after that step.
  part_.ConditionAt(0)->SetObjectId(1, 0);
  QNNodeId leafA = part_.RootItem()->GetId();
  // Inserting at a leaf puts an operator in its place, with the old leaf on the left and a new one
  // on the right.
  QNNodeId joined = part_.InsertItem(leafA);
  ASSERT_NE(joined, 0);
  part_.BuildConditionsFromItems();
  ASSERT_EQ(part_.GetConditionCount(kQNConditionsSaved), 2);
  part_.ConditionAt(1)->SetObjectId(2, 0);
  EXPECT_EQ(Working(), "AND(A,B)");
  EXPECT_EQ(FlatText(part_), "A B&0");
  // The operator that joined A and B has nothing left to join, so B becomes the root item.
  part_.RemoveItem(leafA);
  part_.BuildConditionsFromItems();
  EXPECT_EQ(FlatText(part_), "B");
  // B was linked by AND. As the first condition it has nothing before it, so its link must be
  // cleared.
  EXPECT_EQ(part_.ConditionAt(0)->GetLink(), kQNLinkNone);
}

TEST_F(ConditionTreeTest, PartEmptiedByRemovingItsRootTakesNewConditions) {
  AddLeaf(part_, root_, 1);
  Sync();
  // Removing the root item empties the flat list at once, with no rebuild in between.
  part_.RemoveItem(part_.RootItem()->GetId());
  EXPECT_EQ(part_.GetConditionCount(kQNConditionsSaved), 0);
  ASSERT_NE(part_.RootElement(), nullptr);
  // Asks for the root element again instead of using root_, because the removal may have replaced
  // it.
  ASSERT_NE(AddLeaf(part_, part_.RootElement()->GetId(), 2), nullptr);
  Sync();
  EXPECT_EQ(FlatText(part_), "B");
}

TEST_F(ConditionTreeTest, ElementIdsSurviveTheRebuildWithTheirSubRequests) {
  // Conditions created out of order keep ids that a rebuild from 1 would move.
  AddLeaf(part_, root_, 1);
  auto* b = AddLeaf(part_, root_, 2);
  auto* c = AddLeaf(part_, root_, 3);
  QNNodeIdList deleted;
  // Taking out the middle leaf leaves a gap in the ids, so numbering afresh would give C a
  // different one.
  part_.RootElement()->RemoveChild(b->GetId(), &deleted);
  // The sub-query operand comes first; the sub-request is then created for it.
  c->Condition()->AddOperand(kQNOperandSubQuery);
  c->Condition()->CreateSubRequest();
  // The id is the key to check: it must still lead to the same element after a full round through
  // the items.
  QNNodeId key = c->GetId();
  Sync();
  ASSERT_TRUE(part_.BuildElementsFromItems());
  Sync();
  // C has index 1, since B is gone.
  auto* cond = static_cast<_QNReqCondition*>(part_.GetCondition(1, kQNConditionsSaved));
  EXPECT_EQ(cond->GetElementId(), key);
  EXPECT_NE(cond->GetSubRequest(), nullptr);
  EXPECT_NE(part_.GetElement(key), nullptr);
}

TEST_F(ConditionTreeTest, ClassifyAndSplit) {
  // (a OR h) AND w: h aggregate.
  auto* orNode = part_.StoreElement(std::make_unique<_QNReqConditionElement>(&part_, kQNLinkOr));
  orNode->SetParentId(root_);
  part_.RootElement()->AddChildId(orNode->GetId());
  AddLeaf(part_, orNode->GetId(), 1);
  AddLeaf(part_, orNode->GetId(), 7);
  AddLeaf(part_, root_, 2);
  Sync();
  EXPECT_EQ(Working(), "AND(OR(A,Revenue),B)");
  // The OR mixes a plain condition with an aggregate one, which a single WHERE and HAVING pair
  // cannot express.
  EXPECT_TRUE(part_.IsSplitNeeded());
  // Splits along the OR: (A OR Revenue) AND B becomes A AND B on one side and Revenue AND B on the
  // other. B therefore appears in both results, in the split part and in the WHERE list.
  ASSERT_TRUE(part_.RepartitionTree());
  ASSERT_EQ(part_.GetSplitPartCount(), 1);
  EXPECT_EQ(FlatText(*part_.GetSplitPart(0)), "Revenue B&0");
  ASSERT_EQ(part_.GetSplitWhereCount(), 2);
  EXPECT_EQ(LeafName(static_cast<_QNReqCondition*>(part_.GetSplitWhereCondition(0))), "A");
  EXPECT_EQ(LeafName(static_cast<_QNReqCondition*>(part_.GetSplitWhereCondition(1))), "B");
  EXPECT_EQ(part_.GetSplitHavingCount(), 0);
  // The part the split ran on is unchanged.
  EXPECT_EQ(FlatText(part_), "A Revenue|1 B&0");
}

TEST_F(ConditionTreeTest, SplitNeededOnlyForAMixedOr) {
  struct Case {
    int32_t op;
    bool needed;
  } cases[] = {{kQNLinkAnd, false}, {kQNLinkOr, true}};
  // Under AND each condition can go to its own clause, WHERE for the plain one and HAVING for the
  // aggregate. Under OR they cannot be separated.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    _QNRequest request("R", universe_.get());
    _QNReqConditionPart& part = *request.ConditionPart();
    part.RootElement()->SetOperator(c.op);
    AddLeaf(part, part.RootElement()->GetId(), 1);
    AddLeaf(part, part.RootElement()->GetId(), 7);
    ASSERT_TRUE(part.BuildWorkingTree());
    EXPECT_EQ(part.IsSplitNeeded(), c.needed);
  }
}

TEST_F(ConditionTreeTest, ClauseListsAndTheirRebuild) {
  AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 7);
  Sync();
  // The second pass checks that the lists are rebuilt and not appended to; the counts would
  // otherwise double.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(part_.ResetClauseLists());
    ASSERT_EQ(part_.GetWhereConditionCount(), 1);
    ASSERT_EQ(part_.GetHavingConditionCount(), 1);
    EXPECT_EQ(part_.GetCondition(0, kQNConditionsWhere)->GetObjectId(), 1);
    EXPECT_EQ(part_.GetCondition(0, kQNConditionsHaving)->GetObjectId(), 7);
    // In the flat list this condition is linked by AND, but it is the first in its own clause, so
    // the link is dropped there.
    EXPECT_EQ(part_.GetCondition(0, kQNConditionsHaving)->GetLink(), kQNLinkNone);
  }
}

TEST_F(ConditionTreeTest, FlatListEditing) {
  for (int32_t id : {1, 2, 3, 4}) AddLeaf(part_, root_, id);
  Sync();
  // Takes the condition from index 3 to index 0.
  EXPECT_TRUE(part_.MoveCondition(3, 0));
  // Only the order changes; links and levels stay with their conditions.
  EXPECT_EQ(FlatText(part_), "D&0 A B&0 C&0");
  EXPECT_FALSE(part_.MoveCondition(9, 0));
  EXPECT_TRUE(part_.DeleteCondition(0, kQNConditionsSaved));
  // A is first again after D is deleted and must have no link.
  EXPECT_EQ(part_.ConditionAt(0)->GetLink(), kQNLinkNone);
  EXPECT_FALSE(part_.DeleteCondition(7, kQNConditionsSaved));
  EXPECT_EQ(part_.GetOppositeOperator(kQNLinkAnd), kQNLinkOr);
  // Code 1 has no opposite and comes back as it is.
  EXPECT_EQ(part_.GetOppositeOperator(1), 1);
}

TEST_F(ConditionTreeTest, CopyHasItsOwnConditions) {
  AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 2);
  Sync();
  _QNRequest other("R2", universe_.get());
  _QNReqConditionPart& copy = *other.ConditionPart();
  copy = part_;
  EXPECT_EQ(FlatText(copy), "A B&0");
  EXPECT_NE(copy.GetCondition(0, kQNConditionsSaved), part_.GetCondition(0, kQNConditionsSaved));
  // Copied conditions must point to the request of the part they were copied into, or they would
  // depend on the source's lifetime.
  EXPECT_EQ(copy.GetCondition(0, kQNConditionsSaved)->GetRequest(), &other);
}

TEST_F(ConditionTreeTest, AssignmentOverConditionsReplacesThem) {
  // The target's own leaves go with their conditions before the copy comes in.
  AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 2);
  Sync();
  _QNRequest other("R2", universe_.get());
  _QNReqConditionPart& target = *other.ConditionPart();
  AddLeaf(target, target.RootElement()->GetId(), 3);
  AddLeaf(target, target.RootElement()->GetId(), 4);
  AddLeaf(target, target.RootElement()->GetId(), 5);
  // Brings the target's three forms up to date, so the assignment has to replace all of them and
  // not just the saved tree.
  target.BuildWorkingTree();
  target.BuildConditionsFromItems();
  ASSERT_EQ(target.GetConditionCount(kQNConditionsSaved), 3);
  target = part_;
  EXPECT_EQ(FlatText(target), "A B&0");
  // Three old leaves against two new ones: any leftover would show in the text.
  EXPECT_EQ(ElementText(target.RootElement()), Saved());
}

}  // namespace

namespace {

TEST_F(ConditionTreeTest, StreamFormsOfPartsAndElements) {
  // A part without conditions writes its count and nothing else.
  EXPECT_EQ(SaveBytes(part_), (std::vector<uint8_t>{0, 0, 0, 0}));
  // An AND node: leaf flag 0, operator 1; a leaf: flag 1, operator 0.
  auto* leaf = AddLeaf(part_, root_, 1);
  std::vector<uint8_t> node = SaveBytes(*part_.RootElement());
  EXPECT_EQ(node[0], 0);
  EXPECT_EQ(node[1], 1);
  std::vector<uint8_t> leafBytes = SaveBytes(*leaf);
  EXPECT_EQ(leafBytes[0], 1);
  EXPECT_EQ(leafBytes[1], 0);
  part_.RootElement()->SetOperator(kQNLinkOr);
  // OR is stored as 2, next to 1 for AND and 0 for a leaf.
  EXPECT_EQ(SaveBytes(*part_.RootElement())[1], 2);
}

TEST_F(ConditionTreeTest, DepthFollowsTheParent) {
  auto* deep = part_.StoreElement(std::make_unique<_QNReqConditionElement>(&part_, kQNLinkOr));
  // Set by hand, as this node has no parent to take a depth from.
  deep->SetDepth(2);
  auto* node = part_.StoreElement(std::make_unique<_QNReqConditionElement>(&part_, kQNLinkAnd));
  auto* child = part_.StoreElement(std::make_unique<_QNReqConditionElement>(&part_, kQNLinkOr));
  // The two directions of the link are set separately: the child's parent id here, the parent's
  // child list next.
  child->SetParentId(node->GetId());
  node->AddChildId(child->GetId());
  auto* leaf = AddLeaf(part_, node->GetId(), 1);
  // Done last, when the subtree is complete, so that the new depth has to be passed down: 2 gives
  // 3 for the node and 4 for its child.
  node->SetParentId(deep->GetId());
  EXPECT_EQ(node->GetDepth(), 3);
  EXPECT_EQ(child->GetDepth(), 4);
  // Leaves are not numbered by depth and stay at 0.
  EXPECT_EQ(leaf->GetDepth(), 0);
  // Nodes outside the root's tree are freed with the part.
}

}  // namespace

namespace {

TEST_F(ConditionTreeTest, InsertingAtTheFrontRelinks) {
  AddLeaf(part_, root_, 1);
  AddLeaf(part_, root_, 2);
  Sync();
  _QNReqCondition model(&request_);
  model.SetObjectId(3, 0);
  model.SetLink(kQNLinkOr);
  // The link and level are given on purpose so that the insert at the front has something to
  // clear.
  model.SetLevel(2);
  QNReqCondition* inserted = part_.InsertCondition(0, model);
  ASSERT_NE(inserted, nullptr);
  // C loses its link as the new first condition, and A, which had none, gets AND at level 0.
  EXPECT_EQ(FlatText(part_), "C A&0 B&0");
  EXPECT_EQ(inserted->GetLevel(), 0);
  QNReqCondition* appended = part_.InsertCondition(99, model);  // clamped to the end
  EXPECT_EQ(appended, part_.GetCondition(3, kQNConditionsSaved));
  // At the end there is a condition before it, so the model's own link is kept.
  EXPECT_EQ(appended->GetLink(), kQNLinkOr);
}

TEST_F(ConditionTreeTest, LongConditionListsSaveReadAndCopy) {
  // One condition per working-tree level: the walks must not run out of stack.
  constexpr int kCount = 8000;
  // Ids cycle through 1 to 6 and stay clear of 7, the aggregate object used above, so the large
  // tree has no mix to split.
  for (int i = 0; i < kCount; ++i) AddLeaf(part_, root_, 1 + i % 6);
  std::vector<uint8_t> bytes = SaveBytes(part_);
  _QNRequest other("R", universe_.get());
  ASSERT_TRUE(LoadBytes(bytes, *other.ConditionPart()).IsSuccess());
  // No Sync is needed here: reading the part also fills the flat list.
  EXPECT_EQ(other.ConditionPart()->GetConditionCount(kQNConditionsSaved), kCount);
  _QNRequest copy(other);
  EXPECT_EQ(copy.ConditionPart()->GetConditionCount(kQNConditionsSaved), kCount);
  EXPECT_FALSE(copy.ConditionPart()->IsSplitNeeded());
  // The way back to the saved tree has to cope with the same depth as the read and the copy.
  EXPECT_TRUE(copy.ConditionPart()->BuildElementsFromItems());
}

}  // namespace
