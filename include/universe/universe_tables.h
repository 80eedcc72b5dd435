// The tables of a universe: QNUniverseTable (one table, alias or derived
// table) and QNUniverseTables (the list, restrictions and the universe's own
// table text map).
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe/table_text_map.h"
#include "universe/universe_item.h"

// Table list selections (QNUniverseTables::GetTableList).
enum : int32_t {
  kQNTablesPlain = 1,  // tables that are neither aliases nor derived
  kQNTablesAll = 2,    // every table
};

class QNUniverseTable : public QNObject {
 public:
  QNUniverseTable() = default;
  ~QNUniverseTable() override = default;
  [[nodiscard]] virtual int32_t GetId() const = 0;
  // Form 1: the name as SQL names the table; a derived table's begins with a
  // back quote, the mark of a derived table. Form 0: without that mark.
  [[nodiscard]] virtual QNString GetSqlName(int32_t form) const = 0;
  [[nodiscard]] virtual QNBool IsAlias() const = 0;
  // 0 for a table that is not an alias.
  [[nodiscard]] virtual int32_t GetAliasedTableId() const = 0;
  // Failure for a table that is not an alias.
  virtual QNSuccess GetAliasedTableName(QNString& out) const = 0;
  [[nodiscard]] virtual QNBool IsDerived() const = 0;
  // "(" + the definition's SELECT + ")"; empty for other tables.
  [[nodiscard]] virtual QNString GetDefinition() const = 0;
  [[nodiscard]] virtual int32_t GetWeight() const = 0;
};

class QNUniverseTables : public QNObject {
 public:
  QNUniverseTables() = default;
  ~QNUniverseTables() override = default;
  [[nodiscard]] virtual int32_t GetTableCount() const = 0;
  // A new list (not owning the tables), given back with ReleaseList.
  [[nodiscard]] virtual QNPtrList<QNUniverseTable>* GetTableList(int32_t what) const = 0;
  virtual void ReleaseList(QNPtrList<QNUniverseTable>* list) const = 0;
  // Null when the universe has no table of that id.
  [[nodiscard]] virtual QNUniverseTable* GetTable(int32_t id) const = 0;
  [[nodiscard]] virtual QNBool HasRestrictions(int32_t tableId) const = 0;
  // The restrictions of a table as condition items (GetConditionSql); a new
  // list (not owning the items), given back with ReleaseRestrictions. Null
  // for an unknown table.
  [[nodiscard]] virtual QNPtrList<QNUniverseItem>* GetRestrictions(int32_t tableId) const = 0;
  virtual void ReleaseRestrictions(QNPtrList<QNUniverseItem>* list) const = 0;
  // Texts the universe itself gives some tables in place of their names.
  [[nodiscard]] virtual const QNTableTextMap& GetTableTextMap() const = 0;
};
