// _QNJoinGraph: the join graph of one generator and every search over it.
//
// One record per unordered pair of joined tables, in the universe's join
// order, with per-table adjacency lists over a dense table index; the
// exclusion flags that say which records a search may use; the
// shortest-path search, the reachability test, the loop test (one bridge
// search), the enumeration of every path inside a context; and the
// placed-table marks of the outer-join FROM writers. It knows tables and
// joins only by id and by the universe's join interface: contexts, selects
// and the generator's error codes stay with the generator.
//
// A value type with no link to its owner: tests build one over a universe
// and drive it directly. One search at a time; the search arrays are
// rewritten by every search and mean nothing between searches.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "groundlib/collections.h"
#include "stmtforge/gen_join.h"

class QNUniverseContext;
class QNUniverseJoins;

class _QNJoinGraph {
 public:
  // A hole in the table list: keeps its dense index, names no table.
  static constexpr int32_t kNoTable = INT32_MIN;

  // The tables the searches know, in the order of the universe's table list
  // (the dense index is that order). Drops the records.
  void SetTables(const std::vector<int32_t>& tableIds);
  // One record per joined pair of `joins` (null: no record). A pair whose
  // joins are all shortcuts is a shortcut record; an ordinary join of the
  // pair, listed before or after a shortcut, keeps it usable for paths.
  void Build(QNUniverseJoins* joins);

  [[nodiscard]] int RecordCount() const { return static_cast<int>(records_.size()); }
  // Null out of range.
  [[nodiscard]] const _QNGenJoin* Record(int i) const {
    return i >= 0 && i < RecordCount() ? &records_[static_cast<size_t>(i)] : nullptr;
  }
  // Dense index of a table id; -1 when the graph does not know it.
  [[nodiscard]] int TableIndex(int32_t table) const;

  // Exclusions. Without a context every record but self joins and shortcut
  // records is usable; with one, only the records of its ordinary joins.
  void ExcludeOutside(const QNUniverseContext* context, QNUniverseJoins* joins);
  // Every record excluded but those of `chosenJoins` (universe join ids);
  // self joins always excluded, shortcut records too unless keepShortcuts.
  void RestrictToJoins(const QNIntList& chosenJoins, QNUniverseJoins* joins, bool keepShortcuts);

  // Record indexes from b back to a (the first reaches b) under the current
  // exclusions; null when no path joins them or a table is unknown.
  std::unique_ptr<QNIntList> ShortestPath(int32_t a, int32_t b);
  // Whether any path joins a and b under the current exclusions: what
  // ShortestPath would answer (a path or none), without the path.
  bool IsReachable(int32_t a, int32_t b);
  // The loop test of one pair: whether a and b stay joined after removing
  // any one record of their shortest path. `disconnected` is set when no
  // path joins them.
  bool HasAlternativePath(int32_t a, int32_t b, bool& disconnected);
  // The loop test of a select's needed tables: whether any pair has an
  // alternative path. `disconnected` is set for every pair (up to the first
  // loop) that no path joins.
  bool HasLoop(const QNIntList& needed, bool& disconnected);
  // Adds to `tableSet` the tables of every simple path from a to b under the
  // current exclusions; answers whether there is one (a path from a table to
  // itself always is).
  bool AddAllPathTables(int32_t a, int32_t b, QNIntList& tableSet);

  // Placed-table marks of the outer-join writers: 1 unplaced, 0 placed (a
  // table without a mark counts as placed).
  [[nodiscard]] int32_t PlacedMark(int32_t table) const;
  void SetPlacedMark(int32_t table, int32_t mark) { placedMarks_[table] = mark; }

 private:
  struct Edge {
    int record;  // index into records_
    int other;   // dense index of the table at the other end
  };

  void ResetSearch();
  // Marks the usable records whose removal disconnects their two tables.
  void FindBridges(std::vector<uint8_t>& bridge) const;
  void EnumeratePaths(int32_t current, int32_t target, QNIntList& tableSet);

  std::vector<_QNGenJoin> records_;
  // Per dense table index, the records touching it in record order; a search
  // visits exactly the records a scan of the whole list in order would.
  std::vector<std::vector<Edge>> adjacency_;
  std::vector<int> joinIndexMap_;  // universe join index -> record index
  std::unordered_map<int32_t, int> tableIndex_;
  // Search state by dense table index; an entry whose stamp is not the
  // current search's counts as not met, so a search costs nothing for the
  // tables it never reaches.
  std::vector<uint32_t> distance_;
  std::vector<int32_t> predecessor_;
  std::vector<int32_t> predecessorRecord_;
  std::vector<uint32_t> stamp_;
  std::vector<uint32_t> inWork_;
  uint32_t searchStamp_ = 0;
  std::vector<int32_t> workList_;
  // Path enumeration: the tables of the path being walked.
  std::vector<int32_t> pathStack_;
  std::vector<uint8_t> onPath_;
  bool pathFound_ = false;
  std::unordered_map<int32_t, int32_t> placedMarks_;
};
