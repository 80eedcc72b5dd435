// The tables of the sample retail database and the SQL texts derived from
// them: DDL, indexes and the canonical SELECT used for checksums.
#include "samples/retail.h"

#include <array>
#include <cstdio>

namespace {

using T = RetailType;
using Names = std::string_view;

constexpr std::string_view kInt = "INTEGER";
// Amounts are stored as doubles in whole units, while the loader's row values hold cents;
// RetailCanonicalSelectSql converts back to cents.
constexpr std::string_view kMoney = "DOUBLE PRECISION";
constexpr std::string_view kDate = "DATE";

// Column order matters in all these arrays: CREATE TABLE and the canonical SELECT follow it, and
// the loader's COPY names no columns, so row values are matched by position. Reordering columns
// means changing the generated rows too, and it changes the checksums.
constexpr RetailColumn kCountries[] = {
    {"COUNTRY_ID", T::kInteger, kInt}, {"COUNTRY_NAME", T::kText, "VARCHAR(40)"}};
constexpr RetailColumn kRegions[] = {
    {"REGION_ID", T::kInteger, kInt},
    {"REGION_NAME", T::kText, "VARCHAR(40)"},
    {"COUNTRY_ID", T::kInteger, kInt}};
constexpr RetailColumn kCities[] = {
    {"CITY_ID", T::kInteger, kInt},
    {"CITY_NAME", T::kText, "VARCHAR(40)"},
    {"REGION_ID", T::kInteger, kInt}};
constexpr RetailColumn kCustomers[] = {
    {"CUSTOMER_ID", T::kInteger, kInt},
    {"FIRST_NAME", T::kText, "VARCHAR(30)"},
    {"LAST_NAME", T::kText, "VARCHAR(30)"},
    {"GENDER", T::kText, "VARCHAR(1)"},
    {"CITY_ID", T::kInteger, kInt},
    {"BIRTH_DATE", T::kDate, kDate},
    {"JOIN_DATE", T::kDate, kDate}};
constexpr RetailColumn kStores[] = {
    {"STORE_ID", T::kInteger, kInt},
    {"STORE_NAME", T::kText, "VARCHAR(60)"},
    {"CITY_ID", T::kInteger, kInt},
    {"OPENING_DATE", T::kDate, kDate},
    {"FLOOR_AREA", T::kInteger, kInt}};
// The trailing true marks a column as nullable, which makes RetailCreateTableSql leave out NOT
// NULL.
constexpr RetailColumn kEmployees[] = {
    {"EMPLOYEE_ID", T::kInteger, kInt},
    {"FIRST_NAME", T::kText, "VARCHAR(30)"},
    {"LAST_NAME", T::kText, "VARCHAR(30)"},
    {"JOB_TITLE", T::kText, "VARCHAR(30)"},
    {"STORE_ID", T::kInteger, kInt, true},    // head-office staff have no store
    {"MANAGER_ID", T::kInteger, kInt, true},  // the head of the company has no manager
    {"HIRE_DATE", T::kDate, kDate},
    {"SALARY", T::kMoney, kMoney}};
constexpr RetailColumn kProductLines[] = {
    {"LINE_ID", T::kInteger, kInt}, {"LINE_NAME", T::kText, "VARCHAR(40)"}};
constexpr RetailColumn kCategories[] = {
    {"CATEGORY_ID", T::kInteger, kInt},
    {"CATEGORY_NAME", T::kText, "VARCHAR(40)"},
    {"LINE_ID", T::kInteger, kInt}};
constexpr RetailColumn kProducts[] = {
    {"PRODUCT_ID", T::kInteger, kInt},
    {"PRODUCT_NAME", T::kText, "VARCHAR(60)"},
    {"CATEGORY_ID", T::kInteger, kInt},
    {"LINE_ID", T::kInteger, kInt},  // denormalised: the shortcut past CATEGORIES
    {"UNIT_PRICE", T::kMoney, kMoney},
    {"UNIT_COST", T::kMoney, kMoney},
    {"LAUNCH_DATE", T::kDate, kDate}};
constexpr RetailColumn kCalendar[] = {
    {"DAY_DATE", T::kDate, kDate},
    {"CAL_YEAR", T::kInteger, kInt},
    {"CAL_QUARTER", T::kInteger, kInt},
    {"CAL_MONTH", T::kInteger, kInt},
    {"MONTH_NAME", T::kText, "VARCHAR(10)"},
    {"YEAR_QUARTER", T::kText, "VARCHAR(7)"},
    {"YEAR_MONTH", T::kText, "VARCHAR(7)"},
    {"DAY_OF_MONTH", T::kInteger, kInt},
    {"DAY_OF_WEEK", T::kInteger, kInt},  // 1 Monday .. 7 Sunday
    {"DAY_NAME", T::kText, "VARCHAR(10)"}};
constexpr RetailColumn kOrders[] = {
    {"ORDER_ID", T::kInteger, kInt},
    {"ORDER_DATE", T::kDate, kDate},
    {"CUSTOMER_ID", T::kInteger, kInt},
    {"STORE_ID", T::kInteger, kInt},
    {"EMPLOYEE_ID", T::kInteger, kInt},
    {"CHANNEL", T::kText, "VARCHAR(10)"}};
constexpr RetailColumn kOrderLines[] = {
    {"ORDER_ID", T::kInteger, kInt},
    {"LINE_NUMBER", T::kInteger, kInt},
    {"PRODUCT_ID", T::kInteger, kInt},
    {"QUANTITY", T::kInteger, kInt},
    {"UNIT_PRICE", T::kMoney, kMoney},
    {"DISCOUNT_PCT", T::kInteger, kInt},
    {"AMOUNT", T::kMoney, kMoney}};
// ORDER_ID with LINE_NUMBER matches the key of ORDER_LINES, but the DDL declares no foreign keys,
// so the database does not check that the line exists.
constexpr RetailColumn kReturns[] = {
    {"RETURN_ID", T::kInteger, kInt},
    {"RETURN_DATE", T::kDate, kDate},
    {"ORDER_ID", T::kInteger, kInt},
    {"LINE_NUMBER", T::kInteger, kInt},
    {"PRODUCT_ID", T::kInteger, kInt},
    {"STORE_ID", T::kInteger, kInt},
    {"QUANTITY", T::kInteger, kInt},
    {"REFUND", T::kMoney, kMoney},
    {"REASON", T::kText, "VARCHAR(30)"}};

// The keys also give the canonical SELECT its ORDER BY. They must identify a row uniquely, or tied
// rows could come back in varying order and change the checksum.
constexpr Names kPkCountry[] = {"COUNTRY_ID"};
constexpr Names kPkRegion[] = {"REGION_ID"};
constexpr Names kPkCity[] = {"CITY_ID"};
constexpr Names kPkCustomer[] = {"CUSTOMER_ID"};
constexpr Names kPkStore[] = {"STORE_ID"};
constexpr Names kPkEmployee[] = {"EMPLOYEE_ID"};
constexpr Names kPkLine[] = {"LINE_ID"};
constexpr Names kPkCategory[] = {"CATEGORY_ID"};
constexpr Names kPkProduct[] = {"PRODUCT_ID"};
constexpr Names kPkDay[] = {"DAY_DATE"};
constexpr Names kPkOrder[] = {"ORDER_ID"};
// Key order is sort order: lines come as (1, 1), (1, 2), (2, 1).
constexpr Names kPkOrderLine[] = {"ORDER_ID", "LINE_NUMBER"};
constexpr Names kPkReturn[] = {"RETURN_ID"};

// Each name gets an index of its own, not a part in a combined one. The compiler does not check
// these names against the columns; a misspelt one fails only when the SQL runs.
constexpr Names kIxRegions[] = {"COUNTRY_ID"};
constexpr Names kIxCities[] = {"REGION_ID"};
constexpr Names kIxCustomers[] = {"CITY_ID"};
constexpr Names kIxStores[] = {"CITY_ID"};
constexpr Names kIxEmployees[] = {"STORE_ID", "MANAGER_ID"};
constexpr Names kIxCategories[] = {"LINE_ID"};
constexpr Names kIxProducts[] = {"CATEGORY_ID", "LINE_ID"};
constexpr Names kIxOrders[] = {"ORDER_DATE", "CUSTOMER_ID", "STORE_ID", "EMPLOYEE_ID"};
// ORDER_ID needs no entry, because the primary key index already starts with it.
constexpr Names kIxOrderLines[] = {"PRODUCT_ID"};
constexpr Names kIxReturns[] = {"RETURN_DATE", "PRODUCT_ID", "STORE_ID"};

// Tables stand after the ones their ID columns point to, such as COUNTRIES before REGIONS before
// CITIES. RetailPostgresChecksums reports in this order. An empty last list means no index besides
// the primary key.
constexpr RetailTable kTables[] = {
    {"COUNTRIES", kCountries, kPkCountry, {}},
    {"REGIONS", kRegions, kPkRegion, kIxRegions},
    {"CITIES", kCities, kPkCity, kIxCities},
    {"CUSTOMERS", kCustomers, kPkCustomer, kIxCustomers},
    {"STORES", kStores, kPkStore, kIxStores},
    {"EMPLOYEES", kEmployees, kPkEmployee, kIxEmployees},
    {"PRODUCT_LINES", kProductLines, kPkLine, {}},
    {"CATEGORIES", kCategories, kPkCategory, kIxCategories},
    {"PRODUCTS", kProducts, kPkProduct, kIxProducts},
    {"CALENDAR", kCalendar, kPkDay, {}},
    {"ORDERS", kOrders, kPkOrder, kIxOrders},
    {"ORDER_LINES", kOrderLines, kPkOrderLine, kIxOrderLines},
    {"RETURNS", kReturns, kPkReturn, kIxReturns},
};

std::string Join(std::span<const std::string_view> names) {
  std::string out;
  for (auto n : names) {
    // The separator depends on out being non-empty, which works because no name is empty.
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace

std::span<const RetailTable> RetailTables() { return kTables; }

// The match is exact and case-sensitive: ORDERS is found, orders gives null. The pointer refers to
// the static table, so the caller must not free it.
const RetailTable* FindRetailTable(std::string_view name) {
  for (const auto& t : kTables)
    if (t.name == name) return &t;
  return nullptr;
}

// Returns the statement without a semicolon; the caller adds it.
std::string RetailCreateTableSql(const RetailTable& table) {
  std::string sql = "CREATE TABLE ";
  sql += table.name;
  sql += " (\n";
  for (const auto& c : table.columns) {
    sql += "  ";
    sql += c.name;
    sql += ' ';
    sql += c.sqlType;
    if (!c.nullable) sql += " NOT NULL";
    // Every column can end in a comma because the PRIMARY KEY clause always follows. This relies
    // on each table having a key.
    sql += ",\n";
  }
  sql += "  PRIMARY KEY (" + Join(table.primaryKey) + ")\n)";
  return sql;
}

// Table and column both go into the index name, as in IX_ORDERS_STORE_ID and IX_RETURNS_STORE_ID,
// because PostgreSQL index names must be unique within a schema.
std::vector<std::string> RetailCreateIndexSql(const RetailTable& table) {
  std::vector<std::string> out;
  for (auto column : table.indexed) {
    std::string sql = "CREATE INDEX IX_";
    sql += table.name;
    sql += '_';
    sql += column;
    sql += " ON ";
    sql += table.name;
    sql += " (";
    sql += column;
    sql += ')';
    out.push_back(std::move(sql));
  }
  return out;
}

// Builds a query whose output text depends only on the stored values: columns in declared order,
// rows in key order, and no floating-point numbers or style-dependent dates left to the server's
// formatting. For money, 19.99 comes out as 1999 even if the product lands just below it.
std::string RetailCanonicalSelectSql(const RetailTable& table) {
  std::string sql = "SELECT ";
  bool first = true;
  for (const auto& c : table.columns) {
    if (!first) sql += ", ";
    first = false;
    std::string name(c.name);
    switch (c.type) {
      case RetailType::kMoney:
        // Whole cents: the stored doubles are within far less than half a
        // cent of a two-decimal value, so rounding never meets a tie.
        sql += "CAST(ROUND(" + name + " * 100) AS BIGINT)";
        break;
      case RetailType::kDate:
        sql += "CAST(" + name + " AS VARCHAR(10))";
        break;
      case RetailType::kInteger:
      case RetailType::kText:
        sql += name;
        break;
    }
  }
  sql += " FROM ";
  sql += table.name;
  sql += " ORDER BY " + Join(table.primaryKey);
  return sql;
}

// FNV-1a with 64 bits: XOR first, then multiply, with overflow wrapping as unsigned arithmetic
// defines. Passing an earlier result as hash continues it, so hashing "a" and then "b" equals
// hashing "ab".
uint64_t RetailFnv1a(uint64_t hash, std::string_view bytes) {
  // The unsigned type matters: a signed char above 127 would be sign-extended and flip the upper
  // bits of the hash.
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Day 0 is 1970-01-01. The shift below moves the origin to 0000-03-01, so that years start in
// March and a leap day falls at the end of its year.
std::string RetailDateText(int64_t days) {
  // Civil date from a day count (proleptic Gregorian calendar).
  days += 719468;
  // An era is 400 years, or 146097 days. The adjustment rounds down for negative counts: -1 gives
  // era -1, where plain division would give 0.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes out the leap days passed so far so that dividing by 365 gives the year of the era, 0 to
  // 399. For day 0, doe is 135080 and this is (135080 - 92 + 3 - 0) / 365 = 369, hence y = 1969.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0 to February as 11. The 153 is the length of five months from
  // March, 31+30+31+30+31. Day 0 continues with doy 306, mp 10, d 1 and m 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year that began before them, so the civil year
  // is one higher: 1969 becomes 1970 for day 0.
  if (m <= 2) ++y;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return buf;
}

// The inverse of RetailDateText, using the same March-based years. For 2000-02-29: y 1999, era 4,
// yoe 399, mp 11, doy 365, doe 146096, result 11016. Month and day are not checked: 2000-02-30
// gives 11017, the same as March 1.
int64_t RetailDaysFromCivil(int year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = month > 2 ? month - 3 : month + 9;
  // The first term is the number of days before the month, counted from March 1: 0 for March, 31
  // for April, 61 for May.
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
