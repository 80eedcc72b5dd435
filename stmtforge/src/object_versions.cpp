// Object versions: one version for every versioned object of a leaf, the
// common version they all match when there is one, else each object's
// first usable version.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/subreq_part.h"
#include "query/tree_item.h"
#include "tree_walk.h"

// Collects the objects and predefined conditions that a leaf's request mentions, has each
// versioned object refresh its usable flags against them, then selects a version for each. The
// tree walk hands every node with a request and no children to the leaf method, and the first leaf
// that fails ends the walk with the reason in error_. All flags are refreshed before versions are
// compared, because the choice of a common version reads the flags of several objects.
int _QNSqlGenerator::ResolveObjectVersions(_QNGenSelect& node) {
  using stmtforge_internal::WalkStep;
  return stmtforge_internal::WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    if (visited.GetRequest() == nullptr) return WalkStep::kSkip;
    return ResolveLeafObjectVersions(visited) ? WalkStep::kSkip : WalkStep::kStop;
  }) ? 1 : 0;
}

int _QNSqlGenerator::ResolveLeafObjectVersions(_QNGenSelect& leaf) {
  _QNRequest* request = leaf.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  QNIntList objects, conditions;
  // An id is listed once, however often the request uses it, so no object weighs twice in the
  // scores below. First-seen order is kept and matters: the candidates for the common version come
  // from the first versioned object.
  auto add = [](QNIntList& list, int32_t id) {
    if (list.IndexOf(id) < 0) list.Append(id);
  };
  QNReqResultPart* results = request->GetResultPart();
  for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) add(objects, results->GetObjectId(i));
  QNReqSortPart* sorts = request->GetSortPart();
  for (int i = 0; sorts != nullptr && i < sorts->GetSortCount(); ++i) add(objects, sorts->GetObjectId(i));
  QNReqConditionPart* part = request->GetConditionPart();
  for (int i = 0; part != nullptr && i < part->GetConditionCount(kQNConditionsSaved); ++i) {
    QNReqCondition* c = part->GetCondition(i, kQNConditionsSaved);
    if (c == nullptr) continue;
    // Predefined conditions go into their own list: PrepareVersions takes them apart from the
    // objects, and their ids are never looked up as objects here.
    if (c->IsPredefinedCondition()) {
      add(conditions, c->GetObjectId());
      continue;
    }
    add(objects, c->GetObjectId());
    for (int k = 0; k < c->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = c->GetOperand(k);
      if (operand != nullptr && (operand->GetType() == kQNOperandObject || operand->IsAggregateSubQuery()))
        add(objects, operand->GetValueObjectId(0));
    }
  }
  std::vector<QNUniverseItem*> versioned;
  for (int32_t id : objects) {
    QNUniverseItem* item = dictionary->GetObject(id);
    if (item == nullptr) {
      error_ = kQNGenMissingObject;
      return 0;
    }
    if (!item->HasVersions()) continue;
    // Without fresh usable flags no version can be trusted to fit.
    if (!item->PrepareVersions(objects, conditions)) {
      error_ = kQNGenIncompatible;
      return 0;
    }
    versioned.push_back(item);
  }
  if (versioned.empty()) return 1;
  auto usableMatching = [](QNUniverseItem& item, const QNUniverseVersion& v) -> QNUniverseVersion* {
    // Takes the item's first usable match, so when several of its versions match, the one listed
    // earliest is selected.
    for (int i = 0; i < item.GetVersionCount(); ++i) {
      QNUniverseVersion* own = item.GetVersion(i);
      if (own != nullptr && own->IsUsable() && v.Matches(*own)) return own;
    }
    return nullptr;
  };
  std::vector<QNUniverseVersion*> common;
  // With a single versioned object there is nothing to agree on, so the search is skipped and the
  // last loop takes its first usable version.
  if (versioned.size() > 1) {
    for (int i = 0; i < versioned[0]->GetVersionCount(); ++i) {
      QNUniverseVersion* v = versioned[0]->GetVersion(i);
      if (v == nullptr) continue;
      bool everyone = true;
      for (size_t k = 1; k < versioned.size() && everyone; ++k) everyone = usableMatching(*versioned[k], *v) != nullptr;
      if (everyone) common.push_back(v);
    }
  }
  if (versioned.size() != 1 && !common.empty()) {
    QNUniverseVersion* winner = common[0];
    if (common.size() > 1) {
      int best = -1;
      for (QNUniverseVersion* candidate : common) {
        int score = 0;
        for (QNUniverseItem* item : versioned) {
          const int n = item->GetVersionCount();
          for (int i = 0; i < n; ++i) {
            QNUniverseVersion* v = item->GetVersion(i);
            // Earlier versions weigh more. In an item with 3 versions, matches at positions 0 and
            // 2 add 3 + 1 = 4, while a lone match at position 1 adds 2. The candidate's score is
            // the sum over all versioned objects.
            if (v != nullptr && v->IsUsable() && candidate->Matches(*v)) score += n - i;
          }
        }
        // The strict comparison keeps the earlier candidate on a tie, so the order of the first
        // object's versions decides.
        if (score > best) {
          best = score;
          winner = candidate;
        }
      }
    }
    // Selecting one of the item's own versions (or none) cannot fail.
    for (QNUniverseItem* item : versioned) (void)item->SelectVersion(usableMatching(*item, *winner));
    return 1;
  }
  // Reached with one versioned object or when no version is common to all. Objects are now settled
  // independently, and a failure leaves the selections already made on earlier objects in place.
  for (QNUniverseItem* item : versioned) {
    QNUniverseVersion* first = nullptr;
    for (int i = 0; i < item->GetVersionCount() && first == nullptr; ++i) {
      QNUniverseVersion* v = item->GetVersion(i);
      if (v != nullptr && v->IsUsable()) first = v;
    }
    if (first == nullptr) {
      error_ = kQNGenIncompatible;
      return 0;
    }
    (void)item->SelectVersion(first);  // the item's own version: cannot fail
  }
  return 1;
}
