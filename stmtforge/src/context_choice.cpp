// Contexts of the select tree: the context resolution of every leaf, and
// the questions to the caller when several contexts fit; several chosen
// contexts turn a leaf into a UNION of one select per context.
#include "generator_private.h"
#include "query/query.h"
#include "query/request.h"
#include "tree_walk.h"

using stmtforge_internal::WalkPreOrder;
using stmtforge_internal::WalkStep;

int _QNSqlGenerator::ResolveContexts(_QNGenSelect& node) {
  return WalkPreOrder(node, [&](_QNGenSelect& visited) {
    // A node without a request is a combination, and holds members.
    if (visited.GetRequest() == nullptr) return visited.GetChildCount() > 0 ? WalkStep::kDescend : WalkStep::kStop;
    return CollectNeededTables(visited) && ResolveLeafContext(visited) ? WalkStep::kSkip : WalkStep::kStop;
  }) ? 1 : 0;
}

namespace {

void CollectLeaves(_QNGenSelect& node, std::vector<_QNGenSelect*>& leaves) {
  WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    leaves.push_back(&visited);
    return WalkStep::kSkip;
  });
}

}  // namespace

int _QNSqlGenerator::ApplyChosenContexts(_QNGenSelect& leaf, const std::vector<QNUniverseContext*>& chosen) {
  if (chosen.size() == 1) {
    leaf.SetContext(chosen[0], 0);
    return 1;
  }
  // One select per chosen context, combined by UNION.
  _QNRequest* request = leaf.GetRequest();
  std::vector<std::unique_ptr<_QNGenSelect>> members;
  for (QNUniverseContext* context : chosen) {
    std::unique_ptr<_QNGenSelect> member = NewLeafCopy(*request);
    if (!member) return 0;
    member->SetContext(context, 0);
    if (!CollectNeededTables(*member)) return 0;
    members.push_back(std::move(member));
  }
  leaf.SetCombineKind(kQNSelectUnion);
  leaf.SetUserCombined(0);
  leaf.SetRequest(nullptr);
  leaf.SetContext(nullptr, 0);
  for (auto& member : members) leaf.AddChild(std::move(member));
  return 1;
}

int _QNSqlGenerator::AskForLeaf(_QNGenSelect&, QNPtrList<QNUniverseContext>& candidates, const QNString& name,
                                bool& asked, std::vector<QNUniverseContext*>& chosen) {
  asked = true;
  if (contextCallback_ == nullptr) {
    error_ = kQNGenNoContextChosen;
    return 0;
  }
  std::unique_ptr<QNPtrList<QNUniverseContext>> answer(contextCallback_(0, 1, &candidates, &name));
  if (!answer || answer->IsEmpty()) {
    error_ = kQNGenNoContextChosen;
    return 0;
  }
  for (QNUniverseContext* context : *answer) chosen.push_back(context);
  return 1;
}

int _QNSqlGenerator::AskContexts(_QNGenSelect& node) {
  // A leaf that gets several contexts becomes a UNION of new leaves, which
  // the walk leaves alone: each has its context.
  return WalkPreOrder(node, [&](_QNGenSelect& visited) {
    const int32_t kind = visited.GetCombineKind();
    if (visited.GetChildCount() > 0 && (visited.IsUserCombined() || kind == kQNSelectJoin || kind == kQNSelectSynchro))
      return WalkStep::kDescend;
    return AskContextsOfNode(visited) ? WalkStep::kSkip : WalkStep::kStop;
  }) ? 1 : 0;
}

int _QNSqlGenerator::AskContextsOfNode(_QNGenSelect& node) {
  auto needsChoice = [](const _QNGenSelect& leaf) {
    return leaf.GetRequest() != nullptr && leaf.GetContextState() == kQNContextNeeded && leaf.GetContext() == nullptr;
  };
  if (node.GetChildCount() == 0) {
    if (!needsChoice(node)) return 1;
    bool asked = false;
    std::vector<QNUniverseContext*> chosen;
    if (!AskForLeaf(node, node.Candidates(), *node.GetRequest()->GetName(), asked, chosen)) return 0;
    return ApplyChosenContexts(node, chosen);
  }
  // A node of the generator's own splits: one question for all its leaves.
  std::vector<_QNGenSelect*> leaves;
  CollectLeaves(node, leaves);
  QNPtrList<QNUniverseContext> gathered;
  QNString name;
  for (_QNGenSelect* leaf : leaves) {
    for (QNUniverseContext* c : leaf->Candidates())
      if (gathered.IndexOf(c) < 0) gathered.Append(c);
    if (leaf->GetRequest() != nullptr) name = *leaf->GetRequest()->GetName();
  }
  std::vector<QNUniverseContext*> chosen;
  if (gathered.Count() > 1) {
    bool asked = false;
    if (!AskForLeaf(node, gathered, name, asked, chosen)) return 0;
  } else if (gathered.Count() == 1) {
    chosen.push_back(gathered.At(0));
  } else {
    return 1;
  }
  for (_QNGenSelect* leaf : leaves)
    if (needsChoice(*leaf) && !ApplyChosenContexts(*leaf, chosen)) return 0;
  return 1;
}
