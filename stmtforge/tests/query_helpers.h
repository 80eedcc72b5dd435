// Helpers that build requests for whole-generation tests: conditions with
// their operands, and the condition trees that copies of a request follow.
#pragma once

#include <initializer_list>

#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"

namespace stmtforge_test {

inline QNReqCondition* AddCondition(QNRequest& r, int32_t object, int32_t op,
                                    std::initializer_list<const char*> values, int32_t link = kQNLinkAnd,
                                    int16_t level = 0) {
  QNReqCondition* c = r.GetConditionPart()->AddCondition();
  c->SetObjectId(object, 0);
  c->SetOperator(op);
  QNStringList list;
  for (const char* v : values) list.Append(v);
  if (c->GetOperandCount() > 0) c->SetOperandValues(list, 0);
  c->SetLink(link);
  c->SetLevel(level);
  return c;
}

// The flat list is the editing form; the trees, which copies of the request
// are made from, follow it.
inline void Seal(QNRequest& r) {
  auto* part = dynamic_cast<_QNReqConditionPart*>(r.GetConditionPart());
  part->BuildItemsFromLinks();
  part->BuildElementsFromItems();
}

inline QNString Sql(_QNSqlGenerator& g) {
  _QNGenSelect* tree = g.GetSelectTree();
  return tree != nullptr ? tree->GetSQL() : QNString("<no tree>");
}

}  // namespace stmtforge_test
