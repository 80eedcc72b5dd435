// QNCOTreeList: the query panel's tree of classes with their objects or
// predefined conditions.
//
// It shows what a user of the panel may take into a query: an object only
// when the universe shows it and the user's access level reaches it, a
// predefined condition only when the universe shows it. A class stays when
// something under it, at any depth, is shown. Access levels are 16-bit
// values compared without sign, so a level above 0x7FFF is a high level,
// never a negative one.
#pragma once

#include <cstdint>

#include "objpick/cls_obj_tree_list.h"

class QNCOTreeList : public QNClsObjTreeList {
  QN_DECLARE_CLASS(QNCOTreeList)

 public:
  QNCOTreeList(QNDialogState* owner, QNUniverse* universe);
  ~QNCOTreeList() override;

  // Always filter: every class and item is tested.
  int AcceptAllObjectClasses() override;
  int AcceptAllConditionClasses() override;
  int PrepareObjectFilter(int16_t& index) override;
  int AcceptAllConditions() override;
  int AcceptObject(int32_t objectId) override;
  int AcceptCondition(int32_t conditionId) override;
};
