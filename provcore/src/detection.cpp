// Hierarchy detection from distinct counts in the local database
// (detection.h), and the data provider's members over it.
#include "detection.h"

#include <algorithm>

#include "column_build.h"
#include "projections.h"
#include "provcore/dataprovider_impl.h"
#include "valuekit/names.h"

namespace {

inline constexpr uint64_t kPercent = 100;

// A dimension column the detection counts.
struct Candidate {
  // Points into the caller's column list and is not owned, so that list must not be rebuilt while
  // candidates are in use.
  QNDPColumn* column = nullptr;
  size_t position = 0;  // in the column list
  QNString table;
  QNString local;
};

// Parent marks: mark (i, j) set means candidate j is a parent of candidate i.
class MarkTable {
 public:
  // All marks start cleared, and a pair that was never counted stays that way, so candidates of
  // different tables are never joined in a path.
  explicit MarkTable(size_t n) : n_(n), marks_(n * n, 0) {}
  [[nodiscard]] bool Get(size_t i, size_t j) const { return marks_[i * n_ + j] != 0; }
  void Set(size_t i, size_t j, bool on) { marks_[i * n_ + j] = on ? 1 : 0; }

 private:
  size_t n_;
  std::vector<uint8_t> marks_;
};

// Position 0 gives -1 and position 4 gives -5. The position is made signed before it is negated,
// since negating a size_t would wrap.
int32_t DetectedColumnId(size_t position) { return static_cast<int32_t>(-static_cast<int64_t>(position) - 1); }

// Whether a dimension lists exactly these column ids, in this order.
bool SameLevels(const _QNUserDimension& dimension, const std::vector<int32_t>& ids) {
  if (dimension.GetColumnIdCount() != ids.size()) return false;
  for (uint32_t i = 0; i < ids.size(); ++i)
    if (dimension.GetColumnIdAt(i) != ids[i]) return false;
  return true;
}

// The order of levels counts: {-1, -3} and {-3, -1} are different dimensions. Null entries are
// skipped.
bool AlreadyListed(const QNUserDimensionAccessor& dimensions, const std::vector<int32_t>& ids) {
  for (uint32_t i = 0; i < dimensions.GetCount(); ++i)
    if (const _QNUserDimension* d = dimensions.GetAt(i); d && SameLevels(*d, ids)) return true;
  return false;
}

// The depth-first search of step 8, without recursion so that long chains
// cannot exhaust the stack; each frame is one path position and the next
// later position to try from it. Marks cleared by a completed path affect
// the branches tried after it, as they must.
class PathSearch {
 public:
  PathSearch(const std::vector<size_t>& order, MarkTable& marks) : order_(order), marks_(marks), visited_(order.size()) {}

  // Tries the positions as roots, finest first. A position on a completed path is not used as a
  // root again, though a path from another root may still pass through it. The paths are moved
  // out, so one object serves one run.
  std::vector<std::vector<size_t>> Run(bool& bounded) {
    bounded = false;
    for (size_t k = 0; k < order_.size() && !bounded_; ++k)
      if (!visited_[k]) Extend(k);
    bounded = bounded_;
    return std::move(paths_);
  }

 private:
  // Positions index order_, not the candidate list. The flag `extended` tells the true end of a
  // path from a position that is only being left after its branches were tried.
  struct Frame {
    size_t position;
    size_t next;
    bool extended;
  };

  // Only later positions are tried, so a path runs from more distinct values to fewer and cannot
  // loop. With A (100 values), B (10) and C (3), where A has parents B and C, and B has parent C,
  // the search goes A, B, C and completes. That clears the mark from A to C, so backing up to A
  // does not add the shortcut A, C as a second path.
  void Extend(size_t root) {
    std::vector<size_t> path{root};
    std::vector<Frame> frames{{root, root + 1, false}};
    while (!frames.empty()) {
      Frame& top = frames.back();
      size_t t = top.next;
      while (t < order_.size() && !marks_.Get(order_[top.position], order_[t])) ++t;
      if (t < order_.size()) {
        // Steps are counted over all roots together. At the bound the path in progress is dropped,
        // while the completed ones stay in paths_.
        if (++steps_ > kQNDPMaxPathSteps) {
          bounded_ = true;
          return;
        }
        // Both fields are written before the push_back below, which may reallocate the frames and
        // leave `top` dangling.
        top.next = t + 1;
        top.extended = true;
        path.push_back(t);
        frames.push_back({t, t + 1, false});
        continue;
      }
      // A single column is no hierarchy, so a root without parents ends here and adds nothing.
      if (!top.extended && path.size() >= 2) Complete(path);
      frames.pop_back();
      path.pop_back();
    }
  }

  void Complete(const std::vector<size_t>& path) {
    for (size_t p : path) visited_[p] = true;
    // A level two or more steps away is reached through the levels between.
    for (size_t a = 0; a < path.size(); ++a)
      for (size_t b = a + 2; b < path.size(); ++b) marks_.Set(order_[path[a]], order_[path[b]], false);
    std::vector<size_t> candidates;
    candidates.reserve(path.size());
    for (size_t p : path) candidates.push_back(order_[p]);
    paths_.push_back(std::move(candidates));
  }

  const std::vector<size_t>& order_;
  MarkTable& marks_;
  std::vector<bool> visited_;
  std::vector<std::vector<size_t>> paths_;
  uint32_t steps_ = 0;
  bool bounded_ = false;
};

QNSuccess CheckName(const QNString& name) {
  return QNVKCheckName(name.view()).IsSuccess() ? QNSuccess::Ok() : QNSuccess::Fail(kQNVKBadName);
}

std::vector<Candidate> CollectCandidates(QNDPColumnList& columns) {
  std::vector<Candidate> candidates;
  for (size_t p = 0; p < columns.size(); ++p) {
    QNDPColumn& column = *columns[p];
    int32_t qualification = 0, kind = 0;
    (void)column.GetQualification(qualification);
    (void)column.GetKindCode(kind);
    // Measures and date columns take no part, so candidate indexes differ from column positions.
    if (qualification != kQNDPQualificationDimension || kind == kQNDPKindDate) continue;
    Candidate c;
    c.column = &column;
    c.position = p;
    (void)column.GetTableName(c.table);
    (void)column.GetLocalName(c.local);
    candidates.push_back(std::move(c));
  }
  return candidates;
}

// Fills the diagonal first, then the pairs above it; three candidates of one table take 3 + 3 = 6
// counts. The first failure ends the work.
QNSuccess CountAll(QNLDBOwner& owner, const std::vector<Candidate>& candidates, QNDPCountTable& counts) {
  for (size_t i = 0; i < candidates.size(); ++i) {
    uint32_t count = 0;
    if (QNSuccess s = QNDPCountDistinct(owner, candidates[i].table, candidates[i].local, nullptr, count); s.IsFailure())
      return s;
    counts.Set(i, i, count);
  }
  for (size_t i = 0; i < candidates.size(); ++i)
    for (size_t j = i + 1; j < candidates.size(); ++j) {
      // Distinct pairs mean something only for the rows of one table.
      if (candidates[i].table != candidates[j].table) continue;
      uint32_t count = 0;
      if (QNSuccess s = QNDPCountDistinct(owner, candidates[i].table, candidates[i].local, &candidates[j].local, count);
          s.IsFailure())
        return s;
      counts.Set(i, j, count);
    }
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess QNDPCountDistinct(QNLDBOwner& owner, const QNString& table, const QNString& first, const QNString* second,
                            uint32_t& count) {
  count = 0;
  QNStringList names{first};
  if (second) names.Append(*second);
  QNString text;
  // The text is built and the table looked up before the variable exists, so a failure in either
  // needs no release.
  if (QNSuccess s = QNDPProjectionText(table, names, false, text); s.IsFailure()) return s;
  QNLDBTable* source = nullptr;
  if (QNSuccess s = owner.Find(table, kQNLDBKindTable, source); s.IsFailure()) return s;
  QNDPVariableSpec spec(kQNDPCountDistinctName);
  spec.firstValue = 0;
  spec.secondValue = 0;
  spec.persistent = 0;
  QNLDBTable* variable = nullptr;
  QNSuccess status = owner.CreateVariable(spec, variable);
  if (status.IsSuccess() && !variable) status = QNSuccess::Fail(kQNLDBBadArgument);
  QNLDBAttribute* attribute = nullptr;
  if (status.IsSuccess()) status = variable->GetAttribute(kQNDPCountDistinctAttribute, attribute, 1);
  if (status.IsSuccess() && !attribute) status = QNSuccess::Fail(kQNLDBBadArgument);
  if (status.IsSuccess()) status = attribute->SetText(text);
  if (status.IsSuccess()) status = variable->CommitAttribute(kQNDPCountDistinctAttribute);
  // The committed projection holds one row for each distinct value or pair, so its row count is
  // the answer.
  if (status.IsSuccess()) count = variable->GetRowCount();
  // The variable is released after a failed step too, and the earlier failure is the one reported.
  if (variable) {
    const QNSuccess released = owner.Release(variable);
    if (status.IsSuccess()) status = released;
  }
  return status;
}

// Sorts larger counts first, and equal counts by larger position first, so entries with different
// positions never tie and the order is the same on each run.
int QNCompareCountEntries(const QNDPCountEntry& first, const QNDPCountEntry& second) {
  if (first.count != second.count) return first.count > second.count ? -1 : 1;
  if (first.position != second.position) return first.position > second.position ? -1 : 1;
  return 0;
}

// The division truncates: 100 child values with 111 pairs give 1100 / 111 = 9, a parent, while 112
// pairs give 1200 / 112 = 10, not one. When both counts are 0 the difference is taken as 100
// percent, which also avoids dividing by zero.
bool QNDPIsParent(uint32_t childCount, uint32_t pairCount, uint32_t parentCount) {
  const uint64_t c = childCount, p = pairCount;
  const uint64_t m = std::max(c, p);
  const uint64_t d = m == 0 ? kPercent : (p > c ? p - c : c - p) * kPercent / m;
  return d < kQNDPParentPercent && parentCount != 1;
}

std::vector<std::vector<size_t>> QNDPFindHierarchyPaths(const QNDPCountTable& counts, bool& bounded) {
  const size_t n = counts.Size();
  MarkTable marks(n);
  // The pair count is shared by both directions but the test is not: with 100 pairs, a column of
  // 100 values has one of 10 as parent, while the reverse differs by 90 percent.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (i != j && counts.Known(i, j)) marks.Set(i, j, QNDPIsParent(counts.Get(i, i), counts.Get(i, j), counts.Get(j, j)));
  std::vector<QNDPCountEntry> entries(n);
  for (size_t i = 0; i < n; ++i) entries[i] = {counts.Get(i, i), static_cast<int32_t>(i)};
  std::sort(entries.begin(), entries.end(),
            [](const QNDPCountEntry& a, const QNDPCountEntry& b) { return QNCompareCountEntries(a, b) < 0; });
  std::vector<size_t> order(n);
  for (size_t k = 0; k < n; ++k) order[k] = static_cast<size_t>(entries[k].position);
  return PathSearch(order, marks).Run(bounded);
}

QNSuccess QNDPDetectHierarchies(QNLDBOwner& owner, QNDPColumnList& columns, QNUserDimensionAccessor& dimensions) {
  const std::vector<Candidate> candidates = CollectCandidates(columns);
  // All names are checked before the first count, so a refused one stops the run before any
  // variable is created.
  for (const Candidate& c : candidates) {
    if (QNSuccess s = CheckName(c.table); s.IsFailure()) return s;
    if (QNSuccess s = CheckName(c.local); s.IsFailure()) return s;
  }
  QNDPCountTable counts(candidates.size());
  if (QNSuccess s = CountAll(owner, candidates, counts); s.IsFailure()) return s;

  // Covers every column, not just the candidates. Ids from an earlier run are negative as well and
  // are renewed from the current position.
  for (size_t p = 0; p < columns.size(); ++p)
    if (columns[p]->GetObjectId() < 0) columns[p]->SetObjectId(DetectedColumnId(p));

  bool bounded = false;
  const std::vector<std::vector<size_t>> paths = QNDPFindHierarchyPaths(counts, bounded);
  int32_t hierarchies = 0;
  for (const std::vector<size_t>& path : paths) {
    // Counted before the check for listed dimensions, so the source id is the path's number: if
    // path 1 is already listed, path 2 still gets 2.
    ++hierarchies;
    std::vector<int32_t> ids;  // coarsest level first
    for (auto it = path.rbegin(); it != path.rend(); ++it) ids.push_back(candidates[*it].column->GetObjectId());
    if (AlreadyListed(dimensions, ids)) continue;
    _QNUserDimension* dimension = dimensions.FindById(dimensions.AddNewDimension());
    if (!dimension) return QNSuccess::Fail();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      QNDPColumn& column = *candidates[*it].column;
      dimension->AddColumnId(column.GetObjectId());
      // The coarsest level gives the dimension its name and is not hidden here; the finer levels
      // are hidden.
      if (it == path.rbegin()) {
        QNString name;
        (void)column.GetName(name);
        dimension->SetName(name.view());
      } else {
        (void)column.SetHiddenFlag(1);
      }
    }
    dimension->SetSourceId(hierarchies);
  }
  return bounded ? QNSuccess::Fail(kQNDPPathSearchBounded) : QNSuccess::Ok();
}

// ---- the data provider's members ----

QNSuccess QNDataProviderImpl::DetectHierarchies(QNLDBOwner* owner) {
  if (!hierarchyDetection_) return QNSuccess::Fail();
  QNDPColumnList* columns = nullptr;
  if (GetColumns(columns).IsFailure() || !columns || !owner) return QNSuccess::Fail();
  return QNDPDetectHierarchies(*owner, *columns, userDimensions_);
}

QNSuccess QNDataProviderImpl::CountDistinct(QNLDBOwner* owner, const QNString& tableName, const QNString& firstColumn,
                                            const QNString* secondColumn, uint32_t& count) {
  count = 0;
  return owner ? QNDPCountDistinct(*owner, tableName, firstColumn, secondColumn, count) : QNSuccess::Fail();
}
