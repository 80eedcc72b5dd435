// _QNGenSelect: one node of the generator's select tree. A leaf is one
// SELECT (its clause texts, tables, context and columns); a combination node
// (UNION, MINUS, INTERSECT, JOIN, SYNCHRO) owns its members. The node's
// "SQL_Tree" record is written and read here; its byte layout:
//
//   | item                   | bytes | value                                      |
//   |------------------------|-------|--------------------------------------------|
//   | column count n         | 4     |                                            |
//   | columns                | n x 5 | object id (4), visible flag (1)            |
//   | sort count m           | 4     |                                            |
//   | sorts                  | m x 5 | object id (4), order (1): 1 asc, 2 desc    |
//   | member count k         | 4     |                                            |
//   | k > 0: kind            | 1     | 1 UNION, 2 MINUS, 3 INTERSECT, 4 JOIN, 5 SYNCHRO |
//   | k > 0: user combined   | 1     | 1 or 0                                     |
//   | k > 0: axis count a    | 4     |                                            |
//   | k > 0: axis objects    | a x 4 | object ids                                 |
//   | k > 0: members         | k node records, in member order            |
//   | k = 0: context id      | 4     | 0 when none                                |
//   | k = 0, context: deduced| 1     | 1 deduced, 0 chosen                        |
//   | k = 0: SQL             | 4 + n | length and bytes of the assembled SQL      |
//
// Integers are little-endian. Counts are checked against the bytes left
// before anything is allocated. Writing, reading and freeing a tree keep
// their frames on the heap: a combination of N requests is N levels deep.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNUniverse;
class QNUniverseContext;
class _QNRequest;

// One column of a select: the object it shows and whether the user sees it.
struct QNGenColumn {
  int32_t objectId = 0;
  uint8_t visible = 0;
};

// One sort key of a select: the object and its order (1 ascending, 2 descending).
struct QNGenSort {
  int32_t objectId = 0;
  uint8_t order = 0;
};

class _QNGenSelect : public QNObject {
 public:
  // A leaf over a request; the node takes the request over. Its columns and
  // sorts are the request's result objects (with their visible flags) and
  // sorts (with their orders).
  _QNGenSelect(_QNRequest* request, QNUniverse* universe);
  // A combination node of `kind` (0: a node that becomes a leaf or a
  // combination later).
  _QNGenSelect(int32_t kind, QNUniverse* universe, int32_t userCombined);
  // A node holding finished SQL.
  _QNGenSelect(const QNString& sql, QNUniverse* universe);
  // An empty node to be read by Load.
  explicit _QNGenSelect(QNUniverse* universe);
  ~_QNGenSelect() override;
  _QNGenSelect(const _QNGenSelect&) = delete;
  _QNGenSelect& operator=(const _QNGenSelect&) = delete;

  // "SQL_Tree" record (layout above). Load appends columns and sorts to the
  // node's lists; a count beyond the bytes left fails the load.
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Load(QNArchive& ar, int32_t formatMark);

  // The statement: the six clauses in order, or the finished SQL. Each form
  // is fixed the first time it is asked for, independently of the other.
  QNString GetSQL();
  QNString GetSQLWithoutOrderBy();
  // 1 for a node without members (the text becomes its SQL), else 0.
  int SetSQL(const QNString& sql);
  [[nodiscard]] bool IsAssembled() const { return assembled_ != 0; }

  // Tree shape.
  [[nodiscard]] int32_t GetCombineKind() const { return kind_; }
  void SetCombineKind(int32_t kind) { kind_ = kind; }
  [[nodiscard]] int32_t IsUserCombined() const { return userCombined_; }
  void SetUserCombined(int32_t flag) { userCombined_ = flag; }
  [[nodiscard]] int GetChildCount() const { return static_cast<int>(members_.size()); }
  [[nodiscard]] _QNGenSelect* GetChild(int i) const {
    return i >= 0 && i < GetChildCount() ? members_[static_cast<size_t>(i)].get() : nullptr;
  }
  // Takes the member over and answers it; a null member is refused (null),
  // so a caller that failed to make one must report it rather than lose it.
  _QNGenSelect* AddChild(std::unique_ptr<_QNGenSelect> member);
  // Hands member i over to the caller; null out of range.
  std::unique_ptr<_QNGenSelect> TakeChild(int i);
  void DeleteChildren() { members_.clear(); }

  [[nodiscard]] int GetAxisCount() const { return axisObjects_.Count(); }
  [[nodiscard]] int32_t GetAxisObject(int i) const {
    return i >= 0 && i < axisObjects_.Count() ? axisObjects_[i] : 0;
  }
  QNIntList& AxisObjects() { return axisObjects_; }
  // Position of axis object `axis` among member `member`'s columns; -1 when
  // either index is out of range or the object is not a column there.
  [[nodiscard]] int GetAxisColumnInChild(int axis, int member) const;

  // Columns and sorts.
  [[nodiscard]] int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  [[nodiscard]] int GetNbColumns() const { return GetColumnCount(); }
  [[nodiscard]] uint8_t IsColumnVisible(int i) const { return i >= 0 && i < GetColumnCount() ? Column(i).visible : 0; }
  [[nodiscard]] int32_t GetColumnObject(int i) const { return i >= 0 && i < GetColumnCount() ? Column(i).objectId : 0; }
  void AddColumn(int32_t objectId, uint8_t visible) { columns_.push_back({objectId, visible}); }
  [[nodiscard]] int GetSortCount() const { return static_cast<int>(sorts_.size()); }
  [[nodiscard]] int32_t GetSortObject(int i) const { return i >= 0 && i < GetSortCount() ? Sort(i).objectId : 0; }
  [[nodiscard]] uint8_t GetSortOrder(int i) const { return i >= 0 && i < GetSortCount() ? Sort(i).order : 0; }
  void AddSort(int32_t objectId, uint8_t order) { sorts_.push_back({objectId, order}); }
  void ClearColumnsAndSorts();

  // The leaf's request; null for combination nodes and finished SQL.
  [[nodiscard]] _QNRequest* GetRequest() const { return request_.get(); }
  // Takes `request` over (null: drops the current one).
  void SetRequest(_QNRequest* request);
  // Columns and sorts := the request's result objects and sorts.
  void TakeColumnsAndSortsFromRequest();

  [[nodiscard]] QNString GetUniverseName() const;
  [[nodiscard]] QNUniverse* GetUniverse() const { return universe_; }

  // Tables and joins (filled by the join resolution).
  QNIntList& NeededTables() { return neededTables_; }
  QNIntList& TableSet() { return tableSet_; }
  [[nodiscard]] const QNIntList& NeededTables() const { return neededTables_; }
  [[nodiscard]] const QNIntList& TableSet() const { return tableSet_; }
  // Placement marks of the FROM writers: 1 unplaced, 2 optional, 0 placed
  // (a table without a mark counts as placed).
  [[nodiscard]] int32_t GetTableMark(int32_t table) const;
  void SetTableMark(int32_t table, int32_t mark) { tableMarks_[table] = mark; }
  [[nodiscard]] bool IsJoinUsed(int32_t joinId) const;
  void SetJoinUsed(int32_t joinId, bool used) { joinUsed_[joinId] = used ? 1 : 0; }
  void ClearMarks();

  // Context.
  QNPtrList<QNUniverseContext>& Candidates() { return candidates_; }
  [[nodiscard]] int32_t GetContextState() const { return contextState_; }
  void SetContextState(int32_t state) { contextState_ = state; }
  [[nodiscard]] QNUniverseContext* GetContext() const { return context_; }
  [[nodiscard]] int32_t IsDeduced() const { return deduced_; }
  void SetContext(QNUniverseContext* context, int32_t deduced) {
    context_ = context;
    deduced_ = deduced;
  }
  [[nodiscard]] int32_t AreJoinsResolved() const { return joinsResolved_; }
  void SetJoinsResolved(int32_t flag) { joinsResolved_ = flag; }

  // Writing state.
  [[nodiscard]] int32_t IsWritten() const { return written_; }
  void SetWritten(int32_t flag) { written_ = flag; }
  [[nodiscard]] int32_t HasAggregates() const { return hasAggregates_; }
  void SetHasAggregates(int32_t flag) { hasAggregates_ = flag; }
  QNStringList& ColumnAliases() { return columnAliases_; }

  // Clause texts.
  QNString& Select() { return select_; }
  QNString& From() { return from_; }
  QNString& Where() { return where_; }
  QNString& GroupBy() { return groupBy_; }
  QNString& Having() { return having_; }
  QNString& OrderBy() { return orderBy_; }
  // Makes the node a written leaf holding `sql` as its finished statement
  // (a merged combination).
  void SetFinishedSql(const QNString& sql, const QNString& orderBy);
  // 1 for a node that holds the merged statement of a combination: a leaf in
  // shape, but more than one select.
  [[nodiscard]] int32_t IsMerged() const { return merged_; }
  // Appends to the full statement only (the root's ORDER BY after merging).
  void AppendToSql(const QNString& text) { sql_ += text; }

 private:
  // One node's own record, without the records of its members; reading
  // answers the member count that follows.
  void SaveOwnRecord(QNArchive& ar) const;
  [[nodiscard]] bool LoadOwnRecord(QNArchive& ar, uint32_t& members);
  [[nodiscard]] const QNGenColumn& Column(int i) const { return columns_[static_cast<size_t>(i)]; }
  [[nodiscard]] const QNGenSort& Sort(int i) const { return sorts_[static_cast<size_t>(i)]; }

  int32_t written_ = 0;
  int32_t hasAggregates_ = 0;
  QNStringList columnAliases_;
  std::vector<std::unique_ptr<_QNGenSelect>> members_;
  int32_t kind_ = 0;
  int32_t userCombined_ = 0;
  QNIntList axisObjects_;
  std::vector<QNGenColumn> columns_;
  std::vector<QNGenSort> sorts_;
  QNIntList neededTables_;
  QNIntList tableSet_;
  std::map<int32_t, int32_t> tableMarks_;
  std::map<int32_t, int32_t> joinUsed_;
  QNPtrList<QNUniverseContext> candidates_;
  int32_t contextState_ = 0;
  QNUniverseContext* context_ = nullptr;
  int32_t deduced_ = 0;
  int32_t joinsResolved_ = 0;
  std::unique_ptr<_QNRequest> request_;
  QNUniverse* universe_;
  QNString select_, from_, where_, having_, groupBy_, orderBy_;
  // The two assembled forms are kept apart: asking for one first must not
  // fix the other (a statement without its ORDER BY is not the statement).
  int32_t merged_ = 0;
  int32_t assembled_ = 0;
  QNString sql_;
  int32_t assembledWithoutOrderBy_ = 0;
  QNString sqlWithoutOrderBy_;
};
