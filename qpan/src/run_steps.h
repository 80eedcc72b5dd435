// The steps of a query-technique run that work on explicit inputs: the
// message of a generation error, the column codes taken from a universe
// object, the binding of prompts to the objects of their conditions, the
// stored column names of a select tree, and the guard that keeps a
// provider's previous results when a run leaves none of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "dataprovider/columnlist.h"
#include "ldb/interfaces.h"

class QNDataAccess;
class QNRequest;
class QNVKVariables;
class _QNGenSelect;

// Result codes of the run's own refusals.
enum QNQpanRunCode : uint16_t {
  kQNQpanGenerationFailed = 930,  // the generator failed (its error code was reported)
  kQNQpanNothingToRun = 931,      // no query, resource or select tree
  kQNQpanNotSQLAccess = 932,      // the data access is not an SQL data access
  kQNQpanRunDiscarded = 933,      // the run left none of its results: the previous ones stand
};

// The text number of a generator error's message; 0 for the codes that get
// none (-2005, -2019).
[[nodiscard]] int32_t QNQpanGenerationErrorText(int16_t errorCode);

// Column codes from the universe object's codes.
[[nodiscard]] int32_t QNQpanColumnKindCode(int32_t dataType, int32_t currentKind);
[[nodiscard]] int32_t QNQpanColumnQualification(int32_t qualification);
[[nodiscard]] int32_t QNQpanColumnTypeCode(int32_t typeCode);

// Binds each named prompt that is the operand of a condition of `request`
// (or of a sub-request of one) to the condition's universe object: its
// name, its values, the universe and the options the condition gives. A
// prompt no condition names stays as it is.
QNSuccess QNQpanBindPrompts(QNVKVariables& variables, const std::vector<QNString>& prompts, QNRequest& request,
                            const QNString& universeRef);

// The stored column names of a select tree: for each leaf, depth first and
// members in order, the decimal object id of each column, then one empty text.
void QNQpanStoredColumnNames(const _QNGenSelect& root, QNStringList& out);

// The name the data access gives its result sets ("<name>#n"); `fallback`
// when it names none.
[[nodiscard]] QNString QNQpanDataAccessName(QNDataAccess& access, const QNString& fallback);

// Holds the tables of a provider's previous result (its final table, the
// intermediates its formulas use and its leaf tables "<stem>1", "<stem>2",
// ...) through a run. When the run left none of its own results in the local
// database (the user discarded or put back what it fetched), Restore puts
// each of them back under its name; the destructor lets go of them.
class QNQpanKeptResults {
 public:
  QNQpanKeptResults(QNLDBOwner& owner, const QNString& previousResult);
  QNQpanKeptResults(const QNQpanKeptResults&) = delete;
  QNQpanKeptResults& operator=(const QNQpanKeptResults&) = delete;
  ~QNQpanKeptResults();

  [[nodiscard]] bool IsEmpty() const { return held_.empty(); }
  // Puts back every held table whose name no longer refers to it.
  QNSuccess Restore();

 private:
  void Hold(const QNString& name);

  struct Held {
    QNString name;
    QNLDBResult* handle = nullptr;
  };
  QNLDBOwner& owner_;
  std::vector<Held> held_;
};

// A copy of each column of the list: the kernel's run rebuilds the list in
// place, so what a discarded run must put back is held apart.
[[nodiscard]] QNDPColumnList QNQpanCopyColumns(const QNDPColumnList& columns);

// Whether the last run of the data access left at least one of its result
// sets in the local database; true for a data access that cannot tell.
[[nodiscard]] bool QNQpanRunLeftResults(QNDataAccess& access);
// Whether the data access runs without fetching (retrieve-data off): such a
// run describes its statements and leaves no result set by design.
[[nodiscard]] bool QNQpanDescribesOnly(QNDataAccess& access);
