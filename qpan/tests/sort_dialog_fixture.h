// The small universe of the sort dialog's tests and the nodes its object
// tree shows.
#pragma once

#include <cstdint>
#include <memory>

#include "universe_json/builder.h"
#include "universe_json/file_universe.h"

namespace qpan_sort_test {

// Objects: Customer > Name, City, Region; Sales > Revenue, Quantity
// (measures); Internal > Code (not sortable for the panel below).
enum : int32_t { kName = 10, kCity = 11, kRegion = 12, kRevenue = 20, kQuantity = 21, kCode = 30 };

// Object tree nodes in mode 0.
enum : int { kNodeCustomer = 0, kNodeName, kNodeCity, kNodeRegion, kNodeSales, kNodeRevenue, kNodeQuantity };

inline std::unique_ptr<QNFileUniverse> SortUniverse() {
  QNUniverseBuilder b("sorting");
  b.StandardOperators()
      .Table(1, "T")
      .Class(1, "Customer")
      .Object({.id = kName, .name = "Name", .classId = 1, .select = "@T(T).A"})
      .Object({.id = kCity, .name = "City", .classId = 1, .select = "@T(T).B"})
      .Object({.id = kRegion, .name = "Region", .classId = 1, .select = "@T(T).C"})
      .Class(2, "Sales")
      .Object({.id = kRevenue, .name = "Revenue", .classId = 2, .select = "sum(@T(T).D)", .dataType = 1,
               .qualification = 2})
      .Object({.id = kQuantity, .name = "Quantity", .classId = 2, .select = "sum(@T(T).E)", .dataType = 1,
               .qualification = 2})
      .Class(3, "Internal")
      .Object({.id = kCode, .name = "Code", .classId = 3, .select = "@T(T).F"});
  return b.Build();
}

}  // namespace qpan_sort_test
