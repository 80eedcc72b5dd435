// Shortcut joins: after the joins of a select are chosen, a shortcut join
// between two of its tables replaces the path it bypasses when no needed
// table lies on that path. With "GLOBAL_SHORTCUTS" = 1 every shortcut is
// tested against the full join set and the bypassed joins are dropped at the
// end; with 0 each shortcut drops them at once. A step that leaves the
// tables disconnected is undone by the caller.
#include "generator_private.h"

using stmtforge_internal::AddOnce;
using stmtforge_internal::JoinsPair;

int _QNSqlGenerator::ApplyShortcutJoins(_QNGenSelect& select) {
  globalShortcuts_ = IntParameter("GLOBAL_SHORTCUTS", 0);
  dropList_.Clear();
  shortcutApplied_ = 0;
  QNUniverseJoins* joins = universe_->GetJoins();
  if (joins == nullptr) return 1;
  graph_->RestrictToJoins(chosenJoins_, joins, false);
  std::vector<const QNUniverseJoin*> candidates;
  const QNIntList& set = select.TableSet();
  for (int i = 0; i < joins->GetJoinCount(); ++i) {
    const QNUniverseJoin* join = joins->GetJoin(i);
    if (join == nullptr || !join->IsShortcut()) continue;
    if (set.IndexOf(join->GetTable(0)) >= 0 && set.IndexOf(join->GetTable(1)) >= 0) candidates.push_back(join);
  }
  std::vector<const QNUniverseJoin*> remaining;
  for (const QNUniverseJoin* candidate : candidates) {
    if (IsShortcutApplicable(select, *candidate)) {
      shortcutApplied_ = 1;
      graph_->RestrictToJoins(chosenJoins_, joins, false);
      remaining.push_back(candidate);
    }
  }
  if (remaining.empty()) return 1;
  if (globalShortcuts_ == 1) {
    for (int32_t id : dropList_) {
      const int at = chosenJoins_.IndexOf(id);
      if (at >= 0) chosenJoins_.RemoveAt(at);
    }
  }
  QNIntList tables;
  for (int32_t id : chosenJoins_) {
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (join == nullptr) continue;
    AddOnce(tables, join->GetTable(0));
    AddOnce(tables, join->GetTable(1));
  }
  for (const QNUniverseJoin* candidate : remaining) {
    AddOnce(tables, candidate->GetTable(0));
    AddOnce(tables, candidate->GetTable(1));
  }
  // A needed table that no chosen join touches (one left to a cartesian
  // product) still belongs to the select: its columns are selected.
  for (int32_t table : select.NeededTables()) AddOnce(tables, table);
  select.TableSet() = tables;
  for (const QNUniverseJoin* candidate : remaining) chosenJoins_.Append(candidate->GetId());
  return 1;
}

int _QNSqlGenerator::IsShortcutApplicable(_QNGenSelect& select, const QNUniverseJoin& shortcut) {
  const int32_t a = shortcut.GetTable(0);
  const int32_t b = shortcut.GetTable(1);
  std::unique_ptr<QNIntList> path = graph_->ShortestPath(a, b);
  if (!path) return 0;
  // A path of one record is an ordinary join of the same two tables: the
  // shortcut bypasses nothing and must not hide that join.
  if (path->Count() < 2) return 0;
  const QNIntList& needed = select.NeededTables();
  for (int record : *path) {
    const _QNGenJoin& r = *graph_->Record(record);
    for (int32_t t : {r.GetFirstTable(), r.GetSecondTable()})
      if (t != a && t != b && needed.IndexOf(t) >= 0) return 0;
  }
  QNUniverseJoins* joins = universe_->GetJoins();
  for (int record : *path) {
    const _QNGenJoin& r = *graph_->Record(record);
    for (int k = 0; k < chosenJoins_.Count();) {
      const QNUniverseJoin* join = joins->GetJoinById(chosenJoins_[k]);
      if (join != nullptr && JoinsPair(*join, r.GetFirstTable(), r.GetSecondTable())) {
        if (globalShortcuts_ != 0) {
          dropList_.Append(chosenJoins_[k]);
        } else {
          chosenJoins_.RemoveAt(k);
          continue;
        }
      }
      ++k;
    }
  }
  return 1;
}

int _QNSqlGenerator::IsDisconnected(_QNGenSelect& select) {
  // A chosen shortcut joins its tables too.
  graph_->RestrictToJoins(chosenJoins_, universe_->GetJoins(), true);
  const QNIntList& set = select.TableSet();
  for (int i = 0; i < set.Count(); ++i)
    for (int j = i + 1; j < set.Count(); ++j)
      if (set[i] != set[j] && !graph_->IsReachable(set[i], set[j])) return 1;
  return 0;
}
