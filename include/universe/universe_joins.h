// The joins and contexts of a universe: QNUniverseJoin and its list
// QNUniverseJoins; QNUniverseContext (a named set of joins that resolves
// loops) and its list QNUniverseContexts.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe/table_text_map.h"

// Outer sides (QNUniverseJoin::GetOuterSide).
enum : int32_t {
  kQNInnerJoin = 0,
  kQNFirstTableOptional = 1,
  kQNSecondTableOptional = 2,
};

class QNUniverseJoin : public QNObject {
 public:
  QNUniverseJoin() = default;
  ~QNUniverseJoin() override = default;
  [[nodiscard]] virtual int32_t GetId() const = 0;
  // Side 0: the first table's id, side 1: the second's; 0 for another side.
  [[nodiscard]] virtual int32_t GetTable(int32_t side) const = 0;
  // The SQL name of a side's table (an alias: the alias name).
  [[nodiscard]] virtual QNString GetTableName(int32_t side) const = 0;
  // The join condition, table references rendered through `map`.
  virtual QNSuccess GetSql(QNString& out, const QNTableTextMap& map, int32_t flags) const = 0;
  [[nodiscard]] virtual int32_t GetOuterSide() const = 0;
  [[nodiscard]] virtual QNBool IsShortcut() const = 0;
};

class QNUniverseJoins : public QNObject {
 public:
  QNUniverseJoins() = default;
  ~QNUniverseJoins() override = default;
  [[nodiscard]] virtual int32_t GetJoinCount() const = 0;
  // By position in the universe's order; null out of range.
  [[nodiscard]] virtual QNUniverseJoin* GetJoin(int32_t index) const = 0;
  [[nodiscard]] virtual QNUniverseJoin* GetJoinById(int32_t id) const = 0;
  // The position of a join id; -1 when none.
  [[nodiscard]] virtual int32_t GetJoinIndex(int32_t id) const = 0;
};

class QNUniverseContext : public QNObject {
 public:
  QNUniverseContext() = default;
  ~QNUniverseContext() override = default;
  [[nodiscard]] virtual int32_t GetId() const = 0;
  // Form 1: the context's name (the only form).
  [[nodiscard]] virtual QNString GetName(int32_t form) const = 0;
  [[nodiscard]] virtual QNString GetDescription() const = 0;
  [[nodiscard]] virtual int32_t GetJoinCount() const = 0;
  // 0 out of range.
  [[nodiscard]] virtual int32_t GetJoinId(int32_t index) const = 0;
  [[nodiscard]] virtual QNBool HasJoin(int32_t joinId) const = 0;
  // A context covers the tables its joins touch.
  [[nodiscard]] virtual QNBool CoversTable(int32_t tableId) const = 0;
};

class QNUniverseContexts : public QNObject {
 public:
  QNUniverseContexts() = default;
  ~QNUniverseContexts() override = default;
  [[nodiscard]] virtual int32_t GetContextCount() const = 0;
  // A new list (not owning the contexts) of the contexts from position
  // `first` on; the system asks with `what` 2 (every context), and every
  // value lists every context.
  // Given back with ReleaseList.
  [[nodiscard]] virtual QNPtrList<QNUniverseContext>* GetContextList(int32_t first,
                                                                    int32_t what) const = 0;
  virtual void ReleaseList(QNPtrList<QNUniverseContext>* list) const = 0;
  // Null when the universe has no context of that id.
  [[nodiscard]] virtual QNUniverseContext* GetContext(int32_t id) const = 0;
};
