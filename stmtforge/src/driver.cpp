// The generation loop: passes over the select tree until every leaf is
// written, asking the caller (through the two callbacks) when several
// contexts fit or when tables cannot all be joined; then the columns and
// sorts of combined nodes, the SYNCHRO check and the merging of set
// operators. Also user SQL.
#include "generator_private.h"
#include "query/query.h"
#include "query/request.h"
#include "tree_walk.h"
#include "utilkit/batchmode.h"

// Repeats GeneratePass until a pass ends in something other than a question. Each answer is stored
// in the tree or in cartesianPolicy_, and the next pass takes up the same tree with it. The result
// depends on error_ alone, so each failing branch here sets it or relies on the step that failed
// to have set it.
int _QNSqlGenerator::Generate(QNContextCallback contextCallback, QNCartesianCallback cartesianCallback) {
  QNUniverseOptions* options = universe_ != nullptr ? universe_->GetOptions() : nullptr;
  contextCallback_ = contextCallback;
  cartesianCallback_ = cartesianCallback;
  errorText_.Empty();
  if (parameters_ == nullptr) {
    error_ = kQNGenNoParameters;
    return 0;
  }
  // The universe's ban overrides a policy set earlier, and it has to be in place before the first
  // pass can report tables that do not join.
  if (options != nullptr && options->IsCartesianForbidden()) cartesianPolicy_ = kQNCartesianRefuse;
  error_ = 0;
  for (;;) {
    const int32_t status = GeneratePass();
    if (status == kQNGenAmbiguousContext) {
      if (QNBatchMode::IsOn()) {
        error_ = kQNGenAmbiguousInBatch;
        status_ = kQNGenFailed;
        break;
      }
      if (!AskContexts(*tree_)) {
        status_ = kQNGenFailed;
        break;
      }
      continue;  // the status stays 1: the next pass keeps the tree
    }
    if (status == kQNGenCartesian) {
      // Going round again is enough, because the leaf that reported the Cartesian product has its
      // joins marked as resolved. Two such leaves cost two extra passes, and the second is
      // accepted here without another question.
      if (cartesianPolicy_ == kQNCartesianAccept) continue;
      // Nobody can answer in batch mode, so the product is accepted unless the policy refuses it.
      if (cartesianPolicy_ != kQNCartesianRefuse && QNBatchMode::IsOn()) {
        cartesianPolicy_ = kQNCartesianAccept;
        continue;
      }
      if (cartesianPolicy_ == kQNCartesianRefuse) {
        error_ = kQNGenCartesianRefused;
        status_ = kQNGenFailed;
        break;
      }
      if (cartesianCallback_ != nullptr && cartesianCallback_(0) != 0) {
        cartesianPolicy_ = kQNCartesianAccept;
        continue;
      }
      error_ = kQNGenCartesianDeclined;
      status_ = kQNGenFailed;
      break;
    }
    // A refusal by the policy is reported as such, not as the user's.
    if (status == kQNGenFailed && error_ == kQNGenCartesianDeclined && cartesianPolicy_ == kQNCartesianRefuse)
      error_ = kQNGenCartesianRefused;
    break;
  }
  return error_ == 0 ? 1 : 0;
}

int32_t _QNSqlGenerator::GeneratePass() {
  // Only a new generator builds the graph and the tree. Passes after a question arrive with the
  // ambiguous or Cartesian status and must keep the tree, which holds the chosen contexts and the
  // leaves already written.
  if (status_ == kQNGenNew) {
    if (!BuildJoinGraph() || !CheckRequestConditions() || !BuildSelectTree() || !ResolveContexts(*tree_)) {
      tree_.reset();
      // A more precise code left by the failing step is kept.
      if (error_ == 0) error_ = kQNGenMissingPart;
      return status_ = kQNGenFailed;
    }
    if (status_ == kQNGenAmbiguousContext) return status_;
  }
  if (!tree_) return status_ = kQNGenFailed;
  status_ = GenerateTree(*tree_);
  if (status_ == kQNGenCartesian || status_ == kQNGenFailed) return status_;
  if (error_ == 0) {
    InheritColumns(*tree_);
    InheritSorts(*tree_);
  }
  if (CheckCombinedWithSynchro(*tree_)) {
    error_ = kQNGenSynchroInCombination;
    return status_ = kQNGenFailed;
  }
  if (!CombineSelects(*tree_)) return status_ = kQNGenFailed;
  generationDate_ = QNDateTime::Now();
  return status_;
}

// Writes the leaves in tree order and stops at the first that is not done. Leaves written by an
// earlier pass are skipped, so a repeated pass resumes where the last one stopped; with nothing
// left to write the status is done.
int32_t _QNSqlGenerator::GenerateTree(_QNGenSelect& node) {
  using stmtforge_internal::WalkStep;
  int32_t status = kQNGenDone;
  stmtforge_internal::WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.IsWritten()) return WalkStep::kSkip;
    if (visited.GetRequest() != nullptr) {
      status = GenerateSelectStatement(visited);
      return status == kQNGenDone ? WalkStep::kSkip : WalkStep::kStop;
    }
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    // A node with neither a request nor members has nothing to be written from.
    status = kQNGenFailed;
    return WalkStep::kStop;
  });
  return status;
}

int32_t _QNSqlGenerator::GenerateSelectStatement(_QNGenSelect& leaf) {
  int32_t status = kQNGenDone;
  if (!leaf.AreJoinsResolved()) {
    status = ResolveJoins(leaf);
    // Set before the disconnected test: after the product is accepted, the next pass must go
    // straight to the clauses instead of reporting the same leaf again.
    leaf.SetJoinsResolved(1);
    if (disconnected_) {
      disconnected_ = 0;
      return kQNGenCartesian;
    }
    if (status != kQNGenDone) return status;
  }
  if (!GenerateSelectList(leaf) || !GenerateFrom(leaf) || !GenerateWhere(leaf) || !GenerateGroupBy(leaf) ||
      !GenerateHaving(leaf) || !GenerateOrderBy(leaf))
    return kQNGenFailed;
  leaf.SetWritten(1);
  return kQNGenDone;
}

// Replaces the tree with a single leaf that holds the caller's text and takes its columns from the
// first request. The leaf counts as written and the status as done, so a later pass neither
// rebuilds the tree nor generates over the text. Until the new leaf exists, a failure leaves the
// old tree in place.
QNSuccess _QNSqlGenerator::SetUserSQL(const QNString& sql) {
  _QNRequest* first = query_ != nullptr ? dynamic_cast<_QNRequest*>(query_->GetRequest(0)) : nullptr;
  if (first == nullptr) return QNSuccess::Fail();
  QNString converted = sql;
  ConvertPromptSyntax(converted);
  std::unique_ptr<_QNGenSelect> leaf = Allocate<_QNGenSelect>(converted, universe_);
  if (!leaf) return QNSuccess::Fail();
  QNReqResultPart* results = first->GetResultPart();
  for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) {
    const QNReqObject* object = results->GetObject(i);
    if (object != nullptr) leaf->AddColumn(object->GetObjectId(), object->IsVisible() ? 1 : 0);
  }
  leaf->SetWritten(1);
  tree_ = std::move(leaf);
  status_ = kQNGenDone;
  return QNSuccess::Ok();
}
