// The generation loop: passes over the select tree until every leaf is
// written, asking the caller (through the two callbacks) when several
// contexts fit or when tables cannot all be joined; then the columns and
// sorts of combined nodes, the SYNCHRO check and the merging of set
// operators. Also the context resolution of the tree and user SQL.
#include <new>

#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "utilkit/batchmode.h"

int _QNSqlGenerator::Generate(QNContextCallback contextCallback, QNCartesianCallback cartesianCallback) {
  QNUniverseOptions* options = universe_ != nullptr ? universe_->GetOptions() : nullptr;
  contextCallback_ = contextCallback;
  cartesianCallback_ = cartesianCallback;
  if (parameters_ == nullptr) {
    error_ = kQNGenNoParameters;
    return 0;
  }
  if (options != nullptr && options->IsCartesianForbidden()) cartesianPolicy_ = 2;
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
      if (cartesianPolicy_ == 1) continue;
      if (cartesianPolicy_ != 2 && QNBatchMode::IsOn()) {
        cartesianPolicy_ = 1;
        continue;
      }
      if (cartesianPolicy_ == 2) {
        error_ = kQNGenCartesianRefused;
        status_ = kQNGenFailed;
        break;
      }
      if (cartesianCallback_ != nullptr && cartesianCallback_(0) != 0) {
        cartesianPolicy_ = 1;
        continue;
      }
      error_ = kQNGenCartesianDeclined;
      status_ = kQNGenFailed;
      break;
    }
    // A refusal by the policy is reported as such, not as the user's.
    if (status == kQNGenFailed && error_ == kQNGenCartesianDeclined && cartesianPolicy_ == 2)
      error_ = kQNGenCartesianRefused;
    break;
  }
  return error_ == 0 ? 1 : 0;
}

int32_t _QNSqlGenerator::GeneratePass() {
  if (status_ == kQNGenNew) {
    if (!BuildJoinGraph() || !BuildSelectTree() || !ResolveContexts(*tree_)) {
      tree_.reset();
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

int32_t _QNSqlGenerator::GenerateTree(_QNGenSelect& node) {
  if (node.IsWritten()) return kQNGenDone;
  if (node.GetRequest() != nullptr) return GenerateSelectStatement(node);
  if (node.GetChildCount() == 0) return kQNGenFailed;
  for (int i = 0; i < node.GetChildCount(); ++i) {
    _QNGenSelect* member = node.GetChild(i);
    if (member == nullptr) return kQNGenFailed;
    const int32_t status = GenerateTree(*member);
    if (status != kQNGenDone) return status;
  }
  return kQNGenDone;
}

int32_t _QNSqlGenerator::GenerateSelectStatement(_QNGenSelect& leaf) {
  int32_t status = kQNGenDone;
  if (!leaf.AreJoinsResolved()) {
    status = ResolveJoins(leaf);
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

int _QNSqlGenerator::ResolveContexts(_QNGenSelect& node) {
  if (node.GetRequest() == nullptr) {
    for (int i = 0; i < node.GetChildCount(); ++i)
      if (node.GetChild(i) == nullptr || !ResolveContexts(*node.GetChild(i))) return 0;
    return node.GetChildCount() > 0 ? 1 : 0;
  }
  if (!CollectNeededTables(node)) return 0;
  return ResolveLeafContext(node);
}

namespace {

void CollectLeaves(_QNGenSelect& node, std::vector<_QNGenSelect*>& leaves) {
  if (node.GetChildCount() == 0) {
    leaves.push_back(&node);
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (node.GetChild(i) != nullptr) CollectLeaves(*node.GetChild(i), leaves);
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
    auto* copy = new (std::nothrow) _QNRequest(*request);
    auto member = std::unique_ptr<_QNGenSelect>(copy != nullptr ? new (std::nothrow) _QNGenSelect(copy, universe_)
                                                                 : nullptr);
    if (!member) {
      delete copy;
      error_ = kQNGenNoMemory;
      return 0;
    }
    member->SetContext(context, 0);
    if (!CollectNeededTables(*member)) return 0;
    members.push_back(std::move(member));
  }
  leaf.SetCombineKind(kQNSelectUnion);
  leaf.SetUserCombined(0);
  leaf.SetRequest(nullptr);
  leaf.SetContext(nullptr, 0);
  for (auto& member : members) leaf.AddChild(member.release());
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
  const int32_t kind = node.GetCombineKind();
  if (node.IsUserCombined() || kind == kQNSelectJoin || kind == kQNSelectSynchro) {
    for (int i = 0; i < node.GetChildCount(); ++i) {
      if (node.GetChild(i) == nullptr) {
        error_ = kQNGenMissingPart;
        return 0;
      }
      if (!AskContexts(*node.GetChild(i))) return 0;
    }
    return 1;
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

QNSuccess _QNSqlGenerator::SetUserSQL(const QNString& sql) {
  _QNRequest* first = query_ != nullptr ? dynamic_cast<_QNRequest*>(query_->GetRequest(0)) : nullptr;
  if (first == nullptr) return QNSuccess::Fail();
  QNString converted = sql;
  ConvertPromptSyntax(converted);
  auto leaf = std::unique_ptr<_QNGenSelect>(new (std::nothrow) _QNGenSelect(converted, universe_));
  if (!leaf) {
    error_ = kQNGenNoMemory;
    return QNSuccess::Fail();
  }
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
