// The scope of analysis: the objects a query fetches beyond those the user
// asked for, so that results can be drilled along the universe's
// hierarchies. Every object joins the scope only when it is compatible with
// every object each request already uses.
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "query/subreq_part.h"
#include "universe/universe.h"

// ---- per request

void _QNRequest::ClearObjects() {
  if (collected_) collected_->Clear();
}

// Refills the list that IsCompatibleObject tests against. It is a snapshot, so it must be taken
// again after objects are added to or removed from a part.
void _QNRequest::CollectObjects(int flag) {
  _QNReqResultPart* results = ResultPart();
  _QNReqSortPart* sorts = SortPart();
  _QNReqConditionPart* conditions = ConditionPart();
  if (!collected_) collected_ = std::make_unique<QNOwnedList<_QNSubReqObject>>();
  ClearObjects();
  for (int i = 0; i < results->GetObjectCount(); ++i)
    collected_->Append(std::make_unique<_QNSubReqObject>(results->GetObjectId(i), kQNUsedAsResult, 0));
  // With flag 1 only the result objects are collected; sort and condition objects then place no
  // limit on compatibility.
  if (flag == 1) return;
  for (int i = 0; i < sorts->GetSortCount(); ++i)
    collected_->Append(std::make_unique<_QNSubReqObject>(sorts->GetObjectId(i), kQNUsedAsSort, 0));
  for (int i = 0; i < conditions->GetConditionCount(kQNConditionsSaved); ++i) {
    QNReqCondition* condition = conditions->GetCondition(i, kQNConditionsSaved);
    collected_->Append(std::make_unique<_QNSubReqObject>(condition->GetObjectId(), kQNUsedAsCondition,
                                           condition->IsPredefinedCondition() ? 1 : 0));
  }
}

// Answers from the last CollectObjects and does not collect by itself. An empty list accepts the
// candidate, even without a universe; once the list has entries, a missing universe or an object
// that cannot be resolved counts as incompatible.
int _QNRequest::IsCompatibleObject(int32_t objectId) {
  ResultPart();
  SortPart();
  ConditionPart();
  if (!collected_) collected_ = std::make_unique<QNOwnedList<_QNSubReqObject>>();
  _QNSubReqObject candidate(objectId, kQNUsedAsResult, 0);
  for (_QNSubReqObject* used : *collected_) {
    QNUniverseItem* a = used->Resolve(universe_, false);
    QNUniverseItem* b = candidate.Resolve(universe_, true);
    int32_t reason = 0;
    if (!a || !b || !universe_ || universe_->AreObjectsCompatible(*a, *b, reason) == QNFalse) return 0;
  }
  return 1;
}

// Adds the query's scope to this request alone, as hidden result objects. Returns 1 also when
// there is nothing to add: no query, no scope list, or drill depth 0 without a custom scope.
int _QNRequest::AddScopeObjects(int flag) {
  if (!query_) return 1;
  QNIntList* scope = query_->GetScopeObjects();
  if (!scope || (query_->GetDrillDepth() == 0 && !query_->IsCustomScope())) return 1;
  if (!query_->IsCustomScope()) query_->RecomputeScope();
  _QNReqResultPart* results = ResultPart();
  if (!results) return 0;
  if (flag == 0) results->RemoveHiddenObjects();
  for (int i = 0; i < scope->Count();) {
    int32_t id = scope->At(i);
    // Tested before compatibility, so an object already in this result, visible or hidden, stays
    // in the scope unexamined.
    if (results->GetPosition(id) != kQNNoPosition) {
      ++i;
      continue;
    }
    // The test covers the query's other requests too, because the scope list is shared: an object
    // refused by one request leaves the scope for them all.
    if (!query_->IsCompatibleObject(id)) {
      scope->RemoveAt(i);  // the walk goes on with the object now at i
      continue;
    }
    if (QNReqObject* added = results->AddObject(id, 0)) static_cast<_QNReqObject*>(added)->SetVisible(0);
    ++i;
  }
  return 1;
}

// ---- on the query

void _QNQuery::AddHierarchy(int32_t hierarchyId) {
  if (!usedHierarchies_.Contains(hierarchyId)) usedHierarchies_.Append(hierarchyId);
}

void _QNQuery::DeleteHierarchy(int32_t hierarchyId) { usedHierarchies_.RemoveAt(usedHierarchies_.IndexOf(hierarchyId)); }

int32_t _QNQuery::GetHierarchy(int index) const {
  return index >= 0 && index < usedHierarchies_.Count() ? usedHierarchies_.At(index) : 0;
}

int32_t _QNQuery::GetDrillableObject(int index) const {
  return index >= 0 && index < drillable_.Count() ? drillable_.At(index) : 0;
}

// The scope behaves as a set: adding an object twice returns the position of the first entry.
uint16_t _QNQuery::AddScopeObject(int32_t objectId) {
  int at = scope_.IndexOf(objectId);
  if (at >= 0) return static_cast<uint16_t>(at);
  scope_.Append(objectId);
  return static_cast<uint16_t>(scope_.Count() - 1);
}

int _QNQuery::IsInScope(int32_t objectId, int secondary) const {
  return (secondary ? secondaryScope_ : scope_).Contains(objectId) ? 1 : 0;
}

// Hidden objects do not count. They are the ones the scope itself added, and counting them would
// let the scope grow from its own additions.
int _QNQuery::IsInSomeResult(int32_t objectId) {
  for (_QNRequest* request : requests_) {
    _QNReqResultPart* results = request->ResultPart();
    uint16_t at = results->GetPosition(objectId);
    if (at != kQNNoPosition && results->GetObject(at)->IsVisible()) return 1;
  }
  return 0;
}

int _QNQuery::IsCompatibleObject(int32_t objectId) {
  for (_QNRequest* request : requests_)
    if (!request->IsCompatibleObject(objectId)) return 0;
  return 1;
}

void _QNQuery::CollectRequestObjects() {
  for (_QNRequest* request : requests_) request->CollectObjects(0);
}

// Appends to drillable_ without clearing it or looking for duplicates, so RecomputeScope empties
// the list first. The request objects are collected at the start because the compatibility tests
// here and in ComputeScope read them.
void _QNQuery::ComputeHierarchies() {
  if (!hierarchyProvider_) return;
  CollectRequestObjects();
  int count = hierarchyProvider_->GetHierarchyCount(hierarchyMode_);
  for (int h = 0; h < count; ++h) {
    QNUniverseHierarchy* hierarchy = hierarchyProvider_->GetHierarchy(hierarchyMode_, h);
    if (!hierarchy) continue;
    bool any = false;
    for (int level = 0; level < hierarchy->GetLevelCount(); ++level) {
      int32_t id = hierarchy->GetLevelObject(level);
      if (!dictionary_ || !dictionary_->GetObject(id)) continue;
      bool refused = false;
      for (_QNRequest* request : requests_)
        if (!request->IsCompatibleObject(id)) refused = true;
      // An object the user already displays stays drillable even if a request refuses it.
      if (refused && !IsInSomeResult(id)) continue;
      drillable_.Append(id);
      any = true;
    }
    if (any) AddHierarchy(hierarchy->GetId());
  }
  ComputeScope();
}

// Each displayed level enters the scope, followed by up to drillDepth_ compatible levels below it.
// A custom scope is not cleared and gains no lower levels; it only loses refused objects and gains
// displayed ones.
void _QNQuery::ComputeScope() {
  if (!customScope_) ClearScope();
  if (!hierarchyProvider_) return;
  for (int32_t hierarchyId : QNIntList(usedHierarchies_)) {
    QNUniverseHierarchy* hierarchy = hierarchyProvider_->GetHierarchyById(hierarchyMode_, hierarchyId);
    if (!hierarchy) continue;
    int levels = hierarchy->GetLevelCount();
    for (int level = 0; level < levels; ++level) {
      int32_t id = hierarchy->GetLevelObject(level);
      if (!IsCompatibleObject(id)) {
        RemoveScopeObject(id);
        continue;
      }
      if (!dictionary_ || !dictionary_->GetObject(id) || !IsInSomeResult(id)) continue;
      AddScopeObject(id);
      if (drillDepth_ == 0 || customScope_) continue;
      int taken = 0;
      // Refused levels do not use up depth. With levels 0 to 4, depth 2, level 1 displayed and
      // level 2 refused, the scope becomes levels 1, 3 and 4.
      for (int next = level + 1; next < levels && taken < drillDepth_; ++next) {
        int32_t below = hierarchy->GetLevelObject(next);
        if (!IsCompatibleObject(below)) {
          RemoveScopeObject(below);
          continue;
        }
        AddScopeObject(below);
        ++taken;
      }
    }
  }
}

// Narrows the used hierarchies to those containing at least one scope object, whereas
// ComputeHierarchies had noted those with any drillable level. It therefore has to run after the
// scope is computed.
void _QNQuery::RebuildUsedHierarchies() {
  usedHierarchies_.Clear();
  if (!hierarchyProvider_) return;
  int count = hierarchyProvider_->GetHierarchyCount(hierarchyMode_);
  for (int32_t id : scope_) {
    for (int h = 0; h < count; ++h) {
      QNUniverseHierarchy* hierarchy = hierarchyProvider_->GetHierarchy(hierarchyMode_, h);
      if (hierarchy && hierarchy->GetObjectLevel(id) >= 0) AddHierarchy(hierarchy->GetId());
    }
  }
}

void _QNQuery::RecomputeScope() {
  if (!hierarchyProvider_) return;
  usedHierarchies_.Clear();
  drillable_.Clear();
  hierarchyMode_ = hierarchyProvider_->GetMode();
  // Hidden objects left by an earlier scope must go before ComputeHierarchies collects the request
  // objects, or they would restrict compatibility as if the user had chosen them.
  for (_QNRequest* request : requests_) request->ResultPart()->RemoveHiddenObjects();
  ComputeHierarchies();
  RebuildUsedHierarchies();
}

// Starts by removing the hidden objects, so a drill depth of 0 without a custom scope also undoes
// what an earlier call added.
int _QNQuery::ApplyScope() {
  for (_QNRequest* request : requests_) request->ResultPart()->RemoveHiddenObjects();
  if (!customScope_ && drillDepth_ == 0) return 1;
  // A custom scope is taken as it stands, so only the collected lists are refreshed for the
  // compatibility tests below.
  if (!customScope_)
    RecomputeScope();
  else
    CollectRequestObjects();
  for (_QNRequest* request : requests_) {
    _QNReqResultPart* results = request->ResultPart();
    for (int i = 0; i < scope_.Count();) {
      int32_t id = scope_.At(i);
      if (!IsCompatibleObject(id)) {
        scope_.RemoveAt(i);  // the walk goes on with the object now at i
        continue;
      }
      // An object visible in one request is not added to the others either. Otherwise it is added
      // hidden to each request, so that the data is fetched without being displayed.
      if (!IsInSomeResult(id))
        if (QNReqObject* added = results->AddObject(id, 0)) static_cast<_QNReqObject*>(added)->SetVisible(0);
      ++i;
    }
  }
  return 1;
}
