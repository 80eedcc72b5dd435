// The precedence linker's whole-sequence linking against the searches it
// replaces: the operator-by-operator linking below (each operator searching
// left and right for its neighbours) is the form the trees were first built
// with, and LinkAll must give the very same parents and children, in the
// same order, for every sequence of precedences and missing nodes, in both
// layouts (stopping at or stepping over a missing node).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "precedence_linker.h"

namespace {

struct TestNode {
  uint16_t id = 0;
  int precedence = 0;
  uint16_t parent = 0;
  std::vector<uint16_t> children;
};

// Nodes by position; a position without a node holds nullopt.
using Sequence = std::vector<std::optional<TestNode>>;

template <bool SkipMissing>
struct TestLayout {
  using Node = TestNode;
  static constexpr bool kSkipMissing = SkipMissing;
  Sequence& nodes;
  std::vector<TestNode*> byId;  // index: id
  [[nodiscard]] int Count() const { return static_cast<int>(nodes.size()); }
  [[nodiscard]] Node* At(int position) const {
    if (position < 0 || position >= Count()) return nullptr;
    auto& slot = nodes[static_cast<size_t>(position)];
    return slot ? &*slot : nullptr;
  }
  static int Precedence(const Node* node) { return node->precedence; }
  static uint16_t Id(const Node* node) { return node->id; }
  static uint16_t ParentId(const Node* node) { return node->parent; }
  static void Link(Node* parent, Node* child) {
    child->parent = parent->id;
    for (uint16_t id : parent->children)
      if (id == child->id) return;
    parent->children.push_back(child->id);
  }
};

// The operator-by-operator linking, as it was before LinkAll searched the
// whole sequence at once.
template <typename Layout>
class ReferenceLinker {
 public:
  using Node = typename Layout::Node;
  explicit ReferenceLinker(const Layout& layout) : layout_(layout) {}
  static constexpr int kNoOperand = std::numeric_limits<int>::max();

  Node* FindPrevious(int p, int prec) const {
    if (p <= 0) return nullptr;
    for (int q = p - 2; q >= 0; q -= 2) {
      Node* node = layout_.At(q);
      if (!node) {
        if (Layout::kSkipMissing) continue;
        return nullptr;
      }
      if (layout_.Precedence(node) <= prec) return node;
    }
    return nullptr;
  }

  Node* FindNext(int p, int prec) const {
    for (int q = p + 2; q < layout_.Count(); q += 2) {
      Node* node = layout_.At(q);
      if (!node) {
        if (Layout::kSkipMissing) continue;
        return nullptr;
      }
      if (layout_.Precedence(node) < prec) return node;
    }
    return nullptr;
  }

  Node* FindLeft(int p, int prec) const {
    if (p <= 0) return nullptr;
    int best = kNoOperand, bestPos = p;
    for (int q = p - 2; q >= 0; q -= 2) {
      Node* node = layout_.At(q);
      if (!node) return nullptr;
      int excess = layout_.Precedence(node) - prec;
      if (excess < 1) break;
      if (excess == 1) {
        bestPos = q;
        break;
      }
      if (excess < best) {
        best = excess;
        bestPos = q;
      }
    }
    if (bestPos != p) {
      Node* node = layout_.At(bestPos);
      return layout_.ParentId(node) == 0 ? node : nullptr;
    }
    return layout_.At(p - 1);
  }

  Node* FindRight(int p, int prec) const {
    int best = kNoOperand, bestPos = p;
    for (int q = p + 2; q < layout_.Count(); q += 2) {
      Node* node = layout_.At(q);
      if (!node) return nullptr;
      int excess = layout_.Precedence(node) - prec;
      if (excess < 0) break;
      if (excess == 0) {
        bestPos = q;
        break;
      }
      if (excess < best) {
        best = excess;
        bestPos = q;
      }
    }
    if (bestPos != p) return layout_.At(bestPos);
    return layout_.At(p + 1);
  }

  void LinkParent(int p) const {
    if (p == 0) return;
    Node* node = layout_.At(p);
    if (!node) return;
    int prec = layout_.Precedence(node);
    Node* prev = FindPrevious(p, prec);
    Node* next = FindNext(p, prec);
    if (!prev) return;
    int prevPrec = layout_.Precedence(prev);
    int nextPrec = next ? layout_.Precedence(next) : -1;
    Node* parent;
    if (prevPrec == nextPrec)
      parent = next && layout_.ParentId(next) == layout_.Id(prev) ? next : prev;
    else if (nextPrec < prevPrec)
      parent = prev;
    else
      parent = next;
    // A precedence below the first operator's leaves no parent to the right.
    if (parent) layout_.Link(parent, node);
  }

  void LinkChildren(int p) const {
    Node* node = layout_.At(p);
    if (!node) return;
    int prec = layout_.Precedence(node);
    if (Node* left = FindLeft(p, prec)) layout_.Link(node, left);
    if (Node* right = FindRight(p, prec)) layout_.Link(node, right);
  }

  void LinkAll() const {
    for (int p = 0; p < layout_.Count(); p += 2) {
      LinkParent(p);
      LinkChildren(p);
    }
  }

 private:
  const Layout& layout_;
};

// Operators at even positions, leaves at odd ones; ids are position + 1.
Sequence MakeSequence(const std::vector<int>& precedences, const std::vector<bool>& missing) {
  Sequence nodes(2 * precedences.size());
  for (size_t k = 0; k < precedences.size(); ++k) {
    if (!missing.empty() && missing[2 * k]) continue;
    nodes[2 * k] = TestNode{static_cast<uint16_t>(2 * k + 1), precedences[k], 0, {}};
  }
  for (size_t k = 0; k < precedences.size(); ++k) {
    if (!missing.empty() && missing[2 * k + 1]) continue;
    nodes[2 * k + 1] = TestNode{static_cast<uint16_t>(2 * k + 2), 0, 0, {}};
  }
  return nodes;
}

std::string Describe(const Sequence& nodes) {
  std::string text;
  for (const auto& node : nodes) {
    if (!node) {
      text += "_ ";
      continue;
    }
    text += std::to_string(node->id) + "^" + std::to_string(node->parent) + "[";
    for (uint16_t child : node->children) text += std::to_string(child) + ",";
    text += "] ";
  }
  return text;
}

template <bool SkipMissing>
std::pair<std::string, std::string> LinkBoth(const std::vector<int>& precedences, const std::vector<bool>& missing) {
  Sequence expected = MakeSequence(precedences, missing);
  Sequence actual = expected;
  TestLayout<SkipMissing> reference{expected, {}};
  TestLayout<SkipMissing> linear{actual, {}};
  ReferenceLinker<TestLayout<SkipMissing>>(reference).LinkAll();
  QNPrecedenceLinker<TestLayout<SkipMissing>>(linear).LinkAll();
  return {Describe(expected), Describe(actual)};
}

std::string Show(const std::vector<int>& precedences, const std::vector<bool>& missing) {
  std::string text = "precedences:";
  for (int p : precedences) text += " " + std::to_string(p);
  text += "  missing:";
  for (size_t q = 0; q < missing.size(); ++q)
    if (missing[q]) text += " " + std::to_string(q);
  return text;
}

void ExpectSameTrees(const std::vector<int>& precedences, const std::vector<bool>& missing = {}) {
  auto [stopExpected, stopActual] = LinkBoth<false>(precedences, missing);
  EXPECT_EQ(stopActual, stopExpected) << "stopping at missing nodes, " << Show(precedences, missing);
  auto [skipExpected, skipActual] = LinkBoth<true>(precedences, missing);
  EXPECT_EQ(skipActual, skipExpected) << "stepping over missing nodes, " << Show(precedences, missing);
}

TEST(PrecedenceLinkerTest, ShapedSequencesLinkAsOperatorByOperator) {
  const std::vector<std::vector<int>> cases = {
      {},
      {-1},
      {-1, 0},
      {-1, 0, 0, 0, 0},               // a chain of equal operators
      {-1, 1, 1, 1},                  // a chain of tighter ones
      {-1, 0, 1, 0, 1, 0},            // alternating
      {-1, 0, 2, 4, 6, 8},            // rising brackets
      {-1, 8, 6, 4, 2, 0},            // falling brackets
      {-1, 0, 5, 3, 5, 1, 0, 7, 2},   // gaps of more than one
      {-1, 2, 3, 2, 3, 3, 2, 1, 4},   // one higher met before lower ones
      {-1, 3, 5, 4, 6, 4, 5, 3},      // equal minima on both sides
      {-1, -1, 0, -1},                // several first-like operators
      {-1, -3, 0, -2, 1},             // precedences below the first one
  };
  for (const auto& precedences : cases) ExpectSameTrees(precedences);
}

TEST(PrecedenceLinkerTest, MissingNodesLinkAsOperatorByOperator) {
  // An operator missing in the middle, at the ends, and a missing leaf.
  ExpectSameTrees({-1, 0, 1, 0, 2}, {false, false, false, false, true, false, false, false, false, false});
  ExpectSameTrees({-1, 2, 1, 2}, {true, false, false, false, false, false, false, false});
  ExpectSameTrees({-1, 2, 1, 2}, {false, false, false, false, false, false, true, false});
  ExpectSameTrees({-1, 0, 0}, {false, true, false, true, false, true});
}

TEST(PrecedenceLinkerTest, RandomSequencesLinkAsOperatorByOperator) {
  std::mt19937 random(20240607);  // fixed, so that a failure repeats
  constexpr int kSequences = 4000;
  constexpr int kLongest = 40;
  for (int round = 0; round < kSequences; ++round) {
    const int operators = std::uniform_int_distribution<int>(1, kLongest)(random);
    // Narrow ranges give long runs of equal precedences, wide ones deep
    // brackets; some rounds go below the first operator's -1.
    const int highest = std::uniform_int_distribution<int>(0, 9)(random);
    const int lowest = round % 5 == 0 ? -3 : 0;
    std::uniform_int_distribution<int> precedence(lowest, highest);
    std::vector<int> precedences{-1};
    for (int k = 1; k < operators; ++k) precedences.push_back(precedence(random));
    std::vector<bool> missing;
    if (round % 3 == 0) {
      std::bernoulli_distribution drop(0.1);
      for (int q = 0; q < 2 * operators; ++q) missing.push_back(drop(random));
    }
    ExpectSameTrees(precedences, missing);
    if (::testing::Test::HasFailure()) break;  // one sequence shows the fault
  }
}

TEST(PrecedenceLinkerTest, LongChainLinksEveryOperator) {
  // Ten thousand equal operators chain to the right: each is the right
  // operand of the one before it and takes the leaf before it as its left.
  constexpr int kOperators = 10000;
  std::vector<int> precedences(kOperators, 0);
  precedences[0] = -1;
  Sequence nodes = MakeSequence(precedences, {});
  TestLayout<false> layout{nodes, {}};
  QNPrecedenceLinker<TestLayout<false>>(layout).LinkAll();
  for (int k = 1; k < kOperators; ++k) {
    const TestNode& node = *nodes[static_cast<size_t>(2 * k)];
    ASSERT_EQ(node.parent, 2 * k - 1) << "operator " << k;
  }
  EXPECT_EQ(nodes[0]->children, (std::vector<uint16_t>{3}));
  EXPECT_EQ(nodes[2]->children, (std::vector<uint16_t>{2, 5}));
  EXPECT_EQ(nodes[2 * (kOperators - 1)]->children, (std::vector<uint16_t>{2 * kOperators - 2, 2 * kOperators}));
}

}  // namespace
