// The complex-condition wizard's object trees: their filter hooks.
#include "qpan/condition_wizard.h"

#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

namespace {

// Access levels are 16-bit values compared without sign, as in the panel's tree.
bool AccessLevelReaches(int32_t userAccessLevel, int32_t itemAccessLevel) {
  // The casts keep the low 16 bits: a level of -1 compares as 65535 and reaches every item, while
  // an item at -1 is reached only by a user level that also compares as 65535.
  return static_cast<uint16_t>(userAccessLevel) >= static_cast<uint16_t>(itemAccessLevel);
}

bool IsPlainDimension(const QNUniverseItem& object) {
  return object.IsAggregate() != QNTrue && object.GetQualification() == kQNDimension;
}

}  // namespace

QN_IMPLEMENT_ABSTRACT_CLASS(WIZCOTreeList, QNClsObjTreeList::classRecord())

WIZCOTreeList::WIZCOTreeList(QNDialogState* owner, QNUniverse* universe, int dimensionsOnly,
                             const QNIntArray* candidates)
    : QNClsObjTreeList(owner, universe), candidates_(candidates), dimensionsOnly_(dimensionsOnly) {}

WIZCOTreeList::~WIZCOTreeList() = default;

int WIZCOTreeList::AcceptAllObjectClasses() { return 0; }

int WIZCOTreeList::AcceptAllConditionClasses() { return 0; }

int WIZCOTreeList::PrepareObjectFilter(int16_t& /*index*/) { return 0; }

int WIZCOTreeList::AcceptAllConditions() { return 0; }

// Tests run from general to specific: the object must exist, be shown and be within the user's
// access level before the list's own restriction is applied.
int WIZCOTreeList::AcceptObject(int32_t objectId) {
  if (Dictionary() == nullptr || Universe() == nullptr) return 0;
  const QNUniverseItem* object = Dictionary()->GetObject(objectId);
  if (object == nullptr || object->IsShown() != QNTrue) return 0;
  if (!AccessLevelReaches(Universe()->GetUserAccessLevel(), object->GetAccessLevel())) return 0;
  // A candidate list takes precedence and dimensionsOnly_ is then not consulted, since plain
  // dimensions are required anyway. A null list means no such restriction, whereas an empty one
  // accepts nothing.
  if (candidates_ != nullptr)
    return IsPlainDimension(*object) && object->IsCorrelatable() == QNTrue && candidates_->IndexOf(objectId) >= 0 ? 1
                                                                                                                   : 0;
  if (dimensionsOnly_ != 0) return IsPlainDimension(*object) ? 1 : 0;
  return 1;
}

// Needs only the dictionary, not the universe; an unknown id is turned down just like a hidden
// condition.
int WIZCOTreeList::AcceptCondition(int32_t conditionId) {
  if (Dictionary() == nullptr) return 0;
  const QNUniverseItem* condition = Dictionary()->GetCondition(conditionId);
  return condition != nullptr && condition->IsShown() == QNTrue ? 1 : 0;
}
