// Combined queries: a select tree whose inner nodes combine their members
// (union, minus, intersection, join, synchro) is finished in the document's
// local database. The data access stores one result table per leaf select;
// each combining step becomes a document variable whose "__formula"
// attribute combines two tables, and the last step of the root is the final
// result. The resource's columns are adjusted to the combined result.
//
// Table names (the data access that ran is named D, such as "#DP#1DAC1"):
//   leaf n of a depth-first walk, members in order, n from 1   D + "#" + n
//   an inner member node, and every step of a node but its last   "__f" + a number free in the LDB
//   the last step of a node                          the name the caller gave it (root: D + "#0")
//
// Every table and column name that goes into a formula passes QNVKCheckName
// first, so that no name can change what a formula means; a name that fails
// it, or a table or column that is not there, fails the node before its
// variable is made. A failure stops the walk; steps already stored stay.
#pragma once

#include <cstdint>
#include <functional>

#include "dataprovider/columnlist.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/interfaces.h"

class _QNGenSelect;
class QNQpanFormulaNames;

// Result codes of a refused combination.
enum QNQpanCombineCode : uint16_t {
  kQNQpanCombineNoMembers = 920,    // a combination node with fewer than two members
  kQNQpanCombineBadKind = 921,      // a combination kind outside 1 to 5
  kQNQpanCombineNoColumn = 922,     // a paired or axis column the member's table does not have
};

// The attribute that holds a step's formula text.
inline constexpr const char kQNQpanFormulaAttribute[] = "__formula";
// The mark of the final table of a combined query.
inline constexpr int32_t kQNQpanFinalTableMark = 1;

// Describes the resource's columns from one leaf select, starting at the
// column `nextColumn` names and moving it past those it described (the
// query-technique provider's FillColumns).
using QNQpanFillColumns = std::function<QNSuccess(_QNGenSelect& leaf, size_t& nextColumn)>;

// What one combination build works on; the counters are updated in place.
struct QNQpanCombineInput {
  QNLDBOwner& owner;
  QNDPColumnList& columns;       // the resource's columns
  QNString dataAccessName;       // leaf n's table is this + "#" + n
  QNQpanFillColumns fillColumns;  // may be empty: no column is described
  QNQpanFormulaNames& formulaNames;
  int32_t leafCounter = 1;       // number of the next leaf table
  int32_t level = 0;             // synchro numbering, 2 per step
  size_t nextColumn = 0;         // the resource column FillColumns describes next
};

// The formula text of one step combining `a` and `b`, the two tables'
// own names and columns read from them; `member` is the index of b's member
// in `node` (it picks the axis columns of a join).
QNSuccess QNQpanStepFormula(const _QNGenSelect& node, int member, QNLDBTable& a, QNLDBTable& b, QNString& out);

// Builds the formulas of `node` (which must have members) so that the table
// `nodeTable` holds its combined rows, and appends the table names of its
// members, those of nested nodes included, to `memberTables`.
QNSuccess QNQpanBuildCombinedFormula(_QNGenSelect& node, QNQpanCombineInput& input, const QNString& nodeTable,
                                     QNStringList& memberTables);

// The whole finish of a combined run: the formulas of `root` into
// `resultTable`, every member name registered with the local database, the
// final table marked, and every column given the final table's name. The
// "__f" intermediates of `previousResult` (this provider's previous final
// table; empty when none) are removed once the new formulas stand; on
// failure they are left as they were.
QNSuccess QNQpanCombineResults(_QNGenSelect& root, QNQpanCombineInput& input, const QNString& resultTable,
                               const QNString& previousResult);
