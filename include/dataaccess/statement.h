// The statement records a driver hands the fetch engine, one per result
// set: QNDAStatement (a result-set record of a data access) and
// QNSQLStatement (the same with the SQL text that produces it). Both extend
// the local database's QNDAResultInfo, which carries the result-set name,
// the column descriptions while the result set is defined and the owner's
// result object. Header-only.
#pragma once

#include "groundlib/qnstring.h"
#include "ldb/records.h"

class QNDAStatement : public QNDAResultInfo {
 public:
  QNDAStatement() = default;
  ~QNDAStatement() override = default;
};

class QNSQLStatement : public QNDAStatement {
 public:
  QNSQLStatement() = default;
  explicit QNSQLStatement(std::string_view sql) : sqlText(sql) {}
  ~QNSQLStatement() override = default;

  QNString sqlText;
};
