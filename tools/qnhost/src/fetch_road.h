// How qnhost fetches rows: the statements run through the RDBMS data access
// and the fetch engine into a local database held in memory, exactly as a
// document's data provider fetches them. The engine applies the row and
// time limits and counts the rows for the status reporter; the rows are
// printed only from the local database after the whole fetch succeeded, so
// a fetch that fails half-way never looks like a complete result.
//
// Error channel: Run answers false with the database's message (or what
// went wrong before the database was reached) in the outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/status.h"
#include "groundlib/qnstring.h"
#include "ldb_store/document.h"
#include "rdblink/sqldataaccess.h"

class QNVaultDocument;

struct QNHostFetchRequest {
  QNSQLConnection connection;
  QNString login;                   // "user/password" or "user"; empty: the middleware's own
  std::vector<QNString> statements; // each gives one result set
  // Columns of each statement's result set, when known: the columns are then
  // named C1, C2, ... in the local database, short enough for every long
  // value to have a sub-storage name (at most 31 characters).
  std::vector<int> columnCounts;
  uint32_t maxRows = 0;             // per statement; 0: none
  uint32_t maxSeconds = 0;          // per statement; 0: none
  QNAppDAStatus* reporter = nullptr;  // not owned; null: none
};

struct QNHostFetchOutcome {
  uint32_t resultSets = 0;
  uint32_t rows = 0;     // stored, over all result sets
  bool partial = false;  // a limit stopped the fetch before the end of the data
  std::string message;   // why the fetch failed
};

class QNHostFetchRoad {
 public:
  // The result sets are "<kResultName>#1", "#2", ... in the local database.
  static constexpr const char* kResultName = "Query";

  QNHostFetchRoad();
  ~QNHostFetchRoad();
  QNHostFetchRoad(const QNHostFetchRoad&) = delete;
  QNHostFetchRoad& operator=(const QNHostFetchRoad&) = delete;

  [[nodiscard]] bool Run(const QNHostFetchRequest& request, QNHostFetchOutcome& outcome);

  [[nodiscard]] QNLDBDocument& Database() { return database_; }
  // The whole of a long value the data access kept beside its result (the
  // cell holds only its beginning): false when there is none for the cell.
  [[nodiscard]] bool LongValue(const QNString& columnName, uint32_t row, std::string& out) const;

 private:
  std::unique_ptr<QNVaultDocument> document_;  // holds the long values
  QNLDBDocument database_;
  bool registeredService_ = false;
};
