// QNSQLEntry: one record of the entry list that the configuring data
// provider sets up on an SQL data access and the data access only stores.
// Header-only.
#pragma once

#include "groundlib/qnstring.h"

struct QNSQLEntry {
  QNString first;
  QNString second;
  QNString third;
  friend bool operator==(const QNSQLEntry&, const QNSQLEntry&) = default;
};
