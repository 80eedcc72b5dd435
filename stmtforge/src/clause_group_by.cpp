// The GROUP BY clause of an aggregating leaf: its non-aggregate columns and
// sorts, by position or by expression (a column alias where it has one).
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

// Collects the grouping items as integers first, then writes them out. The integers are column
// positions in one mode and object ids in the other, so both loops depend on the same byPosition
// flag. The aggregate flag must already be set on the leaf, and an aggregating leaf must still
// hold its request, which is dereferenced unchecked.
int _QNSqlGenerator::GenerateGroupBy(_QNGenSelect& select) {
  if (!select.HasAggregates()) return 1;
  const bool byPosition = parameters_ != nullptr && parameters_->IsGroupByPosition();
  _QNRequest& request = *select.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  const QNIntList results = ResultIds(request);
  QNIntList items;
  for (int i = 0; i < results.Count(); ++i) {
    const QNUniverseItem* item = dictionary->GetObject(results[i]);
    if (item == nullptr || item->IsAggregate()) continue;
    // Positions count from 1 over the whole result list, skipped aggregates included: plain,
    // aggregate, plain gives 1 and 3.
    AddOnce(items, byPosition ? i + 1 : results[i]);
  }
  if (!byPosition) {
    for (int32_t id : SortIds(request)) {
      const QNUniverseItem* item = dictionary->GetObject(id);
      if (item != nullptr && !item->IsAggregate()) AddOnce(items, id);
    }
  }
  // With aggregates alone there is nothing to group by, so the clause text stays untouched and the
  // step still succeeds.
  if (items.Count() == 0) return 1;
  QNString& text = select.GroupBy();
  text = "GROUP BY" + lineBreak_;
  const bool aliasing = parameters_ != nullptr && parameters_->IsColumnAliasing();
  int j = 0;
  for (int k = 0; k < items.Count(); ++k) {
    QNString item;
    if (byPosition) {
      item = QNString::FromLong(items[k]);
    } else {
      const QNUniverseItem* object = dictionary->GetObject(items[k]);
      if (object != nullptr && !object->IsColumnAliasExcluded() && j < select.ColumnAliases().Count() && aliasing) {
        item = select.ColumnAliases().At(j++);
      } else if (!ObjectSelectSql(items[k], item, tableTexts_)) {
        // The clause is built in place, so on failure it keeps the heading and the items written
        // so far.
        return 0;
      }
    }
    text += "  " + item;
    // Positions 1 and 3 give "  1, " and "  3" on separate lines, with no comma after the last.
    if (k + 1 < items.Count()) text += ", ";
    text += lineBreak_;
  }
  return 1;
}
