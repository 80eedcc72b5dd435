// The incompatible-object split: groups of mutually compatible objects and
// one copy of the request per group.
#include "query/subreq_part.h"

#include <algorithm>
#include <memory>

#include "query/condition_part.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "universe/universe.h"

// Splits a request whose objects cannot all be used together into several copies that avoid the
// conflicts. Build lists what results, sorts and conditions use, compares the entries pair by
// pair, and has Place put both sides of each incompatible pair into groups. Refine completes the
// groups when there are more than two, and BuildCopy turns each group into a request holding the
// group's result objects plus those left in common_. The groups hold raw pointers to entries owned
// by Build, so they are usable only during that call.
QN_IMPLEMENT_CLASS(_QNSubReqObject, QNObject::classQNObject)
QN_IMPLEMENT_CLASS(_QNReqSubReqPart, QNObject::classQNObject)

QNUniverseItem* _QNSubReqObject::Resolve(QNUniverse* universe, bool asObject) {
  QNUniverseDictionary* dictionary = universe ? universe->GetDictionary() : nullptr;
  if (!dictionary)
    item_ = nullptr;
  else
    item_ = flag_ && !asObject ? dictionary->GetCondition(id_) : dictionary->GetObject(id_);
  return item_;
}

_QNReqSubReqPart::_QNReqSubReqPart(_QNRequest* request)
    : request_(request), universe_(request ? request->GetUniverse() : nullptr) {}

_QNReqSubReqPart::~_QNReqSubReqPart() = default;

QNRequest* _QNReqSubReqPart::GetSubRequest(int index) const {
  return index >= 0 && index < GetSubRequestCount() ? subRequests_[static_cast<size_t>(index)].get() : nullptr;
}

int32_t _QNReqSubReqPart::GetObjectId(int index) const {
  return index >= 0 && index < common_.Count() ? common_.At(index) : 0;
}

bool _QNReqSubReqPart::Compatible(_QNSubReqObject* a, _QNSubReqObject* b) const {
  // Unresolved entries count as incompatible with their partner.
  if (!universe_ || !a->GetItem() || !b->GetItem()) return false;
  int32_t reason = 0;
  return universe_->AreObjectsCompatible(*a->GetItem(), *b->GetItem(), reason) != QNFalse;
}

// Joins each existing group whose members all accept the entry, so one object may sit in several
// groups; if none accepts it, it starts its own. Repeats return early, since the same entry can
// turn up in many incompatible pairs.
void _QNReqSubReqPart::Place(_QNSubReqObject* entry, std::vector<_QNSubReqObject*>& placed) {
  for (const _QNSubReqObject* done : placed)
    if (done->SameAs(*entry)) return;
  placed.push_back(entry);
  if (groups_.empty()) {
    groups_.push_back({entry});
  } else {
    bool joined = false;
    size_t existing = groups_.size();
    for (size_t g = 0; g < existing; ++g) {
      Group& group = groups_[g];
      bool all = std::all_of(group.begin(), group.end(), [&](_QNSubReqObject* m) { return Compatible(m, entry); });
      if (all) {
        group.push_back(entry);
        joined = true;
      }
    }
    if (!joined) groups_.push_back({entry});
  }
  // An entry with a conflict no longer belongs to the objects shared by all copies.
  common_.RemoveAt(common_.IndexOf(entry->GetObjectId()));
}

// Place tests an entry against the groups that exist at that moment, so a group opened later may
// lack an earlier entry that fits it. Each placed entry is tried again here on the groups it is
// missing from.
void _QNReqSubReqPart::Refine(const std::vector<_QNSubReqObject*>& placed) {
  auto member = [](const Group& group, const _QNSubReqObject* o) {
    return std::any_of(group.begin(), group.end(), [o](const _QNSubReqObject* m) { return m->SameAs(*o); });
  };
  for (_QNSubReqObject* o : placed) {
    for (size_t g = 0; g < groups_.size(); ++g) {
      if (member(groups_[g], o)) continue;
      // Gathers the entry and the members that accept it. If o fits m1 but not m2 in the group
      // {m1, m2}, then {o, m1} becomes a new group, unless some group already holds both.
      Group candidate{o};
      size_t compatible = 0;
      for (_QNSubReqObject* m : groups_[g])
        if (Compatible(o, m)) {
          ++compatible;
          candidate.push_back(m);
        }
      if (compatible == groups_[g].size()) {
        groups_[g].push_back(o);
        continue;
      }
      if (compatible == 0) continue;
      bool covered = std::any_of(groups_.begin(), groups_.end(), [&](const Group& other) {
        return std::all_of(candidate.begin(), candidate.end(), [&](const _QNSubReqObject* c) { return member(other, c); });
      });
      if (covered) continue;
      groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(g), candidate);
      ++g;  // step past the group the candidate was built from
    }
  }
}

void _QNReqSubReqPart::BuildCopy(size_t groupIndex) {
  const Group& group = groups_[groupIndex];
  auto copy = std::make_unique<_QNRequest>(*request_);
  copy->SetResultObjects(common_);
  copy->CopyResultFlags(request_->ResultPart());
  bool synchro = false;
  _QNReqResultPart* results = copy->ResultPart();
  for (_QNSubReqObject* m : group) {
    if (m->GetKind() != kQNUsedAsResult || m->GetFlag() != 0) continue;
    results->AddObject(m->GetObjectId(), 0);
    QNUniverseItem* object = request_->GetObject(m->GetObjectId());
    if (object && object->GetQualification() == kQNDimension) synchro = true;
  }
  // Reached when nothing is common and the group holds just sorts or conditions. The first
  // unflagged entry is then added so that the copy has a result, hidden if the request did not
  // list it among its own.
  if (results->GetObjectCount() == 0) {
    for (_QNSubReqObject* m : group) {
      if (m->GetFlag() != 0) continue;
      QNReqObject* added = results->AddObject(m->GetObjectId(), 0);
      if (!added) break;
      QNUniverseItem* object = request_->GetObject(m->GetObjectId());
      if (object && object->GetQualification() == kQNDimension) synchro = true;
      if (request_->ResultPart()->GetPosition(m->GetObjectId()) == kQNNoPosition)
        static_cast<_QNReqObject*>(added)->SetVisible(0);
      break;
    }
  }
  auto inGroup = [&group](const _QNSubReqObject* o) {
    return std::any_of(group.begin(), group.end(), [o](const _QNSubReqObject* m) { return m->SameAs(*o); });
  };
  _QNReqSortPart* sorts = copy->SortPart();
  _QNReqConditionPart* conditions = copy->ConditionPart();
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (g == groupIndex) continue;
    for (_QNSubReqObject* m : groups_[g]) {
      // A sort on an object of another group leaves this copy, unless the
      // object belongs to this group too: a shared object keeps its sort.
      if (!inGroup(m)) {
        int16_t at = sorts->GetPosition(m->GetObjectId(), sorts->GetSortCount());
        if (at >= 0) sorts->DetachSort(at).reset();
        // Walked from the end so that a removal does not shift the indexes still to visit. The
        // flag is compared along with the id, because objects and predefined conditions are looked
        // up separately.
        for (int i = conditions->GetConditionCount(kQNConditionsSaved) - 1; i >= 0; --i) {
          QNReqCondition* condition = conditions->GetCondition(i, kQNConditionsSaved);
          int32_t flag = condition->IsPredefinedCondition() ? 1 : 0;
          if (condition->GetObjectId() == m->GetObjectId() && flag == m->GetFlag()) conditions->RemoveCondition(i);
        }
      }
    }
  }
  // A copy is joined when it has common objects and its group adds no dimension to the results;
  // otherwise it is combined by synchro.
  copy->SetCombineOperator(synchro || common_.IsEmpty() ? kQNCombineSynchro : kQNCombineJoin);
  subRequests_.push_back(std::move(copy));
}

// Returns 0 when there is no request. Without any conflict it returns 1 and makes no copies. It
// appends to common_ and subRequests_ without clearing them, so it expects a part on which it has
// not run before.
int _QNReqSubReqPart::Build() {
  if (!request_) return 0;
  _QNReqResultPart* results = request_->ResultPart();
  _QNReqSortPart* sorts = request_->SortPart();
  _QNReqConditionPart* conditions = request_->ConditionPart();
  std::vector<_QNSubReqObject*> placed;
  conditions->BuildConditionsFromItems();
  std::vector<std::unique_ptr<_QNSubReqObject>> entries;
  for (int i = 0; i < results->GetObjectCount(); ++i) {
    entries.push_back(std::make_unique<_QNSubReqObject>(results->GetObjectId(i), kQNUsedAsResult, 0));
    common_.Append(results->GetObjectId(i));
  }
  for (int i = 0; i < sorts->GetSortCount(); ++i)
    entries.push_back(std::make_unique<_QNSubReqObject>(sorts->GetObjectId(i), kQNUsedAsSort, 0));
  for (int i = 0; i < conditions->GetConditionCount(kQNConditionsSaved); ++i) {
    QNReqCondition* condition = conditions->GetCondition(i, kQNConditionsSaved);
    entries.push_back(std::make_unique<_QNSubReqObject>(condition->GetObjectId(), kQNUsedAsCondition,
                                                        condition->IsPredefinedCondition() ? 1 : 0));
  }
  for (size_t a = 0; a < entries.size(); ++a) {
    for (size_t b = a + 1; b < entries.size(); ++b) {
      // Conditions come last in entries, so the kind of b tells whether the pair can contain one.
      // Both sides are resolved before the test because Compatible rejects an entry without an
      // item.
      bool asObjects = entries[b]->GetKind() != kQNUsedAsCondition;
      entries[a]->Resolve(universe_, asObjects);
      entries[b]->Resolve(universe_, asObjects);
      // With results 100, 103 and 104 where just 103 and 104 conflict, the groups become {103} and
      // {104}, and common_ shrinks to 100.
      if (!Compatible(entries[a].get(), entries[b].get())) {
        Place(entries[a].get(), placed);
        Place(entries[b].get(), placed);
      }
    }
  }
  if (groups_.size() > 2) Refine(placed);
  for (size_t g = 0; g < groups_.size(); ++g) BuildCopy(g);
  // The groups' entries die with the analysis.
  for (Group& group : groups_) group.clear();
  return 1;
}
