// The plain FROM list (styles USUAL and none): the select's tables by
// weight, each written as its table reference; and the dispatcher that picks
// the FROM writer of the generator's outer-join style.
#include "stmtforge/sql_generator.h"

// Appends one of three forms: a derived table as its definition and name, an alias as the aliased
// table's name and its own, any other table as its name alone. On 0 the aliased name may already
// stand in out, so callers must give up the text.
int _QNSqlGenerator::WriteTableReference(int32_t tableId, QNString& out) {
  const QNUniverseTable* table = tables_ != nullptr ? tables_->GetTable(tableId) : nullptr;
  if (table == nullptr) return 0;
  // A text in tableTexts_ takes precedence over the table's SQL name; the alias branch below
  // follows the same rule for the aliased table.
  auto ownText = [&](const QNUniverseTable& t) {
    const QNString* mapped = tableTexts_.Find(t.GetId());
    return mapped != nullptr ? *mapped : t.GetSqlName(1);
  };
  if (IsDerivedTable(tableId)) {
    out += table->GetDefinition();
    out += "  ";
    out += ownText(*table);
    return 1;
  }
  if (table->IsAlias()) {
    const QNString* aliased = tableTexts_.Find(table->GetAliasedTableId());
    if (aliased != nullptr) {
      out += *aliased;
    } else {
      QNString name;
      if (!table->GetAliasedTableName(name) || name.IsEmpty()) return 0;
      out += name;
    }
    out += "  ";
  }
  const QNString own = ownText(*table);
  if (own.IsEmpty()) return 0;
  out += own;
  return 1;
}

// Sorts by repeated selection, heaviest first, and writes the order back into the select. Tables
// A, B and C with weights 5, 9 and 9 come out as B, C, A.
void _QNSqlGenerator::OrderTablesByWeight(_QNGenSelect& select) {
  QNIntList remaining = select.TableSet();
  QNIntList ordered;
  while (remaining.Count() > 0) {
    int best = 0;
    int64_t bestWeight = -2147483647;
    for (int i = 0; i < remaining.Count(); ++i) {
      const QNUniverseTable* table = tables_ != nullptr ? tables_->GetTable(remaining[i]) : nullptr;
      // A table that is not found gets the starting value of bestWeight and so cannot beat it. If
      // only such tables remain, best stays 0 and the first is taken, so the outer loop still
      // ends.
      const int64_t weight = table != nullptr ? table->GetWeight() : -2147483647;
      // Strictly greater: the first of equal weights wins.
      if (weight > bestWeight) {
        bestWeight = weight;
        best = i;
      }
    }
    ordered.Append(remaining[best]);
    remaining.RemoveAt(best);
  }
  select.TableSet() = ordered;
}

int _QNSqlGenerator::GenerateFromList(_QNGenSelect& select) {
  OrderTablesByWeight(select);
  QNString& from = select.From();
  from = "FROM" + lineBreak_;
  bool first = true;
  for (int32_t table : select.TableSet()) {
    if (!first) from += "," + lineBreak_;
    first = false;
    from += "  ";
    if (!WriteTableReference(table, from)) {
      // The name of a missing table cannot be written, so the clause is abandoned half built and
      // the error tells the caller not to use it.
      error_ = kQNGenMissingTable;
      return 0;
    }
  }
  from += lineBreak_;
  return 1;
}

int _QNSqlGenerator::GenerateFrom(_QNGenSelect& select) {
  // Within the ODBC family the variant decides: the plain one gets the "{ oj" escapes, the others
  // the nested writer, which INFORMIX shares and which separates the two styles itself.
  if ((outerStyle_ == kQNOuterOdbcFamily && outerVariant_ != kQNOuterPlain) || outerStyle_ == kQNOuterInformix)
    return GenerateOuterJoinFrom(select);
  if (outerStyle_ == kQNOuterOdbcFamily) return GenerateOdbcOuterJoins(select);
  return GenerateFromList(select);
}

// Appends the chosen joins to the select's WHERE text. The keyword depends on whether that text is
// empty, so a condition already present makes even the first join start with AND. Two joins on an
// empty text give WHERE, "( c1  )", then "  AND  ( c2  )".
int _QNSqlGenerator::GenerateJoinConditions(_QNGenSelect& select) {
  QNUniverseJoins* joins = universe_->GetJoins();
  QNString& where = select.Where();
  for (int32_t id : chosenJoins_) {
    const QNUniverseJoin* join = joins != nullptr ? joins->GetJoinById(id) : nullptr;
    // With the ODBC-family styles the FROM writer wrote the outer joins.
    if (outerStyle_ == kQNOuterOdbcFamily && join != nullptr && join->GetOuterSide() != kQNInnerJoin) continue;
    QNString sql;
    if (join == nullptr || !join->GetSql(sql, tableTexts_, kQNSqlRender)) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    where += where.IsEmpty() ? "WHERE" + lineBreak_ + "  " : QNString("  AND  ");
    where += "( " + sql + "  )" + lineBreak_;
  }
  return 1;
}
