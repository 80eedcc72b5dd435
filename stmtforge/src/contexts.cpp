// Contexts of a leaf select: the loop test of its needed tables, the
// contexts that cover them, and the deduction of the one context that fits.
#include "generator_private.h"

void _QNSqlGenerator::SetJoinExclusions(_QNGenSelect& select) {
  graph_->ExcludeOutside(select.GetContext(), universe_ != nullptr ? universe_->GetJoins() : nullptr);
}

// Yields two findings from one walk of the graph: the loop is the return value, while tables that
// do not hang together are only noted in disconnected_.
int _QNSqlGenerator::DetectLoops(_QNGenSelect& select) {
  bool disconnected = false;
  const bool loop = graph_->HasLoop(select.NeededTables(), disconnected);
  disconnected_ = disconnected ? 1 : 0;
  return loop ? 1 : 0;
}

// A context qualifies only when it covers every needed table: with tables 1, 2 and 3 needed, one
// that covers 1 and 2 drops out at 3. An empty list of needed tables lets each non-null context
// qualify.
int _QNSqlGenerator::FindCandidateContexts(_QNGenSelect& select) {
  QNPtrList<QNUniverseContext>& candidates = select.Candidates();
  candidates.Clear();
  if (contexts_ == nullptr) return 0;
  const QNIntList& needed = select.NeededTables();
  for (QNUniverseContext* context : *contexts_) {
    if (context == nullptr) continue;
    bool covers = true;
    for (int32_t table : needed) {
      if (!context->CoversTable(table)) {
        covers = false;
        break;
      }
    }
    if (covers) candidates.Append(context);
  }
  return candidates.IsEmpty() ? 0 : 1;
}

int _QNSqlGenerator::ResolveLeafContext(_QNGenSelect& select) {
  if (parameters_ != nullptr && parameters_->IsWithoutContexts()) {
    select.SetContextState(kQNContextNotNeeded);
    select.SetContext(nullptr, 0);
    return 1;
  }
  SetJoinExclusions(select);
  select.SetContextState(DetectLoops(select) ? kQNContextNeeded : kQNContextNotNeeded);
  if (select.GetContextState() != kQNContextNeeded) return 1;
  FindCandidateContexts(select);
  const int n = select.Candidates().Count();
  // Several candidates are not a failure here: the return stays 1, so the walk in ResolveContexts
  // still gathers the candidates of the remaining leaves before Generate asks the caller.
  if (n > 1) {
    status_ = kQNGenAmbiguousContext;
  } else if (n == 1) {
    select.SetContext(select.Candidates().At(0), 1);
  }
  return 1;
}
