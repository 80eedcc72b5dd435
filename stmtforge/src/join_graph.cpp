// The join graph: one record per pair of joined tables, in the universe's
// join order, with per-table adjacency lists; the shortest-path search, the
// loop test, candidate contexts and the context resolution of a leaf.
#include <algorithm>

#include "stmtforge/sql_generator.h"

int _QNSqlGenerator::BuildJoinGraph() {
  records_.clear();
  joinIndexMap_.clear();
  for (auto& list : adjacency_) list.clear();
  QNUniverseJoins* joins = universe_ != nullptr ? universe_->GetJoins() : nullptr;
  if (joins == nullptr) return 1;
  const int count = joins->GetJoinCount();
  joinIndexMap_.assign(static_cast<size_t>(count > 0 ? count : 0), -1);
  // Pair lookup while building: the key is the ordered pair of table ids.
  std::unordered_map<uint64_t, int> byPair;
  auto key = [](int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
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
      records_.push_back(std::make_unique<_QNGenJoin>(a, b, shortcut));
      const int record = it->second;
      const int ia = TableIndex(a);
      const int ib = TableIndex(b);
      if (ia >= 0 && ib >= 0) {
        adjacency_[static_cast<size_t>(ia)].push_back({record, ib});
        if (ib != ia) adjacency_[static_cast<size_t>(ib)].push_back({record, ia});
      }
    } else if (shortcut == 0) {
      // A shortcut listed first must not hide an ordinary join of the pair.
      records_[static_cast<size_t>(it->second)]->SetShortcut(0);
    }
    joinIndexMap_[static_cast<size_t>(i)] = it->second;
  }
  return 1;
}

void _QNSqlGenerator::SetJoinExclusions(_QNGenSelect& select) {
  QNUniverseContext* context = select.GetContext();
  if (context == nullptr) {
    for (auto& record : records_)
      record->SetExcluded(record->IsSelfJoin() || record->IsShortcut() ? 1 : 0);
    return;
  }
  for (auto& record : records_) record->SetExcluded(1);
  QNUniverseJoins* joins = universe_->GetJoins();
  if (joins == nullptr) return;
  const int n = context->GetJoinCount();
  for (int k = 0; k < n; ++k) {
    const int32_t id = context->GetJoinId(k);
    const QNUniverseJoin* join = joins->GetJoinById(id);
    if (join != nullptr && join->IsShortcut()) continue;
    const int index = joins->GetJoinIndex(id);
    if (index < 0 || index >= static_cast<int>(joinIndexMap_.size())) continue;
    const int record = joinIndexMap_[static_cast<size_t>(index)];
    if (record < 0) continue;
    _QNGenJoin& r = *records_[static_cast<size_t>(record)];
    if (!r.IsSelfJoin()) r.SetExcluded(0);
  }
}

void _QNSqlGenerator::ResetSearch() {
  ++searchStamp_;
  if (searchStamp_ == 0) {
    // The counter wrapped: start every entry afresh.
    std::fill(stamp_.begin(), stamp_.end(), 0);
    std::fill(inWork_.begin(), inWork_.end(), 0);
    searchStamp_ = 1;
  }
  workList_.clear();
}

std::unique_ptr<QNIntList> _QNSqlGenerator::FindShortestJoinPath(int32_t a, int32_t b) {
  const int ia = TableIndex(a);
  const int ib = TableIndex(b);
  if (ia < 0 || ib < 0) return nullptr;
  ResetSearch();
  auto dist = [&](int i) -> uint32_t {
    return stamp_[static_cast<size_t>(i)] == searchStamp_ ? distance_[static_cast<size_t>(i)] : 32000u;
  };
  stamp_[static_cast<size_t>(ia)] = searchStamp_;
  distance_[static_cast<size_t>(ia)] = 0;
  workList_.push_back(ia);
  inWork_[static_cast<size_t>(ia)] = searchStamp_;
  while (!workList_.empty()) {
    const int t = workList_.back();
    workList_.pop_back();
    inWork_[static_cast<size_t>(t)] = 0;
    const uint32_t next = dist(t) + 1;
    for (const Edge& edge : adjacency_[static_cast<size_t>(t)]) {
      const int record = edge.record;
      if (records_[static_cast<size_t>(record)]->IsExcluded()) continue;
      const int other = edge.other;
      if (next < dist(other)) {
        stamp_[static_cast<size_t>(other)] = searchStamp_;
        distance_[static_cast<size_t>(other)] = next;
        predecessor_[static_cast<size_t>(other)] = t;
        predecessorRecord_[static_cast<size_t>(other)] = record;
        if (inWork_[static_cast<size_t>(other)] != searchStamp_) {
          workList_.push_back(other);
          inWork_[static_cast<size_t>(other)] = searchStamp_;
        }
      }
    }
  }
  if (dist(ib) >= 32000u) return nullptr;
  auto path = std::make_unique<QNIntList>();
  for (int i = ib; i != ia; i = predecessor_[static_cast<size_t>(i)])
    path->Append(predecessorRecord_[static_cast<size_t>(i)]);
  return path;
}

bool _QNSqlGenerator::IsReachable(int32_t a, int32_t b) {
  const int ia = TableIndex(a);
  const int ib = TableIndex(b);
  if (ia < 0 || ib < 0) return false;
  if (ia == ib) return true;
  ResetSearch();
  inWork_[static_cast<size_t>(ia)] = searchStamp_;
  workList_.push_back(ia);
  while (!workList_.empty()) {
    const int t = workList_.back();
    workList_.pop_back();
    for (const Edge& edge : adjacency_[static_cast<size_t>(t)]) {
      if (records_[static_cast<size_t>(edge.record)]->IsExcluded()) continue;
      const int other = edge.other;
      if (inWork_[static_cast<size_t>(other)] == searchStamp_) continue;
      if (other == ib) return true;
      inWork_[static_cast<size_t>(other)] = searchStamp_;
      workList_.push_back(other);
    }
  }
  return false;
}

int _QNSqlGenerator::HasAlternativePath(int32_t a, int32_t b) {
  std::unique_ptr<QNIntList> path = FindShortestJoinPath(a, b);
  if (!path) {
    disconnected_ = 1;
    return 0;
  }
  for (int record : *path) {
    _QNGenJoin& r = *records_[static_cast<size_t>(record)];
    const int32_t was = r.IsExcluded();
    r.SetExcluded(1);
    const bool found = IsReachable(a, b);
    r.SetExcluded(was);
    if (found) return 1;
  }
  return 0;
}

void _QNSqlGenerator::FindBridges(std::vector<uint8_t>& bridge) {
  // Tarjan's bridge search, iterative so that long chains of tables cannot
  // exhaust the stack.
  const size_t n = adjacency_.size();
  bridge.assign(records_.size(), 0);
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
        const Edge edge = edges[f.next++];
        if (edge.record == f.viaRecord || records_[static_cast<size_t>(edge.record)]->IsExcluded()) continue;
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
      if (stack.empty()) break;
      const size_t parent = static_cast<size_t>(stack.back().table);
      low[parent] = std::min(low[parent], low[static_cast<size_t>(done.table)]);
      if (low[static_cast<size_t>(done.table)] > order[parent]) bridge[static_cast<size_t>(done.viaRecord)] = 1;
    }
  }
}

int _QNSqlGenerator::DetectLoops(_QNGenSelect& select) {
  disconnected_ = 0;
  const QNIntList& needed = select.NeededTables();
  if (needed.Count() < 2) return 0;
  // Removing a record of the shortest path leaves the two tables joined
  // exactly when that record is not a bridge of the usable graph: one
  // bridge search answers every pair (the same answers as a search per
  // record, only faster).
  std::vector<uint8_t> bridge;
  FindBridges(bridge);
  for (int i = 0; i < needed.Count(); ++i) {
    for (int j = i + 1; j < needed.Count(); ++j) {
      std::unique_ptr<QNIntList> path = FindShortestJoinPath(needed[i], needed[j]);
      if (!path) {
        disconnected_ = 1;
        continue;
      }
      for (int record : *path)
        if (!bridge[static_cast<size_t>(record)]) return 1;
    }
  }
  return 0;
}

int _QNSqlGenerator::FindCandidateContexts(_QNGenSelect& select) {
  QNPtrList<QNUniverseContext>& candidates = select.Candidates();
  candidates.Clear();
  if (contexts_ == nullptr) return 0;
  const QNIntList& needed = select.NeededTables();
  for (QNUniverseContext* context : *contexts_) {
    if (context == nullptr) continue;
    bool covers = true;
    for (int32_t table : needed) {
      if (!context->CoversTable(table)) {
        covers = false;
        break;
      }
    }
    if (covers) candidates.Append(context);
  }
  return candidates.IsEmpty() ? 0 : 1;
}

int _QNSqlGenerator::ResolveLeafContext(_QNGenSelect& select) {
  if (parameters_ != nullptr && parameters_->IsWithoutContexts()) {
    select.SetContextState(kQNContextNotNeeded);
    select.SetContext(nullptr, 0);
    return 1;
  }
  SetJoinExclusions(select);
  select.SetContextState(DetectLoops(select) ? kQNContextNeeded : kQNContextNotNeeded);
  if (select.GetContextState() != kQNContextNeeded) return 1;
  FindCandidateContexts(select);
  const int n = select.Candidates().Count();
  if (n > 1) {
    status_ = kQNGenAmbiguousContext;
  } else if (n == 1) {
    select.SetContext(select.Candidates().At(0), 1);
  }
  return 1;
}
