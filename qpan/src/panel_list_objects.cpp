// The query panel's class-and-object tree: its filter hooks.
#include "qpan/panel_list_objects.h"

#include "universe/universe.h"

namespace {

// Access levels are stored in 16 bits; the wider value may carry a sign
// extension that must not turn a high level into a low one.
bool AccessLevelReaches(int32_t userAccessLevel, int32_t itemAccessLevel) {
  return static_cast<uint16_t>(userAccessLevel) >= static_cast<uint16_t>(itemAccessLevel);
}

}  // namespace

QN_IMPLEMENT_ABSTRACT_CLASS(QNCOTreeList, QNClsObjTreeList::classRecord())

QNCOTreeList::QNCOTreeList(QNDialogState* owner, QNUniverse* universe) : QNClsObjTreeList(owner, universe) {}

QNCOTreeList::~QNCOTreeList() = default;

int QNCOTreeList::AcceptAllObjectClasses() { return 0; }

int QNCOTreeList::AcceptAllConditionClasses() { return 0; }

int QNCOTreeList::PrepareObjectFilter(int16_t& /*index*/) { return 0; }

int QNCOTreeList::AcceptAllConditions() { return 0; }

int QNCOTreeList::AcceptObject(int32_t objectId) {
  if (Dictionary() == nullptr || Universe() == nullptr) return 0;
  const QNUniverseItem* object = Dictionary()->GetObject(objectId);
  if (object == nullptr || !object->IsShown()) return 0;
  return AccessLevelReaches(Universe()->GetUserAccessLevel(), object->GetAccessLevel()) ? 1 : 0;
}

int QNCOTreeList::AcceptCondition(int32_t conditionId) {
  if (Dictionary() == nullptr) return 0;
  const QNUniverseItem* condition = Dictionary()->GetCondition(conditionId);
  return condition != nullptr && condition->IsShown() ? 1 : 0;
}

