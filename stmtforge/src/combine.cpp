// Merging of combination nodes whose members are all written selects into
// one statement with the RDBMS's set-operator keywords: INTERSECT first,
// then UNION, then MINUS, innermost nodes first. JOIN and SYNCHRO nodes are
// never merged: the data provider combines their results itself.
#include "stmtforge/sql_generator.h"

_QNGenSelect* _QNSqlGenerator::FindCombinableNode(_QNGenSelect& node, int32_t kind) {
  if (node.GetChildCount() == 0) return nullptr;
  if (node.GetCombineKind() == kind) {
    bool allLeaves = true;
    for (int i = 0; i < node.GetChildCount(); ++i)
      if (node.GetChild(i) == nullptr || node.GetChild(i)->GetChildCount() > 0) allLeaves = false;
    if (allLeaves) return &node;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) {
    _QNGenSelect* member = node.GetChild(i);
    if (member == nullptr) continue;
    if (_QNGenSelect* found = FindCombinableNode(*member, kind)) return found;
  }
  return nullptr;
}

int _QNSqlGenerator::CombineSelects(_QNGenSelect& root) {
  if (parameters_ == nullptr) return 1;
  const QNString unionText = parameters_->GetUnionText();
  const QNString intersectText = parameters_->GetIntersectText();
  const QNString minusText = parameters_->GetMinusText();
  if (unionText.IsEmpty() && intersectText.IsEmpty() && minusText.IsEmpty()) return 1;
  bool merged = false;
  for (bool found = true; found;) {
    found = false;
    const std::pair<int32_t, const QNString*> order[] = {
        {kQNSelectIntersect, &intersectText}, {kQNSelectUnion, &unionText}, {kQNSelectMinus, &minusText}};
    for (const auto& [kind, text] : order) {
      if (text->IsEmpty()) continue;
      if (_QNGenSelect* node = FindCombinableNode(root, kind)) {
        if (!CombineMembers(*node, node == &root)) return 0;
        found = merged = true;
      }
    }
  }
  if (merged) root.AppendToSql(root.OrderBy());
  return 1;
}

int _QNSqlGenerator::CombineMembers(_QNGenSelect& node, bool isRoot) {
  const QNString intersectText = parameters_->GetIntersectText();
  const QNString minusText = parameters_->GetMinusText();
  const bool parenthesised = (!intersectText.IsEmpty() || !minusText.IsEmpty()) &&
                             (!isRoot || IntParameter("COMBINE_WITHOUT_PARENTHESIS", 0) != 1);
  QNString keyword;
  switch (node.GetCombineKind()) {
    case kQNSelectUnion: keyword = parameters_->GetUnionText(); break;
    case kQNSelectMinus: keyword = minusText; break;
    case kQNSelectIntersect: keyword = intersectText; break;
    default: return 0;
  }
  _QNGenSelect* first = node.GetChild(0);
  if (first == nullptr) {
    error_ = kQNGenMissingPart;
    return 0;
  }
  node.SetContext(first->GetContext(), first->IsDeduced());
  QNString sql;
  if (parenthesised) sql += "(" + lineBreak_;
  const QNString orderBy = first->OrderBy();
  for (int i = 0; i < node.GetChildCount(); ++i) {
    if (i > 0) sql += keyword + "  " + lineBreak_;
    sql += node.GetChild(i)->GetSQLWithoutOrderBy();
  }
  if (parenthesised) sql += ")" + lineBreak_;
  node.DeleteChildren();
  node.SetFinishedSql(sql, orderBy);
  return 1;
}
