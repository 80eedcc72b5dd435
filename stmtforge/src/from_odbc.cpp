// The ODBC FROM writer: the tables that no outer join reaches as a plain
// list, then the outer joins as "{ oj ... }" escapes. Outer joins that share
// a table are chained inside one escape, so that no table is named twice in
// the FROM clause (naming it twice would join it with itself).
#include "stmtforge/sql_generator.h"

namespace {

struct Escape {
  QNIntList tables;
  QNString text;
};

int FindEscape(const std::vector<Escape>& escapes, int32_t table) {
  for (size_t i = 0; i < escapes.size(); ++i)
    if (escapes[i].tables.IndexOf(table) >= 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

int _QNSqlGenerator::GenerateOdbcOuterJoins(_QNGenSelect& select) {
  // Validates the tables and orders them by weight.
  if (!GenerateFromList(select)) return 0;
  QNUniverseJoins* joins = universe_->GetJoins();
  std::vector<Escape> escapes;
  for (int32_t id : chosenJoins_) {
    const QNUniverseJoin* join = joins != nullptr ? joins->GetJoinById(id) : nullptr;
    if (join == nullptr || join->GetOuterSide() == kQNInnerJoin) continue;
    QNString condition;
    if (!join->GetSql(condition, tableTexts_, kQNSqlRender)) {
      error_ = kQNGenMissingPart;
      return 0;
    }
    const int32_t a = join->GetTable(0);
    const int32_t b = join->GetTable(1);
    const int32_t optional = join->GetOuterSide() == kQNSecondTableOptional ? b : a;
    const int ea = FindEscape(escapes, a);
    const int eb = FindEscape(escapes, b);
    if (ea < 0 && eb < 0) {
      Escape e;
      QNString left, right;
      if (!WriteTableReference(a, left) || !WriteTableReference(b, right)) {
        error_ = kQNGenMissingTable;
        return 0;
      }
      e.text = left + (optional == b ? " LEFT OUTER JOIN " : " RIGHT OUTER JOIN ") + right + " ON " + condition;
      e.tables = QNIntList{a, b};
      escapes.push_back(std::move(e));
      continue;
    }
    if (ea >= 0 && eb >= 0) {
      // Both tables are placed already: the joins form a loop that one
      // chain of outer joins cannot express.
      error_ = kQNGenBadOuterJoins;
      return 0;
    }
    Escape& e = escapes[static_cast<size_t>(ea >= 0 ? ea : eb)];
    const int32_t added = ea >= 0 ? b : a;
    QNString reference;
    if (!WriteTableReference(added, reference)) {
      error_ = kQNGenMissingTable;
      return 0;
    }
    e.text += (optional == added ? " LEFT OUTER JOIN " : " RIGHT OUTER JOIN ") + reference + " ON " + condition;
    e.tables.Append(added);
  }
  QNString& from = select.From();
  from = "FROM" + lineBreak_;
  bool first = true;
  for (int32_t table : select.TableSet()) {
    if (FindEscape(escapes, table) >= 0) continue;
    if (!first) from += "," + lineBreak_;
    first = false;
    from += "  ";
    WriteTableReference(table, from);
  }
  for (const Escape& e : escapes) {
    if (!first) from += "," + lineBreak_;
    first = false;
    from += "  { oj " + e.text + " }";
  }
  from += lineBreak_;
  return 1;
}
