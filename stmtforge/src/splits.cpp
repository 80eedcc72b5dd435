// The splits of a leaf select: incompatible objects into JOIN or SYNCHRO
// members, an OR of WHERE and HAVING conditions into a UNION, and the
// operators "each value" and "except" into INTERSECT and MINUS. A split
// either makes every member or fails with the tree unchanged below the node.
#include <algorithm>
#include <vector>

#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/subreq_part.h"
#include "query/tree_item.h"
#include "tree_walk.h"

namespace {

using stmtforge_internal::WalkPreOrder;
using stmtforge_internal::WalkStep;
using Members = std::vector<std::unique_ptr<_QNGenSelect>>;

// Replaces a leaf's request with a combination of members, each holding a copy of the request or
// of one sub-request, adjusted to cover its share. Each split walks the tree and passes nodes with
// a request and no children to its leaf method, which returns 1 also when there is nothing to
// split and 0 to stop the walk. Members gather in a local list and are attached only once all of
// them exist. BuildSelectTree runs the splits in sequence, so each one also sees the leaves made
// by those before it.
_QNReqConditionPart* ConcretePart(_QNRequest& request) {
  return dynamic_cast<_QNReqConditionPart*>(request.GetConditionPart());
}

// The node becomes a combination of `kind` made by the generator, holding
// the members in order instead of its request.
void BecomeCombination(_QNGenSelect& node, int32_t kind, Members& members) {
  node.SetCombineKind(kind);
  // With this flag cleared, ForEachUserCombination neither visits the node nor goes below it, so
  // InheritColumns and InheritSorts add nothing to it.
  node.SetUserCombined(0);
  for (auto& member : members) node.AddChild(std::move(member));
  // Comes last: from here on the node counts as an inner node for the walks, and callers must be
  // done with pointers into its old request.
  node.SetRequest(nullptr);
}

}  // namespace

// The splits walk the leaves as they stand before the walk; a leaf that a
// split makes into a combination keeps its new members unwalked, except for
// the set operators, whose members may hold a further "each value" or
// "except" condition.
int _QNSqlGenerator::SplitIncompatibleObjects(_QNGenSelect& node) {
  if (read31_) return 1;
  return WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    if (visited.GetRequest() == nullptr) return WalkStep::kSkip;
    return SplitLeafIncompatibleObjects(visited) ? WalkStep::kSkip : WalkStep::kStop;
  }) ? 1 : 0;
}

int _QNSqlGenerator::SplitLeafIncompatibleObjects(_QNGenSelect& node) {
  _QNRequest* request = node.GetRequest();
  auto* part = dynamic_cast<_QNReqSubReqPart*>(request->GetSubReqPart());
  if (part == nullptr) return 1;
  // Sub-requests already built are kept. Fewer than two means that the whole request fits in one
  // select.
  if (part->GetSubRequestCount() == 0) part->Build();
  if (part->GetSubRequestCount() < 2) return 1;
  QNUniverseOptions* options = universe_->GetOptions();
  const bool allowed0 = options != nullptr && options->IsSplitAllowed(0);
  const bool allowed1 = options != nullptr && options->IsSplitAllowed(1);
  // When both kinds of split are allowed no pair could be refused, so the pairwise check is left
  // out.
  if (!(allowed0 && allowed1)) {
    QNUniverseDictionary* dictionary = universe_->GetDictionary();
    std::vector<QNUniverseItem*> items;
    auto add = [&](QNUniverseItem* item) {
      // Ids the dictionary does not know are passed over, and an item used in several places is
      // compared once.
      if (item != nullptr && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    };
    QNReqResultPart* results = request->GetResultPart();
    for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i)
      add(dictionary->GetObject(results->GetObjectId(i)));
    QNReqSortPart* sorts = request->GetSortPart();
    for (int i = 0; sorts != nullptr && i < sorts->GetSortCount(); ++i) add(dictionary->GetObject(sorts->GetObjectId(i)));
    QNReqConditionPart* conditions = request->GetConditionPart();
    for (int i = 0; conditions != nullptr && i < conditions->GetConditionCount(kQNConditionsSaved); ++i) {
      QNReqCondition* c = conditions->GetCondition(i, kQNConditionsSaved);
      if (c == nullptr) continue;
      if (c->IsPredefinedCondition()) {
        add(dictionary->GetCondition(c->GetObjectId()));
        continue;
      }
      add(dictionary->GetObject(c->GetObjectId()));
      for (int k = 0; k < c->GetOperandCount(); ++k) {
        const QNReqConditionOperand* operand = c->GetOperand(k);
        if (operand != nullptr && operand->GetType() == kQNOperandObject)
          add(dictionary->GetObject(operand->GetValueObjectId(0)));
      }
    }
    for (size_t a = 0; a < items.size(); ++a) {
      for (size_t b = a + 1; b < items.size(); ++b) {
        int32_t reason = 0;
        if (universe_->AreObjectsCompatible(*items[a], *items[b], reason)) continue;
        // Reason 0 needs the first option and reason 1 the second; an incompatible pair with
        // another reason is let through. One refused pair fails the whole leaf: with only the
        // first option on, a single pair of reason 1 is enough.
        if ((reason == 0 && !allowed0) || (reason == 1 && !allowed1)) {
          error_ = kQNGenIncompatible;
          return 0;
        }
      }
    }
  }
  if (part->GetSubRequest(1) == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  int32_t kind = kQNSelectJoin;
  Members members;
  for (int i = 0; i < part->GetSubRequestCount(); ++i) {
    auto* sub = dynamic_cast<_QNRequest*>(part->GetSubRequest(i));
    if (sub == nullptr) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    std::unique_ptr<_QNGenSelect> member = NewLeafCopy(*sub);
    if (!member) return 0;
    if (query_ != nullptr) member->GetRequest()->SetName(*query_->GetName());
    // One sub-request marked SYNCHRO turns the whole combination into a SYNCHRO; without one it
    // stays a JOIN.
    if (sub->GetCombineOperator() == kQNCombineSynchro) kind = kQNSelectSynchro;
    members.push_back(std::move(member));
  }
  // The axis objects are replaced only after every member has been made, so a failure above leaves
  // the node's own list as it was.
  node.AxisObjects().Clear();
  for (int i = 0; i < part->GetObjectCount(); ++i) node.AxisObjects().Append(part->GetObjectId(i));
  BecomeCombination(node, kind, members);
  return 1;
}

int _QNSqlGenerator::SplitConditionsIntoUnion(_QNGenSelect& node) {
  return WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    if (visited.GetRequest() == nullptr) return WalkStep::kSkip;
    return SplitLeafConditionsIntoUnion(visited) ? WalkStep::kSkip : WalkStep::kStop;
  }) ? 1 : 0;
}

int _QNSqlGenerator::SplitLeafConditionsIntoUnion(_QNGenSelect& node) {
  _QNRequest* request = node.GetRequest();
  _QNReqConditionPart* part = ConcretePart(*request);
  if (part == nullptr || !part->IsSplitNeeded()) return 1;
  part->RepartitionTree();
  Members members;
  // A member over a copy of the request whose conditions `fill` replaces.
  auto memberWith = [&](auto fill) -> bool {
    // Copies are taken from the node's request, which stays in place until BecomeCombination. That
    // keeps `part` valid while the fill functions read the split conditions from it.
    std::unique_ptr<_QNGenSelect> member = NewLeafCopy(*request);
    if (!member) return false;
    fill(*ConcretePart(*member->GetRequest()));
    members.push_back(std::move(member));
    return true;
  };
  // All split WHERE conditions share one member and all split HAVING conditions another, while
  // every split part gets its own. Two WHERE conditions, one HAVING condition and three parts give
  // 1 + 1 + 3 = 5 members.
  if (part->GetSplitWhereCount() > 0 && !memberWith([&](_QNReqConditionPart& t) {
        t.RemoveAll();
        for (int i = 0; i < part->GetSplitWhereCount(); ++i) t.AddCondition(*part->GetSplitWhereCondition(i));
      }))
    return 0;
  if (part->GetSplitHavingCount() > 0 && !memberWith([&](_QNReqConditionPart& t) {
        t.RemoveAll();
        for (int i = 0; i < part->GetSplitHavingCount(); ++i) t.AddCondition(*part->GetSplitHavingCondition(i));
      }))
    return 0;
  for (int i = 0; i < part->GetSplitPartCount(); ++i)
    if (!memberWith([&](_QNReqConditionPart& t) { t = *part->GetSplitPart(i); })) return 0;
  BecomeCombination(node, kQNSelectUnion, members);
  return 1;
}

int _QNSqlGenerator::SplitSetConditions(_QNGenSelect& node) {
  // Descends into the members a split has just made.
  return WalkPreOrder(node, [&](_QNGenSelect& visited) {
    if (visited.GetChildCount() > 0) return WalkStep::kDescend;
    if (visited.GetRequest() == nullptr) return WalkStep::kSkip;
    // Going down again ends because each split uses up one set condition: in every new member the
    // chosen one has become EQUAL or has been removed. A leaf with two of them is split, then its
    // members are split once more.
    return SplitLeafSetConditions(visited) ? WalkStep::kDescend : WalkStep::kStop;
  }) ? 1 : 0;
}

// Splits on one "each value" or "except" condition at a time, the most deeply nested first; the
// walk in SplitSetConditions brings the members back for the rest.
int _QNSqlGenerator::SplitLeafSetConditions(_QNGenSelect& node) {
  _QNRequest* request = node.GetRequest();
  QNReqConditionPart* part = request->GetConditionPart();
  const int n = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
  int chosen = -1;
  int bestLevel = 0;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* c = part->GetCondition(i, kQNConditionsSaved);
    if (c == nullptr || (c->GetOperator() != kQNOpEachValue && c->GetOperator() != kQNOpExcept)) continue;
    int level = c->GetLevel();
    // A condition followed by a deeper one opens that bracket, as WriteConditionLines writes it,
    // so it counts at the deeper level. A condition at level 1 followed by one at level 2 counts
    // as 2.
    if (i + 1 < n && part->GetCondition(i + 1, kQNConditionsSaved) != nullptr)
      level = std::max<int>(level, part->GetCondition(i + 1, kQNConditionsSaved)->GetLevel());
    // On equal levels the later condition wins, because the comparison accepts a tie.
    if (chosen < 0 || level >= bestLevel) {
      chosen = i;
      bestLevel = level;
    }
  }
  if (chosen < 0) return 1;
  QNReqCondition* condition = part->GetCondition(chosen, kQNConditionsSaved);
  // Finds the chosen condition in a copy by its index, so it must be called before conditions are
  // removed from that member.
  auto conditionOf = [&](_QNGenSelect& member) {
    return member.GetRequest()->GetConditionPart()->GetCondition(chosen, kQNConditionsSaved);
  };
  Members members;
  if (condition->GetOperator() == kQNOpEachValue) {
    QNReqConditionOperand* operand = condition->GetOperand(0);
    const int values = operand != nullptr ? operand->GetValueCount() : 0;
    // An INTERSECT of nothing is no statement: no value is an error.
    if (values == 0) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    // Each value gets a member testing equality with that value alone, so three values give an
    // INTERSECT of three selects. A single value still makes a combination, with one member.
    for (int v = 0; v < values; ++v) {
      QNString value;
      operand->GetValue(value, v);
      std::unique_ptr<_QNGenSelect> member = NewLeafCopy(*request);
      if (!member) return 0;
      QNReqCondition* c = conditionOf(*member);
      c->SetOperator(kQNOpEqual);
      c->SetOperandValues(QNStringList{value}, 0);
      members.push_back(std::move(member));
    }
    BecomeCombination(node, kQNSelectIntersect, members);
  } else {
    std::unique_ptr<_QNGenSelect> without = NewLeafCopy(*request);
    // Stays null when the first copy failed, so the one test below covers both.
    std::unique_ptr<_QNGenSelect> with = without ? NewLeafCopy(*request) : nullptr;
    if (!with) return 0;
    ConcretePart(*without->GetRequest())->RemoveCondition(chosen);
    conditionOf(*with)->SetOperator(kQNOpEqual);
    // The order carries the meaning of MINUS: first the select without the condition, then the one
    // whose condition is now EQUAL, whose rows are taken away. Swapped, the statement would give a
    // different result.
    members.push_back(std::move(without));
    members.push_back(std::move(with));
    BecomeCombination(node, kQNSelectMinus, members);
  }
  return 1;
}
