// The SELECT clause of a leaf: DISTINCT unless duplicates are allowed (or
// an outside sort forbids it), the objects' expressions, and "Column__"
// aliases for the non-aggregate columns of an aggregating select.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

// Sets the flag that later decides whether columns get aliases and whether a GROUP BY is written.
// Results are tested first, then sorts, then saved conditions, and the first aggregate found ends
// the search.
void _QNSqlGenerator::DetectAggregates(_QNGenSelect& select) {
  select.SetHasAggregates(0);
  _QNRequest* request = select.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  if (request == nullptr || dictionary == nullptr) return;
  // An id the dictionary does not know counts as non-aggregate here, so this pass reports no error
  // of its own.
  auto aggregate = [&](int32_t id) {
    const QNUniverseItem* item = dictionary->GetObject(id);
    return item != nullptr && item->IsAggregate();
  };
  for (int32_t id : ResultIds(*request))
    if (aggregate(id)) return select.SetHasAggregates(1);
  for (int32_t id : SortIds(*request))
    if (aggregate(id)) return select.SetHasAggregates(1);
  QNReqConditionPart* part = request->GetConditionPart();
  const int n = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* condition = part->GetCondition(i, kQNConditionsSaved);
    // A predefined condition carries its own SQL text, so it has no object or operands to test
    // here.
    if (condition == nullptr || condition->IsPredefinedCondition()) continue;
    if (aggregate(condition->GetObjectId())) return select.SetHasAggregates(1);
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = condition->GetOperand(k);
      if (operand != nullptr && operand->GetType() == kQNOperandObject && aggregate(operand->GetValueObjectId(0)))
        return select.SetHasAggregates(1);
    }
  }
}

// The flag must be set and the old aliases cleared before the loop, because the loop reads the
// first and refills the second. Fails as soon as one result object yields no SQL.
int _QNSqlGenerator::GenerateSelectList(_QNGenSelect& select) {
  DetectAggregates(select);
  select.ColumnAliases().Clear();
  _QNRequest& request = *select.GetRequest();
  const QNIntList results = ResultIds(request);
  bool distinct = true;
  // With DISTINCT, many databases reject a sort on an expression outside the select list. Under
  // this setting one such sort drops DISTINCT: results 10, 20 with a sort on 30 give a plain
  // "SELECT".
  if (IntParameter("EXTERN_SORT_EXCLUDE_DISTINCT", 0) == 1 && !request.GetDuplicatesAllowed()) {
    for (int32_t id : SortIds(request))
      if (results.IndexOf(id) < 0) distinct = false;
  }
  QNString& text = select.Select();
  text = request.GetDuplicatesAllowed() || !distinct ? "SELECT" : "SELECT DISTINCT";
  text += lineBreak_;
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  const bool aliasing = parameters_ != nullptr && parameters_->IsColumnAliasing();
  for (int i = 0; i < results.Count(); ++i) {
    QNString expression;
    if (!ObjectSelectSql(results[i], expression, tableTexts_)) return 0;
    text += "  " + expression;
    const QNUniverseItem* item = dictionary->GetObject(results[i]);
    // The alias number is the column position, not a running count, so numbers can skip: a plain
    // column, an aggregate and another plain column give Column__1 and Column__3.
    if (select.HasAggregates() && !item->IsColumnAliasExcluded() && !item->IsAggregate() && aliasing) {
      const QNString alias = "Column__" + QNString::FromLong(i + 1);
      select.ColumnAliases().Append(alias);
      text += " AS " + alias;
    }
    if (i + 1 < results.Count()) text += ",";
    text += lineBreak_;
  }
  return 1;
}
