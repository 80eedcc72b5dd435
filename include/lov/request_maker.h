// QNLOVRequestMaker: writes the statement that reads the values of one
// universe object. The "LOV" service writes no SQL of its own: the host
// installs a maker (lov/service.h) that builds a request of that single
// object, without duplicates and sorted on it, and has the SQL generator
// write it, so that the object's tables, aliases, derived tables, joins and
// contexts come out as in any query.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNUniverse;

class QNLOVRequestMaker {
 public:
  virtual ~QNLOVRequestMaker() = default;
  // One SELECT of one column, the object's distinct values in ascending
  // order. On failure `error` says why for a person to read (for example
  // that no join connects the object's tables) and `sql` stays empty.
  virtual QNSuccess MakeStatement(QNUniverse& universe, int32_t objectId, QNString& sql, QNString& error) = 0;
};
