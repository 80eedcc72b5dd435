// Generated FROM and WHERE clauses run against the sample database: each
// case's rows must equal those of hand-written SQL for the same question.
// The select lists are the cases' own; the join paths, contexts, shortcuts,
// aliases, derived tables and outer joins are the generator's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "samples/retail_postgres.h"
#include "samples/retail_sqlite.h"
#include "sqlqn/sqlqn.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "utilkit/batchmode.h"
#include "universe_json/file_universe.h"

namespace {

// Runs generated SQL and hand-written SQL on the same database and compares the sorted rows. Each
// test obtains a database, opens a Runner on it and calls RunCases, which loads the sample
// universe under the database's profile. RunCases resolves joins for each table set and puts the
// clauses behind a fixed select list, then RunQueryCases generates whole statements from query
// objects. Expected rows must not be empty, so two empty answers never pass as equal. A PostgreSQL
// that cannot be reached skips its test, unless the environment says CI.
template <typename Op>
QNSuccess Poll(Op op) {
  QNSuccess s = op();
  // A call still at work comes back as a failure with kQNSqnRunning, so the same call is repeated
  // until the code changes. After 1000000 repeats the loop gives up and the caller sees that last
  // failure.
  for (int n = 0; s.IsFailure() && s.Code() == kQNSqnRunning && n < 1000000; ++n) s = op();
  return s;
}

// Both databases are built from these sizes. Expected rows are queried from the same data, so
// sizes can change without new expected values, as long as every hand-written query still returns
// a row: the HAVING case needs a city with at least 13 orders.
RetailOptions SampleOptions() {
  RetailOptions options;
  options.size.customers = 600;
  options.size.orderLines = 4000;
  options.size.products = 120;
  return options;
}

// The sample database, built once per process in a folder of its own.
class SampleDatabase {
 public:
  static SampleDatabase& Get() {
    // Built on the first call and destroyed at process exit, which is when the folder goes. The
    // Runners are locals of the tests, so they have closed the file by then.
    static SampleDatabase db;
    return db;
  }
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  SampleDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qn_stmtforge_XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer, so afterwards pattern holds the real
    // folder name. folder_ is set only once that has worked, and the destructor removes nothing
    // while it is empty.
    if (mkdtemp(pattern.data()) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = pattern;
    path_ = (folder_ / "retail.db").string();
    // An empty path tells the test that the build failed. folder_ stays set, so a half-written
    // database is still removed at exit.
    if (!BuildRetailSqlite(path_, SampleOptions(), error_)) path_.clear();
  }
  ~SampleDatabase() {
    // With an error_code argument remove_all reports file system errors there instead of throwing
    // them out of a destructor.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
  std::string path_;
  std::string error_;
};

// The same rows in PostgreSQL: loaded into a schema of this test's own,
// reached through the middleware's ODBC layer and psqlODBC, with the
// schema on the search path.
class PostgresDatabase {
 public:
  static PostgresDatabase& Get() {
    static PostgresDatabase db;
    return db;
  }
  [[nodiscard]] const std::string& Connect() const { return odbc_; }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  // Every early return leaves odbc_ empty and a reason in error_; the test takes an empty connect
  // string to mean that there is no database.
  PostgresDatabase() {
    const std::string libpq = RetailPostgresConnectionFromEnvironment();
    if (libpq.empty()) {
      error_ = "QN_PG_CONNECT is not set";
      return;
    }
    if (!LoadRetailPostgres(libpq, kSchema, SampleOptions(), error_)) return;
    // libpq "key=value" pairs become the driver's keywords.
    std::string odbc = "Driver={PostgreSQL Unicode};";
    std::istringstream in(libpq);
    // Pairs are split at white space and then at the first equals sign, so a value must hold no
    // space. For example, "host=db port=5432" adds "Server=db;Port=5432;". Keys not listed below
    // are dropped.
    for (std::string pair; in >> pair;) {
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = pair.substr(0, eq);
      const std::string value = pair.substr(eq + 1);
      if (key == "host") odbc += "Server=" + value + ";";
      if (key == "port") odbc += "Port=" + value + ";";
      if (key == "dbname") odbc += "Database=" + value + ";";
      if (key == "user") odbc += "Uid=" + value + ";";
      if (key == "password") odbc += "Pwd=" + value + ";";
    }
    // ConnSettings is SQL that the driver runs on connecting. It lets the unqualified table names
    // in generated and hand-written statements alike resolve to kSchema.
    odbc_ = odbc + "ConnSettings=SET search_path TO " + std::string(kSchema) + ";";
  }
  static constexpr std::string_view kSchema = "stmtforge_run";
  std::string odbc_;
  std::string error_;
};

// Runs one statement through the middleware's SQLite layer; the rows as
// "a|b|c" texts, sorted, so that row order does not matter.
class Runner {
 public:
  Runner(std::string_view layer, const std::string& connect) {
    // Each step needs the handle opened by the one before it, so the chain stops at the first
    // failure and the handles of steps not reached stay null.
    ok_ = service_.OpenNetwork(layer, network_) && service_.OpenConnection(connection_, connect, network_) &&
          connection_->Connect() && service_.OpenCursor(cursor_, connection_) && cursor_->SetOption(5, "1");
    // Messages are read from the connection, so a failure to open the network leaves error_ empty.
    if (!ok_ && connection_ != nullptr) {
      QNString message, state;
      int32_t native = 0;
      while (connection_->GetError(message, state, native)) error_ += message.str() + "\n";
    }
  }
  // Closes in the reverse order of opening, because a cursor belongs to its connection and a
  // connection to its network. The null checks cover a constructor that stopped halfway.
  ~Runner() {
    if (cursor_) (void)service_.CloseCursor(cursor_);
    if (connection_) {
      (void)connection_->Disconnect();
      (void)service_.CloseConnection(connection_);
    }
    if (network_) (void)service_.CloseNetwork(network_);
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const std::string& error() const { return error_; }

  // All statements share one cursor, which is reset before each of them. A failed prepare or
  // execute records a test failure with the SQL and returns no rows, and the test carries on.
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> rows;
    (void)cursor_->Reset(0);
    if (!Poll([&] { return cursor_->Prepare(sql); }) || !Poll([&] { return cursor_->Execute(); })) {
      ADD_FAILURE() << Errors() << "\n" << sql;
      return rows;
    }
    int16_t columns = 0;
    (void)cursor_->GetColumnCount(columns);
    for (;;) {
      int32_t fetched = 0;
      QNSuccess s = Poll([&] { return cursor_->Fetch(fetched); });
      if (!s || fetched == 0) break;
      std::string row;
      for (int c = 1; c <= columns; ++c) {
        if (c > 1) row += '|';
        std::string value;
        char buffer[256];
        int32_t length = 0;
        for (;;) {
          QNSuccess d = cursor_->GetData(c, kQNBindText, buffer, sizeof buffer, length);
          if (d.IsFailure()) break;
          // NULL gets a visible word, so that it differs from an empty string when rows are
          // compared. This matters for outer joins.
          if (length == kQNSqnNull) {
            value = "NULL";
            break;
          }
          value += buffer;
          // kQNSqnInfo means that the buffer held only part of the value, so the loop asks for the
          // next piece and appends it. Any other code ends the value.
          if (d.Code() != kQNSqnInfo) break;
        }
        row += value;
      }
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

 private:
  // Each GetError call hands over one message, so it is repeated until it reports that none is
  // left.
  std::string Errors() {
    QNString message, state;
    int32_t native = 0;
    std::string all;
    while (cursor_->GetError(message, state, native)) all += message.str() + "\n";
    return all;
  }
  QNSqnService service_;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connection_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
  bool ok_ = false;
  std::string error_;
};

// One join case. The select list, the generated FROM and WHERE and the tail are joined with
// nothing between them, so select and tail must carry their own line ends.
struct RunCase {
  const char* name;
  std::vector<int32_t> needed;  // table ids of samples/retail.json
  int32_t context;              // 0: none
  const char* select;           // the case's select list
  const char* tail;             // GROUP BY and the like
  const char* expected;         // hand-written SQL for the same rows
};

// The needed tables are only those the question names; the generator has to find the rest. The
// first case names COUNTRIES and CUSTOMERS, and its rows match only if CITIES and REGIONS are
// joined in between. The outer-join cases select count(*) beside the count of a column from the
// optional side: a customer without orders adds 1 to the first and 0 to the second, so an inner
// join would show.
const RunCase kCases[] = {
    {"join path through regions and cities", {1, 4}, 0, "SELECT COUNTRIES.COUNTRY_NAME, count(*)\r\n",
     "GROUP BY COUNTRIES.COUNTRY_NAME\r\n",
     "SELECT co.COUNTRY_NAME, count(*) FROM CUSTOMERS cu JOIN CITIES ci ON cu.CITY_ID = ci.CITY_ID "
     "JOIN REGIONS r ON ci.REGION_ID = r.REGION_ID JOIN COUNTRIES co ON r.COUNTRY_ID = co.COUNTRY_ID "
     "GROUP BY co.COUNTRY_NAME"},
    {"outer join keeps customers without orders", {4, 13}, 0, "SELECT count(*), count(ORDERS.ORDER_ID)\r\n", "",
     "SELECT count(*), count(o.ORDER_ID) FROM CUSTOMERS c LEFT JOIN ORDERS o ON c.CUSTOMER_ID = o.CUSTOMER_ID"},
    {"sales context joins products to the calendar through orders", {11, 12}, 1,
     "SELECT CALENDAR.CAL_YEAR, count(*)\r\n", "GROUP BY CALENDAR.CAL_YEAR\r\n",
     "SELECT ca.CAL_YEAR, count(*) FROM PRODUCTS p JOIN ORDER_LINES l ON l.PRODUCT_ID = p.PRODUCT_ID "
     "JOIN ORDERS o ON o.ORDER_ID = l.ORDER_ID JOIN CALENDAR ca ON o.ORDER_DATE = ca.DAY_DATE GROUP BY ca.CAL_YEAR"},
    {"shortcut past categories", {11, 9}, 0, "SELECT PRODUCT_LINES.LINE_NAME, count(*)\r\n",
     "GROUP BY PRODUCT_LINES.LINE_NAME\r\n",
     "SELECT pl.LINE_NAME, count(*) FROM PRODUCTS p JOIN PRODUCT_LINES pl ON p.LINE_ID = pl.LINE_ID "
     "GROUP BY pl.LINE_NAME"},
    {"alias table for managers, outer", {7, 8}, 0, "SELECT count(*), count(MANAGERS.EMPLOYEE_ID)\r\n", "",
     "SELECT count(*), count(m.EMPLOYEE_ID) FROM EMPLOYEES e LEFT JOIN EMPLOYEES m ON e.MANAGER_ID = m.EMPLOYEE_ID"},
    {"derived table with its generated alias", {4, 16}, 0,
     "SELECT count(*), sum(Table__16.ORDER_COUNT)\r\n", "",
     "SELECT count(*), sum(s.n) FROM CUSTOMERS c LEFT JOIN (SELECT CUSTOMER_ID, COUNT(*) AS n FROM ORDERS "
     "GROUP BY CUSTOMER_ID) s ON c.CUSTOMER_ID = s.CUSTOMER_ID"},
    {"two outer-join chains and an inner join between them", {4, 13, 7, 8}, 1,
     "SELECT count(*), count(MANAGERS.EMPLOYEE_ID)\r\n", "",
     "SELECT count(*), count(m.EMPLOYEE_ID) FROM CUSTOMERS c LEFT JOIN ORDERS o ON c.CUSTOMER_ID = o.CUSTOMER_ID "
     "JOIN EMPLOYEES e ON o.EMPLOYEE_ID = e.EMPLOYEE_ID LEFT JOIN EMPLOYEES m ON e.MANAGER_ID = m.EMPLOYEE_ID"},
};

// Whole generations: a query built in the query model, its generated
// statement run as it stands.
enum : int32_t {
  // Object ids that the query cases pass to the query model; they must agree with
  // samples/retail.json, which RunCases loads.
  kYear = 101, kCustomerId = 202, kCountry = 301, kCity = 303, kLine = 601, kProduct = 603, kUnitPrice = 604,
  kOrderCount = 803
};

// Call this after the last condition of a request is added, since one added later would be absent
// from the trees. The order is fixed: elements are built from the items that the first call makes.
void Seal(QNRequest& r) {
  auto* part = dynamic_cast<_QNReqConditionPart*>(r.GetConditionPart());
  part->BuildItemsFromLinks();
  part->BuildElementsFromItems();
}

// All values go into operand 0, as a list. An empty list suits cases that turn the operand into a
// sub-query afterwards, and an operator without operands ignores the values.
QNReqCondition* Condition(QNRequest& r, int32_t object, int32_t op, std::initializer_list<const char*> values) {
  QNReqCondition* c = r.GetConditionPart()->AddCondition();
  c->SetObjectId(object, 0);
  c->SetOperator(op);
  QNStringList list;
  for (const char* v : values) list.Append(v);
  if (c->GetOperandCount() > 0) c->SetOperandValues(list, 0);
  return c;
}

// A combine of 0 leaves the operator alone, as for the first request of a query; otherwise it says
// how this request joins the ones before it. Duplicates are switched off, which is why the
// expected statements use DISTINCT or GROUP BY.
QNRequest* Request(_QNQuery& q, std::initializer_list<int32_t> results, int32_t combine = 0) {
  QNRequest* r = q.AddRequest();
  if (combine != 0) r->SetCombineOperator(combine);
  r->SetDuplicatesAllowed(0);
  for (int32_t id : results) r->GetResultPart()->AddObject(id, 0);
  return r;
}

// One whole-generation case: build fills an empty query, and a null expected means that Expected
// puts the SQL together from shared pieces. The builders capture nothing, as a plain function
// pointer requires.
struct QueryCase {
  const char* name;
  bool postgresOnly;  // SQLite has no ANY and ALL
  void (*build)(_QNQuery&);
  const char* expected;
};

// Ends just after the equals sign, so that the caller appends a quoted country; kCustomersInYear
// likewise takes a bare year.
const char* const kCitiesOf =
    "SELECT DISTINCT ci.CITY_NAME FROM CITIES ci JOIN REGIONS r ON ci.REGION_ID = r.REGION_ID "
    "JOIN COUNTRIES co ON r.COUNTRY_ID = co.COUNTRY_ID WHERE co.COUNTRY_NAME = ";
const std::string kCustomersInYear =
    "SELECT DISTINCT c.CUSTOMER_ID FROM CUSTOMERS c JOIN ORDERS o ON c.CUSTOMER_ID = o.CUSTOMER_ID "
    "JOIN CALENDAR ca ON o.ORDER_DATE = ca.DAY_DATE WHERE ca.CAL_YEAR = ";

const QueryCase kQueryCases[] = {
    {"aggregate with HAVING", false,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kCity, kOrderCount});
       // The object is an aggregate, so the comparison belongs in HAVING and not in WHERE: a city
       // with 12 orders drops out, one with 13 stays.
       Condition(*r, kOrderCount, kQNOpStrictSup, {"12"});
       Seal(*r);
     },
     "SELECT ci.CITY_NAME, COUNT(DISTINCT o.ORDER_ID) FROM CITIES ci JOIN CUSTOMERS c ON c.CITY_ID = ci.CITY_ID "
     "LEFT JOIN ORDERS o ON c.CUSTOMER_ID = o.CUSTOMER_ID GROUP BY ci.CITY_NAME HAVING COUNT(DISTINCT o.ORDER_ID) > 12"},
    {"correlated aggregate sub-query", false,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kLine, kProduct, kUnitPrice});
       QNReqCondition* c = Condition(*r, kUnitPrice, kQNOpStrictSup, {});
       c->SetOperandType(11, 0);
       auto* operand = dynamic_cast<_QNReqConditionOperand*>(c->GetOperand(0));
       // The operand holds no constant here. Its value is the id of the object to average, as the
       // text 604, and the correlation object ties the inner select to the outer row's product
       // line. Each price is thus compared with the average of its own line, not of all products.
       operand->RemoveAllValues();
       operand->AddValue(QNString::FromLong(kUnitPrice));
       operand->AddCorrelationObject(kLine);
       Seal(*r);
     },
     "SELECT DISTINCT pl.LINE_NAME, p.PRODUCT_NAME, p.UNIT_PRICE FROM PRODUCTS p JOIN PRODUCT_LINES pl "
     "ON p.LINE_ID = pl.LINE_ID WHERE p.UNIT_PRICE > (SELECT avg(p2.UNIT_PRICE) FROM PRODUCTS p2 "
     "JOIN PRODUCT_LINES pl2 ON p2.LINE_ID = pl2.LINE_ID WHERE pl2.LINE_NAME = pl.LINE_NAME)"},
    {"IN a plain sub-request", false,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kCity});
       QNReqCondition* c = Condition(*r, kCity, kQNOpInList, {});
       c->SetOperandType(kQNOperandSubQuery, 0);
       // Sealing comes before CreateSubRequest because the sub-request is keyed by the condition's
       // element id, which the trees supply. The condition is then fetched again from the saved
       // ones.
       Seal(*r);
       c = r->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
       c->CreateSubRequest();
       QNRequest* sub = c->GetSubRequest();
       // The sub-request is a request of its own, with its own results, conditions and Seal. Since
       // it selects the same object as the outer one, the expected SQL can filter by country
       // directly.
       sub->GetResultPart()->AddObject(kCity, 0);
       Condition(*sub, kCountry, kQNOpEqual, {"France"});
       Seal(*sub);
     },
     "SELECT DISTINCT ci.CITY_NAME FROM CITIES ci JOIN REGIONS r ON ci.REGION_ID = r.REGION_ID "
     "JOIN COUNTRIES co ON r.COUNTRY_ID = co.COUNTRY_ID WHERE co.COUNTRY_NAME = 'France'"},
    {"ALL sub-request", true,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kProduct, kUnitPrice});
       QNReqCondition* c = Condition(*r, kUnitPrice, kQNOpSup, {});
       c->SetOperandType(kQNOperandSubQueryAll, 0);
       Seal(*r);
       c = r->GetConditionPart()->GetCondition(0, kQNConditionsSaved);
       c->CreateSubRequest();
       QNRequest* sub = c->GetSubRequest();
       // The sub-request has no condition, so it covers every price. With prices 5, 9 and 9, >=
       // ALL keeps both products at 9.
       sub->GetResultPart()->AddObject(kUnitPrice, 0);
     },
     "SELECT DISTINCT p.PRODUCT_NAME, p.UNIT_PRICE FROM PRODUCTS p WHERE p.UNIT_PRICE >= ALL "
     "(SELECT UNIT_PRICE FROM PRODUCTS)"},
    {"UNION of two requests", false,
     [](_QNQuery& q) {
       Condition(*Request(q, {kCity}), kCountry, kQNOpEqual, {"France"});
       Seal(*q.GetRequest(0));
       Condition(*Request(q, {kCity}, kQNCombineUnion), kCountry, kQNOpEqual, {"Germany"});
       Seal(*q.GetRequest(1));
     },
     nullptr},
    {"MINUS of two requests", false,
     [](_QNQuery& q) {
       // The first request has no condition and gives all cities; the second, marked MINUS, takes
       // the French ones away. Requests are numbered in the order they are added, so the one to
       // seal is number 1.
       Request(q, {kCity});
       Condition(*Request(q, {kCity}, kQNCombineMinus), kCountry, kQNOpEqual, {"France"});
       Seal(*q.GetRequest(1));
     },
     "SELECT DISTINCT CITY_NAME FROM CITIES EXCEPT SELECT DISTINCT ci.CITY_NAME FROM CITIES ci JOIN REGIONS r "
     "ON ci.REGION_ID = r.REGION_ID JOIN COUNTRIES co ON r.COUNTRY_ID = co.COUNTRY_ID WHERE co.COUNTRY_NAME = 'France'"},
    {"each value: an INTERSECT of one select per year", false,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kCustomerId});
       // Asks for customers who ordered in both years. A single select could not express this with
       // one year comparison: no calendar row is in 2023 and 2024 at once, and an IN list would
       // also keep customers of just one year.
       Condition(*r, kYear, kQNOpEachValue, {"2023", "2024"});
       Seal(*r);
     },
     nullptr},
    {"except: a MINUS of the request without and with the condition", false,
     [](_QNQuery& q) {
       QNRequest* r = Request(q, {kCity});
       // Not the same as country <> 'France': a city name found both in France and elsewhere is
       // removed here, while the plain comparison would keep it.
       Condition(*r, kCountry, kQNOpExcept, {"France"});
       Seal(*r);
     },
     nullptr},
};

// Cases without SQL of their own are told apart by the start of their name, so renaming one can
// change what it is compared with. Whatever matches neither prefix gets the EXCEPT statement, so a
// new case with a null expected needs its own branch.
std::string Expected(const QueryCase& c) {
  if (c.expected != nullptr) return c.expected;
  const std::string name = c.name;
  if (name.rfind("UNION", 0) == 0)
    return std::string(kCitiesOf) + "'France' UNION " + kCitiesOf + "'Germany'";
  if (name.rfind("each value", 0) == 0) return kCustomersInYear + "2023 INTERSECT " + kCustomersInYear + "2024";
  return "SELECT DISTINCT CITY_NAME FROM CITIES EXCEPT " + std::string(kCitiesOf) + "'France'";
}

// A failed ASSERT returns from this function and skips the remaining cases, while differing rows
// only mark the current case as failed and the loop goes on.
void RunQueryCases(QNFileUniverse& universe, bool postgres, Runner& runner) {
  QNBatchModeScope batch(true);
  for (const QueryCase& c : kQueryCases) {
    if (c.postgresOnly && !postgres) continue;
    SCOPED_TRACE(c.name);
    _QNQuery query("Q", &universe);
    c.build(query);
    _QNSqlGenerator generator(&query);
    ASSERT_EQ(generator.Generate(nullptr, nullptr), 1) << generator.GetLastError();
    ASSERT_NE(generator.GetSelectTree(), nullptr);
    const std::string sql = generator.GetSelectTree()->GetSQL().str();
    const std::vector<std::string> got = runner.Rows(sql);
    const std::vector<std::string> want = runner.Rows(Expected(c));
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want) << sql;
  }
}

void RunCases(std::string_view profile, Runner& runner) {
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  QNUniverseLoadOptions load;
  load.profile = QNString(profile);
  ASSERT_TRUE(QNFileUniverse::FromFile(std::string(QN_TEST_SOURCE_DIR_VALUE) + "/../../samples/retail.json", load,
                                       universe, error))
      << error.str();
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new generator and select, so no tables or context carry over. The calls
    // build on each other: the graph first, then the context, then the joins, and only then the
    // FROM and WHERE texts.
    _QNSqlGenerator generator(universe.get());
    generator.BuildJoinGraph();
    _QNGenSelect select(0, universe.get(), 0);
    for (int32_t t : c.needed) select.NeededTables().Append(t);
    select.TableSet() = select.NeededTables();
    if (c.context != 0) {
      // A case with a context sets it directly. Otherwise the generator must settle the question
      // itself, and an ambiguous result fails the case before any join is resolved.
      select.SetContextState(kQNContextNeeded);
      select.SetContext(universe->GetContexts()->GetContext(c.context), 0);
    } else {
      ASSERT_EQ(generator.ResolveLeafContext(select), 1);
      ASSERT_NE(generator.GetStatus(), kQNGenAmbiguousContext);
    }
    ASSERT_EQ(generator.ResolveJoins(select), kQNGenDone);
    // No table may be left without a join to the others, as that would multiply the rows.
    EXPECT_EQ(generator.IsDisconnectedFlag(), 0);
    ASSERT_EQ(generator.GenerateFrom(select), 1) << generator.GetLastError();
    ASSERT_EQ(generator.GenerateJoinConditions(select), 1) << generator.GetLastError();
    const std::string sql = std::string(c.select) + select.From().str() + select.Where().str() + c.tail;
    const std::vector<std::string> got = runner.Rows(sql);
    const std::vector<std::string> want = runner.Rows(c.expected);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want) << sql;
  }
  // Reached only if no ASSERT above has failed. The profile name decides whether the cases with
  // ANY or ALL run.
  RunQueryCases(*universe, profile == "postgresql", runner);
}

TEST(RunSql, SqliteRowsEqualHandWrittenSql) {
  SampleDatabase& db = SampleDatabase::Get();
  ASSERT_FALSE(db.Path().empty()) << db.Error();
  Runner runner("SQLite", db.Path());
  ASSERT_TRUE(runner.ok()) << runner.error();
  RunCases("sqlite", runner);
}

TEST(RunSql, PostgresRowsEqualHandWrittenSql) {
  PostgresDatabase& db = PostgresDatabase::Get();
  const char* ci = std::getenv("CI");
  // Only the exact text "true" makes the database mandatory; CI unset or set to "1" still allows a
  // skip. FAIL returns from the test, so the skip after it is not reached.
  const bool required = ci != nullptr && std::string_view(ci) == "true";
  if (db.Connect().empty()) {
    if (required) FAIL() << "PostgreSQL is needed in CI: " << db.Error();
    GTEST_SKIP() << db.Error();
  }
  Runner runner("ODBC", db.Connect());
  // Loading went through libpq, so a failure here can still come from the ODBC side, such as a
  // driver that is not installed. It follows the same rule of skip or fail.
  if (!runner.ok()) {
    if (required) FAIL() << runner.error();
    GTEST_SKIP() << runner.error();
  }
  RunCases("postgresql", runner);
}

}  // namespace
