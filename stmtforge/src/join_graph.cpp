// The join graph: records and adjacency built from the universe's joins,
// the exclusions, the searches and the loop test (join_graph.h).
#include "join_graph.h"

#include <algorithm>

#include "universe/universe.h"

namespace {

// Distance of a table the current search has not met.
constexpr uint32_t kNotMet = 32000;

}  // namespace

// Every per-table array gets one slot per list position, holes included, so a dense index is valid
// in all of them. Records and edges are dropped, so Build must follow before any search finds a
// path.
void _QNJoinGraph::SetTables(const std::vector<int32_t>& tableIds) {
  const size_t count = tableIds.size();
  tableIndex_.clear();
  for (size_t i = 0; i < count; ++i)
    if (tableIds[i] != kNoTable) tableIndex_.emplace(tableIds[i], static_cast<int>(i));
  distance_.assign(count, kNotMet);
  predecessor_.assign(count, static_cast<int32_t>(kNotMet));
  predecessorRecord_.assign(count, static_cast<int32_t>(kNotMet));
  stamp_.assign(count, 0);
  inWork_.assign(count, 0);
  // ResetSearch increments before a search uses the stamp, so the first search runs with 1 and the
  // zeros just written count as not met.
  searchStamp_ = 0;
  onPath_.assign(count, 0);
  adjacency_.assign(count, {});
  records_.clear();
  joinIndexMap_.clear();
  workList_.reserve(count);
  pathStack_.reserve(2 * count + 2);
}

int _QNJoinGraph::TableIndex(int32_t table) const {
  auto it = tableIndex_.find(table);
  return it == tableIndex_.end() ? -1 : it->second;
}

// Joins of the same pair share one record, whichever way round they name the tables. Joins 1-2,
// 2-1 and 2-3 give two records and the index map 0, 0, 1.
void _QNJoinGraph::Build(QNUniverseJoins* joins) {
  records_.clear();
  joinIndexMap_.clear();
  for (auto& list : adjacency_) list.clear();
  if (joins == nullptr) return;
  const int count = joins->GetJoinCount();
  // The -1 stays for null joins, and ExcludeOutside skips those entries.
  joinIndexMap_.assign(static_cast<size_t>(count > 0 ? count : 0), -1);
  // Pair lookup while building: the key is the ordered pair of table ids.
  std::unordered_map<uint64_t, int> byPair;
  auto key = [](int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    // The smaller id fills the high half, so 7 and 3 give the same key as 3 and 7. Going through
    // uint32_t keeps the sign bits of a negative id out of the other half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  };
  for (int i = 0; i < count; ++i) {
    const QNUniverseJoin* join = joins->GetJoin(i);
    if (join == nullptr) continue;
    const int32_t a = join->GetTable(0);
    const int32_t b = join->GetTable(1);
    const int32_t shortcut = join->IsShortcut() ? 1 : 0;
    auto [it, added] = byPair.emplace(key(a, b), static_cast<int>(records_.size()));
    if (added) {
      records_.emplace_back(a, b, shortcut);
      const int record = it->second;
      const int ia = TableIndex(a);
      const int ib = TableIndex(b);
      // A record with an unknown table is kept, so the index map still points at it, but it has no
      // edge and no search can cross it.
      if (ia >= 0 && ib >= 0) {
        adjacency_[static_cast<size_t>(ia)].push_back({record, ib});
        // A self join gets a single edge, since both ends are the same list.
        if (ib != ia) adjacency_[static_cast<size_t>(ib)].push_back({record, ia});
      }
    } else if (shortcut == 0) {
      // A shortcut listed first must not hide an ordinary join of the pair.
      records_[static_cast<size_t>(it->second)].SetShortcut(0);
    }
    joinIndexMap_[static_cast<size_t>(i)] = it->second;
  }
}

void _QNJoinGraph::ExcludeOutside(const QNUniverseContext* context, QNUniverseJoins* joins) {
  if (context == nullptr) {
    for (_QNGenJoin& record : records_) record.SetExcluded(record.IsSelfJoin() || record.IsShortcut() ? 1 : 0);
    return;
  }
  // With a context everything is closed first, and only the records of its ordinary joins are
  // opened again.
  for (_QNGenJoin& record : records_) record.SetExcluded(1);
  if (joins == nullptr) return;
  const int n = context->GetJoinCount();
  for (int k = 0; k < n; ++k) {
    const int32_t id = context->GetJoinId(k);
    const QNUniverseJoin* join = joins->GetJoinById(id);
    // A shortcut may share its record with an ordinary join of the same pair. Opening the record
    // for it would let searches use an ordinary join that the context does not hold.
    if (join != nullptr && join->IsShortcut()) continue;
    // The join id leads to a position in the universe's list, and that position leads to the
    // record.
    const int index = joins->GetJoinIndex(id);
    if (index < 0 || index >= static_cast<int>(joinIndexMap_.size())) continue;
    const int record = joinIndexMap_[static_cast<size_t>(index)];
    if (record < 0) continue;
    _QNGenJoin& r = records_[static_cast<size_t>(record)];
    if (!r.IsSelfJoin()) r.SetExcluded(0);
  }
}

void _QNJoinGraph::RestrictToJoins(const QNIntList& chosenJoins, QNUniverseJoins* joins, bool keepShortcuts) {
  for (_QNGenJoin& record : records_) {
    bool chosen = false;
    if (!record.IsSelfJoin() && (keepShortcuts || !record.IsShortcut()) && joins != nullptr) {
      for (int32_t id : chosenJoins) {
        const QNUniverseJoin* join = joins->GetJoinById(id);
        // The match is by table pair, not by join id, because one record stands for all joins of
        // the pair.
        if (join != nullptr && record.Joins(join->GetTable(0), join->GetTable(1))) {
          chosen = true;
          break;
        }
      }
    }
    record.SetExcluded(chosen ? 0 : 1);
  }
}

// Raising the stamp makes all entries of the previous search stale without touching the arrays.
// Zero is never a live stamp, because inWork_ uses it for a table that is not waiting.
void _QNJoinGraph::ResetSearch() {
  ++searchStamp_;
  if (searchStamp_ == 0) {
    // The counter wrapped: start every entry afresh.
    std::fill(stamp_.begin(), stamp_.end(), 0);
    std::fill(inWork_.begin(), inWork_.end(), 0);
    searchStamp_ = 1;
  }
  workList_.clear();
}

// The work list is a stack, so a table can be met by a long route first and corrected later. With
// joins 1-2, 1-3, 3-4, 4-5 and 2-5 in that order, a search from 1 meets table 5 at distance 3
// through 4, then lowers it to 2 through table 2.
std::unique_ptr<QNIntList> _QNJoinGraph::ShortestPath(int32_t a, int32_t b) {
  const int ia = TableIndex(a);
  const int ib = TableIndex(b);
  if (ia < 0 || ib < 0) return nullptr;
  ResetSearch();
  auto dist = [&](int i) -> uint32_t {
    return stamp_[static_cast<size_t>(i)] == searchStamp_ ? distance_[static_cast<size_t>(i)] : kNotMet;
  };
  stamp_[static_cast<size_t>(ia)] = searchStamp_;
  distance_[static_cast<size_t>(ia)] = 0;
  workList_.push_back(ia);
  inWork_[static_cast<size_t>(ia)] = searchStamp_;
  while (!workList_.empty()) {
    const int t = workList_.back();
    workList_.pop_back();
    // The table must be able to enter the list again if a shorter route to it turns up later.
    inWork_[static_cast<size_t>(t)] = 0;
    const uint32_t next = dist(t) + 1;
    for (const Edge& edge : adjacency_[static_cast<size_t>(t)]) {
      const int record = edge.record;
      if (records_[static_cast<size_t>(record)].IsExcluded()) continue;
      const int other = edge.other;
      // The strict comparison ends the search on cycles and keeps the first route found among
      // equally long ones.
      if (next < dist(other)) {
        stamp_[static_cast<size_t>(other)] = searchStamp_;
        distance_[static_cast<size_t>(other)] = next;
        predecessor_[static_cast<size_t>(other)] = t;
        predecessorRecord_[static_cast<size_t>(other)] = record;
        // A table already waiting is not queued twice; it will read its lowered distance when
        // popped.
        if (inWork_[static_cast<size_t>(other)] != searchStamp_) {
          workList_.push_back(other);
          inWork_[static_cast<size_t>(other)] = searchStamp_;
        }
      }
    }
  }
  if (dist(ib) >= kNotMet) return nullptr;
  auto path = std::make_unique<QNIntList>();
  // For the path 1-2-5 the list holds the record of 2-5, then that of 1-2. When a and b are the
  // same table the list is empty but not null, which callers read as joined.
  for (int i = ib; i != ia; i = predecessor_[static_cast<size_t>(i)])
    path->Append(predecessorRecord_[static_cast<size_t>(i)]);
  return path;
}

bool _QNJoinGraph::IsReachable(int32_t a, int32_t b) {
  const int ia = TableIndex(a);
  const int ib = TableIndex(b);
  if (ia < 0 || ib < 0) return false;
  if (ia == ib) return true;
  ResetSearch();
  // Here inWork_ means visited and is not cleared on popping, unlike in ShortestPath, so each
  // table is expanded at most once.
  inWork_[static_cast<size_t>(ia)] = searchStamp_;
  workList_.push_back(ia);
  while (!workList_.empty()) {
    const int t = workList_.back();
    workList_.pop_back();
    for (const Edge& edge : adjacency_[static_cast<size_t>(t)]) {
      if (records_[static_cast<size_t>(edge.record)].IsExcluded()) continue;
      const int other = edge.other;
      if (inWork_[static_cast<size_t>(other)] == searchStamp_) continue;
      if (other == ib) return true;
      inWork_[static_cast<size_t>(other)] = searchStamp_;
      workList_.push_back(other);
    }
  }
  return false;
}

bool _QNJoinGraph::HasAlternativePath(int32_t a, int32_t b, bool& disconnected) {
  // The path is a separate list, so the searches inside the loop may overwrite the shared search
  // arrays without disturbing it.
  std::unique_ptr<QNIntList> path = ShortestPath(a, b);
  if (!path) {
    // The flag is only ever set, never cleared, so the caller must initialise it.
    disconnected = true;
    return false;
  }
  for (int record : *path) {
    _QNGenJoin& r = records_[static_cast<size_t>(record)];
    const int32_t was = r.IsExcluded();
    r.SetExcluded(1);
    const bool found = IsReachable(a, b);
    // The old flag goes back before the answer is used, so the exclusions are unchanged on both
    // ways out.
    r.SetExcluded(was);
    if (found) return true;
  }
  return false;
}

void _QNJoinGraph::FindBridges(std::vector<uint8_t>& bridge) const {
  // Tarjan's bridge search, iterative so that long chains of tables cannot
  // exhaust the stack.
  const size_t n = adjacency_.size();
  bridge.assign(records_.size(), 0);
  // `order` is the visit number of a table, -1 until visited. `low` is the smallest visit number
  // its subtree reaches without going back over the record it was entered by.
  std::vector<int> order(n, -1), low(n, 0);
  struct Frame {
    int table;
    int viaRecord;
    size_t next;
  };
  std::vector<Frame> stack;
  int counter = 0;
  for (size_t root = 0; root < n; ++root) {
    if (order[root] >= 0) continue;
    order[root] = low[root] = counter++;
    stack.push_back({static_cast<int>(root), -1, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const auto& edges = adjacency_[static_cast<size_t>(f.table)];
      if (f.next < edges.size()) {
        // The edge is copied and the position advanced before a push, because push_back may move
        // the frames and leave `f` dangling.
        const Edge edge = edges[f.next++];
        // The way back is recognised by record, which is enough because a pair of tables has only
        // one.
        if (edge.record == f.viaRecord || records_[static_cast<size_t>(edge.record)].IsExcluded()) continue;
        const size_t other = static_cast<size_t>(edge.other);
        if (order[other] < 0) {
          order[other] = low[other] = counter++;
          stack.push_back({edge.other, edge.record, 0});
        } else {
          low[static_cast<size_t>(f.table)] = std::min(low[static_cast<size_t>(f.table)], order[other]);
        }
        continue;
      }
      const Frame done = f;
      stack.pop_back();
      // The root was entered by no record, so its -1 must not reach the bridge array.
      if (stack.empty()) break;
      const size_t parent = static_cast<size_t>(stack.back().table);
      low[parent] = std::min(low[parent], low[static_cast<size_t>(done.table)]);
      // The record is a bridge when the child's subtree reaches neither the parent nor anything
      // visited earlier. In the chain 1-2-3 table 3 has low 2 against the parent's order 1, so 2-3
      // is a bridge. A join 3-1 lowers it to 0, and no bridge is left.
      if (low[static_cast<size_t>(done.table)] > order[parent]) bridge[static_cast<size_t>(done.viaRecord)] = 1;
    }
  }
}

bool _QNJoinGraph::HasLoop(const QNIntList& needed, bool& disconnected) {
  if (needed.Count() < 2) return false;
  // Removing a record of the shortest path leaves the two tables joined
  // exactly when that record is not a bridge of the usable graph: one
  // bridge search answers every pair (the same answers as a search per
  // record, only faster).
  std::vector<uint8_t> bridge;
  FindBridges(bridge);
  for (int i = 0; i < needed.Count(); ++i) {
    for (int j = i + 1; j < needed.Count(); ++j) {
      // A pair without a path is noted and skipped, so the remaining pairs can still reveal a
      // loop.
      std::unique_ptr<QNIntList> path = ShortestPath(needed[i], needed[j]);
      if (!path) {
        disconnected = true;
        continue;
      }
      for (int record : *path)
        if (!bridge[static_cast<size_t>(record)]) return true;
    }
  }
  return false;
}

// The stack holds the current path and onPath_ mirrors it by dense index. When a equals b the
// answer is true but nothing is added to the set.
bool _QNJoinGraph::AddAllPathTables(int32_t a, int32_t b, QNIntList& tableSet) {
  pathStack_.clear();
  pathStack_.push_back(a);
  const int ia = TableIndex(a);
  if (ia >= 0) onPath_[static_cast<size_t>(ia)] = 1;
  pathFound_ = false;
  EnumeratePaths(a, b, tableSet);
  // The walk leaves its start on the stack when it is the target.
  for (int32_t t : pathStack_) {
    const int k = TableIndex(t);
    if (k >= 0) onPath_[static_cast<size_t>(k)] = 0;
  }
  pathStack_.clear();
  return pathFound_;
}

// This is a depth-first walk with backtracking, so its cost grows with the number of simple paths,
// not of tables. From 1 to 3 over joins 1-2, 2-3 and 1-3, the route through 2 adds 1, 2 and 3, and
// the direct route then adds nothing new.
void _QNJoinGraph::EnumeratePaths(int32_t current, int32_t target, QNIntList& tableSet) {
  if (current == target) {
    pathFound_ = true;
    return;
  }
  const int ic = TableIndex(current);
  if (ic < 0) return;
  for (const Edge& edge : adjacency_[static_cast<size_t>(ic)]) {
    const _QNGenJoin& r = records_[static_cast<size_t>(edge.record)];
    if (r.IsExcluded()) continue;
    const int32_t other = r.Other(current);
    const int io = edge.other;
    // Skipping tables already on the path keeps every path simple and makes the recursion end on
    // cycles.
    if (onPath_[static_cast<size_t>(io)]) continue;
    pathStack_.push_back(other);
    onPath_[static_cast<size_t>(io)] = 1;
    if (other == target) {
      pathFound_ = true;
      // The stack is a complete path at this point. The target is taken off at once, so no path
      // runs on through it.
      for (int32_t t : pathStack_)
        if (tableSet.IndexOf(t) < 0) tableSet.Append(t);
      pathStack_.pop_back();
      onPath_[static_cast<size_t>(io)] = 0;
    } else {
      EnumeratePaths(other, target, tableSet);
    }
  }
  // Each call removes its own table when its edges are used up, so the caller finds its own table
  // on top again and other paths may pass through this one.
  if (!pathStack_.empty() && pathStack_.back() == current) {
    pathStack_.pop_back();
    onPath_[static_cast<size_t>(ic)] = 0;
  }
}

int32_t _QNJoinGraph::PlacedMark(int32_t table) const {
  // Using find keeps a query from creating a mark.
  auto it = placedMarks_.find(table);
  return it == placedMarks_.end() ? 0 : it->second;
}
