// Join selection of one leaf select: the tables that join its needed tables
// (shortest paths, or every path inside its context when it has loops) and
// the universe joins the FROM and WHERE writers use.
#include "stmtforge/sql_generator.h"

namespace {

void AddOnce(QNIntList& list, int32_t id) {
  if (list.IndexOf(id) < 0) list.Append(id);
}

}  // namespace

int32_t _QNSqlGenerator::ResolveJoins(_QNGenSelect& select) {
  // The flag describes this select alone: what the loop test of another
  // select (or of this one, before a shortcut joined its tables) left in it
  // must not turn into a cartesian-product question here.
  disconnected_ = 0;
  if (parameters_ != nullptr && parameters_->IsWithoutContexts()) {
    chosenJoins_.Clear();
    return kQNGenDone;
  }
  if (UseTwoTableShortcut(select)) return kQNGenDone;
  SetJoinExclusions(select);
  const int ok = select.GetContextState() == kQNContextNeeded ? ConnectAllPathsInContext(select)
                                                               : ConnectShortestPaths(select);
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

int _QNSqlGenerator::ConnectShortestPaths(_QNGenSelect& select) {
  const QNIntList needed = select.NeededTables();
  if (needed.Count() < 2) return 1;
  QNIntList& set = select.TableSet();
  for (int i = 0; i < needed.Count(); ++i) {
    for (int j = i + 1; j < needed.Count(); ++j) {
      if (needed[i] == needed[j]) continue;
      std::unique_ptr<QNIntList> path = FindShortestJoinPath(needed[i], needed[j]);
      if (!path) {
        disconnected_ = 1;
        if (cartesianPolicy_ == 2) {
          error_ = kQNGenCartesianDeclined;
          return 0;
        }
        continue;
      }
      for (int record : *path) {
        const _QNGenJoin& r = *records_[static_cast<size_t>(record)];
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
    for (int j = 0; j < needed.Count(); ++j) {
      for (int32_t t : pathStack_) {
        const int k = TableIndex(t);
        if (k >= 0) onPath_[static_cast<size_t>(k)] = 0;
      }
      pathStack_.clear();
      pathStack_.push_back(needed[i]);
      const int k = TableIndex(needed[i]);
      if (k >= 0) onPath_[static_cast<size_t>(k)] = 1;
      pathsFound_ = 0;
      EnumeratePaths(select, needed[i], needed[j]);
      if (pathsFound_ == 0) {
        disconnected_ = 1;
        if (cartesianPolicy_ == 2) {
          error_ = kQNGenCartesianDeclined;
          return 0;
        }
      }
    }
  }
  for (int32_t t : pathStack_) {
    const int k = TableIndex(t);
    if (k >= 0) onPath_[static_cast<size_t>(k)] = 0;
  }
  pathStack_.clear();
  return 1;
}

int _QNSqlGenerator::EnumeratePaths(_QNGenSelect& select, int32_t current, int32_t target) {
  if (current == target) {
    pathsFound_ = 1;
    return 1;
  }
  const int ic = TableIndex(current);
  if (ic < 0) return 1;
  for (const Edge& edge : adjacency_[static_cast<size_t>(ic)]) {
    const _QNGenJoin& r = *records_[static_cast<size_t>(edge.record)];
    if (r.IsExcluded()) continue;
    const int32_t other = r.Other(current);
    const int io = edge.other;
    if (onPath_[static_cast<size_t>(io)]) continue;
    pathStack_.push_back(other);
    onPath_[static_cast<size_t>(io)] = 1;
    if (other == target) {
      ++pathsFound_;
      for (int32_t t : pathStack_) AddOnce(select.TableSet(), t);
      pathStack_.pop_back();
      onPath_[static_cast<size_t>(io)] = 0;
    } else {
      EnumeratePaths(select, other, target);
    }
  }
  if (!pathStack_.empty() && pathStack_.back() == current) {
    pathStack_.pop_back();
    onPath_[static_cast<size_t>(ic)] = 0;
  }
  return 1;
}

int _QNSqlGenerator::CollectChosenJoins(_QNGenSelect& select) {
  chosenJoins_.Clear();
  QNUniverseJoins* joins = universe_->GetJoins();
  if (joins == nullptr) return 1;
  const QNUniverseContext* context = select.GetContext();
  const QNIntList& set = select.TableSet();
  for (int i = 0; i < joins->GetJoinCount(); ++i) {
    const QNUniverseJoin* join = joins->GetJoin(i);
    if (join == nullptr || join->IsShortcut()) continue;
    if (context != nullptr && !context->HasJoin(join->GetId())) continue;
    if (set.IndexOf(join->GetTable(0)) < 0 || set.IndexOf(join->GetTable(1)) < 0) continue;
    chosenJoins_.Append(join->GetId());
  }
  return 1;
}
