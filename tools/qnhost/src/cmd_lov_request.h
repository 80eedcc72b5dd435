// The request maker qnhost installs in the "LOV" service: the values of one
// object are those of a query of that object alone, without duplicates and
// sorted on it, written by the SQL generator as any query's SQL is.
#pragma once

#include "lov/request_maker.h"

class QNHostLOVRequestMaker final : public QNLOVRequestMaker {
 public:
  // A generation that would need a cartesian product (tables that no join
  // connects) fails with a message saying so, and writes no SQL; so does one
  // that needs more than one statement.
  QNSuccess MakeStatement(QNUniverse& universe, int32_t objectId, QNString& sql, QNString& error) override;
};
