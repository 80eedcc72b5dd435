// The condition part's stream form inside the request's: the saved
// conditions and the saved tree, with the checks that refuse a stored tree
// the part's walks cannot take.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "query/condition_part.h"

namespace {
// The smallest stored forms: a condition without operands, an element
// without children.
constexpr size_t kMinConditionBytes = 24;
constexpr size_t kMinElementBytes = 10;
}  // namespace

QNSuccess _QNReqConditionPart::Write(QNArchive& ar) const {
  // Writing brings the derived forms up to date with the saved tree first;
  // they are caches of it, so the part stays the same query.
  auto* self = const_cast<_QNReqConditionPart*>(this);
  self->BuildWorkingTree();
  self->BuildConditionsFromItems();
  ar.WriteLong(static_cast<int32_t>(conditions_.size()));
  if (conditions_.empty()) return ar.Status();
  for (const _QNReqCondition* condition : conditions_)
    if (condition->Write(ar).IsFailure()) return ar.Status();
  ar.WriteShort(nextElementId_);
  ar.WriteLong(static_cast<int32_t>(elements_.size()));
  for (const auto& [id, element] : elements_)
    if (element->Write(ar).IsFailure()) return ar.Status();
  return ar.Status();
}

QNSuccess _QNReqConditionPart::CheckReadTree(QNArchive& ar) const {
  // The working tree, and so the flat list that is written, is read off the
  // tree below the root; an element it does not reach would be written
  // without its condition, and the stream could not be read again. So every
  // element must be reached from the root exactly once (no cycle, no shared
  // child), going down through operator nodes only. A child id that names no
  // element is passed over, as the tree walks do.
  if (elements_.empty()) return ar.Status();
  const _QNReqConditionElement* root = RootElement();
  std::unordered_set<QNNodeId> reached;
  struct Frame {
    const _QNReqConditionElement* element;
    int next;
  };
  std::vector<Frame> path;
  if (root) {
    reached.insert(root->GetId());
    path.push_back({root, 0});
  }
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.element->IsLeaf() || top.next >= top.element->GetChildCount()) {
      path.pop_back();
      continue;
    }
    QNNodeId childId = top.element->GetChildId(top.next++);
    const _QNReqConditionElement* child = ElementAt(childId);
    if (!child) continue;
    if (!reached.insert(childId).second || static_cast<int>(path.size()) >= kQNMaxConditionDepth) {
      ar.SetError(kQNArchiveBadValue);
      return ar.Status();
    }
    path.push_back({child, 0});
  }
  if (reached.size() != elements_.size()) ar.SetError(kQNArchiveBadValue);
  return ar.Status();
}

QNSuccess _QNReqConditionPart::Read(QNArchive& ar) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, kMinConditionBytes) || n == 0) return ar.Status();
  if (n > kQNMaxStoredElements) {
    ar.SetError(kQNArchiveBadCount);
    return ar.Status();
  }
  for (uint32_t k = 0; k < n; ++k) {
    _QNReqCondition* condition = NewCondition();
    if (condition->Read(ar).IsFailure()) return ar.Status();
    conditions_.push_back(condition);
  }
  int16_t nextElementId = 0;
  ar.ReadShort(nextElementId);
  uint32_t m = 0;
  if (!ar.ReadCount(m, kMinElementBytes)) return ar.Status();
  if (m > kQNMaxStoredElements) {
    ar.SetError(kQNArchiveBadCount);
    return ar.Status();
  }
  nextElementId_ = nextElementId;
  // Leaves find their conditions by element id (the first condition of an id wins).
  std::unordered_map<QNNodeId, _QNReqCondition*> byElement;
  for (_QNReqCondition* condition : conditions_) byElement.try_emplace(condition->GetElementId(), condition);
  // The stored tree replaces the fresh part's own root.
  ClearElements();
  for (uint32_t k = 0; k < m; ++k) {
    auto element = std::make_unique<_QNReqConditionElement>(this);
    if (element->Read(ar).IsFailure() || elements_.count(element->GetId())) {
      ar.SetError(kQNArchiveBadValue);  // a duplicate id; a short read keeps its own code
      return ar.Status();
    }
    if (element->IsLeaf()) {
      auto found = byElement.find(element->GetId());
      _QNReqCondition* condition = found == byElement.end() ? nullptr : found->second;
      if (!condition) {
        ar.SetError(kQNArchiveBadValue);
        return ar.Status();
      }
      element->SetCondition(condition);
    }
    StoreElement(std::move(element));
  }
  if (CheckReadTree(ar).IsFailure()) return ar.Status();
  BuildWorkingTree();
  return ar.Status();
}
