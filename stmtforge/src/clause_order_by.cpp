// The ORDER BY clause of a leaf: a sorted column by its position, any other
// sort by its expression, " DESC" for a descending sort.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

int _QNSqlGenerator::GenerateOrderBy(_QNGenSelect& select) {
  _QNRequest& request = *select.GetRequest();
  QNReqSortPart* sorts = request.GetSortPart();
  if (sorts == nullptr || sorts->GetSortCount() == 0) return 1;
  const QNIntList results = ResultIds(request);
  QNString& text = select.OrderBy();
  text = "ORDER BY" + lineBreak_;
  for (int i = 0; i < sorts->GetSortCount(); ++i) {
    const QNReqSort* sort = sorts->GetSort(i);
    QNString item;
    const int position = results.IndexOf(sort->GetObjectId());
    if (position >= 0) {
      item = QNString::FromLong(position + 1);
    } else if (!ObjectSelectSql(sort->GetObjectId(), item, tableTexts_)) {
      return 0;
    }
    text += "  " + item;
    if (sort->GetOrder() == 2) text += "   DESC";  // two blanks, then " DESC"
    if (i + 1 < sorts->GetSortCount()) text += ", ";
    text += lineBreak_;
  }
  return 1;
}
