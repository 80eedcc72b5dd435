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

#include <limits>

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
    layout_.Link(parent, node);
  }

  // Gives the operator at p its two operands.
  void LinkChildren(int p) const {
    Node* node = layout_.At(p);
    if (!node) return;
    int prec = layout_.Precedence(node);
    if (Node* left = FindLeft(p, prec)) layout_.Link(node, left);
    if (Node* right = FindRight(p, prec)) layout_.Link(node, right);
  }

  // Links every operator, left to right.
  void LinkAll() const {
    for (int p = 0; p < layout_.Count(); p += 2) {
      LinkParent(p);
      LinkChildren(p);
    }
  }

 private:
  const Layout& layout_;
};
