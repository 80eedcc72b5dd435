// QNTableTextMap: the texts that replace table names when universe SQL is
// rendered.
//
// Universe SQL names tables structurally (see docs/universe-format.md); every
// SQL getter of the universe interfaces renders each table reference through
// one of these maps: the mapped text when the map has the table, else the
// table's SQL name. The SQL generator keeps one map per generation (its
// "Table__n" aliases of derived tables) and one per aggregate sub-query (its
// "SubAlias__n" aliases of correlated tables).
#pragma once

#include <cstdint>
#include <map>

#include "groundlib/qnstring.h"

class QNTableTextMap {
 public:
  void Set(int32_t tableId, QNString text) { texts_.insert_or_assign(tableId, std::move(text)); }
  bool Remove(int32_t tableId) { return texts_.erase(tableId) != 0; }
  // Null when the table has no text of its own here.
  [[nodiscard]] const QNString* Find(int32_t tableId) const {
    auto it = texts_.find(tableId);
    return it == texts_.end() ? nullptr : &it->second;
  }
  [[nodiscard]] bool Has(int32_t tableId) const { return texts_.count(tableId) != 0; }
  [[nodiscard]] int Count() const { return static_cast<int>(texts_.size()); }
  [[nodiscard]] bool IsEmpty() const { return texts_.empty(); }
  void Clear() { texts_.clear(); }
  // Entries in ascending table id order.
  auto begin() const { return texts_.begin(); }
  auto end() const { return texts_.end(); }
  bool operator==(const QNTableTextMap&) const = default;

 private:
  std::map<int32_t, QNString> texts_;
};

// Flags of the SQL getters (GetSelectSql, GetWhereSql, GetConditionSql,
// QNUniverseJoin::GetSql).
enum : int32_t {
  // The structural text as stored, with its "@T(...)" references unrendered
  // (for describing a universe, never for SQL).
  kQNSqlStructural = 0,
  // Table references rendered through the map: the form SQL is written in.
  kQNSqlRender = 1,
};
