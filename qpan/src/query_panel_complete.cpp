// QNQueryPanel::IsQueryComplete: whether the working query can be run, which
// enables accept, run and the SQL viewer. A query is complete when its
// requests combine (one request shows something; several show as many
// objects as the first, of the same data types in the same order), every
// condition of every request and sub-request has all it needs, and every
// sub-request answers one value of its condition's type.
#include <vector>

#include "qpan/query_panel.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "universe/universe_item.h"

namespace {

// Operator 15 runs one select per value of its one operand, intersected:
// it takes exactly two values (decided for the panel).
constexpr int kEachValueValues = 2;

// The data type of a request's result object at `index`, through the
// universe; -1 when the universe does not know the object.
int32_t ResultDataType(_QNRequest& request, int index) {
  const QNUniverseItem* object = request.GetObject(request.ResultPart()->GetObjectId(index));
  return object ? object->GetDataType() : -1;
}

int OperatorArity(int32_t op) {
  switch (op) {
    case 0:
    case kQNOpNull:
    case kQNOpNotNull:
      return 0;
    case kQNOpBetween:
    case kQNOpNotBetween:
      return 2;
    default:
      return 1;
  }
}

bool IsOperandComplete(const _QNReqConditionOperand& operand) {
  if (operand.GetType() == 0 || operand.GetValueCount() == 0) return false;
  QNString value;
  for (int i = 0; i < operand.GetValueCount(); ++i) {
    operand.GetValue(value, i);
    if (value.IsEmpty()) return false;
  }
  return true;
}

bool IsConditionComplete(const _QNReqCondition* condition) {
  if (condition == nullptr) return false;
  if (condition->IsPredefinedCondition()) return true;
  const int32_t op = condition->GetOperator();
  if (op == kQNOpNoOperator) return false;
  if (op == kQNOpEachValue) {
    const _QNReqConditionOperand* operand = condition->OperandAt(0);
    return operand != nullptr && operand->GetValueCount() == kEachValueValues && IsOperandComplete(*operand);
  }
  if (condition->GetOperandCount() != OperatorArity(op)) return false;
  for (int i = 0; i < condition->GetOperandCount(); ++i) {
    const _QNReqConditionOperand* operand = condition->OperandAt(i);
    if (operand == nullptr || !IsOperandComplete(*operand)) return false;
  }
  return true;
}

// Every leaf of the saved tree under `element` has a complete condition.
// The walk is bounded by the part's element count, so a malformed tree
// cannot make it loop.
bool AreLeavesComplete(const _QNReqConditionPart& part) {
  const _QNReqConditionElement* root = part.RootElement();
  if (root == nullptr) return true;
  std::vector<const _QNReqConditionElement*> pending{root};
  size_t budget = part.GetElementMap()->size() + 1;
  while (!pending.empty()) {
    if (budget-- == 0) return false;
    const _QNReqConditionElement* element = pending.back();
    pending.pop_back();
    if (element->IsLeaf()) {
      if (!IsConditionComplete(element->Condition())) return false;
      continue;
    }
    for (int i = 0; i < element->GetChildCount(); ++i)
      if (const _QNReqConditionElement* child = element->Child(i)) pending.push_back(child);
  }
  return true;
}

// A nested sub-request answers one value: one result object, of the data
// type of the object of the condition it is the operand of.
bool IsSubRequestAnswerComplete(_QNRequest& parent, _QNRequest& sub) {
  if (sub.GetSubRequestCount() > 0) return true;  // its own sub-requests are checked as its children
  if (sub.ResultPart()->GetObjectCount() != 1) return false;
  // The owner is the condition of the saved tree's element the sub-request
  // is keyed by (the tree the panel edits; conditions made there reach the
  // flat list only when the part is rebuilt from the tree).
  const _QNReqConditionPart& part = *parent.ConditionPart();
  const _QNReqConditionElement* element = part.ElementAt(sub.GetSubRequestId());
  const QNReqCondition* owner = element != nullptr && element->IsLeaf() ? element->Condition() : nullptr;
  if (owner == nullptr) owner = part.FindConditionByElementId(sub.GetSubRequestId());
  // A sub-request no condition refers to can never be run.
  if (owner == nullptr) return false;
  const QNUniverseItem* object = owner->GetObject();
  return object != nullptr && ResultDataType(sub, 0) == object->GetDataType();
}

}  // namespace

int QNQueryPanel::IsQueryComplete() const {
  if (query_ == nullptr) return 0;
  const int requests = query_->GetRequestCount();
  if (requests == 0) return 0;
  _QNRequest* first = query_->RequestAt(0);
  if (first == nullptr) return 0;
  const int width = first->ResultPart()->GetObjectCount();
  if (width == 0) return 0;
  for (int r = 1; r < requests; ++r) {
    _QNRequest* request = query_->RequestAt(r);
    if (request == nullptr || request->ResultPart()->GetObjectCount() != width) return 0;
    for (int i = 0; i < width; ++i) {
      const int32_t type = ResultDataType(*request, i);
      if (type < 0 || type != ResultDataType(*first, i)) return 0;
    }
  }

  // Every request of the tab list, walked afresh: the list a caller holds
  // may be out of date.
  std::vector<_QNRequest*> pending;
  for (int r = requests - 1; r >= 0; --r)
    if (_QNRequest* request = query_->RequestAt(r)) pending.push_back(request);
  size_t budget = static_cast<size_t>(kQNMaxQueryRequests) * kQNMaxRequestTabs;
  while (!pending.empty()) {
    if (budget-- == 0) return 0;
    _QNRequest* request = pending.back();
    pending.pop_back();
    if (!AreLeavesComplete(*request->ConditionPart())) return 0;
    for (int i = 0; i < request->GetSubRequestCount(); ++i) {
      _QNRequest* sub = request->SubRequestAt(i);
      if (sub == nullptr || !IsSubRequestAnswerComplete(*request, *sub)) return 0;
      pending.push_back(sub);
    }
  }
  return 1;
}
