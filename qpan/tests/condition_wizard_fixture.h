// The universe of the complex-condition wizard's tests.
//
// Orders: Customer (with its detail Note), City (not correlatable), Revenue
// (an aggregate measure), Quantity (a number), Order date, Secret (hidden);
// Products: Product (incompatible with Revenue), Average price (aggregate).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "universe_json/builder.h"
#include "universe_json/file_universe.h"

namespace qpan_wizard_test {

// These ids tie the objects declared below to the tests that refer to them. Literal ids 14, 15, 16
// and 21 are also taken in the builder chain, so a new constant must avoid them.
inline constexpr int32_t kCustomer = 10;
inline constexpr int32_t kCity = 11;
inline constexpr int32_t kRevenue = 12;
inline constexpr int32_t kQuantity = 13;
inline constexpr int32_t kProduct = 20;

// Describes the universe with the builder, serialises it to JSON text and loads that text through
// FromText, so callers get a universe that came through the loader. The caller owns the result.
inline std::unique_ptr<QNFileUniverse> WizardUniverse(bool groupByPosition = false, bool noDistinct = false) {
  QNUniverseBuilder b("wizard");
  b.StandardOperators().Table(1, "ORDERS").Table(2, "PRODUCTS");
  // Each parameter is added only when its flag is true; a false flag leaves it absent instead of
  // writing 0.
  if (groupByPosition) b.Parameter("GROUPBY_POSITION", 1);
  if (noDistinct) b.Parameter("NO_DISTINCT", 1);
  b.Class(1, "Orders")
      .Object({.id = kCustomer, .name = "Customer", .classId = 1, .select = "ORDERS.CUSTOMER"})
      .Object({.id = kCity, .name = "City", .classId = 1, .select = "ORDERS.CITY", .correlatable = false})
      .Object({.id = kRevenue, .name = "Revenue", .classId = 1, .select = "sum(ORDERS.AMOUNT)", .dataType = 1,
               .qualification = 2, .aggregate = 1})
      .Object({.id = kQuantity, .name = "Quantity", .classId = 1, .select = "ORDERS.QTY", .dataType = 1})
      .Object({.id = 14, .name = "Order date", .classId = 1, .select = "ORDERS.DAY", .dataType = 3})
      .Object({.id = 15, .name = "Note", .classId = 1, .select = "ORDERS.NOTE", .qualification = 1,
               .dimension = kCustomer})
      .Object({.id = 16, .name = "Secret", .classId = 1, .select = "ORDERS.S", .shown = false})
      .Class(2, "Products")
      .Object({.id = kProduct, .name = "Product", .classId = 2, .select = "PRODUCTS.NAME"})
      .Object({.id = 21, .name = "Average price", .classId = 2, .select = "avg(PRODUCTS.PRICE)", .dataType = 1,
               .qualification = 2, .aggregate = 1})
      .Incompatible(kRevenue, kProduct);
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  // EXPECT_TRUE is needed because gtest's fatal ASSERT macros do not compile in a function
  // returning a value. A failed load therefore reports the error text and carries on to the
  // return, where the pointer is still null unless FromText filled it.
  EXPECT_TRUE(QNFileUniverse::FromText(b.ToJson().str(), {}, universe, error).IsSuccess()) << error.str();
  return universe;
}

}  // namespace qpan_wizard_test
