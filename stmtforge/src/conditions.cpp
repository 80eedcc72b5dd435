// One condition as SQL: a predefined condition's text, or the object's
// expression, the operator's text and its operands (constants, prompts,
// lists, BETWEEN bounds, sub-requests and aggregate sub-queries); and a
// condition list written under WHERE or HAVING.
#include "generator_private.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::ResultIds;
using stmtforge_internal::SortIds;

// Writes one condition into out, replacing what was there. A predefined condition returns early
// with its dictionary text in parentheses, which keep an OR inside it from mixing with its
// neighbours. For the rest, operand count and type choose the form.
int _QNSqlGenerator::GenerateCondition(_QNGenSelect& select, QNString& out, QNReqCondition& condition) {
  out.Empty();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  if (condition.IsPredefinedCondition()) {
    const QNUniverseItem* item = dictionary != nullptr ? dictionary->GetCondition(condition.GetObjectId()) : nullptr;
    QNString sql;
    if (item == nullptr || !item->GetConditionSql(sql, tableTexts_, kQNSqlRender)) {
      error_ = kQNGenMissingConditionSql;
      return 0;
    }
    out = "( " + sql + "  )";
    return 1;
  }
  // Checked before anything is read from the operands, so the branches below can rely on a count
  // that suits the operator.
  if (!CheckOperandArity(condition)) return 0;
  const int32_t op = condition.GetOperator();
  const int n = condition.GetOperandCount();
  if (!ObjectSelectSql(condition.GetObjectId(), out, tableTexts_)) return 0;
  // No null test is needed: ObjectSelectSql has just found this object in this dictionary.
  const int32_t dataType = dictionary->GetObject(condition.GetObjectId())->GetDataType();
  QNString opText;
  if (!GetOperatorSQL(op, opText)) return 0;
  QNReqConditionOperand* first = n > 0 ? condition.GetOperand(0) : nullptr;
  const int32_t firstType = first != nullptr ? first->GetType() : 0;
  // This must precede the general one-operand branch, which would try to format the sub-query as a
  // value.
  if (n == 1 && (firstType == kQNOperandSubQueryAll || firstType == kQNOperandSubQueryAny ||
                 firstType == kQNOperandSubQuery)) {
    out += "  " + opText + "  ";
    return GenerateSubRequest(condition, out);
  }
  if (n == 0) {
    out += "  " + opText + "  ";
    return 1;
  }
  if (n == 1) {
    out += "  " + opText + "  ";
    if (first->IsAggregateSubQuery()) return GenerateAggregateSubQuery(select, out, condition);
    if (op == kQNOpInList || op == kQNOpNotInList) {
      // The parentheses go around the whole list, not each value, so two constants a and b give
      // "(a, b)". Prompts and host lists skip them.
      const bool parenthesis = firstType != kQNOperandPrompt && firstType != kQNOperandSubQueryAll &&
                               firstType != kQNOperandSubQueryAny && firstType != kQNOperandHostValue &&
                               firstType != kQNOperandHostList;
      if (parenthesis) out += "(";
      for (int i = 0; i < first->GetValueCount(); ++i) {
        if (i > 0) out += ", ";
        QNString value;
        first->GetValue(value, i);
        if (!GenerateOperand(dataType, firstType, value, out)) return 0;
      }
      if (parenthesis) out += ")";
      return 1;
    }
    QNString value;
    if (first->GetValueCount() > 0) first->GetValue(value, 0);
    return GenerateOperand(dataType, firstType, value, out);
  }
  if (n == 2) {
    QNReqConditionOperand* second = condition.GetOperand(1);
    // Both bounds start empty and stay so if their operand has no value; GenerateOperand is called
    // for them all the same.
    QNString low, high;
    if (first->GetValueCount() > 0) first->GetValue(low, 0);
    if (second != nullptr && second->GetValueCount() > 0) second->GetValue(high, 0);
    // BETWEEN is spelled out here instead of taken from opText, with "NOT " in front for
    // kQNOpNotBetween: bounds 5 and 9 read as BETWEEN 5 AND 9.
    out += QNString("  ") + (op == kQNOpNotBetween ? "NOT " : "") + "BETWEEN" + "  ";
    if (!GenerateOperand(dataType, firstType, low, out)) return 0;
    out += " AND ";
    return GenerateOperand(dataType, second != nullptr ? second->GetType() : 0, high, out);
  }
  // The arity check leaves no operator with more operands.
  error_ = kQNGenMissingPart;
  return 0;
}

// Tests the operand counts of every request's saved conditions without generating SQL, so a
// malformed condition can be found before any text is written. Missing requests, parts and
// conditions are skipped, and no query at all counts as success. The first bad condition stops the
// search.
int _QNSqlGenerator::CheckRequestConditions() {
  if (query_ == nullptr) return 1;
  for (int r = 0; r < query_->GetRequestCount(); ++r) {
    QNRequest* request = query_->GetRequest(r);
    QNReqConditionPart* part = request != nullptr ? request->GetConditionPart() : nullptr;
    const int n = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
    for (int i = 0; i < n; ++i) {
      const QNReqCondition* condition = part->GetCondition(i, kQNConditionsSaved);
      if (condition != nullptr && !CheckOperandArity(*condition)) return 0;
    }
  }
  return 1;
}

// Turns a WHERE or HAVING list into lines, then writes them in one go. The clause passed in is not
// touched by the loop, so a condition that fails adds none of its predecessors to it.
int _QNSqlGenerator::WriteConditionList(_QNGenSelect& select, int32_t listType, QNString& clause) {
  QNReqConditionPart* part = select.GetRequest()->GetConditionPart();
  if (part == nullptr) return 1;
  // Must come before the count is taken, and happens for WHERE only.
  if (listType == kQNConditionsWhere) part->ResetClauseLists();
  const int n = part->GetConditionCount(listType);
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  std::vector<QNGenConditionLine> lines;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* condition = part->GetCondition(i, listType);
    // A null entry is an error here, while CheckRequestConditions skips it: dropping a listed
    // condition would silently widen the result.
    if (condition == nullptr) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    QNGenConditionLine line;
    line.level = condition->GetLevel();
    line.link = condition->GetLink();
    if (!GenerateCondition(select, line.text, *condition)) return 0;
    if (listType == kQNConditionsWhere && !condition->IsPredefinedCondition()) {
      const QNUniverseItem* item = dictionary->GetObject(condition->GetObjectId());
      // The restriction is kept apart from the condition's text, so that WriteConditionLines can
      // place it with that line.
      if (item != nullptr && item->IsRestrictedWithCondition()) {
        if (!item->GetWhereSql(line.restriction, tableTexts_, kQNSqlRender)) {
          error_ = kQNGenMissingObject;
          return 0;
        }
      }
    }
    lines.push_back(std::move(line));
  }
  WriteConditionLines(lines, listType == kQNConditionsWhere ? "WHERE" : "HAVING", clause);
  return 1;
}
