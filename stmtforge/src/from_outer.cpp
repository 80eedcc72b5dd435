// The FROM writers of nested outer joins: INFORMIX "OUTER" groups and ANSI
// LEFT/RIGHT OUTER JOIN chains (DB2, RDB, INGRES, RDB-II). Both place every
// table of the select exactly once; a table reached twice is an invalid
// outer-join tree (-2017).
#include <new>

#include "generator_private.h"
#include "outer_group.h"

namespace {

// Tells whether the table keeps all its rows in this outer join, the other one being optional. An
// inner join gives false for both of its tables.
bool IsPreservedSide(const QNUniverseJoin& join, int32_t table) {
  return (join.GetTable(0) == table && join.GetOuterSide() == kQNSecondTableOptional) ||
         (join.GetTable(1) == table && join.GetOuterSide() == kQNFirstTableOptional);
}

}  // namespace

// Prepares what both nested styles share: outerJoinList_ with one join per pair of tables, and the
// marks of the select's tables. It then hands over to the ANSI writer or builds the INFORMIX
// groups itself. Once the marks are set, each way out clears those held by the select.
int _QNSqlGenerator::GenerateOuterJoinFrom(_QNGenSelect& select) {
  error_ = 0;
  QNUniverseJoins* joins = universe_->GetJoins();
  outerJoinList_.Clear();
  for (int32_t id : chosenJoins_) {
    const QNUniverseJoin* join = joins != nullptr ? joins->GetJoinById(id) : nullptr;
    if (join == nullptr) continue;
    // In the ODBC family inner joins go to the WHERE clause through GenerateJoinConditions, so
    // they must not shape the nesting.
    if (outerStyle_ == kQNOuterOdbcFamily && join->GetOuterSide() == kQNInnerJoin) continue;
    bool pairListed = false;
    for (int32_t listed : outerJoinList_) {
      const QNUniverseJoin* other = joins->GetJoinById(listed);
      const int32_t a = join->GetTable(0), b = join->GetTable(1);
      // The pair counts as listed in either order. A second join between the same tables would
      // reach a table twice, so only the first shapes the tree; the ANSI writer returns to
      // chosenJoins_ to collect the conditions of both.
      if ((other->GetTable(0) == a && other->GetTable(1) == b) || (other->GetTable(0) == b && other->GetTable(1) == a)) {
        pairListed = true;
        break;
      }
    }
    if (!pairListed) outerJoinList_.Append(id);
  }
  if (select.TableSet().Count() == 0) {
    error_ = kQNGenNoTable;
    return 0;
  }
  for (int32_t table : select.TableSet()) {
    // The table marks start at 1 and become 2 for optional tables. A table without an entry reads
    // 0, which AddOuterChildren rejects.
    select.SetTableMark(table, 1);
    graph_->SetPlacedMark(table, 1);
  }
  for (int32_t id : outerJoinList_) select.SetJoinUsed(id, false);
  if (outerStyle_ == kQNOuterOdbcFamily) return GenerateAnsiJoinFrom(select);

  // INFORMIX "OUTER" groups.
  auto root = std::unique_ptr<_QNOuterGroup>(new (std::nothrow) _QNOuterGroup(0, &select, graph_.get(), &outerJoinList_, joins));
  if (!root) {
    error_ = kQNGenNoMemory;
    select.ClearMarks();
    return 0;
  }
  // Optional tables: the outer side of every outer join and whatever inner
  // joins attach to it.
  for (int32_t id : outerJoinList_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    // The optional side is marked first, because the spreading loop below needs these tables as
    // its starting points.
    if (join->GetOuterSide() == kQNFirstTableOptional) select.SetTableMark(join->GetTable(0), 2);
    if (join->GetOuterSide() == kQNSecondTableOptional) select.SetTableMark(join->GetTable(1), 2);
  }
  // Spreads the optional mark along inner joins until a round changes nothing. If B is optional, C
  // joins B and D joins C, with D listed before C, the first round marks C, the second D, and the
  // third ends the loop. Marks only go from 1 to 2, so it must end.
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t table : select.TableSet()) {
      if (select.GetTableMark(table) == 2) continue;
      for (int32_t id : outerJoinList_) {
        const QNUniverseJoin* join = joins->GetJoinById(id);
        if (join->GetOuterSide() != kQNInnerJoin) continue;
        const int32_t a = join->GetTable(0), b = join->GetTable(1);
        if ((a == table && select.GetTableMark(b) == 2) || (b == table && select.GetTableMark(a) == 2)) {
          select.SetTableMark(table, 2);
          changed = true;
          break;
        }
      }
    }
  }
  // The tables still at 1 are the ones no outer join makes optional; they form the root group,
  // which is written without OUTER.
  for (int32_t table : select.TableSet())
    if (select.GetTableMark(table) == 1 && !root->AddTable(table)) error_ = root->GetError();
  // With no table left for the root there is nothing to nest under, as when outer joins in a ring
  // make each of A, B and C optional.
  if (error_ == 0 && root->GetTableCount() == 0) error_ = kQNGenBadOuterJoins;
  // The return value can be ignored, since a failing AddOuterChildren sets error_ and the loop
  // condition tests it.
  for (int i = 0; error_ == 0 && i < root->GetTableCount(); ++i)
    AddOuterChildren(select, *root, root->GetTable(i));
  if (error_ == 0) {
    QNString text;
    // On failure the writer has set error_, and the select's FROM text keeps its former value.
    if (WriteInformixGroup(*root, text)) select.From() = "FROM" + lineBreak_ + text + lineBreak_;
  }
  select.ClearMarks();
  return error_ == 0 ? 1 : 0;
}

// Opens a child group for each join in which the table is preserved, fills it, and recurses into
// the tables it received. With B optional to A and C optional to B, the root holds A, its child B,
// and that child's child C.
int _QNSqlGenerator::AddOuterChildren(_QNGenSelect& select, _QNOuterGroup& group, int32_t table) {
  QNUniverseJoins* joins = universe_->GetJoins();
  for (int32_t id : outerJoinList_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (!IsPreservedSide(*join, table)) continue;
    const int32_t other = join->GetTable(0) == table ? join->GetTable(1) : join->GetTable(0);
    if (select.GetTableMark(other) == 0) {
      error_ = kQNGenBadOuterJoins;
      return 0;
    }
    _QNOuterGroup* child = group.NewChild();
    if (child == nullptr) {
      error_ = kQNGenNoMemory;
      return 0;
    }
    // Tables tied to the optional one by inner joins belong in the same OUTER group, so they are
    // brought in before the recursion, which then looks for optional tables under each of them.
    if (!child->AddTableWithInnerNeighbours(other)) {
      error_ = child->GetError();
      return 0;
    }
    for (int i = 0; i < child->GetTableCount(); ++i)
      if (!AddOuterChildren(select, *child, child->GetTable(i))) return 0;
  }
  return 1;
}

// Writes the group's own tables first and its children after them, each child opening with its own
// comma. For A with B optional and C optional under B, the text reads A, OUTER ( B, OUTER C ),
// spread over indented lines.
int _QNSqlGenerator::WriteInformixGroup(const _QNOuterGroup& group, QNString& out) {
  const int level = group.GetLevel();
  if (level == 0 && group.GetTableCount() == 0) {
    error_ = kQNGenBadOuterJoins;
    return 0;
  }
  auto indent = [](int n) { return QNString(static_cast<size_t>(2 * n), ' '); };
  // A lone table without children follows OUTER directly; several tables or a nested group need
  // the parentheses to stay under one OUTER.
  const bool parenthesis = level > 0 && (group.GetTableCount() > 1 || group.GetChildCount() > 0);
  if (level > 0) {
    out += "," + lineBreak_ + indent(level);
    out += parenthesis ? "OUTER (" + lineBreak_ : QNString("OUTER ");
  }
  for (int i = 0; i < group.GetTableCount(); ++i) {
    if (parenthesis || level == 0) out += indent(level + 1);
    if (!WriteTableReference(group.GetTable(i), out)) {
      error_ = kQNGenMissingTable;
      return 0;
    }
    if (i + 1 < group.GetTableCount()) out += "," + lineBreak_;
  }
  for (int i = 0; i < group.GetChildCount(); ++i)
    if (!WriteInformixGroup(*group.GetChild(i), out)) return 0;
  if (parenthesis) out += lineBreak_ + indent(level) + "      )";
  return 1;
}

// Groups the tables into clusters linked by outer joins, picks a starting table for each, grows a
// tree of one-table groups from it and writes each tree as one join chain. The chains are
// separated by commas.
int _QNSqlGenerator::GenerateAnsiJoinFrom(_QNGenSelect& select) {
  const QNIntList& set = select.TableSet();
  if (set.Count() == 0) {
    error_ = kQNGenNoTable;
    return 0;
  }
  QNUniverseJoins* joins = universe_->GetJoins();
  // Clusters of tables linked by outer joins, each entry counting the outer
  // joins that reach its table.
  std::vector<std::vector<_QNOuterTable>> clusters;
  // Every table begins as a cluster of its own, so one that no outer join touches still gets a
  // root and appears in the FROM clause.
  for (int32_t table : set) clusters.push_back({_QNOuterTable(static_cast<uint32_t>(table))});
  auto locate = [&](int32_t table, size_t& cluster, size_t& entry) {
    for (size_t c = 0; c < clusters.size(); ++c)
      for (size_t e = 0; e < clusters[c].size(); ++e)
        if (clusters[c][e].GetTable() == table) {
          cluster = c;
          entry = e;
          return true;
        }
    return false;
  };
  for (int32_t id : outerJoinList_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (join->GetOuterSide() == kQNInnerJoin) continue;
    size_t ca = 0, ea = 0, cb = 0, eb = 0;
    if (!locate(join->GetTable(0), ca, ea) || !locate(join->GetTable(1), cb, eb) || ca == cb) continue;
    // The counts must be raised before the merge, because the entries are copied with their counts
    // and erasing a cluster shifts the positions that locate returned.
    clusters[ca][ea].AddOuterJoin();
    clusters[cb][eb].AddOuterJoin();
    // The two clusters differ here, as the test above guarantees; otherwise this loop would append
    // to the vector it is reading.
    for (const _QNOuterTable& t : clusters[cb]) clusters[ca].push_back(t);
    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(cb));
  }
  for (const auto& cluster : clusters) {
    if (cluster.size() <= 1) continue;
    int ends = 0;
    // An end is a table reached by exactly one outer join. If A is joined to both B and C, the
    // counts are 2, 1 and 1, which makes two ends.
    for (const _QNOuterTable& t : cluster) ends += t.GetOuterJoinCount() == 1 ? 1 : 0;
    if (ends < 2) {
      error_ = kQNGenBadOuterJoins;
      select.ClearMarks();
      return 0;
    }
  }
  std::vector<std::unique_ptr<_QNOuterGroup>> roots;
  for (const auto& cluster : clusters) {
    // The chain starts from the first end found. A lone table has a count of 0 and matches nothing
    // in the loop, so the fallback to the last entry picks that table itself.
    const _QNOuterTable* start = &cluster.back();
    for (const _QNOuterTable& t : cluster)
      if (t.GetOuterJoinCount() == 1) {
        start = &t;
        break;
      }
    auto root = std::unique_ptr<_QNOuterGroup>(new (std::nothrow) _QNOuterGroup(0, &select, graph_.get(), &outerJoinList_, joins));
    if (!root) {
      error_ = kQNGenNoMemory;
      select.ClearMarks();
      return 0;
    }
    if (!root->AddTable(start->GetTable()) || !AddAnsiChildren(select, *root)) {
      error_ = kQNGenBadOuterJoins;
      select.ClearMarks();
      return 0;
    }
    roots.push_back(std::move(root));
  }
  QNString text = "FROM\r\n";
  for (size_t i = 0; i < roots.size(); ++i) {
    if (i > 0) text += ",\r\n";
    if (!WriteAnsiGroup(*roots[i], text)) {
      error_ = kQNGenBadOuterJoins;
      select.ClearMarks();
      return 0;
    }
  }
  text += "\r\n";
  select.From() = text;
  select.ClearMarks();
  return error_ == 0 ? 1 : 0;
}

// Grows the tree depth first from the group's only table, following outer joins from either side;
// which side is optional matters only later, when the keyword is chosen.
int _QNSqlGenerator::AddAnsiChildren(_QNGenSelect& select, _QNOuterGroup& group) {
  QNUniverseJoins* joins = universe_->GetJoins();
  const int32_t t = group.GetTable(0);
  for (int32_t id : outerJoinList_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (join->GetOuterSide() == kQNInnerJoin) continue;
    const int32_t a = join->GetTable(0), b = join->GetTable(1);
    if (a != t && b != t) continue;
    const int32_t other = a == t ? b : a;
    // The marks were set to 1 for all tables of the select, so 1 means still waiting and 0 means
    // passed over. This test keeps the recursion from turning back to the table it came from.
    if (graph_->PlacedMark(other) == 0) continue;
    _QNOuterGroup* child = group.NewChild();
    if (child == nullptr || !child->AddTable(other) || !AddAnsiChildren(select, *child)) return 0;
  }
  return 1;
}

// Joins the conditions of all chosen joins between t and u with AND and finds the keyword for
// them: direction 1 preserves t and becomes LEFT, 2 becomes RIGHT. Two joins that both make u
// optional give "c1  AND  c2" and 1.
int _QNSqlGenerator::CollectJoinCondition(int32_t t, int32_t u, QNString& condition, int& direction) {
  QNUniverseJoins* joins = universe_->GetJoins();
  condition.Empty();
  direction = 0;
  for (int32_t id : chosenJoins_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (join == nullptr) continue;
    const int32_t a = join->GetTable(0), b = join->GetTable(1);
    if (!((a == t && b == u) || (a == u && b == t))) continue;
    const int side = join->GetOuterSide();
    const int d = (side == kQNSecondTableOptional && a == t) || (side == kQNFirstTableOptional && b == t) ? 1 : 2;
    if (!condition.IsEmpty()) {
      // One pair of tables gets one join keyword, so conditions that call for different directions
      // cannot share an ON clause.
      if (d != direction) return 0;
      condition += "  AND  ";
    }
    direction = d;
    QNString sql;
    if (!join->GetSql(sql, tableTexts_, kQNSqlRender)) return 0;
    condition += sql;
  }
  return 1;
}

// Writes the tree as a flat chain without parentheses. Only a root writes its own table; a child's
// is written by its parent together with the ON clause, so the recursion adds just what hangs
// below. From A, with B optional to A and C to B, comes A LEFT OUTER JOIN B ON c1, then LEFT OUTER
// JOIN C ON c2 on the next line. Failures set no error here; the caller does.
int _QNSqlGenerator::WriteAnsiGroup(const _QNOuterGroup& group, QNString& out) {
  const int32_t t = group.GetTable(0);
  if (group.GetLevel() == 0) {
    out += "  ";
    if (!WriteTableReference(t, out)) return 0;
  } else if (group.GetChildCount() > 0) {
    out += "\r\n    ";
  }
  const bool ingres = outerVariant_ == kQNOuterIngres;
  for (int i = 0; i < group.GetChildCount(); ++i) {
    const _QNOuterGroup& child = *group.GetChild(i);
    const int32_t u = child.GetTable(0);
    QNString reference;
    if (!WriteTableReference(u, reference)) return 0;
    QNString condition;
    int direction = 0;
    if (!CollectJoinCondition(t, u, condition, direction)) return 0;
    if (direction == 1)
      out += ingres ? " LEFT JOIN " : " LEFT OUTER JOIN ";
    else
      out += ingres ? " RIGHT JOIN " : " RIGHT OUTER JOIN ";
    out += reference + " ON " + condition;
    if (!WriteAnsiGroup(child, out)) return 0;
  }
  return 1;
}
