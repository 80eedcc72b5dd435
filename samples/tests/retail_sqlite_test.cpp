// The SQLite sample database: its size, its referential integrity, the
// shapes the universe relies on (a loop through two fact tables, unmatched
// rows for outer joins, a manager hierarchy), determinism by seed, and a
// failed build that leaves an existing file alone.
#include "samples/retail_sqlite.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "sample_db.h"

namespace {

// Checks the generated SQLite data mostly by letting SQL count, so that an expectation comes down
// to one integer from Scalar. The tests of the data read the file that SmallSampleDb names,
// whereas the seed and failure tests build their own files in a TempFolder. Those go through
// BuildRetailSqlite and are then judged by their checksums, or by the bytes and the number of
// files left in the folder.
struct CountCase {
  const char* table;
  int64_t rows;
};

TEST(RetailSqliteTest, SmallDatabaseHasTheRowsOfItsSize) {
  const RetailSize size = RetailSize::Small();
  SqliteFile db(SmallSampleDb());
  // One head without a manager, six more employees that do not depend on the number of stores,
  // then one plus the associates for each store. With 10 stores of 4 associates that is 7 + 10 * 5
  // = 57.
  const int64_t employees = 1 + 6 + size.stores * (1 + size.associatesPerStore);
  const CountCase cases[] = {
      {.table = "COUNTRIES", .rows = 6},
      {.table = "REGIONS", .rows = 24},
      {.table = "CITIES", .rows = 24 * size.citiesPerRegion},
      {.table = "CUSTOMERS", .rows = size.customers},
      {.table = "STORES", .rows = size.stores},
      {.table = "EMPLOYEES", .rows = employees},
      {.table = "PRODUCT_LINES", .rows = 5},
      {.table = "CATEGORIES", .rows = 25},
      {.table = "PRODUCTS", .rows = size.products},
      {.table = "CALENDAR", .rows = 1461},  // 2021-01-01 .. 2024-12-31
      {.table = "ORDER_LINES", .rows = size.orderLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(db.Scalar(std::string("SELECT COUNT(*) FROM ") + c.table), c.rows);
  }
  // Orders carry one to five lines; returns are a few percent of the lines.
  const int64_t orders = db.Scalar("SELECT COUNT(*) FROM ORDERS");
  // Five lines at most per order set the lower bound and one line at least sets the upper: 2000
  // lines mean 400 to 2000 orders.
  EXPECT_GE(orders, size.orderLines / 5);
  EXPECT_LE(orders, size.orderLines);
  const int64_t returns = db.Scalar("SELECT COUNT(*) FROM RETURNS");
  // Both bounds are exclusive: 2000 lines allow 21 to 199 returns.
  EXPECT_GT(returns, size.orderLines / 100);
  EXPECT_LT(returns, size.orderLines / 10);
}

struct IntegrityCase {
  const char* name;
  const char* violations;  // a query counting the rows that break the rule
};

// Most reference rules use a LEFT JOIN that keeps a row whose partner is missing, with the
// partner's columns NULL, and then count those NULL keys. STORE_ID and MANAGER_ID of an employee
// may be NULL themselves, so their queries leave such rows out first.
TEST(RetailSqliteTest, EveryReferenceAndDerivedValueHolds) {
  // The line amount is recomputed in whole cents, and the + 50 before the integer division rounds
  // half a cent up: 3 pieces at 19.99 with 15 percent off give 3 * 1999 * 85 = 509745, plus 50 and
  // divided by 100 is 5097, or 50.97. For the weekday, strftime counts Sunday as 0; (0 + 6) % 7 +
  // 1 makes it 7, and Monday, 1, stays 1.
  const IntegrityCase cases[] = {
      {"region country", "SELECT COUNT(*) FROM REGIONS r LEFT JOIN COUNTRIES c "
                         "ON c.COUNTRY_ID = r.COUNTRY_ID WHERE c.COUNTRY_ID IS NULL"},
      {"city region", "SELECT COUNT(*) FROM CITIES c LEFT JOIN REGIONS r "
                      "ON r.REGION_ID = c.REGION_ID WHERE r.REGION_ID IS NULL"},
      {"customer city", "SELECT COUNT(*) FROM CUSTOMERS c LEFT JOIN CITIES t "
                        "ON t.CITY_ID = c.CITY_ID WHERE t.CITY_ID IS NULL"},
      {"store city", "SELECT COUNT(*) FROM STORES s LEFT JOIN CITIES t "
                     "ON t.CITY_ID = s.CITY_ID WHERE t.CITY_ID IS NULL"},
      {"employee store", "SELECT COUNT(*) FROM EMPLOYEES e LEFT JOIN STORES s ON s.STORE_ID = "
                         "e.STORE_ID WHERE e.STORE_ID IS NOT NULL AND s.STORE_ID IS NULL"},
      {"employee manager",
       "SELECT COUNT(*) FROM EMPLOYEES e LEFT JOIN EMPLOYEES m ON m.EMPLOYEE_ID = e.MANAGER_ID "
       "WHERE e.MANAGER_ID IS NOT NULL AND m.EMPLOYEE_ID IS NULL"},
      {"category line", "SELECT COUNT(*) FROM CATEGORIES c LEFT JOIN PRODUCT_LINES l "
                        "ON l.LINE_ID = c.LINE_ID WHERE l.LINE_ID IS NULL"},
      {"product category", "SELECT COUNT(*) FROM PRODUCTS p LEFT JOIN CATEGORIES c "
                           "ON c.CATEGORY_ID = p.CATEGORY_ID WHERE c.CATEGORY_ID IS NULL"},
      {"shortcut agrees with the path",
       "SELECT COUNT(*) FROM PRODUCTS p JOIN CATEGORIES c ON c.CATEGORY_ID = p.CATEGORY_ID "
       "WHERE c.LINE_ID <> p.LINE_ID"},
      {"order customer", "SELECT COUNT(*) FROM ORDERS o LEFT JOIN CUSTOMERS c "
                         "ON c.CUSTOMER_ID = o.CUSTOMER_ID WHERE c.CUSTOMER_ID IS NULL"},
      {"order store", "SELECT COUNT(*) FROM ORDERS o LEFT JOIN STORES s "
                      "ON s.STORE_ID = o.STORE_ID WHERE s.STORE_ID IS NULL"},
      {"order taken at the employee's store",
       "SELECT COUNT(*) FROM ORDERS o LEFT JOIN EMPLOYEES e ON e.EMPLOYEE_ID = o.EMPLOYEE_ID "
       "WHERE e.STORE_ID IS NULL OR e.STORE_ID <> o.STORE_ID"},
      {"order date in the calendar", "SELECT COUNT(*) FROM ORDERS o LEFT JOIN CALENDAR d "
                                     "ON d.DAY_DATE = o.ORDER_DATE WHERE d.DAY_DATE IS NULL"},
      {"order without lines", "SELECT COUNT(*) FROM ORDERS o WHERE NOT EXISTS "
                              "(SELECT 1 FROM ORDER_LINES l WHERE l.ORDER_ID = o.ORDER_ID)"},
      {"line order", "SELECT COUNT(*) FROM ORDER_LINES l LEFT JOIN ORDERS o "
                     "ON o.ORDER_ID = l.ORDER_ID WHERE o.ORDER_ID IS NULL"},
      {"line product and price",
       "SELECT COUNT(*) FROM ORDER_LINES l LEFT JOIN PRODUCTS p ON p.PRODUCT_ID = l.PRODUCT_ID "
       "WHERE p.PRODUCT_ID IS NULL OR p.UNIT_PRICE <> l.UNIT_PRICE"},
      {"line amount",
       "SELECT COUNT(*) FROM ORDER_LINES WHERE CAST(ROUND(AMOUNT * 100) AS INTEGER) <> "
       "(QUANTITY * CAST(ROUND(UNIT_PRICE * 100) AS INTEGER) * (100 - DISCOUNT_PCT) + 50) / 100"},
      {"return of a sold line",
       "SELECT COUNT(*) FROM RETURNS r LEFT JOIN ORDER_LINES l ON l.ORDER_ID = r.ORDER_ID AND "
       "l.LINE_NUMBER = r.LINE_NUMBER WHERE l.ORDER_ID IS NULL OR l.PRODUCT_ID <> r.PRODUCT_ID "
       "OR r.QUANTITY > l.QUANTITY OR r.QUANTITY < 1"},
      {"return after the order, inside the calendar",
       "SELECT COUNT(*) FROM RETURNS r JOIN ORDERS o ON o.ORDER_ID = r.ORDER_ID "
       "LEFT JOIN CALENDAR d ON d.DAY_DATE = r.RETURN_DATE "
       "WHERE r.RETURN_DATE <= o.ORDER_DATE OR d.DAY_DATE IS NULL"},
      {"return store", "SELECT COUNT(*) FROM RETURNS r LEFT JOIN STORES s "
                       "ON s.STORE_ID = r.STORE_ID WHERE s.STORE_ID IS NULL"},
      {"dates are ISO text",
       "SELECT (SELECT COUNT(*) FROM ORDERS WHERE ORDER_DATE NOT GLOB "
       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') + (SELECT COUNT(*) FROM CUSTOMERS "
       "WHERE typeof(BIRTH_DATE) <> 'text')"},
      {"calendar parts agree with the date",
       "SELECT COUNT(*) FROM CALENDAR WHERE CAL_YEAR <> CAST(strftime('%Y', DAY_DATE) AS INTEGER) "
       "OR CAL_MONTH <> CAST(strftime('%m', DAY_DATE) AS INTEGER) "
       "OR DAY_OF_WEEK <> ((CAST(strftime('%w', DAY_DATE) AS INTEGER) + 6) % 7) + 1 "
       "OR YEAR_MONTH <> substr(DAY_DATE, 1, 7)"},
  };
  SqliteFile db(SmallSampleDb());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT, so one broken rule does not hide the result of the later ones.
    EXPECT_EQ(db.Scalar(c.violations), 0);
  }
}

// Despite its name, the recursive table up walks down from the employee without a manager to those
// who report to each one found. Employees on a cycle are never reached, so the distinct count
// would fall short of the table's. The walk itself stops at depth 5, and the outer filter accepts
// only depths up to 3.
TEST(RetailSqliteTest, ManagersFormOneTreeUnderTheHeadOfTheCompany) {
  SqliteFile db(SmallSampleDb());
  // A second employee without a manager would start a second tree.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EMPLOYEES WHERE MANAGER_ID IS NULL"), 1);
  // Every employee reaches the head within three steps, so there is no cycle.
  EXPECT_EQ(db.Scalar("WITH RECURSIVE up(id, depth) AS ("
                      " SELECT EMPLOYEE_ID, 0 FROM EMPLOYEES WHERE MANAGER_ID IS NULL"
                      " UNION ALL SELECT e.EMPLOYEE_ID, up.depth + 1 FROM EMPLOYEES e"
                      " JOIN up ON e.MANAGER_ID = up.id WHERE up.depth < 5)"
                      " SELECT COUNT(DISTINCT id) FROM up WHERE depth <= 3"),
            db.Scalar("SELECT COUNT(*) FROM EMPLOYEES"));
  // Store staff report to a manager of the same store or to head office.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EMPLOYEES e JOIN EMPLOYEES m "
                      "ON m.EMPLOYEE_ID = e.MANAGER_ID WHERE e.JOB_TITLE = 'Sales Associate' "
                      "AND (m.STORE_ID IS NULL OR m.STORE_ID <> e.STORE_ID)"),
            0);
}

TEST(RetailSqliteTest, TheFactTablesShareDimensionsSoTheirJoinsMakeALoop) {
  SqliteFile db(SmallSampleDb());
  // Both facts reach PRODUCTS, STORES and CALENDAR, on overlapping keys.
  const char* shared[] = {
      "SELECT COUNT(DISTINCT r.PRODUCT_ID) FROM RETURNS r JOIN ORDER_LINES l "
      "ON l.PRODUCT_ID = r.PRODUCT_ID",
      "SELECT COUNT(DISTINCT r.STORE_ID) FROM RETURNS r JOIN ORDERS o ON o.STORE_ID = r.STORE_ID",
      "SELECT COUNT(DISTINCT r.RETURN_DATE) FROM RETURNS r JOIN ORDERS o "
      "ON o.ORDER_DATE = r.RETURN_DATE"};
  for (const char* sql : shared) {
    SCOPED_TRACE(sql);
    // DISTINCT counts keys and not joined rows, so a few keys with many matches cannot pass for a
    // real overlap.
    EXPECT_GT(db.Scalar(sql), 10);
  }
  // Taking every join at once (around the loop) answers a different, wrong
  // revenue than the sales joins alone: why the universe needs contexts.
  const int64_t salesCents = db.Scalar(
      "SELECT CAST(ROUND(SUM(l.AMOUNT) * 100) AS INTEGER) FROM ORDERS o "
      "JOIN ORDER_LINES l ON l.ORDER_ID = o.ORDER_ID JOIN PRODUCTS p ON p.PRODUCT_ID = l.PRODUCT_ID "
      "JOIN CALENDAR d ON d.DAY_DATE = o.ORDER_DATE");
  // The join to RETURNS drops lines without a return of the same product on the order's date and
  // repeats a line for each further match. COALESCE turns the NULL sum of an empty join into 0, so
  // there is a number to compare.
  const int64_t loopCents = db.Scalar(
      "SELECT CAST(ROUND(COALESCE(SUM(l.AMOUNT), 0) * 100) AS INTEGER) FROM ORDERS o "
      "JOIN ORDER_LINES l ON l.ORDER_ID = o.ORDER_ID JOIN PRODUCTS p ON p.PRODUCT_ID = l.PRODUCT_ID "
      "JOIN CALENDAR d ON d.DAY_DATE = o.ORDER_DATE JOIN RETURNS r ON r.PRODUCT_ID = p.PRODUCT_ID "
      "AND r.RETURN_DATE = d.DAY_DATE");
  EXPECT_GT(salesCents, 0);
  EXPECT_NE(loopCents, salesCents);
}

TEST(RetailSqliteTest, OuterJoinsHaveUnmatchedRows) {
  SqliteFile db(SmallSampleDb());
  const int64_t customers = db.Scalar("SELECT COUNT(*) FROM CUSTOMERS");
  // A customer without orders survives the LEFT JOIN as a single row with a NULL ORDER_ID, so
  // counting rows counts customers.
  const int64_t withoutOrders = db.Scalar(
      "SELECT COUNT(*) FROM CUSTOMERS c LEFT JOIN ORDERS o ON o.CUSTOMER_ID = c.CUSTOMER_ID "
      "WHERE o.ORDER_ID IS NULL");
  // More than 2 and less than 50 percent: of 500 customers, 11 to 249 may have no orders.
  EXPECT_GT(withoutOrders, customers / 50);
  EXPECT_LT(withoutOrders, customers / 2);
  const int64_t products = db.Scalar("SELECT COUNT(*) FROM PRODUCTS");
  const int64_t neverReturned = db.Scalar(
      "SELECT COUNT(*) FROM PRODUCTS p LEFT JOIN RETURNS r ON r.PRODUCT_ID = p.PRODUCT_ID "
      "WHERE r.RETURN_ID IS NULL");
  // The lower bound guarantees unmatched products, the upper one that at least one product was
  // returned: with 50 products, 6 to 49.
  EXPECT_GT(neverReturned, products / 10);
  EXPECT_LT(neverReturned, products);
}

TEST(RetailSqliteTest, SameSeedSameRowsOtherSeedOtherRows) {
  TempFolder folder;
  std::string error;
  RetailOptions options;
  // a and b share all options, and c differs from them only in the seed, so a difference in c can
  // come only from the seed.
  options.seed = 7;
  options.size.customers = 500;
  options.size.products = 50;
  options.size.orderLines = 2000;
  ASSERT_TRUE(BuildRetailSqlite(folder.File("a.sqlite"), options, error).IsSuccess()) << error;
  ASSERT_TRUE(BuildRetailSqlite(folder.File("b.sqlite"), options, error).IsSuccess()) << error;
  options.seed = 8;
  ASSERT_TRUE(BuildRetailSqlite(folder.File("c.sqlite"), options, error).IsSuccess()) << error;

  std::vector<RetailTableChecksum> a, b, c;
  ASSERT_TRUE(RetailSqliteChecksums(folder.File("a.sqlite"), a, error).IsSuccess()) << error;
  ASSERT_TRUE(RetailSqliteChecksums(folder.File("b.sqlite"), b, error).IsSuccess()) << error;
  ASSERT_TRUE(RetailSqliteChecksums(folder.File("c.sqlite"), c, error).IsSuccess()) << error;
  // A successful checksum run adds one entry per table in the order of RetailTables(), so the same
  // index means the same table in a and c below.
  ASSERT_EQ(a.size(), RetailTables().size());
  EXPECT_EQ(a, b);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].table);
    EXPECT_GT(a[i].rows, 0);
    // Fixed tables (countries, calendar, ...) do not depend on the seed.
    const bool fixed = a[i].table == "COUNTRIES" || a[i].table == "REGIONS" ||
                       a[i].table == "PRODUCT_LINES" || a[i].table == "CATEGORIES" ||
                       a[i].table == "CALENDAR";
    if (fixed) {
      EXPECT_EQ(a[i], c[i]);
    } else {
      // Only the checksum has to differ. Row counts may agree across seeds, as ORDER_LINES has its
      // count set by the options.
      EXPECT_NE(a[i].checksum, c[i].checksum);
    }
  }
  const auto lines = std::find_if(a.begin(), a.end(),
                                  [](const auto& t) { return t.table == "ORDER_LINES"; });
  ASSERT_NE(lines, a.end());
  EXPECT_EQ(lines->rows, 2000);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a deleted
// target also fails the comparison with its previous contents.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RetailSqliteTest, FailedBuildsLeaveTheTargetAndNoTemporaryFile) {
  TempFolder folder;
  const std::string target = folder.File("kept.sqlite");
  // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
  // the first build starts.
  std::ofstream(target) << "previous contents";
  struct Case {
    const char* name;
    RetailSize size;
    uint16_t code;
  };
  // Each size starts from the valid small one and spoils a single field, so the rejection can be
  // traced to that field.
  RetailSize noStores = RetailSize::Small();
  noStores.stores = 0;
  RetailSize fewProducts = RetailSize::Small();
  fewProducts.products = 3;
  RetailSize noLines = RetailSize::Small();
  noLines.orderLines = 0;
  const Case cases[] = {{"no stores", noStores, kRetailBadArgument},
                        {"too few products", fewProducts, kRetailBadArgument},
                        {"no order lines", noLines, kRetailBadArgument}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The size is rejected inside GenerateRetail, when Fill has already opened the temporary
    // database, so this path also depends on BuildRetailSqlite removing that file.
    const QNSuccess s = BuildRetailSqlite(target, {.seed = 1, .size = c.size}, error);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_NE(error.find("sample size"), std::string::npos) << error;
    EXPECT_EQ(Contents(target), "previous contents");
  }
  std::string error;
  // SQLite creates a missing file but not missing folders, so this build already fails in Open.
  const QNSuccess s =
      BuildRetailSqlite(folder.File("missing/folder/x.sqlite"), RetailOptions{}, error);
  EXPECT_EQ(s.Code(), kRetailSqliteError);
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // An empty name is refused before a temporary name is formed, hence the argument code and not
  // the SQLite one.
  EXPECT_EQ(BuildRetailSqlite("", RetailOptions{}, error).Code(), kRetailBadArgument);

  // Temporary files are made beside their target, so a leftover from the rejected sizes would be
  // counted here.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    ++files;
  EXPECT_EQ(files, 1u);  // only the kept target
}

TEST(RetailSqliteTest, ChecksumsOfAMissingFileFail) {
  TempFolder folder;
  std::vector<RetailTableChecksum> sums;
  std::string error;
  // The read-only open must report the absent file and not create an empty database in its place.
  EXPECT_EQ(RetailSqliteChecksums(folder.File("absent.sqlite"), sums, error).Code(),
            kRetailSqliteError);
  EXPECT_FALSE(error.empty());
}

}  // namespace
