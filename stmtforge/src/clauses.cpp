// The clauses of a leaf select besides FROM: SELECT (with DISTINCT and
// "Column__" aliases), WHERE (join conditions, object restrictions, query
// filters, table restrictions and the request's conditions), GROUP BY,
// HAVING and ORDER BY; and the tables a leaf needs.
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"

namespace {

// Keeps the first occurrence and its place, so lists built with it stay in order of first use. The
// search is linear.
void AddOnce(QNIntList& list, int32_t id) {
  if (list.IndexOf(id) < 0) list.Append(id);
}

// Duplicates are kept on purpose of position: index i in the list is column i + 1 of the select
// list, which the aliases, GROUP BY and ORDER BY rely on. A request without a result part gives an
// empty list.
QNIntList ResultIds(_QNRequest& request) {
  QNIntList ids;
  QNReqResultPart* results = request.GetResultPart();
  for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) ids.Append(results->GetObjectId(i));
  return ids;
}

// Lists the sorted objects in sort order, repeats included; callers that need each id once pass
// them through AddOnce.
QNIntList SortIds(_QNRequest& request) {
  QNIntList ids;
  QNReqSortPart* sorts = request.GetSortPart();
  for (int i = 0; sorts != nullptr && i < sorts->GetSortCount(); ++i) ids.Append(sorts->GetObjectId(i));
  return ids;
}

}  // namespace

// Replaces the content of out, so callers append operators or aliases only afterwards. An unknown
// object, a failed lookup and an empty expression all end as the same error, since an empty
// expression would leave a hole in the clause.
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

// Adds the tables of one dictionary item to the leaf's needed tables. The flag selects the lookup:
// predefined conditions and objects are fetched by separate calls, so an id must come with the
// right kind.
int _QNSqlGenerator::AddItemTables(_QNGenSelect& select, int32_t itemId, bool isCondition) {
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  QNUniverseItem* item = dictionary == nullptr ? nullptr
                         : isCondition         ? dictionary->GetCondition(itemId)
                                               : dictionary->GetObject(itemId);
  if (item == nullptr) {
    error_ = kQNGenMissingObject;
    return 0;
  }
  (void)item->PrepareTables();
  // The count is read after PrepareTables() has run, so keep that order.
  const int16_t count = item->GetTableCount();
  for (int k = 0; k < count; ++k) {
    const int32_t table = item->GetTable(k);
    // Each table id must resolve in the table list; one unknown table fails the whole leaf rather
    // than being left out of it.
    if (tables_ == nullptr || tables_->GetTable(table) == nullptr) {
      error_ = kQNGenMissingObject;
      return 0;
    }
    AddOnce(select.NeededTables(), table);
  }
  return 1;
}

// Gathers the tables behind all that the leaf mentions: results, sorts, and the objects in its
// saved conditions. Both lists are cleared first, so a repeated call starts afresh. AddItemTables
// sets the error and any failure stops the walk, leaving the lists partly filled.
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
    // A predefined condition brings the tables of its own dictionary entry, and its operands are
    // not looked at.
    if (condition->IsPredefinedCondition()) {
      if (!AddItemTables(select, condition->GetObjectId(), true)) return 0;
      continue;
    }
    if (!AddItemTables(select, condition->GetObjectId(), false)) return 0;
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = condition->GetOperand(k);
      // Only operands that name other objects need tables; constants, prompts and the like add
      // none.
      if (operand == nullptr || operand->GetType() != kQNOperandObject) continue;
      for (int v = 0; v < operand->GetValueCount(); ++v)
        if (!AddItemTables(select, operand->GetValueObjectId(v), false)) return 0;
    }
  }
  // A select that touches no table could not get a FROM clause, so this is an error and not an
  // empty result.
  if (select.NeededTables().Count() == 0) {
    error_ = kQNGenNoTable;
    return 0;
  }
  // The set starts as a copy of the needed tables. GenerateWhere later walks the set, not the
  // needed list, to find table restrictions.
  select.TableSet() = select.NeededTables();
  return 1;
}

// Looks for an aggregate object in the results, the sorts and the saved conditions, in that order,
// and stops at the first. Even an aggregate used only in a sort or a filter turns the leaf into an
// aggregating select, which then groups its plain columns.
void _QNSqlGenerator::DetectAggregates(_QNGenSelect& select) {
  select.SetHasAggregates(0);
  _QNRequest* request = select.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  if (request == nullptr || dictionary == nullptr) return;
  // Unknown ids answer false, so a missing object is left for the code that needs its SQL to
  // report.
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
    // Predefined conditions are passed over: their text comes whole from the dictionary and their
    // id is not an object id.
    if (condition == nullptr || condition->IsPredefinedCondition()) continue;
    if (aggregate(condition->GetObjectId())) return select.SetHasAggregates(1);
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = condition->GetOperand(k);
      if (operand != nullptr && operand->GetType() == kQNOperandObject && aggregate(operand->GetValueObjectId(0)))
        return select.SetHasAggregates(1);
    }
  }
}

// Runs DetectAggregates itself, so it has to come before GenerateGroupBy, which reads both the
// aggregate flag and the aliases collected here. Clearing the aliases keeps a second run from
// adding to the first.
int _QNSqlGenerator::GenerateSelectList(_QNGenSelect& select) {
  DetectAggregates(select);
  select.ColumnAliases().Clear();
  _QNRequest& request = *select.GetRequest();
  const QNIntList results = ResultIds(request);
  bool distinct = true;
  // DISTINCT stays unless this setting is 1 and some sorted object is missing from the results.
  // With results 10, 20, a sort on 20 keeps it and a sort on 30 removes it, since many databases
  // refuse to order a DISTINCT select by a column it does not return.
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
    // Only a plain column of an aggregating select gets an alias, and only if the parameters ask
    // for it. The item was already resolved by ObjectSelectSql, so it is not null here.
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

// Builds the condition from left to right: the object's expression, the operator, then the
// operands, with the number of operands choosing the form. Zero gives a bare operator, one a
// comparison, list or sub-query, and two a BETWEEN. On failure out may hold a partial text that
// the caller must not use.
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
  const int32_t op = condition.GetOperator();
  const int n = condition.GetOperandCount();
  if (!ObjectSelectSql(condition.GetObjectId(), out, tableTexts_)) return 0;
  // This chained lookup relies on ObjectSelectSql having just succeeded, which proves that both
  // the dictionary and the object exist. Moving it up would lose that guarantee.
  const int32_t dataType = dictionary->GetObject(condition.GetObjectId())->GetDataType();
  QNString opText;
  if (!GetOperatorSQL(op, opText)) return 0;
  QNReqConditionOperand* first = n > 0 ? condition.GetOperand(0) : nullptr;
  const int32_t firstType = first != nullptr ? first->GetType() : 0;
  // Sub-queries are taken out first, since GenerateSubRequest writes the whole right-hand side and
  // there are no operand values to format.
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
      // Constant lists get their parentheses here: the values 1, 2 and 3 become "(1, 2, 3)", each
      // formatted for the object's data type. Prompts and host values or lists are written without
      // them.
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
    // An operand without values is passed on as an empty string instead of being read out of
    // range.
    if (first->GetValueCount() > 0) first->GetValue(value, 0);
    return GenerateOperand(dataType, firstType, value, out);
  }
  if (n == 2) {
    QNReqConditionOperand* second = condition.GetOperand(1);
    QNString low, high;
    if (first->GetValueCount() > 0) first->GetValue(low, 0);
    if (second != nullptr && second->GetValueCount() > 0) second->GetValue(high, 0);
    // The keyword is written out here and opText is not used. Any operator other than
    // kQNOpNotBetween gives a plain BETWEEN; the bounds keep their own operand types, so a
    // constant can be paired with a prompt.
    out += QNString("  ") + (op == kQNOpNotBetween ? "NOT " : "") + "BETWEEN" + "  ";
    if (!GenerateOperand(dataType, firstType, low, out)) return 0;
    out += " AND ";
    return GenerateOperand(dataType, second != nullptr ? second->GetType() : 0, high, out);
  }
  return 1;
}

// Generates each condition of one list first and writes them together at the end, because the
// level and link of the lines are needed to lay them out. A request without a condition part
// succeeds and adds nothing.
int _QNSqlGenerator::WriteConditionList(_QNGenSelect& select, int32_t listType, QNString& clause) {
  QNReqConditionPart* part = select.GetRequest()->GetConditionPart();
  if (part == nullptr) return 1;
  // The reset belongs to the WHERE pass and precedes the count, so that the count and the lookups
  // below see the same lists. A HAVING pass does no reset of its own.
  if (listType == kQNConditionsWhere) part->ResetClauseLists();
  const int n = part->GetConditionCount(listType);
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
  std::vector<QNGenConditionLine> lines;
  for (int i = 0; i < n; ++i) {
    QNReqCondition* condition = part->GetCondition(i, listType);
    if (condition == nullptr) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    QNGenConditionLine line;
    line.level = condition->GetLevel();
    line.link = condition->GetLink();
    if (!GenerateCondition(select, line.text, *condition)) return 0;
    // In a WHERE list, an object marked as restricted with its condition carries its own
    // restriction on the same line, so the two can be written together. GenerateWhere adds
    // restrictions by itself only for results and sorts.
    if (listType == kQNConditionsWhere && !condition->IsPredefinedCondition()) {
      const QNUniverseItem* item = dictionary->GetObject(condition->GetObjectId());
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

// Collects the conditions from five sources in a fixed order, starting with the joins. Whichever
// writes first supplies the "WHERE" keyword, so a leaf with no joins and no restrictions still
// gets a well-formed clause, and one with no conditions at all can stay empty.
int _QNSqlGenerator::GenerateWhere(_QNGenSelect& select) {
  if (!GenerateJoinConditions(select)) return 0;
  QNString& where = select.Where();
  _QNRequest& request = *select.GetRequest();
  QNUniverseDictionary* dictionary = universe_->GetDictionary();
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
    // Most of the work for an unrestricted object ends here, as its empty text must not become "(
    // )".
    if (text.IsEmpty()) continue;
    where += where.IsEmpty() ? "WHERE" + lineBreak_ : QNString("  AND  ");
    where += "( " + text + "  )" + lineBreak_;
  }
  // Adds the keyword or the "AND" just before a text is appended; calling it before the text is
  // known to be good would leave a loose connector.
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
  // Restrictions are looked up per table in the set, so a table used by several objects
  // contributes them once.
  for (int32_t table : select.TableSet()) {
    if (tables_ == nullptr || !tables_->HasRestrictions(table)) continue;
    QNPtrList<QNUniverseItem>* restrictions = tables_->GetRestrictions(table);
    if (restrictions == nullptr) continue;
    for (QNUniverseItem* restriction : *restrictions) {
      QNString text;
      // The list must be released before leaving, as at the end of the loop; the generated texts
      // are copies in the clause and do not depend on it.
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
  // The request's own conditions go last, into a clause that may already have text, and
  // WriteConditionList is handed that text to continue it.
  if (!WriteConditionList(select, kQNConditionsWhere, where)) return 0;
  return error_ == 0 ? 1 : 0;
}

// Does nothing unless GenerateSelectList has found an aggregate. Otherwise it lists each
// non-aggregate object once, by position, alias or expression depending on the parameters.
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
    // Positions count all result columns, aggregates included: a plain column, an aggregate and a
    // plain column group by 1 and 3.
    AddOnce(items, byPosition ? i + 1 : results[i]);
  }
  // An object that is sorted on but not returned has no column position, so it can be grouped only
  // when expressions are used.
  if (!byPosition) {
    for (int32_t id : SortIds(request)) {
      const QNUniverseItem* item = dictionary->GetObject(id);
      if (item != nullptr && !item->IsAggregate()) AddOnce(items, id);
    }
  }
  // A select of aggregates alone forms a single group and needs no clause.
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
      // The aliases were collected in result order and the items begin with the results in that
      // order, so one counter pairs them: region, a sum and year hand out Column__1 to region and
      // Column__3 to year. Once they run out, sort-only items fall back to their expressions.
      if (object != nullptr && !object->IsColumnAliasExcluded() && j < select.ColumnAliases().Count() && aliasing) {
        item = select.ColumnAliases().At(j++);
      } else if (!ObjectSelectSql(items[k], item, tableTexts_)) {
        return 0;
      }
    }
    text += "  " + item;
    if (k + 1 < items.Count()) text += ", ";
    text += lineBreak_;
  }
  return 1;
}

// Shares the list writer with WHERE, but adds no object restrictions to its lines.
int _QNSqlGenerator::GenerateHaving(_QNGenSelect& select) {
  return WriteConditionList(select, kQNConditionsHaving, select.Having());
}

// Writes one line per sort, in sort order, which sets their priority. A request without sorts
// leaves the clause empty.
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
    // IndexOf counts from 0 and SQL columns from 1, so the second result is written as 2. A sorted
    // object outside the results is found at no position and needs its expression.
    if (position >= 0) {
      item = QNString::FromLong(position + 1);
    } else if (!ObjectSelectSql(sort->GetObjectId(), item, tableTexts_)) {
      return 0;
    }
    text += "  " + item;
    // Only order 2 adds a keyword; any other value leaves SQL's default, ascending.
    if (sort->GetOrder() == 2) text += "   DESC";  // two blanks, then " DESC"
    if (i + 1 < sorts->GetSortCount()) text += ", ";
    text += lineBreak_;
  }
  return 1;
}
