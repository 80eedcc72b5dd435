// The HAVING clause of a leaf: the request's aggregate conditions.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

int _QNSqlGenerator::GenerateHaving(_QNGenSelect& select) {
  return WriteConditionList(select, kQNConditionsHaving, select.Having());
}
