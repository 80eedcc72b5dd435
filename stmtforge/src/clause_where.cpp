// The WHERE clause of a leaf: the join conditions (from_list.cpp), the
// objects' own restrictions, the query's filters, the tables' restrictions
// and the request's WHERE conditions, joined with AND.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

// Every source appends to the same text and checks whether it is still empty, to choose between
// opening with "WHERE" and continuing with "AND". Join conditions must therefore be generated
// before anything else here.
int _QNSqlGenerator::GenerateWhere(_QNGenSelect& select) {
  if (!GenerateJoinConditions(select)) return 0;
  QNString& where = select.Where();
  _QNRequest& request = *select.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  // Sorted objects are merged in because an object that is only sorted on still brings its own
  // restriction into the statement.
  QNIntList ids = ResultIds(request);
  for (int32_t id : SortIds(request)) AddOnce(ids, id);
  QNIntList seen;
  for (int32_t id : ids) {
    if (seen.IndexOf(id) >= 0) continue;
    seen.Append(id);
    const QNUniverseItem* item = dictionary->GetObject(id);
    QNString text;
    if (item == nullptr || !item->GetWhereSql(text, tableTexts_, kQNSqlRender)) {
      error_ = kQNGenMissingObject;
      return 0;
    }
    // An object without a restriction succeeds with empty text; skipping it avoids an empty pair
    // of parentheses.
    if (text.IsEmpty()) continue;
    where += where.IsEmpty() ? "WHERE" + lineBreak_ : QNString("  AND  ");
    where += "( " + text + "  )" + lineBreak_;
  }
  // Called only after a condition's text has been generated, so a failure or a null filter leaves
  // no dangling "AND".
  auto separator = [&]() { where += where.IsEmpty() ? "WHERE" + lineBreak_ + "  " : QNString("  AND  "); };
  if (query_ != nullptr) {
    for (int i = 0; i < query_->GetFilterCount(); ++i) {
      // The query makes a new condition for each filter; it is ours.
      std::unique_ptr<QNReqCondition> filter(query_->GetFilterCondition(i));
      if (filter == nullptr) continue;
      QNString text;
      if (!GenerateCondition(select, text, *filter)) return 0;
      separator();
      where += text + lineBreak_;
    }
  }
  for (int32_t table : select.TableSet()) {
    if (tables_ == nullptr || !tables_->HasRestrictions(table)) continue;
    QNPtrList<QNUniverseItem>* restrictions = tables_->GetRestrictions(table);
    if (restrictions == nullptr) continue;
    for (QNUniverseItem* restriction : *restrictions) {
      QNString text;
      // The restriction list is handed back on this failure path as well as after the loop; a new
      // early return in between must do the same.
      if (restriction == nullptr || !restriction->GetConditionSql(text, tableTexts_, kQNSqlRender)) {
        tables_->ReleaseRestrictions(restrictions);
        error_ = kQNGenMissingConditionSql;
        return 0;
      }
      separator();
      where += text + lineBreak_;
    }
    tables_->ReleaseRestrictions(restrictions);
  }
  if (!WriteConditionList(select, kQNConditionsWhere, where)) return 0;
  // An error recorded along the way fails the clause even if each call returned success.
  return error_ == 0 ? 1 : 0;
}
