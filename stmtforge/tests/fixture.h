// Small universes for the generator's tests and a helper that runs the join
// resolution and the FROM and join-condition writers on one leaf select.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "stmtforge/sql_generator.h"
#include "universe_json/builder.h"

namespace stmtforge_test {

// Tables A(1) B(2) C(3) D(4) E(5) with one class, so that a universe builds.
inline QNUniverseBuilder& BaseTables(QNUniverseBuilder& b) {
  b.Table(1, "A").Table(2, "B").Table(3, "C").Table(4, "D").Table(5, "E");
  b.Class(100, "Things");
  b.StandardOperators();
  return b;
}

inline std::unique_ptr<QNFileUniverse> BuildOrFail(const QNUniverseBuilder& b) {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  EXPECT_TRUE(b.Build(universe, error)) << error.str();
  return universe;
}

// What one leaf select comes to after join resolution and FROM writing.
struct LeafResult {
  int resolved = 0;  // ResolveJoins' answer
  int written = 0;   // 1 when FROM and the join conditions were written
  int16_t error = 0;
  int32_t disconnected = 0;
  QNIntList tableSet;
  QNIntList chosenJoins;
  QNString from;
  QNString where;
  QNString text() const { return from + where; }
};

inline LeafResult RunLeaf(_QNSqlGenerator& generator, std::initializer_list<int32_t> needed,
                          QNUniverseContext* context = nullptr) {
  generator.BuildJoinGraph();
  _QNGenSelect select(0, generator.GetUniverse(), 0);
  for (int32_t t : needed) select.NeededTables().Append(t);
  select.TableSet() = select.NeededTables();
  if (context != nullptr) {
    select.SetContextState(kQNContextNeeded);
    select.SetContext(context, 0);
  } else {
    generator.ResolveLeafContext(select);
  }
  LeafResult r;
  r.resolved = generator.ResolveJoins(select);
  r.disconnected = generator.IsDisconnectedFlag();
  if (r.resolved == kQNGenDone)
    r.written = generator.GenerateFrom(select) && generator.GenerateJoinConditions(select) ? 1 : 0;
  r.error = generator.GetLastError();
  r.tableSet = select.TableSet();
  r.chosenJoins = generator.GetChosenJoins();
  r.from = select.From();
  r.where = select.Where();
  return r;
}

}  // namespace stmtforge_test
