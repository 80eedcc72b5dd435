// Links and bracket levels of one to three conditions, every combination of
// the valid codes and of values no valid query holds (a first condition
// linked to something, unknown codes, negative and huge levels), built into
// trees and copied with the request: the copy keeps every condition, in
// order, and its trees and links say what the original's links and levels
// say. The first condition joins nothing, a later one is OR when its link
// says OR and AND otherwise, and a level counts from 0; a higher level binds
// first, and on one level AND binds before OR.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fake_universe.h"
#include "query/condition_part.h"
#include "query/request.h"
#include "stream_helpers.h"
#include "tree_text.h"

namespace {

constexpr int16_t kDeepestLevel = (std::numeric_limits<int16_t>::max() - 1) / 2;

constexpr std::array<int32_t, 6> kLinks = {kQNLinkNone, kQNLinkAnd, kQNLinkOr, 0, 4, -1};
// 60 against 0 is a gap of precedence past a hundred.
constexpr std::array<int16_t, 7> kLevels = {
    0, 1, 2, 60, -1, std::numeric_limits<int16_t>::max(), std::numeric_limits<int16_t>::min()};
// The first condition's level means nothing; a few values are enough.
constexpr std::array<int16_t, 4> kFirstLevels = {0, 1, -1, std::numeric_limits<int16_t>::max()};

struct Link {
  int32_t code;
  int16_t level;
};

// An n-ary operator node or a leaf (op 0, the condition's letter).
struct Node {
  int32_t op = 0;
  char leaf = '?';
  std::vector<Node> children;
};

// Nested operators of the same kind are one operator: AND(a,AND(b,c)) and
// AND(AND(a,b),c) both read AND(a,b,c).
std::string Canonical(const Node& node) {
  if (node.op == 0) return std::string(1, node.leaf);
  std::vector<const Node*> flat;
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* child = stack.back();
    stack.pop_back();
    if (child->op == node.op) {
      for (auto it = child->children.rbegin(); it != child->children.rend(); ++it) stack.push_back(&*it);
      continue;
    }
    flat.push_back(child);
  }
  std::string text = OpName(node.op) + "(";
  for (size_t i = 0; i < flat.size(); ++i) text += (i ? "," : "") + Canonical(*flat[i]);
  return text + ")";
}

// The leaves left to right.
std::string Leaves(const Node& node) {
  if (node.op == 0) return std::string(1, node.leaf);
  std::string leaves;
  for (const Node& child : node.children) leaves += Leaves(child);
  return leaves;
}

// What the links say, worked out by splitting at the loosest operator (the
// leftmost of equals, so that equal operators chain to the right).
struct Meaning {
  std::vector<int32_t> op;  // op[k] joins condition k to the one before; op[0] unused
  std::vector<int> precedence;

  explicit Meaning(const std::vector<Link>& links) {
    for (size_t k = 0; k < links.size(); ++k) {
      const int32_t o = links[k].code == kQNLinkOr ? kQNLinkOr : kQNLinkAnd;
      const int level = std::clamp<int>(links[k].level, 0, kDeepestLevel);
      op.push_back(k == 0 ? kQNLinkNone : o);
      precedence.push_back(2 * level + (o == kQNLinkAnd ? 1 : 0));
    }
  }
  [[nodiscard]] Node Tree(size_t first, size_t last) const {
    if (first == last) return Node{0, static_cast<char>('A' + first), {}};
    size_t split = first + 1;
    for (size_t k = first + 1; k <= last; ++k)
      if (precedence[k] < precedence[split]) split = k;
    return Node{op[split], '?', {Tree(first, split - 1), Tree(split, last)}};
  }
  [[nodiscard]] std::string Text() const { return Canonical(Tree(0, op.size() - 1)); }
};

Node FromItem(const _QNReqConditionItem* item) {
  if (!item) return Node{0, '-', {}};
  if (item->IsLeaf()) return Node{0, LeafName(item->Condition())[0], {}};
  Node node{item->GetOperatorState(), '?', {}};
  for (int i = 0; i < item->GetChildCount(); ++i) node.children.push_back(FromItem(item->Child(i)));
  return node;
}

Node FromElement(const _QNReqConditionElement* element) {
  if (!element) return Node{0, '-', {}};
  if (element->IsLeaf()) return Node{0, LeafName(element->Condition())[0], {}};
  Node node{element->GetOperator(), '?', {}};
  for (int i = 0; i < element->GetChildCount(); ++i) node.children.push_back(FromElement(element->Child(i)));
  // A root that holds a single condition reads as that condition.
  if (node.children.size() == 1 && element->GetParentId() == 0) return node.children.front();
  return node;
}

std::string Letters(const _QNReqConditionPart& part) {
  std::string letters;
  for (int i = 0; i < part.GetConditionCount(kQNConditionsSaved); ++i)
    letters += LeafName(static_cast<const _QNReqCondition*>(part.GetCondition(i, kQNConditionsSaved)));
  return letters;
}

std::string Describe(const std::vector<Link>& links) {
  std::string text;
  for (size_t k = 0; k < links.size(); ++k)
    text += (k ? " " : "") + std::string(1, static_cast<char>('A' + k)) + "[link " +
            std::to_string(links[k].code) + ", level " + std::to_string(links[k].level) + "]";
  return text;
}

class LinkPatternTest : public ::testing::Test {
 protected:
  // Builds the request the way a reader does (flat list, then both trees),
  // copies it and checks the copy; answers whether it held.
  bool CopyKeepsEveryCondition(const std::vector<Link>& links) {
    SCOPED_TRACE(Describe(links));
    const std::string expected = Meaning(links).Text();
    const std::string letters = std::string("ABC").substr(0, links.size());
    const int n = static_cast<int>(links.size());
    _QNRequest original("R", universe_.get());
    _QNReqConditionPart& part = *original.ConditionPart();
    for (int k = 0; k < n; ++k) {
      QNReqCondition* condition = part.AddCondition();
      condition->SetObjectId(k + 1, 0);
      // The level first: a link of 1 would make SetLevel force 0.
      condition->SetLevel(links[static_cast<size_t>(k)].level);
      condition->SetLink(links[static_cast<size_t>(k)].code);
    }
    part.BuildItemsFromLinks();
    part.BuildElementsFromItems();

    _QNRequest copy(original);
    const _QNReqConditionPart& copied = *copy.ConditionPart();
    bool held = true;
    auto check = [&held](bool ok) {
      held = held && ok;
      return ok;
    };
    check(Letters(part) == letters);
    EXPECT_EQ(Letters(part), letters) << "the original lost a condition";
    EXPECT_TRUE(check(Letters(copied) == letters)) << "the copy holds " << Letters(copied);
    EXPECT_TRUE(check(Canonical(FromItem(copied.RootItem())) == expected))
        << "working tree " << Canonical(FromItem(copied.RootItem())) << ", the links say " << expected;
    EXPECT_TRUE(check(Canonical(FromElement(copied.RootElement())) == expected))
        << "saved tree " << Canonical(FromElement(copied.RootElement())) << ", the links say " << expected;
    const Meaning meaning(links);
    for (int k = 0; k < copied.GetConditionCount(kQNConditionsSaved) && k < n; ++k) {
      const int32_t link = copied.GetCondition(k, kQNConditionsSaved)->GetLink();
      EXPECT_TRUE(check(link == meaning.op[static_cast<size_t>(k)])) << "condition " << k << " has link " << link;
    }

    // The copy's own links and levels, linked again, make the same tree.
    _QNRequest relinked("R", universe_.get());
    _QNReqConditionPart& again = *relinked.ConditionPart();
    for (int k = 0; k < copied.GetConditionCount(kQNConditionsSaved); ++k) {
      const QNReqCondition* from = copied.GetCondition(k, kQNConditionsSaved);
      QNReqCondition* to = again.AddCondition();
      to->SetObjectId(from->GetObjectId(), 0);
      to->SetLevel(from->GetLevel());
      to->SetLink(from->GetLink());
    }
    again.BuildItemsFromLinks();
    EXPECT_TRUE(check(Canonical(FromItem(again.RootItem())) == expected))
        << "the copy's links and levels say " << Canonical(FromItem(again.RootItem()));
    return held;
  }

  std::unique_ptr<FakeUniverse> universe_ = MakeSalesUniverse();
};

TEST_F(LinkPatternTest, OneConditionWhateverItsLinkAndLevel) {
  int failing = 0;
  for (int32_t code : kLinks)
    for (int16_t level : kLevels)
      if (!CopyKeepsEveryCondition({{code, level}})) ++failing;
  EXPECT_EQ(failing, 0);
}

TEST_F(LinkPatternTest, TwoConditionsEveryLinkAndLevel) {
  int failing = 0;
  for (int32_t firstCode : kLinks)
    for (int16_t firstLevel : kFirstLevels)
      for (int32_t code : kLinks)
        for (int16_t level : kLevels)
          if (!CopyKeepsEveryCondition({{firstCode, firstLevel}, {code, level}})) ++failing;
  EXPECT_EQ(failing, 0);
}

TEST_F(LinkPatternTest, ThreeConditionsEveryLinkAndLevel) {
  int failing = 0;
  int patterns = 0;
  for (int32_t firstCode : kLinks)
    for (int16_t firstLevel : kFirstLevels)
      for (int32_t code1 : kLinks)
        for (int16_t level1 : kLevels)
          for (int32_t code2 : kLinks)
            for (int16_t level2 : kLevels) {
              ++patterns;
              if (!CopyKeepsEveryCondition({{firstCode, firstLevel}, {code1, level1}, {code2, level2}})) ++failing;
            }
  EXPECT_EQ(failing, 0) << failing << " of " << patterns << " patterns";
}

// The cases the table grew from, each with the tree it must give.
TEST_F(LinkPatternTest, KnownPatternsGiveTheirTrees) {
  struct Case {
    std::vector<Link> links;
    const char* tree;
  } cases[] = {
      {{{kQNLinkAnd, 0}, {kQNLinkOr, 0}}, "OR(A,B)"},  // a first link AND lost b
      {{{kQNLinkNone, 0}, {kQNLinkOr, 0}, {kQNLinkAnd, 0}}, "OR(A,AND(B,C))"},
      {{{kQNLinkNone, 0}, {kQNLinkAnd, 0}, {kQNLinkOr, 1}}, "AND(A,OR(B,C))"},
      {{{kQNLinkNone, 0}, {kQNLinkNone, 0}, {kQNLinkOr, 0}}, "OR(AND(A,B),C)"},  // a second top
      {{{kQNLinkNone, 0}, {kQNLinkOr, -1}, {kQNLinkAnd, 0}}, "OR(A,AND(B,C))"},   // below the top
      {{{kQNLinkNone, 0}, {kQNLinkOr, 60}}, "OR(A,B)"},                            // a wide gap
      {{{kQNLinkNone, 0}, {kQNLinkOr, 0}, {kQNLinkAnd, 60}}, "OR(A,AND(B,C))"},
      {{{kQNLinkNone, 0}, {kQNLinkAnd, std::numeric_limits<int16_t>::max()}, {kQNLinkOr, 0}}, "OR(AND(A,B),C)"},
      {{{kQNLinkNone, 0}, {4, 0}, {kQNLinkOr, 0}}, "OR(AND(A,B),C)"},  // an unknown code is AND
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.links));
    EXPECT_EQ(Meaning(c.links).Text(), c.tree);
    EXPECT_TRUE(CopyKeepsEveryCondition(c.links));
  }
}

// A stream carries the saved tree and, beside it, each condition's link byte
// and level: whatever those say, the part read keeps the stored tree, its
// copy keeps every condition, and linking the list as read loses none.
TEST_F(LinkPatternTest, StoredLinksAndLevelsLoseNoCondition) {
  // Bytes of a condition without operands: link at 9, level at 5.
  constexpr size_t kCountBytes = 4, kConditionBytes = 24, kLevelAt = 5, kLinkAt = 9;
  _QNRequest written("R", universe_.get());
  _QNReqConditionPart& part = *written.ConditionPart();
  for (int32_t id : {1, 2, 3}) part.AddCondition()->SetObjectId(id, 0);
  part.GetCondition(2, kQNConditionsSaved)->SetLink(kQNLinkOr);
  part.BuildItemsFromLinks();
  part.BuildElementsFromItems();
  const std::vector<uint8_t> bytes = SaveBytes(part);
  ASSERT_GT(bytes.size(), kCountBytes + 3 * kConditionBytes);
  ASSERT_EQ(bytes[kCountBytes + 2 * kConditionBytes + kLinkAt], 2) << "the OR of the third condition";

  struct Stored {
    uint8_t link;
    int16_t level;
  };
  const Stored odd[] = {{1, 0}, {0, -1}, {2, 32767}, {255, -32768}, {1, 60}, {3, 2}};
  for (size_t k = 0; k < 3; ++k)
    for (const Stored& v : odd) {
      SCOPED_TRACE("condition " + std::to_string(k) + " stored link " + std::to_string(v.link) + ", level " +
                   std::to_string(v.level));
      std::vector<uint8_t> patched = bytes;
      const size_t at = kCountBytes + k * kConditionBytes;
      patched[at + kLinkAt] = v.link;
      patched[at + kLevelAt] = static_cast<uint8_t>(static_cast<uint16_t>(v.level) & 0xFF);
      patched[at + kLevelAt + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v.level) >> 8);
      _QNRequest read("R", universe_.get());
      _QNReqConditionPart& loaded = *read.ConditionPart();
      ASSERT_TRUE(LoadBytes(patched, loaded).IsSuccess());
      EXPECT_EQ(Letters(loaded), "ABC");
      _QNRequest copy(read);
      EXPECT_EQ(Letters(*copy.ConditionPart()), "ABC");
      EXPECT_EQ(Canonical(FromElement(copy.ConditionPart()->RootElement())), "OR(AND(A,B),C)");
      // The list as read, linked on its own.
      _QNRequest relinked("R", universe_.get());
      ASSERT_TRUE(LoadBytes(patched, *relinked.ConditionPart()).IsSuccess());
      relinked.ConditionPart()->BuildItemsFromLinks();
      const Node tree = FromItem(relinked.ConditionPart()->RootItem());
      EXPECT_EQ(Leaves(tree), "ABC") << Canonical(tree);
    }
}

}  // namespace
