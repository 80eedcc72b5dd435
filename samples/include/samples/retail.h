// The sample retail database: its schema and a deterministic, seeded
// generator of its rows.
//
// The schema is a star with two fact tables that share dimensions (ORDERS with
// ORDER_LINES, and RETURNS, both on PRODUCTS, STORES and CALENDAR), so that a
// universe over it has loops that two contexts resolve; a self-reference
// (EMPLOYEES.MANAGER_ID) for an alias join; customers who never ordered and
// products never returned for outer joins; and a denormalised
// PRODUCTS.LINE_ID for a shortcut join past CATEGORIES.
//
// The generator streams rows table by table into a RetailSink; the SQLite
// writer and the PostgreSQL loader are two sinks over the same stream, so both
// databases hold the same rows. The same seed and size always give the same
// rows, byte for byte: the generator uses its own random source, never the
// standard library's distributions, whose results differ between libraries.
//
// Error channel: QNSuccess with a code of RetailCode; the sinks keep the
// backing library's message (SQLite's, psql's) in their error text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "groundlib/success.h"

enum RetailCode : uint16_t {
  kRetailBadArgument = 1,  // a size, a path or a schema name that cannot be used
  kRetailSqliteError = 2,  // SQLite refused a statement; its message is kept
  kRetailPsqlError = 3,    // psql could not be started or reported a failure
  kRetailNoServer = 4,     // no PostgreSQL connection was configured
  kRetailSinkError = 5,    // a sink refused a row
};

// The value kinds the schema uses. They are chosen to behave the same in
// SQLite and PostgreSQL: INTEGER, DOUBLE PRECISION holding whole cents (every
// value is the double nearest to a two-decimal number), DATE (ISO text in
// SQLite, which orders and compares like a date) and VARCHAR.
enum class RetailType { kInteger, kMoney, kDate, kText };

struct RetailColumn {
  std::string_view name;
  RetailType type;
  std::string_view sqlType;  // the DDL type, the same text for both engines
  bool nullable = false;
};

struct RetailTable {
  std::string_view name;
  std::span<const RetailColumn> columns;
  std::span<const std::string_view> primaryKey;
  std::span<const std::string_view> indexed;  // columns indexed after loading
};

// Every table, in loading order (referenced tables first).
[[nodiscard]] std::span<const RetailTable> RetailTables();
[[nodiscard]] const RetailTable* FindRetailTable(std::string_view name);

// "CREATE TABLE ..." of one table, and its "CREATE INDEX ..." statements, as
// both engines accept them.
[[nodiscard]] std::string RetailCreateTableSql(const RetailTable& table);
[[nodiscard]] std::vector<std::string> RetailCreateIndexSql(const RetailTable& table);

// A SELECT that renders every column of a table as engine-neutral text
// (money as whole cents, dates as ISO text), ordered by the primary key. The
// same rows give the same text in SQLite and in psql's unaligned output, so
// checksums of it compare the two databases.
[[nodiscard]] std::string RetailCanonicalSelectSql(const RetailTable& table);

// A generated value. Money is carried as whole cents so that no rounding
// happens on the way to either engine; dates as days since 1970-01-01.
struct RetailValue {
  enum class Kind { kNull, kInteger, kMoney, kDate, kText } kind = Kind::kNull;
  int64_t number = 0;     // integer, cents or days
  std::string_view text;  // valid until the sink's Row returns

  static RetailValue Null() { return {}; }
  static RetailValue Integer(int64_t v) { return {Kind::kInteger, v, {}}; }
  static RetailValue Money(int64_t cents) { return {Kind::kMoney, cents, {}}; }
  static RetailValue Date(int64_t days) { return {Kind::kDate, days, {}}; }
  static RetailValue Text(std::string_view s) { return {Kind::kText, 0, s}; }
};

// "YYYY-MM-DD" of a day count since 1970-01-01, and the day count of a date.
[[nodiscard]] std::string RetailDateText(int64_t days);
[[nodiscard]] int64_t RetailDaysFromCivil(int year, int month, int day);

// The receiver of the generated rows. Tables arrive one at a time, in
// RetailTables() order, each row with one value per column.
class RetailSink {
 public:
  virtual ~RetailSink() = default;
  virtual QNSuccess BeginTable(const RetailTable& table) = 0;
  virtual QNSuccess Row(std::span<const RetailValue> values) = 0;
  virtual QNSuccess EndTable() = 0;
};

// How many rows to make. Small() is the default for tests (tens of thousands
// of rows); Large() makes 10 million order lines for benchmarks.
struct RetailSize {
  int citiesPerRegion = 3;
  int customers = 3000;
  int stores = 24;
  int associatesPerStore = 4;
  int products = 400;
  int64_t orderLines = 30000;

  static RetailSize Small() { return {}; }
  static RetailSize Large() {
    return {.citiesPerRegion = 15, .customers = 400000, .stores = 360,
            .associatesPerStore = 9, .products = 20000, .orderLines = 10000000};
  }
};

struct RetailOptions {
  uint64_t seed = 20240101;
  RetailSize size;
};

// Streams every table into the sink. Fails with kRetailBadArgument for a size
// that cannot make a consistent database (no stores, no products, ...), and
// passes on the first failure of the sink.
QNSuccess GenerateRetail(const RetailOptions& options, RetailSink& sink, std::string& error);

// Row count and 64-bit FNV-1a checksum of a table's canonical text.
struct RetailTableChecksum {
  std::string table;
  int64_t rows = 0;
  uint64_t checksum = 0;
  bool operator==(const RetailTableChecksum&) const = default;
};

// Folds canonical text into a running checksum (start with kRetailFnvBasis).
inline constexpr uint64_t kRetailFnvBasis = 14695981039346656037ull;
[[nodiscard]] uint64_t RetailFnv1a(uint64_t hash, std::string_view bytes);
