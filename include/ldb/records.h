// Records the fetch engine and the data-provider kernel hand to the local
// document database: the description of a result column (QNDAColumn), the
// statement being fetched (QNDAResultInfo) and the description of a document
// variable to create (QNDPVariableSpec). Header-only.
#pragma once

#include <cstdint>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "localstore/value.h"

class QNLDBResult;

// The kind of a result column: a formula column the document added, a
// column of fetched values, or one of fetched texts.
enum QNDAColumnKind : int32_t {
  kQNDAColumnFormula = 0,
  kQNDAColumnPlain = 1,
  kQNDAColumnText = 3,
};

// One column of a result set as the owner is told it.
class QNDAColumn : public QNObject {
 public:
  QNDAColumn() = default;
  QNDAColumn(int32_t type_, int32_t kind_) : type(type_), kind(kind_), documentDefined(1), described(0) {}

  QNString name;        // result-set name, ".", unique column name
  QNString secondName;
  int32_t type = 0;     // column value type, a QNLSColumnType (localstore/column.h)
  int32_t kind = 0;     // a QNDAColumnKind: text for a text column, plain otherwise
  int32_t number = 0;   // the describer's 32-bit value, kept with the column
  int32_t documentDefined = 0;  // 1: added by the document, not described by a data access
  int32_t described = 1;
  QNString thirdText;
  QNString fourthText;
  QNLSValue value;
};

// The statement being fetched: its result-set name and column descriptions.
class QNDAResultInfo : public QNObject {
 public:
  QNDAResultInfo() = default;
  ~QNDAResultInfo() override = default;  // the column array belongs to whoever made it

  QNString resultName;
  int32_t reserved = 0;
  int32_t columnCount = 0;
  int32_t reservedOne = 1;
  QNDAColumn* columns = nullptr;    // columnCount entries, not owned
  QNLDBResult* result = nullptr;    // the owner's result for this set, not owned
};

// A document variable the kernel asks the local database to create. The
// third value decides whether the variable is kept with the document (1) or
// is a temporary one that is never saved (0).
class QNDPVariableSpec : public QNObject {
 public:
  QNDPVariableSpec() = default;
  explicit QNDPVariableSpec(QNString name_) : name(std::move(name_)) {}

  QNString name;
  int32_t firstValue = 0;
  int32_t secondValue = 0;
  int32_t persistent = 1;
  int32_t fourthValue = 0;
};
