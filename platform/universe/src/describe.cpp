// Universe descriptions and the problems found in a universe.
#include "universe_json/describe.h"

#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace {

// Groups of tables linked by joins (union-find over table ids).
class TableGroups {
 public:
  // Gives the table that stands for t's group, adding an unseen t as a group of its own. A lookup
  // also shortens the chain: after Link(1, 2) and Link(2, 3) table 1 points to 2 and 2 to 3, and
  // Find(1) answers 3 and leaves 1 pointing straight at 3.
  int32_t Find(int32_t t) {
    auto it = parent_.find(t);
    if (it == parent_.end()) return parent_[t] = t;
    if (it->second == t) return t;
    return it->second = Find(it->second);
  }
  // False when both were already linked: the new link closes a loop.
  bool Link(int32_t a, int32_t b) {
    // The roots are compared, not the tables: after those two links, Link(1, 3) finds 3 on both
    // sides and answers false.
    int32_t ra = Find(a), rb = Find(b);
    if (ra == rb) return false;
    parent_[ra] = rb;
    return true;
  }

 private:
  std::map<int32_t, int32_t> parent_;
};

QNString TableName(const QNUniverse& u, int32_t id) {
  const QNUniverseTable* t = u.GetTables()->GetTable(id);
  return t ? t->GetSqlName(0) : QNString::FromLong(id);
}

// Writes the classes directly below classId, each followed by its objects, its conditions and
// then, by recursion, its subclasses. Hidden entries are asked for too and marked as such.
void DescribeClass(const QNUniverse& u, int32_t classId, int depth, QNString& out) {
  QNUniverseDictionary* d = u.GetDictionary();
  // The dictionary makes this list for the caller, who hands it back with ReleaseList.
  QNIntList* classes = d->GetChildClasses(classId, 0, kQNListAll);
  for (int32_t id : *classes) {
    QNUniverseItem* cls = d->GetClass(id);
    QNString indent(static_cast<size_t>(depth) * 2, ' ');
    out += QNString::Format("%sclass %d %b%s\n", indent.c_str(), id, cls->GetName(1),
                            cls->IsShown() ? "" : " (hidden)");
    QNIntList* objects = d->GetClassObjects(id, 0, nullptr, kQNListAll);
    static const char* const kQualifications[] = {"dimension", "detail", "measure"};
    for (int32_t oid : *objects) {
      QNUniverseItem* o = d->GetObject(oid);
      QNString select;
      // Fails only for an object without a SELECT text, described as empty.
      (void)o->GetSelectSql(select, QNTableTextMap(), kQNSqlStructural);
      // The range check below keeps q inside the three names; a value outside 0 to 2 prints "?".
      int32_t q = o->GetQualification();
      out += QNString::Format("%s  object %d %b [%s%s%s]: %b\n", indent.c_str(), oid, o->GetName(1),
                              q >= 0 && q <= 2 ? kQualifications[q] : "?",
                              o->HasVersions() ? ", versions" : "", o->IsShown() ? "" : ", hidden", select);
    }
    d->ReleaseList(objects);
    QNIntList* conditions = d->GetClassConditions(id, 0, kQNListAll);
    for (int32_t cid : *conditions) {
      QNUniverseItem* c = d->GetCondition(cid);
      QNString sql;
      // Fails only for a condition without a WHERE text, described as empty.
      (void)c->GetConditionSql(sql, QNTableTextMap(), kQNSqlStructural);
      out += QNString::Format("%s  condition %d %b: %b\n", indent.c_str(), cid, c->GetName(1), sql);
    }
    d->ReleaseList(conditions);
    DescribeClass(u, id, depth + 1, out);
  }
  d->ReleaseList(classes);
}

}  // namespace

// The joins are walked once and sorted into two groupings, which the later checks read. The
// messages come in the order of the checks, and an empty list means that none of them found
// anything.
QNStringList QNFindUniverseProblems(const QNUniverse& u) {
  QNStringList problems;
  QNUniverseTables* tables = u.GetTables();
  QNUniverseJoins* joins = u.GetJoins();
  QNPtrList<QNUniverseTable>* list = tables->GetTableList(kQNTablesAll);

  // Join paths as the SQL generator walks them: shortcuts and self-joins
  // never carry a path, and several joins between one pair count once.
  TableGroups paths, reach;
  // Pairs are stored with the lower id first, so a join 5-3 counts as the same pair as 3-5.
  std::set<std::pair<int32_t, int32_t>> pairs;
  std::set<int32_t> joined;
  std::vector<QNString> loops;
  for (int32_t i = 0; i < joins->GetJoinCount(); ++i) {
    QNUniverseJoin* j = joins->GetJoin(i);
    int32_t a = j->GetTable(0), b = j->GetTable(1);
    // A self-join does not count as reaching its table, so a table with no other join is still
    // reported.
    if (a == b) continue;
    joined.insert(a);
    joined.insert(b);
    // reach takes shortcuts too, since it answers whether tables can be joined at all; in paths a
    // shortcut would look like a loop.
    reach.Link(a, b);
    // The shortcut test comes first so that a shortcut's pair is not stored; otherwise a normal
    // join between the same tables, coming later, would be passed over.
    if (j->IsShortcut() || !pairs.insert(std::minmax(a, b)).second) continue;
    // With joins 1-2, 2-3 and 1-3 the third is the one reported, as 1 and 3 are linked by then.
    if (!paths.Link(a, b))
      loops.push_back(QNString::Format("join %d (%b - %b)", j->GetId(), TableName(u, a), TableName(u, b)));
  }
  if (list->Count() > 1)
    for (QNUniverseTable* t : *list)
      if (!joined.count(t->GetId()))
        problems.Append(QNString::Format("table %b: no join reaches it", t->GetSqlName(0)));
  tables->ReleaseList(list);

  QNUniverseContexts* contexts = u.GetContexts();
  // One context in the universe is enough to silence these messages; which joins it takes is not
  // looked at here.
  if (!loops.empty() && contexts->GetContextCount() == 0)
    for (const QNString& loop : loops)
      problems.Append(QNString::Format("%b closes a loop and no context resolves it", loop));

  QNPtrList<QNUniverseContext>* cl = contexts->GetContextList(0, 2);
  for (QNUniverseContext* c : *cl) {
    TableGroups groups;
    std::set<int32_t> seen;
    for (int32_t k = 0; k < c->GetJoinCount(); ++k) {
      QNUniverseJoin* j = joins->GetJoinById(c->GetJoinId(k));
      if (!j) continue;
      groups.Link(j->GetTable(0), j->GetTable(1));
      seen.insert(j->GetTable(0));
      seen.insert(j->GetTable(1));
    }
    std::set<int32_t> roots;
    // Joins 1-2 and 3-4 give the roots 2 and 4, so two groups. A context without joins gives no
    // root and no message.
    for (int32_t t : seen) roots.insert(groups.Find(t));
    if (roots.size() > 1)
      problems.Append(QNString::Format("context %b: its joins form %d separate groups", c->GetName(1),
                                       static_cast<int>(roots.size())));
  }
  contexts->ReleaseList(cl);

  QNUniverseDictionary* d = u.GetDictionary();
  QNIntList* classes = d->GetChildClasses(0, 1, kQNListAll);
  for (int32_t id : *classes) {
    // The members of subclasses count too, so a class that merely groups filled classes is not
    // reported.
    QNIntList* o = d->GetClassObjects(id, 1, nullptr, kQNListAll);
    QNIntList* c = d->GetClassConditions(id, 1, kQNListAll);
    if (o->IsEmpty() && c->IsEmpty())
      problems.Append(QNString::Format("class %b: no objects or conditions", d->GetClass(id)->GetName(1)));
    d->ReleaseList(o);
    d->ReleaseList(c);
  }
  QNIntList* objects = d->GetClassObjects(0, 1, nullptr, kQNListAll);
  for (int32_t id : *objects) {
    QNUniverseItem* o = d->GetObject(id);
    // An object whose tables cannot be prepared is passed over, as is one with fewer than two
    // tables, which needs no join.
    if (o->PrepareTables().IsFailure() || o->GetTableCount() < 2) continue;
    // Find gives a table that no join names a group of its own, so such a table differs from the
    // others here.
    int32_t root = reach.Find(o->GetTable(0));
    for (int32_t k = 1; k < o->GetTableCount(); ++k)
      if (reach.Find(o->GetTable(k)) != root) {
        problems.Append(QNString::Format("object %b: its tables cannot be joined", o->GetName(2)));
        break;
      }
  }
  d->ReleaseList(objects);
  d->ReleaseList(classes);
  return problems;
}

QNString QNDescribeUniverse(const QNUniverse& u) {
  QNString out;
  QNUniverseOptions* o = u.GetOptions();
  out += QNString::Format("universe %b (%b)\n", o->GetUniverseName(), o->GetDisplayName());
  QNParameters* p = u.GetParameters();
  if (p)
    out += QNString::Format("connection %b: %b over %b\n", p->GetConnectionName(), p->GetRdbmsName(),
                            p->GetNetworkLayer());
  else
    out += "no RDBMS parameters\n";
  QNUniverseDictionary* d = u.GetDictionary();
  out += QNString::Format("%d tables, %d joins, %d contexts, %d classes, %d objects, %d conditions\n",
                          u.GetTables()->GetTableCount(), u.GetJoins()->GetJoinCount(),
                          u.GetContexts()->GetContextCount(), d->GetClassCount(), d->GetObjectCount(),
                          d->GetConditionCount());
  // Class 0 stands for the level above the top classes, so the whole tree follows from this one
  // call.
  DescribeClass(u, 0, 0, out);
  QNUniverseJoins* joins = u.GetJoins();
  static const char* const kOuter[] = {"", ", outer: first optional", ", outer: second optional"};
  for (int32_t i = 0; i < joins->GetJoinCount(); ++i) {
    QNUniverseJoin* j = joins->GetJoin(i);
    QNString sql;
    // Fails only for a join without an expression, described as empty.
    (void)j->GetSql(sql, QNTableTextMap(), kQNSqlStructural);
    // Side 0 adds no text, and neither does a value outside the three names.
    int32_t outer = j->GetOuterSide();
    out += QNString::Format("join %d %b - %b%s%s: %b\n", j->GetId(), j->GetTableName(0), j->GetTableName(1),
                            outer >= 0 && outer <= 2 ? kOuter[outer] : "", j->IsShortcut() ? ", shortcut" : "", sql);
  }
  QNPtrList<QNUniverseContext>* cl = u.GetContexts()->GetContextList(0, 2);
  for (QNUniverseContext* c : *cl) {
    QNString ids;
    for (int32_t k = 0; k < c->GetJoinCount(); ++k) {
      if (k) ids += ", ";
      ids += QNString::FromLong(c->GetJoinId(k));
    }
    out += QNString::Format("context %d %b: joins %b\n", c->GetId(), c->GetName(1), ids);
  }
  u.GetContexts()->ReleaseList(cl);
  QNStringList problems = QNFindUniverseProblems(u);
  if (problems.IsEmpty()) out += "no problems found\n";
  for (const QNString& problem : problems) out += QNString::Format("problem: %b\n", problem);
  return out;
}
