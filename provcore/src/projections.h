// The formulas the data-provider kernel writes into the document's local
// database: the projection that removes duplicate rows from a result table
// (its raw table is renamed "__"+N and a variable N projects it), and for
// one group of columns the cube projection without aggregation with the
// selection of its non-empty rows.
//
// Every name is checked with the formula language's name rule before it
// enters a text (names cannot be quoted): a refused name fails the
// operation and nothing is left half built. The projection variable is a
// document variable (kept with the document); the cube and selection
// variables are temporary ones (third spec value 0), freed when released
// and never saved: a viewer builds them again when it needs them.
//
// Error channel: QNSuccess; a refused name carries valuekit's kQNVKBadName,
// the local database's failures their own codes.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/interfaces.h"
#include "provcore/column_list.h"

// Attribute names the formulas are written into.
inline constexpr const char kQNDPProjectionAttribute[] = "__formula";
inline constexpr const char kQNDPCubeAttribute[] = "__Formula";
// The raw table of a projected result N is "__"+N.
inline constexpr const char kQNDPRawTablePrefix[] = "__";

// "PROJECTION(" table, then ","+table+"/"+column for each column, then ")";
// with `noAggregation`, ",\"NO_AGGREGATION\"" before the ")". Fails with
// kQNVKBadName when the table or a column name is refused.
QNSuccess QNDPProjectionText(const QNString& table, const QNStringList& columns, bool noAggregation, QNString& out);

// Whether the provider wants its results projected: only when reading the
// duplicate-rows option succeeded, the option is 0 and the source name is
// empty (a named source gives distinct rows itself).
[[nodiscard]] bool QNDPWantsProjection(QNSuccess optionRead, int32_t duplicateRows, const QNString& sourceName);

// Projects the result table N: renames it "__"+N and creates the variable
// N over it. A result that already is the projection of "__"+N is left as
// it is (another data access's refresh must not project it twice, which
// would drop its raw table). On failure every step done is undone, whatever
// the undo steps answer, and the table keeps its name.
QNSuccess QNDPBuildProjection(QNLDBOwner& owner, const QNString& resultName);

// BuildProjection for each name in order while it succeeds.
QNSuccess QNDPBuildProjections(QNLDBOwner& owner, const QNStringList& resultNames);

// The names of the cube and selection variables of group g over table T:
// "__P"+T+".Cube"+g and "__S"+T+".Cube"+g.
[[nodiscard]] QNString QNDPCubeVariableName(const QNString& table, int16_t group);
[[nodiscard]] QNString QNDPSelectionVariableName(const QNString& table, int16_t group);

// What BuildCubeFormulas reads of its data provider.
struct QNDPCubeRequest {
  int16_t nextColumnId = -1;              // the provider's next column id
  const QNString* firstResultName = nullptr;  // of the first data access; null when none
  const QNDPColumnList* columns = nullptr;
  int16_t group = 0;
  int32_t kind = 0;                       // the find kind of a provider without numbered columns
};

// Without numbered columns (next column id 0 or less) answers the owner's
// find of the first result name with the given kind. Otherwise builds the
// cube of the columns whose number is the group (T the table name of the
// group's first column), its selection of non-empty rows, commits both and
// registers the cube's name. Every step is tested; a failure releases the
// variables it created and answers the failure.
QNSuccess QNDPBuildCubeFormulas(QNLDBOwner& owner, const QNDPCubeRequest& request);
