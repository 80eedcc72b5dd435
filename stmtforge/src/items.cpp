// The universe items of a leaf select: the tables its objects and
// conditions need, and the SELECT expression of an object.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

// The text is rendered with the table names of `map`. The output is emptied first, and an item
// that renders to empty text fails just like an unknown one, so success means non-empty SQL.
int _QNSqlGenerator::ObjectSelectSql(int32_t objectId, QNString& out, const QNTableTextMap& map) {
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  const QNUniverseItem* item = dictionary != nullptr ? dictionary->GetObject(objectId) : nullptr;
  out.Empty();
  if (item == nullptr || !item->GetSelectSql(out, map, kQNSqlRender) || out.IsEmpty()) {
    error_ = kQNGenMissingObject;
    return 0;
  }
  return 1;
}

// Conditions and objects are looked up separately, so isCondition must match the kind of id
// passed. Tables added before a failure stay in the select's list.
int _QNSqlGenerator::AddItemTables(_QNGenSelect& select, int32_t itemId, bool isCondition) {
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  QNUniverseItem* item = dictionary == nullptr ? nullptr
                         : isCondition         ? dictionary->GetCondition(itemId)
                                               : dictionary->GetObject(itemId);
  if (item == nullptr) {
    error_ = kQNGenMissingObject;
    return 0;
  }
  // Tables of a version the item could not work out would be stale ones.
  if (!item->PrepareTables()) {
    error_ = kQNGenMissingObject;
    return 0;
  }
  const int16_t count = item->GetTableCount();
  for (int k = 0; k < count; ++k) {
    const int32_t table = item->GetTable(k);
    // Each table must also be known to the universe, and a generator without a table interface
    // therefore fails on the first table.
    if (tables_ == nullptr || tables_->GetTable(table) == nullptr) {
      error_ = kQNGenMissingObject;
      return 0;
    }
    AddOnce(select.NeededTables(), table);
  }
  return 1;
}

// Results come first, then sorts, then saved conditions, and this order fixes the order of the
// needed tables. Results needing 5 and 3 with a sort needing 3 and 8 give 5, 3, 8. A failure
// returns early with the table set still empty.
int _QNSqlGenerator::CollectNeededTables(_QNGenSelect& select) {
  select.NeededTables().Clear();
  select.TableSet().Clear();
  _QNRequest* request = select.GetRequest();
  if (request == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  for (int32_t id : ResultIds(*request))
    if (!AddItemTables(select, id, false)) return 0;
  for (int32_t id : SortIds(*request))
    if (!AddItemTables(select, id, false)) return 0;
  QNReqConditionPart* part = request->GetConditionPart();
  const int n = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* condition = part->GetCondition(i, kQNConditionsSaved);
    if (condition == nullptr) continue;
    // For a predefined condition the object id names a universe condition, and its own table list
    // is used in place of operands.
    if (condition->IsPredefinedCondition()) {
      if (!AddItemTables(select, condition->GetObjectId(), true)) return 0;
      continue;
    }
    if (!AddItemTables(select, condition->GetObjectId(), false)) return 0;
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = condition->GetOperand(k);
      // Only operands of object type name universe objects, and each of their values may bring in
      // further tables.
      if (operand == nullptr || operand->GetType() != kQNOperandObject) continue;
      for (int v = 0; v < operand->GetValueCount(); ++v)
        if (!AddItemTables(select, operand->GetValueObjectId(v), false)) return 0;
    }
  }
  if (select.NeededTables().Count() == 0) {
    error_ = kQNGenNoTable;
    return 0;
  }
  // Both lists start equal. Join selection then works on the table set, adding the tables in
  // between, while the needed tables keep what the items asked for.
  select.TableSet() = select.NeededTables();
  return 1;
}
