// Column building: turns the visible columns of a data access's result
// tables into a resource's list of data-provider columns, keeping what the
// user set on a column across runs by matching each new table column with a
// column of the previous list (by universe object identity, then by name);
// the two maps between local value types and column kind codes; and the
// push of the columns' kinds back into the local database.
//
// The algorithms are free functions over explicit inputs, so that the
// resource's members stay thin calls and the rules can be tested on a real
// local database without a data provider around them.
//
// Error channel: QNSuccess; a failure carries the local database's code when
// one of its lookups failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "dataaccess/dataaccess.h"
#include "fieldset/dpcolumn.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/interfaces.h"
#include "provcore/column_list.h"

// Columns of the previous list already matched during one build (not owned).
using QNDPUsedColumns = std::vector<QNDPColumn*>;

// Kind codes of data-provider columns, and the type code of new number columns.
inline constexpr int32_t kQNDPKindCharacter = 0;
inline constexpr int32_t kQNDPKindDate = 1;
inline constexpr int32_t kQNDPKindNumber = 2;
inline constexpr int32_t kQNDPQualificationDimension = 0;
inline constexpr int32_t kQNDPQualificationMeasure = 2;
inline constexpr int32_t kQNDPTypeCodeNewNumber = 8;

// Local types 0, 1, 2, 9 give number; 3, 4, 5 date; 6, 7, 8 character; any
// other value leaves `kindCode` as it is. Always succeeds.
QNSuccess QNDPColumnTypeOfLocalType(int32_t localType, int32_t& kindCode);

// The local type a column of that kind is stored as: character makes text
// (6), date makes date (4); number turns time, date, timestamp and decimal
// into integer (0) and text into number (2), keeps integer, boolean, number
// and unknown types, and fails (type unchanged) for long text and bytes,
// which have no number form. Other kind codes change nothing.
QNSuccess QNDPConvertColumnType(int32_t kindCode, int32_t& localType);

// The first column, in list order, not in `used`, whose universe object id
// written in decimal is `idText`; null when none.
[[nodiscard]] QNDPColumn* QNDPFindColumnById(const QNDPColumnList& columns, const QNDPUsedColumns& used,
                                             std::string_view idText);

// The first column not in `used` whose local column name is `name`, or whose
// local column name and `name` agree once the first k characters of each
// are cut (k the length of the column's table name; a text shorter than k is
// compared whole), so that "Q1.Country" of result set Q1 matches "Q2.Country".
[[nodiscard]] QNDPColumn* QNDPFindColumnByName(const QNDPColumnList& columns, const QNDPUsedColumns& used,
                                               std::string_view name);

// What one build reads: the data access (its owner, result-set names and
// counts), its result-object identities (for every statement the decimal
// universe object ids of its columns, then an empty text; null when it has
// none) and the resource's own name.
struct QNDPColumnSource {
  QNDataAccess* access = nullptr;
  const QNStringList* identities = nullptr;
  QNString resourceName;
};

// Rebuilds `columns` from the data access's result tables. `keepOrigin` 1
// keeps the local column name, table name and number of a matched column;
// 0 renews them (number -1), and a column whose table name or number
// changes forgets its cube id. The list is replaced only by a complete
// build: without an owner, or when a table or a table column cannot be
// read, the build fails and `columns` stays as it was. `used` is the
// resource's work list, empty before and after.
QNSuccess QNDPBuildColumns(const QNDPColumnSource& source, int32_t keepOrigin, QNDPColumnList& columns,
                           QNDPUsedColumns& used);

// Stores each column's kind into the local database column it was built
// from: the table is found through the data access that has a result set
// of the column's table name (`findAccess`, null when none) and its owner;
// the table column is the one at the column's position when its name is
// the column's local name, else the one of that name. A column whose lookup
// gives nothing is skipped; a conversion that fails leaves that local
// column's type unchanged. Answers the last conversion's status.
QNSuccess QNDPRetypeResultColumns(const QNDPColumnList& columns,
                                  const std::function<QNDataAccess*(const QNString& tableName)>& findAccess);
