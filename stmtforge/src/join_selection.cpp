// Join selection of one leaf select: the tables that join its needed tables
// (shortest paths, or every path inside its context when it has loops) and
// the universe joins the FROM and WHERE writers use.
#include "generator_private.h"

using stmtforge_internal::AddOnce;

// The steps depend on their order: the exclusions steer the path searches, the searches fill the
// table set, and the set decides which joins are chosen. Shortcuts are tried last and undone if
// they leave the tables disconnected.
int32_t _QNSqlGenerator::ResolveJoins(_QNGenSelect& select) {
  // The flag describes this select alone: what the loop test of another
  // select (or of this one, before a shortcut joined its tables) left in it
  // must not turn into a cartesian-product question here.
  disconnected_ = 0;
  if (parameters_ != nullptr && parameters_->IsWithoutContexts()) {
    // The list is shared by all selects, so joins of an earlier one must not remain.
    chosenJoins_.Clear();
    return kQNGenDone;
  }
  if (UseTwoTableShortcut(select)) return kQNGenDone;
  SetJoinExclusions(select);
  const int ok = select.GetContextState() == kQNContextNeeded ? ConnectAllPathsInContext(select)
                                                               : ConnectShortestPaths(select);
  // The connecting steps fail only when a product would be needed and the policy refuses it;
  // error_ then holds the reason.
  if (!ok) return kQNGenFailed;
  CollectChosenJoins(select);
  savedChosenJoins_ = chosenJoins_;
  savedTableSet_ = select.TableSet();
  ApplyShortcutJoins(select);
  if (shortcutApplied_ && IsDisconnected(select)) {
    chosenJoins_ = savedChosenJoins_;
    select.TableSet() = savedTableSet_;
  }
  return kQNGenDone;
}

// Applies to exactly two needed tables, and the first shortcut in universe order that links them
// wins. For tables 4 and 9 with shortcut 31 from 9 to 4, the table set becomes 4, 9 and the only
// chosen join is 31.
int _QNSqlGenerator::UseTwoTableShortcut(_QNGenSelect& select) {
  const QNIntList& needed = select.NeededTables();
  if (needed.Count() != 2) return 0;
  QNUniverseJoins* joins = universe_->GetJoins();
  if (joins == nullptr) return 0;
  const int32_t a = needed[0];
  const int32_t b = needed[1];
  for (int i = 0; i < joins->GetJoinCount(); ++i) {
    const QNUniverseJoin* join = joins->GetJoin(i);
    if (join == nullptr || !join->IsShortcut()) continue;
    const int32_t x = join->GetTable(0);
    const int32_t y = join->GetTable(1);
    if ((x == a && y == b) || (x == b && y == a)) {
      select.TableSet() = QNIntList{a, b};
      chosenJoins_ = QNIntList{join->GetId()};
      return 1;
    }
  }
  return 0;
}

// Each unordered pair is searched once. If 1 and 3 are needed and joined only through 2, the set
// grows from 1, 3 to 1, 3, 2.
int _QNSqlGenerator::ConnectShortestPaths(_QNGenSelect& select) {
  const QNIntList needed = select.NeededTables();
  if (needed.Count() < 2) return 1;
  QNIntList& set = select.TableSet();
  for (int i = 0; i < needed.Count(); ++i) {
    for (int j = i + 1; j < needed.Count(); ++j) {
      if (needed[i] == needed[j]) continue;
      std::unique_ptr<QNIntList> path = graph_->ShortestPath(needed[i], needed[j]);
      if (!path) {
        disconnected_ = 1;
        if (cartesianPolicy_ == kQNCartesianRefuse) {
          error_ = kQNGenCartesianDeclined;
          return 0;
        }
        // Under any policy but refusal the pair stays unjoined and the other pairs are still
        // connected.
        continue;
      }
      for (int record : *path) {
        const _QNGenJoin& r = *graph_->Record(record);
        AddOnce(set, r.GetFirstTable());
        AddOnce(set, r.GetSecondTable());
      }
    }
  }
  return 1;
}

int _QNSqlGenerator::ConnectAllPathsInContext(_QNGenSelect& select) {
  const QNIntList needed = select.NeededTables();
  for (int i = 0; i < needed.Count(); ++i) {
    // Pairs are walked in both directions, and a table paired with itself always succeeds without
    // adding anything.
    for (int j = 0; j < needed.Count(); ++j) {
      if (graph_->AddAllPathTables(needed[i], needed[j], select.TableSet())) continue;
      disconnected_ = 1;
      if (cartesianPolicy_ == kQNCartesianRefuse) {
        error_ = kQNGenCartesianDeclined;
        return 0;
      }
    }
  }
  return 1;
}

// Works from the table set, not from the paths found. Two ordinary joins of the same pair share
// one graph record, yet both are chosen here, in universe order.
int _QNSqlGenerator::CollectChosenJoins(_QNGenSelect& select) {
  chosenJoins_.Clear();
  QNUniverseJoins* joins = universe_->GetJoins();
  if (joins == nullptr) return 1;
  const QNUniverseContext* context = select.GetContext();
  const QNIntList& set = select.TableSet();
  for (int i = 0; i < joins->GetJoinCount(); ++i) {
    const QNUniverseJoin* join = joins->GetJoin(i);
    if (join == nullptr || join->IsShortcut()) continue;
    // Without a context, every ordinary join with both ends in the set qualifies.
    if (context != nullptr && !context->HasJoin(join->GetId())) continue;
    if (set.IndexOf(join->GetTable(0)) < 0 || set.IndexOf(join->GetTable(1)) < 0) continue;
    chosenJoins_.Append(join->GetId());
  }
  return 1;
}
