// Walks over the select tree with their frames on the heap. A combination
// of N requests is a chain N levels deep (operators of equal precedence
// chain to the right), so a walk that recursed once per level would exhaust
// the stack on long combinations; these keep an explicit stack instead and
// visit the nodes in the order the recursive walks did.
#pragma once

#include <vector>

#include "stmtforge/gen_select.h"

namespace stmtforge_internal {

// What a visit asks of the walk: go on into the node's members (as they are
// after the visit, so members a split has just made are walked too), leave
// them out, or end the walk.
enum class WalkStep { kDescend, kSkip, kStop };

// Visits the subtree at `root` in pre-order: a node, then each member's
// subtree, left to right. False when a visit stopped the walk.
template <typename Visit>
bool WalkPreOrder(_QNGenSelect& root, Visit&& visit) {
  std::vector<_QNGenSelect*> pending{&root};
  while (!pending.empty()) {
    _QNGenSelect* node = pending.back();
    pending.pop_back();
    const WalkStep step = visit(*node);
    if (step == WalkStep::kStop) return false;
    if (step == WalkStep::kSkip) continue;
    // Pushed last to first, so that the first member is visited first.
    for (int i = node->GetChildCount() - 1; i >= 0; --i)
      if (_QNGenSelect* member = node->GetChild(i)) pending.push_back(member);
  }
  return true;
}

// The leftmost leaf below `node` (the node itself when it has no members).
template <typename Node>
Node& LeftmostLeaf(Node& node) {
  Node* leaf = &node;
  while (leaf->GetChildCount() > 0 && leaf->GetChild(0) != nullptr) leaf = leaf->GetChild(0);
  return *leaf;
}

}  // namespace stmtforge_internal
