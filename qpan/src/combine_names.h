// The names of the intermediate tables of combined queries ("__f" and a
// decimal number). Several providers share one document's local database,
// and a provider runs many times: a number is taken only when no object of
// the local database has that name yet, and a provider removes its previous
// intermediates, found by following the formulas of its previous result.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/interfaces.h"

inline constexpr const char kQNQpanIntermediatePrefix[] = "__f";

class QNQpanFormulaNames {
 public:
  explicit QNQpanFormulaNames(QNLDBOwner& owner) : owner_(owner) {}

  // A name free in the local database and not handed out before by this object.
  QNSuccess Next(QNString& out);

 private:
  QNLDBOwner& owner_;
  int64_t last_ = 0;
};

// Whether the name has the form of an intermediate table ("__f" and digits).
[[nodiscard]] bool QNQpanIsIntermediateName(const QNString& name);

// The intermediate tables the formulas of `result` are computed from,
// directly or through other intermediates, each once. Leaf tables and the
// tables of other providers are never reached: only the two tables a step
// formula combines are followed, and only when they are intermediates.
QNSuccess QNQpanCollectIntermediates(QNLDBOwner& owner, const QNString& result, QNStringList& out);

// Removes the named tables, except those listed in `keep`.
QNSuccess QNQpanRemoveIntermediates(QNLDBOwner& owner, const QNStringList& names, const QNStringList& keep);

// Removes the leaf tables "<dataAccessName>#n" from n = `firstStale` on, up
// to the first that is not there: a run with fewer leaves than the previous
// one must not leave the previous run's last leaves behind it.
QNSuccess QNQpanRemoveLeafTablesFrom(QNLDBOwner& owner, const QNString& dataAccessName, int32_t firstStale);
