// The select tree: built from the query's request-combination tree, then
// reshaped by the splits (object versions, incompatible objects into JOIN or
// SYNCHRO nodes, mixed aggregate conditions into a UNION, operators 15 and
// 16 into INTERSECT and MINUS), and after writing given the columns and
// sorts of its leftmost leaves.
#include <algorithm>
#include <functional>
#include <new>

#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/subreq_part.h"
#include "query/tree_item.h"
#include "stmtforge/sql_generator.h"

namespace {

_QNRequest* CopyRequest(QNRequest* request) {
  auto* concrete = dynamic_cast<_QNRequest*>(request);
  return concrete != nullptr ? new (std::nothrow) _QNRequest(*concrete) : nullptr;
}

_QNReqConditionPart* ConcretePart(_QNRequest& request) {
  return dynamic_cast<_QNReqConditionPart*>(request.GetConditionPart());
}

}  // namespace

int _QNSqlGenerator::BuildSelectTree() {
  if (query_ == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  query_->InitRequestTree();
  QNReqTreeItem* rootItem = query_->GetRootRequest();
  auto root = std::unique_ptr<_QNGenSelect>(new (std::nothrow) _QNGenSelect(0, universe_, 0));
  if (!root) {
    error_ = kQNGenNoMemory;
    return 0;
  }
  if (rootItem == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  if (!BuildFromTreeItem(*rootItem, *root)) return 0;
  tree_ = std::move(root);
  return ResolveObjectVersions(*tree_) && SplitIncompatibleObjects(*tree_) && SplitConditionsIntoUnion(*tree_) &&
         SplitSetConditions(*tree_);
}

int _QNSqlGenerator::BuildFromTreeItem(QNReqTreeItem& item, _QNGenSelect& node) {
  const int32_t op = item.GetOperator();
  if (op != kQNCombineSubRequest && op != kQNCombineFirst) {
    node.SetCombineKind(op);
    node.AxisObjects().Clear();
    node.SetUserCombined(1);
    for (int i = 0; i < item.GetChildCount(); ++i) {
      QNReqTreeItem* child = item.GetChild(i);
      auto* member = new (std::nothrow) _QNGenSelect(0, universe_, 0);
      if (member == nullptr) {
        error_ = kQNGenNoMemory;
        return 0;
      }
      node.AddChild(member);
      if (child == nullptr) {
        error_ = kQNGenMissingPart;
        return 0;
      }
      if (!BuildFromTreeItem(*child, *member)) return 0;
    }
    return 1;
  }
  _QNRequest* copy = CopyRequest(item.GetRequest());
  if (copy == nullptr) {
    error_ = item.GetRequest() == nullptr ? kQNGenMissingPart : kQNGenNoMemory;
    return 0;
  }
  node.SetRequest(copy);
  node.TakeColumnsAndSortsFromRequest();
  return 1;
}

int _QNSqlGenerator::ResolveObjectVersions(_QNGenSelect& node) {
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (!ResolveObjectVersions(*node.GetChild(i))) return 0;
  _QNRequest* request = node.GetRequest();
  if (node.GetChildCount() > 0 || request == nullptr) return 1;
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  QNIntList objects, conditions;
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
    (void)item->PrepareVersions(objects, conditions);
    versioned.push_back(item);
  }
  if (versioned.empty()) return 1;
  auto usableMatching = [](QNUniverseItem& item, const QNUniverseVersion& v) -> QNUniverseVersion* {
    for (int i = 0; i < item.GetVersionCount(); ++i) {
      QNUniverseVersion* own = item.GetVersion(i);
      if (own != nullptr && own->IsUsable() && v.Matches(*own)) return own;
    }
    return nullptr;
  };
  std::vector<QNUniverseVersion*> common;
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
            if (v != nullptr && v->IsUsable() && candidate->Matches(*v)) score += n - i;
          }
        }
        if (score > best) {
          best = score;
          winner = candidate;
        }
      }
    }
    for (QNUniverseItem* item : versioned) (void)item->SelectVersion(usableMatching(*item, *winner));
    return 1;
  }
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
    (void)item->SelectVersion(first);
  }
  return 1;
}

int _QNSqlGenerator::SplitIncompatibleObjects(_QNGenSelect& node) {
  if (read31_) return 1;
  for (int i = 0; i < node.GetChildCount(); ++i) {
    if (node.GetChild(i) == nullptr) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    if (!SplitIncompatibleObjects(*node.GetChild(i))) return 0;
  }
  _QNRequest* request = node.GetRequest();
  if (node.GetChildCount() > 0 || request == nullptr) return 1;
  auto* part = dynamic_cast<_QNReqSubReqPart*>(request->GetSubReqPart());
  if (part == nullptr) return 1;
  if (part->GetSubRequestCount() == 0) part->Build();
  if (part->GetSubRequestCount() < 2) return 1;
  QNUniverseOptions* options = universe_->GetOptions();
  const bool allowed0 = options != nullptr && options->IsSplitAllowed(0);
  const bool allowed1 = options != nullptr && options->IsSplitAllowed(1);
  if (!(allowed0 && allowed1)) {
    QNUniverseDictionary* dictionary = universe_->GetDictionary();
    std::vector<QNUniverseItem*> items;
    auto add = [&](QNUniverseItem* item) {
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
  node.SetCombineKind(kQNSelectJoin);
  node.SetUserCombined(0);
  node.AxisObjects().Clear();
  for (int i = 0; i < part->GetObjectCount(); ++i) node.AxisObjects().Append(part->GetObjectId(i));
  for (int i = 0; i < part->GetSubRequestCount(); ++i) {
    QNRequest* sub = part->GetSubRequest(i);
    _QNRequest* copy = CopyRequest(sub);
    if (copy == nullptr) {
      error_ = sub == nullptr ? kQNGenMissingPart : kQNGenNoMemory;
      return 0;
    }
    if (query_ != nullptr) copy->SetName(*query_->GetName());
    if (sub->GetCombineOperator() == kQNCombineSynchro) node.SetCombineKind(kQNSelectSynchro);
    node.AddChild(new (std::nothrow) _QNGenSelect(copy, universe_));
  }
  node.SetRequest(nullptr);
  return 1;
}

int _QNSqlGenerator::SplitConditionsIntoUnion(_QNGenSelect& node) {
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (!SplitConditionsIntoUnion(*node.GetChild(i))) return 0;
  _QNRequest* request = node.GetRequest();
  if (node.GetChildCount() > 0 || request == nullptr) return 1;
  _QNReqConditionPart* part = ConcretePart(*request);
  if (part == nullptr || !part->IsSplitNeeded()) return 1;
  part->RepartitionTree();
  std::vector<_QNRequest*> copies;
  auto copyWith = [&](auto fill) -> bool {
    auto* copy = new (std::nothrow) _QNRequest(*request);
    if (copy == nullptr) return false;
    _QNReqConditionPart* target = ConcretePart(*copy);
    fill(*target);
    copies.push_back(copy);
    return true;
  };
  bool ok = true;
  if (part->GetSplitWhereCount() > 0)
    ok = ok && copyWith([&](_QNReqConditionPart& t) {
           t.RemoveAll();
           for (int i = 0; i < part->GetSplitWhereCount(); ++i) t.AddCondition(*part->GetSplitWhereCondition(i));
         });
  if (part->GetSplitHavingCount() > 0)
    ok = ok && copyWith([&](_QNReqConditionPart& t) {
           t.RemoveAll();
           for (int i = 0; i < part->GetSplitHavingCount(); ++i) t.AddCondition(*part->GetSplitHavingCondition(i));
         });
  for (int i = 0; ok && i < part->GetSplitPartCount(); ++i)
    ok = copyWith([&](_QNReqConditionPart& t) { t = *part->GetSplitPart(i); });
  if (!ok) {
    for (_QNRequest* copy : copies) delete copy;
    error_ = kQNGenNoMemory;
    return 0;
  }
  node.SetCombineKind(kQNSelectUnion);
  node.SetUserCombined(0);
  for (_QNRequest* copy : copies) node.AddChild(new (std::nothrow) _QNGenSelect(copy, universe_));
  node.SetRequest(nullptr);
  return 1;
}

int _QNSqlGenerator::SplitSetConditions(_QNGenSelect& node) {
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (!SplitSetConditions(*node.GetChild(i))) return 0;
  _QNRequest* request = node.GetRequest();
  if (node.GetChildCount() > 0 || request == nullptr) return 1;
  QNReqConditionPart* part = request->GetConditionPart();
  const int n = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
  int chosen = -1;
  int bestLevel = 0;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* c = part->GetCondition(i, kQNConditionsSaved);
    if (c == nullptr || (c->GetOperator() != kQNOpEachValue && c->GetOperator() != kQNOpExcept)) continue;
    int level = c->GetLevel();
    if (i + 1 < n && part->GetCondition(i + 1, kQNConditionsSaved) != nullptr)
      level = std::max<int>(level, part->GetCondition(i + 1, kQNConditionsSaved)->GetLevel());
    if (chosen < 0 || level >= bestLevel) {
      chosen = i;
      bestLevel = level;
    }
  }
  if (chosen < 0) return 1;
  QNReqCondition* condition = part->GetCondition(chosen, kQNConditionsSaved);
  auto copyRequest = [&]() { return new (std::nothrow) _QNRequest(*request); };
  auto conditionOf = [&](_QNRequest& copy) {
    return copy.GetConditionPart()->GetCondition(chosen, kQNConditionsSaved);
  };
  if (condition->GetOperator() == kQNOpEachValue) {
    QNReqConditionOperand* operand = condition->GetOperand(0);
    const int values = operand != nullptr ? operand->GetValueCount() : 0;
    // An INTERSECT of nothing is no statement: no value is an error.
    if (values == 0) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    node.SetCombineKind(kQNSelectIntersect);
    node.SetUserCombined(0);
    for (int v = 0; v < values; ++v) {
      QNString value;
      operand->GetValue(value, v);
      _QNRequest* copy = copyRequest();
      if (copy == nullptr) {
        error_ = kQNGenNoMemory;
        return 0;
      }
      QNReqCondition* c = conditionOf(*copy);
      c->SetOperator(kQNOpEqual);
      c->SetOperandValues(QNStringList{value}, 0);
      node.AddChild(new (std::nothrow) _QNGenSelect(copy, universe_));
    }
  } else {
    node.SetCombineKind(kQNSelectMinus);
    node.SetUserCombined(0);
    _QNRequest* without = copyRequest();
    _QNRequest* with = copyRequest();
    if (without == nullptr || with == nullptr) {
      delete without;
      delete with;
      error_ = kQNGenNoMemory;
      return 0;
    }
    ConcretePart(*without)->RemoveCondition(chosen);
    conditionOf(*with)->SetOperator(kQNOpEqual);
    node.AddChild(new (std::nothrow) _QNGenSelect(without, universe_));
    node.AddChild(new (std::nothrow) _QNGenSelect(with, universe_));
  }
  node.SetRequest(nullptr);
  return SplitSetConditions(node);
}

int _QNSqlGenerator::InheritColumns(_QNGenSelect& node) {
  if (node.GetChildCount() == 0 || !node.IsUserCombined()) return 1;
  const _QNGenSelect* leftmost = &node;
  while (leftmost->GetChildCount() > 0) leftmost = leftmost->GetChild(0);
  for (int i = 0; i < leftmost->GetColumnCount(); ++i)
    node.AddColumn(leftmost->GetColumnObject(i), leftmost->IsColumnVisible(i));
  for (int i = 0; i < node.GetChildCount(); ++i) InheritColumns(*node.GetChild(i));
  return 1;
}

int _QNSqlGenerator::InheritSorts(_QNGenSelect& node) {
  if (node.GetChildCount() == 0 || !node.IsUserCombined()) return 1;
  const _QNGenSelect* leftmost = &node;
  while (leftmost->GetChildCount() > 0) leftmost = leftmost->GetChild(0);
  for (int i = 0; i < leftmost->GetSortCount(); ++i) node.AddSort(leftmost->GetSortObject(i), leftmost->GetSortOrder(i));
  for (int i = 0; i < node.GetChildCount(); ++i) InheritSorts(*node.GetChild(i));
  return 1;
}

int _QNSqlGenerator::CheckCombinedWithSynchro(_QNGenSelect& root) {
  if (parameters_ == nullptr || IntParameter("COMBINED_WITH_SYNCHRO", 0) == 1 || root.GetChildCount() == 0) return 0;
  std::function<bool(const _QNGenSelect&)> holds = [&](const _QNGenSelect& n) {
    if (n.GetChildCount() > 0 && n.GetCombineKind() == kQNSelectSynchro) return true;
    for (int i = 0; i < n.GetChildCount(); ++i)
      if (holds(*n.GetChild(i))) return true;
    return false;
  };
  for (int i = 0; i < root.GetChildCount(); ++i)
    if (holds(*root.GetChild(i))) return 1;
  return 0;
}
