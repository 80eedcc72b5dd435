// _QNOuterGroup and _QNOuterTable: the nodes the INFORMIX and ANSI FROM
// writers build while they place the tables of one select around its outer
// joins. A group holds tables placed together (its first table first) and
// the groups hanging off them through outer joins.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/object.h"

class _QNGenSelect;
class _QNJoinGraph;
class QNUniverseJoins;

class _QNOuterGroup : public QNObject {
 public:
  // `joinList` is the generator's outer-join list (universe join ids) and
  // `graph` keeps the placed-table marks; the group owns none of them, nor
  // the select.
  _QNOuterGroup(int16_t level, _QNGenSelect* select, _QNJoinGraph* graph, const QNIntList* joinList,
                QNUniverseJoins* joins);
  ~_QNOuterGroup() override;

  // Places a table in the group: refused (-2017) when the select already
  // placed it.
  int AddTable(int32_t table);
  // AddTable, then the tables reached from the group through inner joins of
  // the list not yet used by the select.
  int AddTableWithInnerNeighbours(int32_t table);
  // A new child group one level down; null (error -2021) when it cannot be
  // made.
  _QNOuterGroup* NewChild();

  [[nodiscard]] int16_t GetLevel() const { return level_; }
  [[nodiscard]] int16_t GetError() const { return error_; }
  [[nodiscard]] int GetTableCount() const { return tables_.Count(); }
  [[nodiscard]] int32_t GetTable(int i) const { return i >= 0 && i < tables_.Count() ? tables_[i] : 0; }
  [[nodiscard]] int GetChildCount() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] _QNOuterGroup* GetChild(int i) const {
    return i >= 0 && i < GetChildCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
  }

 private:
  int16_t level_;
  QNIntList tables_;
  int16_t error_ = 0;
  std::vector<std::unique_ptr<_QNOuterGroup>> children_;
  _QNGenSelect* select_;
  _QNJoinGraph* graph_;
  const QNIntList* joinList_;
  QNUniverseJoins* joins_;
};

// A table of an outer-join cluster with the number of outer joins that
// reach it (a table reached once is an end of the chain).
class _QNOuterTable : public QNObject {
 public:
  explicit _QNOuterTable(uint32_t table) : table_(static_cast<int32_t>(table)) {}
  ~_QNOuterTable() override = default;
  [[nodiscard]] int32_t GetTable() const { return table_; }
  [[nodiscard]] int16_t GetOuterJoinCount() const { return count_; }
  void AddOuterJoin() { ++count_; }

 private:
  int32_t table_;
  int16_t count_ = 0;
};
