// QNUniverse: the semantic layer over one relational database, as the
// system sees it. A universe is served by the universe service (the
// "UNIVERS" request or a universe repository) and reached only through the
// abstract interfaces of this folder; every object it hands out belongs to
// it and lives until the universe is released.
//
// Error channel: QNSuccess for operations that can fail, null for lookups
// of what the universe does not have.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe/hierarchy.h"
#include "universe/parameters.h"
#include "universe/table_text_map.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe/universe_joins.h"
#include "universe/universe_tables.h"

// The middleware connection on which edited SQL is checked (reset, prepare,
// execute, column count, error text); supplied by the host of the universe.
class QNUniverseCheckConnection : public QNObject {
 public:
  QNUniverseCheckConnection() = default;
  ~QNUniverseCheckConnection() override = default;
  virtual QNSuccess Reset() = 0;
  virtual QNSuccess Prepare(std::string_view sql) = 0;
  virtual QNSuccess Execute() = 0;
  [[nodiscard]] virtual int32_t GetColumnCount() const = 0;
  [[nodiscard]] virtual QNString GetErrorText() const = 0;
};

class QNUniverse : public QNObject {
 public:
  QNUniverse() = default;
  ~QNUniverse() override = default;

  [[nodiscard]] virtual QNUniverseOptions* GetOptions() const = 0;
  // Null when the universe has no RDBMS parameters.
  [[nodiscard]] virtual QNParameters* GetParameters() const = 0;
  [[nodiscard]] virtual QNUniverseDictionary* GetDictionary() const = 0;
  [[nodiscard]] virtual QNUniverseJoins* GetJoins() const = 0;
  [[nodiscard]] virtual QNUniverseContexts* GetContexts() const = 0;
  [[nodiscard]] virtual QNUniverseTables* GetTables() const = 0;
  [[nodiscard]] virtual QNUniverseHierarchyProvider* GetHierarchyProvider() const = 0;

  // Whether one SELECT can fetch both items; when not, `reason` receives 0
  // or 1 (QNUniverseOptions::IsSplitAllowed tells whether a split may help).
  [[nodiscard]] virtual QNBool AreObjectsCompatible(const QNUniverseItem& a,
                                                    const QNUniverseItem& b,
                                                    int32_t& reason) const = 0;
  // 1 when compatible.
  [[nodiscard]] virtual int32_t AreCompatible(int32_t itemIdA, int32_t itemIdB) const = 0;

  // The user's access level; an item whose level is above it is unavailable.
  [[nodiscard]] virtual int32_t GetUserAccessLevel() const = 0;
  virtual void SetUserAccessLevel(int32_t level) = 0;
  // 0 for an unknown item or one above the user's access level.
  [[nodiscard]] virtual QNBool IsItemAvailable(int32_t itemId) const = 0;

  // A new object filter (index -1), given back with ReleaseObjectFilter.
  [[nodiscard]] virtual QNUniverseObjectFilter* GetObjectFilter() = 0;
  virtual void ReleaseObjectFilter(QNUniverseObjectFilter* filter) = 0;

  // A value the universe keeps for its opener; SetStateValue's `notify` 0
  // sets it silently.
  [[nodiscard]] virtual int32_t GetStateValue() const = 0;
  virtual void SetStateValue(int32_t value, int32_t notify) = 0;
  // Readies the universe for a new query: versions back to the objects' own
  // definitions, detail dimensions back to the universe's.
  virtual QNSuccess Prepare() = 0;
  // After a refresh by the repository: the same as Prepare, and the
  // universe's lists are rebuilt.
  virtual QNSuccess AfterRefresh() = 0;

  // The reference of the container (here: the universe file) the universe
  // was read from, and the bus client it was opened for.
  [[nodiscard]] virtual QNString GetContainerRef() const = 0;
  virtual void SetContainerRef(std::string_view ref, int32_t flag) = 0;
  [[nodiscard]] virtual QNObject* GetSender() const = 0;
  virtual void SetSender(QNObject* sender) = 0;

  // Texts by key: the QNParameters::GetText keys, answered also when the
  // universe has no RDBMS parameters. Empty for an unknown key.
  [[nodiscard]] virtual QNString GetText(int32_t key) const = 0;

  // Edited SQL: the universe accepts a single SELECT statement (or WITH ...
  // SELECT) and nothing else. The checking connection is null when the
  // universe's host gave none.
  [[nodiscard]] virtual QNBool AcceptsStatement(std::string_view sql) const = 0;
  [[nodiscard]] virtual QNUniverseCheckConnection* GetCheckConnection() const = 0;
};
