// Day counts and ISO dates, which both databases receive as text, and the
// schema texts that must read the same in SQLite and PostgreSQL.
#include "samples/retail.h"

#include <gtest/gtest.h>

namespace {

// Pins date conversion and generated SQL to literal expected values: dates are checked in both
// directions, from civil date to day count and from count to text, and the SQL through tables
// looked up by name.
TEST(RetailDatesTest, DayCountsAndIsoTextAgree) {
  struct Case {
    int year, month, day;
    int64_t days;
    const char* text;
  } cases[] = {
      {1970, 1, 1, 0, "1970-01-01"},        {1969, 12, 31, -1, "1969-12-31"},
      {1899, 12, 30, -25569, "1899-12-30"}, {2000, 2, 29, 11016, "2000-02-29"},
      {2021, 1, 1, 18628, "2021-01-01"},    {2024, 12, 31, 20088, "2024-12-31"},
      {2100, 3, 1, 47541, "2100-03-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RetailDaysFromCivil(c.year, c.month, c.day), c.days);
    EXPECT_EQ(RetailDateText(c.days), c.text);
  }
}

TEST(RetailDatesTest, SchemaTextsCoverEveryColumn) {
  const RetailTable* lines = FindRetailTable("ORDER_LINES");
  ASSERT_NE(lines, nullptr);
  // Money is selected as whole cents, 19.99 as 1999, so the text does not depend on how a database
  // prints doubles. ORDER BY fixes the row order.
  EXPECT_EQ(RetailCanonicalSelectSql(*lines),
            "SELECT ORDER_ID, LINE_NUMBER, PRODUCT_ID, QUANTITY, "
            "CAST(ROUND(UNIT_PRICE * 100) AS BIGINT), DISCOUNT_PCT, "
            "CAST(ROUND(AMOUNT * 100) AS BIGINT) FROM ORDER_LINES ORDER BY ORDER_ID, LINE_NUMBER");
  const std::string ddl = RetailCreateTableSql(*FindRetailTable("EMPLOYEES"));
  // The comma directly after INTEGER proves that no NOT NULL follows.
  EXPECT_NE(ddl.find("MANAGER_ID INTEGER,"), std::string::npos) << ddl;  // nullable
  EXPECT_NE(ddl.find("SALARY DOUBLE PRECISION NOT NULL"), std::string::npos) << ddl;
  EXPECT_EQ(FindRetailTable("NO_SUCH_TABLE"), nullptr);
}

}  // namespace
