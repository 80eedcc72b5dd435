// The private contract between the files of the SQL generator. The public
// class (stmtforge/sql_generator.h) is cut by job into one file per step:
// construction (generator.cpp), the pass loop (driver.cpp), the select tree
// (select_tree.cpp) and its reshaping (object_versions.cpp, splits.cpp),
// items and contexts of a leaf (items.cpp, contexts.cpp, context_choice.cpp),
// join selection (join_selection.cpp, shortcuts.cpp), one FROM writer per
// outer-join style (from_*.cpp), conditions (conditions.cpp) and one file
// per other clause (clause_*.cpp), operands, sub-queries, combination, the
// "SQL_Tree" form and the trace. The join
// graph with its searches is a value type of its own (join_graph.h).
//
// What the files share is here: the allocation point every select node and
// request copy goes through (with its fault injection for tests), and small
// list helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "join_graph.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe.h"

namespace stmtforge_internal {

// Fault injection for tests: the n-th allocation from now fails (counting
// from 1), once; 0 disarms. Per thread, so that parallel tests do not meet.
void FailAllocationAt(uint32_t n);
// Whether the armed fault has fired since it was armed.
[[nodiscard]] bool AllocationFaultTriggered();
// Counts one allocation; true when it is the one to fail.
[[nodiscard]] bool AllocationFaultDue();

// Every select node and request copy of the library is made here: null
// when memory runs out or the injected fault is due.
template <typename T, typename... Args>
std::unique_ptr<T> New(Args&&... args) {
  if (AllocationFaultDue()) return nullptr;
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Appends `id` unless the list holds it already (lists keep first-seen order).
inline void AddOnce(QNIntList& list, int32_t id) {
  if (list.IndexOf(id) < 0) list.Append(id);
}

// Whether `join` links a and b, in either direction.
inline bool JoinsPair(const QNUniverseJoin& join, int32_t a, int32_t b) {
  const int32_t x = join.GetTable(0);
  const int32_t y = join.GetTable(1);
  return (x == a && y == b) || (x == b && y == a);
}

// The object ids of a request's result objects and of its sorts, in order.
inline QNIntList ResultIds(_QNRequest& request) {
  QNIntList ids;
  QNReqResultPart* results = request.GetResultPart();
  for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) ids.Append(results->GetObjectId(i));
  return ids;
}

inline QNIntList SortIds(_QNRequest& request) {
  QNIntList ids;
  QNReqSortPart* sorts = request.GetSortPart();
  for (int i = 0; sorts != nullptr && i < sorts->GetSortCount(); ++i) ids.Append(sorts->GetObjectId(i));
  return ids;
}

}  // namespace stmtforge_internal

template <typename T, typename... Args>
std::unique_ptr<T> _QNSqlGenerator::Allocate(Args&&... args) {
  std::unique_ptr<T> made = stmtforge_internal::New<T>(std::forward<Args>(args)...);
  if (!made) error_ = kQNGenNoMemory;
  return made;
}
