// Precedence linking, shared by the request-combination tree and the
// working condition tree: both lay out an infix expression as a sequence of
// nodes, operator node of term k at position 2k and its operand (a leaf) at
// 2k+1, each operator with a precedence (lower binds more loosely), and link
// it into a tree in which an operator takes as left operand the nearest
// tighter-binding subtree to its left (or the leaf just before it), as right
// operand the subtree to its right up to the next looser operator, and
// operators of equal precedence chain to the right.
//
// A Layout adapter supplies: Node; Count(); At(position) (null when the
// position holds no node); Precedence(node); Id(node); ParentId(node);
// Link(parent, child) (sets the child's parent and adds it to the parent's
// children, without duplicates); and kSkipMissing, whether the searches for
// the previous and next operator step over positions without a node (the
// condition tree) or stop there (the combination tree).
#pragma once

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

template <typename Layout>
class QNPrecedenceLinker {
 public:
  using Node = typename Layout::Node;

  explicit QNPrecedenceLinker(const Layout& layout) : layout_(layout) {}

  // The operand searches remember the tightest-binding candidate; any
  // difference of precedence counts, however wide the brackets.
  static constexpr int kNoOperand = std::numeric_limits<int>::max();

  // The nearest operator to the left of p whose precedence is at most prec.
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

  // The nearest operator to the right of p whose precedence is below prec.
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

  // The left operand of the operator at p.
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

  // The right operand of the operator at p.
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

  // Gives the operator at p its parent.
  void LinkParent(int p) const {
    if (p == 0) return;
    Node* node = layout_.At(p);
    if (!node) return;
    int prec = layout_.Precedence(node);
    LinkToParent(node, FindPrevious(p, prec), FindNext(p, prec));
  }

  // Gives the operator at p its two operands.
  void LinkChildren(int p) const {
    Node* node = layout_.At(p);
    if (!node) return;
    int prec = layout_.Precedence(node);
    if (Node* left = FindLeft(p, prec)) layout_.Link(node, left);
    if (Node* right = FindRight(p, prec)) layout_.Link(node, right);
  }

  // Links every operator, left to right, as LinkParent then LinkChildren at
  // each one would. Linking changes parents and children only, never which
  // nodes are present or their precedences, so the four searches of every
  // operator are answered up front; only the parent tests that read links
  // are left to the moment of linking. Linear in the number of nodes, where
  // searching at each operator is quadratic in a chain of equal operators.
  void LinkAll() const {
    const Searches found = SearchAll();
    for (size_t k = 0; k < found.nodes.size(); k += 2) {
      Node* node = found.nodes[k];
      if (!node) continue;
      const size_t op = k / 2;
      if (k != 0) LinkToParent(node, found.previous[op], found.next[op]);
      if (Node* left = found.left[op].Resolve(layout_)) layout_.Link(node, left);
      if (Node* right = found.right[op]) layout_.Link(node, right);
    }
  }

 private:
  // A left operand: the leaf before the operator, a subtree that counts only
  // while it has no parent, or none.
  struct LeftOperand {
    Node* node = nullptr;
    bool onlyWithoutParent = false;
    [[nodiscard]] Node* Resolve(const Layout& layout) const {
      if (onlyWithoutParent && node && layout.ParentId(node) != 0) return nullptr;
      return node;
    }
  };

  // Every node by position, and the searches' answers per operator (operator
  // k stands at position 2k).
  struct Searches {
    std::vector<Node*> nodes;
    std::vector<int> precedence;
    std::vector<Node*> previous;
    std::vector<Node*> next;
    std::vector<LeftOperand> left;
    std::vector<Node*> right;
  };

  void LinkToParent(Node* node, Node* prev, Node* next) const {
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
    if (parent) layout_.Link(parent, node);
  }

  // Each pass keeps a stack of operator indexes whose precedences rise from
  // bottom to top: an operator hides every one behind it of equal or higher
  // precedence from the searches still to come, being nearer and at most as
  // high, so each operator is pushed and popped once.
  Searches SearchAll() const {
    Searches s;
    const int count = layout_.Count();
    s.nodes.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int q = 0; q < count; ++q) s.nodes.push_back(layout_.At(q));
    const size_t ops = (s.nodes.size() + 1) / 2;
    s.precedence.assign(ops, 0);
    for (size_t k = 0; k < ops; ++k)
      if (Node* node = s.nodes[2 * k]) s.precedence[k] = layout_.Precedence(node);
    s.previous.assign(ops, nullptr);
    s.next.assign(ops, nullptr);
    s.left.assign(ops, LeftOperand{});
    s.right.assign(ops, nullptr);
    std::vector<size_t> stack;
    stack.reserve(ops);
    SearchPrevious(s, stack);
    SearchNext(s, stack);
    SearchLeft(s, stack);
    SearchRight(s, stack);
    return s;
  }

  [[nodiscard]] static Node* OperatorNode(const Searches& s, size_t op) { return s.nodes[2 * op]; }

  // FindPrevious: the nearest operator to the left at most as high.
  static void SearchPrevious(Searches& s, std::vector<size_t>& stack) {
    stack.clear();
    for (size_t k = 0; k < s.precedence.size(); ++k) {
      if (!OperatorNode(s, k)) {
        if (!Layout::kSkipMissing) stack.clear();
        continue;
      }
      const int prec = s.precedence[k];
      while (!stack.empty() && s.precedence[stack.back()] > prec) stack.pop_back();
      if (k != 0 && !stack.empty()) s.previous[k] = OperatorNode(s, stack.back());
      stack.push_back(k);
    }
  }

  // FindNext: the nearest operator to the right strictly lower.
  static void SearchNext(Searches& s, std::vector<size_t>& stack) {
    stack.clear();
    for (size_t k = s.precedence.size(); k-- > 0;) {
      if (!OperatorNode(s, k)) {
        if (!Layout::kSkipMissing) stack.clear();
        continue;
      }
      const int prec = s.precedence[k];
      while (!stack.empty() && s.precedence[stack.back()] >= prec) stack.pop_back();
      if (!stack.empty()) s.next[k] = OperatorNode(s, stack.back());
      stack.push_back(k);
    }
  }

  // FindLeft: walking left over higher operators, the first one exactly one
  // higher, else the nearest of the lowest met before one at most as high;
  // none when the walk meets a missing node first.
  static void SearchLeft(Searches& s, std::vector<size_t>& stack) {
    stack.clear();
    bool missingBehind = false;
    for (size_t k = 0; k < s.precedence.size(); ++k) {
      if (!OperatorNode(s, k)) {
        stack.clear();
        missingBehind = true;
        continue;
      }
      const int prec = s.precedence[k];
      // The stack rises strictly, so the last one popped is the lowest of
      // those the walk passes, and the nearest of that precedence.
      std::optional<size_t> lowest;
      while (!stack.empty() && s.precedence[stack.back()] > prec + 1) {
        lowest = stack.back();
        stack.pop_back();
      }
      LeftOperand& left = s.left[k];
      if (k == 0) {
        // no operand to the left of the first operator
      } else if (!stack.empty() && s.precedence[stack.back()] == prec + 1) {
        left = {OperatorNode(s, stack.back()), true};
      } else if (stack.empty() && missingBehind) {
        // the walk meets a missing node
      } else if (lowest) {
        left = {OperatorNode(s, *lowest), true};
      } else {
        left = {s.nodes[2 * k - 1], false};
      }
      while (!stack.empty() && s.precedence[stack.back()] >= prec) stack.pop_back();
      stack.push_back(k);
    }
  }

  // FindRight: walking right over operators at least as high, the first one
  // as high, else the nearest of the lowest met before a lower one; none
  // when the walk meets a missing node first.
  static void SearchRight(Searches& s, std::vector<size_t>& stack) {
    stack.clear();
    bool missingAhead = false;
    for (size_t k = s.precedence.size(); k-- > 0;) {
      if (!OperatorNode(s, k)) {
        stack.clear();
        missingAhead = true;
        continue;
      }
      const int prec = s.precedence[k];
      std::optional<size_t> lowest;
      while (!stack.empty() && s.precedence[stack.back()] > prec) {
        lowest = stack.back();
        stack.pop_back();
      }
      Node*& right = s.right[k];
      if (!stack.empty() && s.precedence[stack.back()] == prec)
        right = OperatorNode(s, stack.back());
      else if (stack.empty() && missingAhead)
        right = nullptr;
      else if (lowest)
        right = OperatorNode(s, *lowest);
      else
        right = 2 * k + 1 < s.nodes.size() ? s.nodes[2 * k + 1] : nullptr;
      while (!stack.empty() && s.precedence[stack.back()] >= prec) stack.pop_back();
      stack.push_back(k);
    }
  }

  const Layout& layout_;
};
